#pragma once
// The inner working of the suite's generation procedures. The statements are written once and
// run by the PostgreSQL procedure (on its parameters) and by the SQLite stand-in (on validated
// values written as literals), so both back ends give the same rows.
#include "suite/suite_schema.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Parses the branch list argument ("1,2,3"): comma-separated whole numbers, blanks around each
// allowed, at most 10000 characters. A blank text is an empty list. Any other text is refused
// (false, with the reason in `error`): the list never becomes part of a statement as written.
bool parseBranchList(const QString &text, QList<int> *branches, QString *error);

// The statements of P_EXP_CTB_EXP_MOV_PROC_ALL: delete the period's rows of the company and the
// branches from CTB_EXP_MOV_CENTRO_CUSTO and CTB_EXP_MOV, then write them again from the source
// movement. PostgreSQL form: on the procedure's variables (p_cd_emp, v_filiais, p_dt_ini,
// p_dt_fim).
QStringList generationStatements(SuiteDialect dialect);
// The SQLite form with the values written in. Same rows; it names the period's rows through their
// keys so that they are read and written in key order.
QStringList generationStatements(int company, const QList<int> &branches, const QDate &start, const QDate &end,
                                 const QDate &generationDay);
// SQLite: one row with the work-table rows of the period, the source entries of the period and
// all work-table rows (the stand-in's measure of how much of the table a run replaces).
QString generationSizeStatement(int company, const QList<int> &branches, const QDate &start, const QDate &end);

// The selection of P_GERA_MOV_VENDAS_DOMINIO. PostgreSQL form: on p_filial, p_dt_ini, p_dt_fim,
// p_movimento.
QString dominioStatement(SuiteDialect dialect);
QString dominioStatement(int branch, const QDate &start, const QDate &end, int kind);
// Column names of its rows, in order.
QStringList dominioColumns();
