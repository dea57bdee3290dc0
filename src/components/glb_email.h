#pragma once
// GLB_EMAIL ("Email"): shows one internal message of the suite and lets the reader mark it as
// received (STS_MSG = 1 in the table GLB_EMAIL). A caller loads the window, fills the header
// labels, the text and the two hidden keys, and shows it; no window of this program does.
// Not the error-report mail window GLB_EMAIL_ENVIAR.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;

class GLB_EMAIL : public QWidget {
    Q_OBJECT
public:
    explicit GLB_EMAIL(QWidget *parent = nullptr);
    ~GLB_EMAIL() override;

    // Empties the fields, unticks the box, both keys "0".
    void Limpar();
    // The click on CHK_EMAIL (ticking or unticking).
    void CHK_EMAIL_Click();

    QCheckBox *CHK_EMAIL = nullptr;
    QLabel *Label1 = nullptr; // "De:"
    QLabel *Label2 = nullptr; // "Para:"
    QLabel *Label3 = nullptr; // "Assunto:"
    QLabel *LBL_DE = nullptr;
    QLabel *LBL_PARA = nullptr;
    QLabel *LBL_ASSUNTO = nullptr;
    QGroupBox *Frame1 = nullptr;
    QPlainTextEdit *txtMsg = nullptr;
    QLabel *LBL_NR_CTR = nullptr;
    QLabel *LBL_FILIAL_ORIG = nullptr;

private:
    void Fechar();
};
