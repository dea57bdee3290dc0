#pragma once
// The print procedures of the export window's panel "Movimento - Impressão", as plain functions
// of the window's values: the entries of the last search (EST100), the balances per branch, date
// and movement (EST114) and the sales returns of the start date (EST_114_01). Each report gets
// its rows as an in-memory table (never a connection string) and is handed to the preview.
#include "platform/report/report.h"

#include <QString>
#include <functional>

class Recordset;

// The preview road: VisualizaRelatorio (shell/glb_relaprev.h) in the program.
using ReportPreview = std::function<void(Report &report, const QString &titulo, qint16 modo)>;

// What the procedures read of the export window.
struct PrintSelection {
    QString filiais;      // ticked branches, MontaListaSelecionados(LST_FILIAL): "(1,2)"
    QString movimentos;   // ticked kinds, MontaListaSelecionados(LstMovimento): "(2,4)"
    QString dataInicial;  // MskDtInicial text, "dd/mm/yyyy"
    QString dataFinal;    // MskFim text, "dd/mm/yyyy"
};

// The statement parts of the balances report, as AbreRecordset takes them (no condition part).
struct SaldoStatementParts {
    QString tabelas;
    QString campos;
    QString ordem;
};
// dataInicialSql and dataFinalSql are the date literals (FormataDataSQL of the boxes).
SaldoStatementParts saldoStatementParts(const QString &filiais, const QString &movimentos,
                                        const QString &dataInicialSql, const QString &dataFinalSql);
// The complete statement of the sales-return check.
QString devolucaoStatement(qint32 cdEmp, const QString &filiais, const QString &dataInicialSql);

// Option 0 ("Movimento contábil"): EST100 with the rows of the last search, titled with the
// window's caption; "Não existe informação para imprimir !" when there is no row (or no search).
// The recordset is moved back to its first row.
void ImprimirMovimento(Recordset *rsMovimento, const QString &caption, const ReportPreview &preview);
// The balances report; rsMovimento (may be null) is moved back to its first row afterwards.
void ImprimirSaldo(const PrintSelection &selection, Recordset *rsMovimento, const ReportPreview &preview);
// The sales-return check of the start date.
void ImprimirDevolucao(const PrintSelection &selection, const ReportPreview &preview);
// Click of cmdImprimir: the chosen option (0, 1 or 2). Errors of the procedures are shown with
// MsgInconsistencia and the provider's text instead of vanishing, and the click carries on.
void ImprimirOpcao(int opcao, const PrintSelection &selection, Recordset *rsMovimento, const QString &caption,
                   const ReportPreview &preview);
