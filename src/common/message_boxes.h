#pragma once
// The seven standard message boxes. Each title is the box's title word followed by the
// program's version text.
#include <QString>

QString VersaoPrograma();
// The version text for given numbers: "00" "." "00" "." "0000", wider numbers keep every digit.
QString formatProgramVersion(int major, int minor, int revision);

void MsgInconsistencia(const QString &texto);
void MsgAdvertencia(const QString &texto);
void MsgTransacaoNaoEfetuada();
void MsgTransacaoEfetuada();
void MsgRegistroNaoLocalizado();
void MsgInformacao(const QString &texto);
// Returns 6 for Yes, 7 for No.
qint32 MsgPergunta(const QString &texto, bool padraoNao = false);

constexpr qint32 vbYes = 6;
constexpr qint32 vbNo = 7;
