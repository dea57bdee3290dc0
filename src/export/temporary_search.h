#pragma once
// The temporary-table form of the review search and the CFOP statement. The search copies the
// matching rows of the work table CTB_EXP_MOV into the temporary table #MOV of the main
// connection (created on the first run, emptied on the next ones) and reads the grid's rows back
// from it; the Prosoft writer reads #MOV afterwards. The CFOP statement is only built, never run.
//
// Statement texts are the program's own (SQL Server dialect); the connection rewrites them for
// its back end when they run.
#include "export/search_statement.h"
#include "export/value_filter.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QStringList>

// The kind check's message of this search (the review search writes it without accents).
inline QString msgEscolhaMovimentacaoTemporaria()
{
    return QStringLiteral("Escolha uma movimentação para iniciar a pesquisa");
}

// The temporary table's name.
inline QString tabelaMov() { return QStringLiteral("#MOV"); }

// " CREATE TABLE #MOV (" with its 35 column definitions, ending "  CD_EVENTO INT )".
QString criaTabelaMovSql();
// "TRUNCATE TABLE #MOV".
QString esvaziaTabelaMovSql();

// The 35 expressions of the copy's select list, in #MOV's column order. With `paraCfop`, position
// 28 takes NR_DP under the name NR_DOC instead of NR_DOC under the name NUM_DOC.
QStringList selecaoMov(bool paraCfop);

// The joins of the search without its outer applies. A group above 0 keeps that group's link
// only, so a branch in two groups is copied once.
QString origemMov(qint32 cdGrpEcon);

// The conditions on branches, kinds and dates, then "  AND VLR_LANC > 0".
QString criterioMov(const SearchSelection &selecao);

// " INSERT INTO #MOV" + select list + joins + conditions + the stored value filter (the text
// MontarFiltroValores built with aspasNrDp 0) + the copy's order.
QString copiaMovSql(const SearchSelection &selecao, const QString &filtroValores);

// "SELECT  * FROM #MOV ORDER BY CD_FILIAL, DT_MOV, CD_MOVIMENTO ,NR_DOC, TP_TRANSA".
QString leituraMovSql();

// The text of the window's PesquisaMovimento: the "INSERT INTO #CFOP" statement, with the
// value, title and document condition written in place as the review search writes it. Refused
// (empty text, the box in `problem`) when a filter box cannot be written.
SearchStatement insereCfopSql(const SearchSelection &selecao, const FilterBoxes &caixas,
                              const RegionalSettings &rs = Regional::current());

// The database part of PesquisarLancamentosTemporaria, after the window's checks: empties #MOV
// when gConexao has it (creates it otherwise), copies the rows with no time limit, directly on
// the connection, and reads them back into `rs` through AbreRecordset. True when a row came back.
// Errors of the creating, emptying or copying statement are raised (RunTimeError) to the caller.
bool preencheTabelaMov(Recordset &rs, const SearchSelection &selecao, const QString &filtroValores);
