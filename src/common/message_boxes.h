#pragma once
// The seven standard message boxes. Each title is the box's title word followed by the
// program's version text.
#include "platform/core/run_time_error.h"

#include <QString>

QString VersaoPrograma();
// The version text for given numbers: "00" "." "00" "." "0000", wider numbers keep every digit.
QString formatProgramVersion(int major, int minor, int revision);

void MsgInconsistencia(const QString &texto);
// The inconsistency box for a failure: `frase` (Portuguese, what could not be done), then the
// error's own message when it has one (which file, and what is wrong with it); the error's number
// and text, a driver's or library's own, go only under the box's details.
void MsgFalha(const QString &frase, const RunTimeError &erro);
void MsgAdvertencia(const QString &texto);
// The same box with a driver's or library's own text under its details.
void MsgAdvertencia(const QString &texto, const QString &detalhes);
void MsgTransacaoNaoEfetuada();
void MsgTransacaoEfetuada();
void MsgRegistroNaoLocalizado();
void MsgInformacao(const QString &texto);
// Returns 6 for Yes, 7 for No.
qint32 MsgPergunta(const QString &texto, bool padraoNao = false);

// The caption of a writer that waits, at most `boundMs`, for the rows another clerk is writing.
QString msgAguardandoLiberacaoDados(int boundMs);
// A write that waited its bound for rows another user's open transaction (or another program
// holding the database file) keeps. It was undone whole.
QString msgDadosEmUsoPorOutroUsuario();

constexpr qint32 vbYes = 6;
constexpr qint32 vbNo = 7;
