#pragma once
// The error dialog: shows a trapped error with its fixed explanation and lets the user repeat,
// cancel, open the connection parameters, end the program, look at the last SQL statement or
// open the details. TrataErro fills and shows a fresh one for every error.
#include "common/error_road.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class GLB_ERR_SIST : public QDialog {
    Q_OBJECT
public:
    explicit GLB_ERR_SIST(QWidget *parent = nullptr);

    QLabel *imgFigura = nullptr;
    QLabel *LblNmTelaProcedimento = nullptr;
    QPlainTextEdit *lblErro = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *BTN_SQL = nullptr;
    QPushButton *btnRepetir = nullptr;
    QPushButton *btnCancelar = nullptr;
    QPushButton *btnAbortar = nullptr;
    QPushButton *btnDetalhes = nullptr;
    QPushButton *btnParamConexao = nullptr;
    QPushButton *btnEnviarEmail = nullptr;
    QPlainTextEdit *txtErro = nullptr;
    QTimer *Timer1 = nullptr;

    // Tags of the two text boxes (the details double click exchanges txtErro's text and tag
    // when lblErro's tag is "SQL").
    QString lblErroTag;
    QString txtErroTag;

    // The load handling: version label, centred at the expanded height, then collapsed; the
    // icon starts blinking.
    void Form_Load();
    // What TrataErro puts into the loaded dialog before showing it.
    void applyContent(const ErrorDialogContent &content);

    // Opens the details area when it is closed, closes it when it is open.
    void btnDetalhes_Click();
    void BTN_SQL_Click();
    void btnRepetir_Click();
    void btnCancelar_Click();
    void btnParamConexao_Click();
    void btnAbortar_Click();
    // Mails the error report to support through the mail window; the dialog stays open.
    void btnEnviarEmail_Click();
    void Timer1_Timer();
    void txtErro_DblClick();
    // Activation (its showing, the focus back from another window of the program, such as the
    // mail window): the focus on "Cancelar" when it can take it.
    void Form_Activate();
    // Unload: stops the blinking and restores the normal pointer.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setDialogHeight(int height);
};

// Loads a fresh error dialog, fills it with `content` and shows it modally.
void runErrorDialog(const ErrorDialogContent &content);
// Makes runErrorDialog the dialog of TrataErro (program start).
void installErrorDialog();
