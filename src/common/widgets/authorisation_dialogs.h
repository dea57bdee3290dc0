#pragma once
// Our own authorisation dialogs behind the seams of common/authorisation_dialogs.h.
#include "common/authorisation_dialogs.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialog of both kinds: the request, the authorising user's code, Autorizar and Cancelar.
class AuthorisationDialog : public QDialog {
    Q_OBJECT
public:
    AuthorisationDialog(const QString &titulo, const QString &pedido, qint32 cdProcedimento,
                        QWidget *parent = nullptr);
    bool autorizado() const { return mAutorizado; }

    QLabel *LBL_PEDIDO = nullptr;
    QLineEdit *TXT_USUARIO = nullptr;
    QPushButton *CMD_AUTORIZAR = nullptr;
    QPushButton *CMD_CANCELAR = nullptr;

private:
    void CMD_AUTORIZAR_Click();
    qint32 mCdProcedimento = 0;
    bool mAutorizado = false;
};

// Makes these dialogs the ones MostraAutorizacaoDesconto and MostraAutorizacaoProcedimento show.
void installAuthorisationDialogs();
