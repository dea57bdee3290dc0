#pragma once
// The start window: the program's first window and the way into its two work windows.
#include <QWidget>

class QPushButton;
class QLabel;

class GLB_IMP_CTB : public QWidget {
    Q_OBJECT
public:
    explicit GLB_IMP_CTB(QWidget *parent = nullptr);

    QPushButton *CmdConf = nullptr;
    QPushButton *CMD_BANC = nullptr;
    QLabel *LBL_VERSAO = nullptr;

    // The load handler: working context, main connection, registration.
    void Form_Load();
};
