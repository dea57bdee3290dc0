#pragma once
// The start window: the program's first window and the way into its two work windows. Its load
// fixes the working context (company, branch and user 1), creates and opens the main connection
// and registers the window.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

class GLB_IMP_CTB : public QWidget {
    Q_OBJECT
public:
    explicit GLB_IMP_CTB(QWidget *parent = nullptr);

    QFrame *Frame1 = nullptr;
    QPushButton *CmdConf = nullptr;
    QPushButton *CMD_BANC = nullptr;
    QLabel *LBL_VERSAO = nullptr;

    // The load handler: the start-up sequence, each step's errors ignored.
    void Form_Load();

    // "Configuração": the parameters window, modally; "Movimento contábil" stays disabled meanwhile.
    void CmdConf_Click();
    // "Movimento contábil": the export window in the main frame; "Configuração" stays disabled
    // while it loads.
    void CMD_BANC_Click();
};
