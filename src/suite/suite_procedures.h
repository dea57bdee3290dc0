#pragma once
// The suite's procedures on SQLite: C++ stand-ins that the provider runs for EXEC, and the
// SQLite functions of the suite (suite_sqlite_functions.h). registerSuiteProcedures() is called
// once at the start of the program and of every test program, before any connection opens.
//
// Stand-ins registered (arguments in the order of the EXEC):
// - P_EXP_CTB_EXP_MOV_PROC_ALL (company, branch list text "1,2,3", start date, end date): replaces
//   the period's rows of the company and branches in CTB_EXP_MOV and CTB_EXP_MOV_CENTRO_CUSTO.
//   Dates as QDate/QDateTime or as text 'yyyy-mm-dd' or 'dd/mm/yyyy'. A branch list that is not
//   a list of whole numbers is refused with an error; nothing is changed then.
// - P_GERA_MOV_VENDAS_DOMINIO (branch, start date, end date, kind): the ten columns of the
//   simplified layout, never NULL.
// - P_GET_NEXT_KEY_TABLE (table, key values...): column CHAVE2, the next key for the table and
//   those values (a counter kept in GLB_CHAVE_TABELA, starting at 1).
// Errors are thrown as RunTimeError (E_FAIL, source the procedure's name).
#include "platform/db/procedure_registry.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

void registerSuiteProcedures();

// The stand-ins themselves, for callers that hold a plain SQLite connection.
ProcedureResult runExpCtbExpMovProcAll(QSqlDatabase &db, int company, const QString &branches, const QDate &start,
                                       const QDate &end);
ProcedureResult runGeraMovVendasDominio(QSqlDatabase &db, int branch, const QDate &start, const QDate &end, int kind);
ProcedureResult runGetNextKeyTable(QSqlDatabase &db, const QString &table, const QStringList &values);
