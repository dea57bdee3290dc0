#pragma once
// Date validation and the period-lock checks: whether a movement date is a real date, in the
// right place relative to today (the database server's date) and to its period, and outside the
// periods that other parts of the company have closed (stock months, stock counts, inventories,
// fiscal and accounting exports, bank reconciliation, blocked payables due dates, the branch's
// start in the system). Also the fiscal export-control rows and the month-end date.
//
// Dates travel as text in the regional short form "dd/mm/yyyy". Each lock check fills the
// shared SQL parts (gStrCampos, gStrTabelas, gStrCriterio) and reads at most what it needs.
//
// A lock check whose query fails does not take the failure for "no lock": it answers as if the
// day were locked (the head-office look-up answers -1, the start-date look-up ""), shows none of
// its lock messages, and dateCheckQueryFailed() tells the failure apart. ValidaData then fails
// the date with kMensagemFalhaVerificacao.
#include <QDate>
#include <QString>

// The switches of ValidaData, in the order the callers pass them. Most count as set at -1;
// verificaInicioAtividades at any non-zero value, dataExata only at 1; silencioso and
// balancoPosterior are passed on to the checks as they are.
struct FlagsValidaData {
    qint16 naoSuperiorHoje = 0;
    qint16 verificaFechamento = 0;
    qint16 verificaExpContabil = 0;
    qint16 verificaExpFiscal = 0;
    qint16 verificaConciliacao = 0;
    qint16 verificaContasPagar = 0;
    qint16 verificaBalanco = 0;
    qint16 silencioso = 0;
    qint16 naoInferiorHoje = 0;
    qint16 verificaInicioAtividades = 0;
    qint16 dataExata = 0;
    qint16 verificaInventario = 0;
    qint16 balancoPosterior = 0;
    qint16 deveSerSuperiorHoje = 0;
};

// The message of a date that could not be checked because a lock query failed.
extern const QString kMensagemFalhaVerificacao;

// True when the date passes every rule the flags ask for; otherwise `mensagem` says which rule
// failed (an invalid start date keeps a message the caller placed there).
bool ValidaData(qint16 cdFilial, const QString &dataInicial, const QString &dataFinal, QString &mensagem,
                const FlagsValidaData &flags = FlagsValidaData());

// The lock checks: true when the day is locked (see the header comment for failed queries).
// cdFilial 0 is the current branch, written back into the caller's variable.
bool VerificaFechamentoEstoque(const QString &data, qint16 silencioso, qint16 tipoMsg, qint32 &cdFilial);
bool VerificaBalanco(const QString &data, qint16 silencioso, qint16 tipoMsg, qint16 posterior);
// tpExp 0: the fiscal control rows (CTB_EXP_CTR); any other type: the accounting export lock.
bool VerificaExportacaoFiscal(qint32 cdFilial, const QString &data, qint16 tpExp, qint16 tipoMsg,
                              const QString &msgLivre, qint16 dataExata);
// cdFilial 0: the head office.
bool VerificaBloqueioContabil(const QDate &data, qint32 cdFilial, const QString &msgLivre, qint16 tipoMsg,
                              qint16 dataExata);
bool VerificaDataAnteriorInicioFilial(qint32 cdFilial, const QString &data);
bool VerificaInventario(qint32 cdFilial, const QString &data);
bool VerificaBloqueioConciliacao(const QString &data);
bool VerificaBloqueioVencimento(const QString &data);

// Whether the last lock check (or look-up below) found its query failed.
bool dateCheckQueryFailed();

// Closes the day for fiscal export: replaces the day's CTB_EXP_CTR rows (every type) by one
// closed row of type tpExp. The caller owns the transaction.
void GravaControleExportacao(qint32 cdFilial, const QString &data, qint16 tpExp);

// The head office's branch code, -1 when there is none.
qint32 BuscaFilialMatriz();
// The branch's DT_INI_SISTEMA as "dd/mm/yyyy"; "" when the branch is missing or the date NULL.
QString BuscaDataInicioSistema(qint16 cdFilial);

// The last day of the month of "mm/yyyy" (a full date: one month later, less a day), as "dd/mm/yyyy".
QString UltimoDiaMes(const QString &mesAno);

// Today as the rules see it: the database server's date, without a time.
QDate dataServidor();
