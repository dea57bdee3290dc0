#pragma once
// The suite database stand-in: every table, view, procedure and function that the program reads
// or calls by name, described once and written out as DDL for SQLite and for PostgreSQL.
//
// Conventions of the stand-in:
// - Dates without a time are DATE columns holding 'yyyy-mm-dd' (SQLite: that text; PostgreSQL:
//   the date type), so BETWEEN keeps the last day of a period.
// - Names, keys and window names that the program looks up "as the caller gives them" compare
//   without regard to case: SQLite COLLATE NOCASE; PostgreSQL the nondeterministic ICU collation
//   "ci" (und-u-ks-level2) created in the suite's schema. Equality, ordering, DISTINCT and
//   unique keys honour it; LIKE on such a column is not supported by PostgreSQL 15.
// - The control numbers of payable titles (CTB_EXP_MOV.NR_DP) are texts of digits that the
//   program's statements compare with bare numbers, as SQL Server converts a text to a number
//   for such a comparison. SQLite: the collation DIGITS (registered with the suite's SQLite
//   functions) compares digit texts by their value; PostgreSQL: the schema defines comparison
//   operators between texts and numbers.
// - PostgreSQL: P_EXP_CTB_EXP_MOV_PROC_ALL is a procedure (CALL); the objects that return rows
//   (P_GERA_MOV_VENDAS_DOMINIO, P_GET_NEXT_KEY_TABLE) are set-returning functions
//   (SELECT * FROM name(args)); F_PAD_STRING and UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO exist in the
//   schema "dbo" and in the suite's schema, so they answer with or without the "dbo." the dialect
//   layer drops. SQLite: stand-ins and user functions registered by registerSuiteProcedures()
//   (suite_procedures.h); "dbo." must be dropped by the dialect.
// - CTB_EXP_MOV: one row per side of an entry, both sides with the entry's CD_LANC (the key is
//   CD_LANC and TP_TRANSA). An apportioned entry carries its apportionment on the side the source
//   books first: RATEIO_CENTRO_CUSTO 1 and the keys the share statements select on (ANO,
//   CD_BC_LANC, COD_INTERNO); the other side keeps NR_DP only. Statements that join the work table
//   on CD_LANC and select on those keys thus see each cost-centre share once. A title whose shares
//   span several expense items is one entry per item (COD_CONTA), all with the title's document.
// - CTB_CONTROLE_EXPORTACAO: one row per company, branch and day (its key), as the export lock's
//   statements assume; an insert over an existing row fails.
// - The cost-centre share views are read once per apportioned entry by the export: they take the
//   cost centre's and the expense item's columns by key, and SQLite keeps the payables' shares
//   (V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL) as a table that triggers keep equal to its
//   join, because a view of several tables on the right of a LEFT JOIN is built whole there.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

enum class SuiteDialect { Sqlite, Postgres };

struct SuiteColumnInfo {
    QString name;
    QString type;   // the neutral type: int, text(n), ci(n), digits(n), date, datetime, money, num(p,s)
    bool notNull = false;
};

struct SuiteTableInfo {
    QString name;
    QList<SuiteColumnInfo> columns;
    QStringList primaryKey;
};

// Every table of the stand-in, in creation order.
const QList<SuiteTableInfo> &suiteTables();
// Names of the views, in creation order.
QStringList suiteViewNames();

// The statements that create the whole suite (tables, indexes, views, functions, procedures) on
// an empty database (SQLite) or in the current schema (PostgreSQL: the search_path's first
// schema; the "dbo" functions are created or replaced in the schema "dbo").
QStringList suiteSchemaStatements(SuiteDialect dialect);
// Statements that drop every object of the suite from the current schema (PostgreSQL only;
// objects of other names are left alone).
QStringList suiteDropStatements();

// Runs suiteSchemaStatements on `db`. Returns false with the failing statement and the database's
// text in `error`. PostgreSQL: the dbo functions are created under an advisory lock so that
// several builders may run at once.
bool createSuiteSchema(QSqlDatabase &db, SuiteDialect dialect, QString *error);

// The dialect of an open connection (QSQLITE or QPSQL / QODBC to PostgreSQL).
SuiteDialect suiteDialectOf(const QSqlDatabase &db);
