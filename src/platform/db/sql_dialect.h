#pragma once
// Execution-time rewriting of the program's SQL Server statements for the back ends that lack
// some of its constructs (SQLite and PostgreSQL). The text the program built is what it keeps and
// shows; only the text sent to the back end changes. A construct that has no faithful translation
// raises a provider error (-2147217900) naming it, rather than being sent in a changed meaning.
//
// Rewrites (each one is tested on both back ends):
//   TOP n / DISTINCT TOP n / TOP (n)     LIMIT n at the end of the same SELECT
//   ORDER BY keys                         NULL first ascending, last descending (PostgreSQL)
//   ISNULL(a, b)                          COALESCE(a, b)
//   GETDATE()                             the current local date and time
//   #name                                 "#NAME", a temporary table of the connection
//   CREATE TABLE #t                       CREATE TEMP TABLE
//   SELECT ... INTO t FROM ...            CREATE [TEMP] TABLE t AS SELECT ... FROM ...
//   TRUNCATE TABLE t                      DELETE FROM t (SQLite)
//   MONEY, DATETIME, SMALLDATETIME ...    the back end's exact and date-time types
//   CONVERT(type, x [, style])            CAST, or the date format of the style
//   text + text                           text || text (when an operand is known to be text)
//   CHAR(n)                               CHR(n) (PostgreSQL)
//   SUBSTRING, LEN, LEFT, RIGHT, CAST     the back end's own forms with SQL Server's results
//   OUTER/CROSS APPLY (SELECT aggregates) LEFT JOIN LATERAL (PostgreSQL), correlated
//                                         subqueries (SQLite)
//   EXEC / EXECUTE p args                 a procedure call (see SqlStatement)
//   WITH (NOLOCK ...) table hints         removed
//   dbo.name                              name
//   'mm/dd/yyyy' literals                 'yyyy-mm-dd' (SQLite reads dates as text)
#include <QString>
#include <QStringList>
#include <QVariantList>

enum class SqlDialect { SqlServer, Sqlite, PostgreSql };

// One argument of a procedure call: a literal value or the n-th positional "?" parameter.
struct SqlProcedureArgument {
    QVariant value;          // the literal's value (text, number or null)
    QString literal;         // the literal as written
    int parameterIndex = -1; // index among the statement's "?" markers, or -1
};

struct SqlStatement {
    QString text;                 // the text to send (empty for a procedure call)
    bool isProcedureCall = false;
    QString procedure;            // the procedure's name without "dbo."
    QList<SqlProcedureArgument> arguments;
    int firstParameter = 0;       // index of this statement's first "?" among the whole text's
    int parameterCount = 0;       // number of "?" markers in this statement
};

// Splits `sql` into its statements and rewrites each for `dialect`. SqlServer returns the text
// unchanged as one statement (procedure calls included).
QList<SqlStatement> rewriteSql(const QString &sql, SqlDialect dialect);

// Whether rewriteSql sends `sql` (one statement) as it stands, proved by one pass over its
// characters without the rewrites' tokens.
bool sentAsItStands(const QString &sql, SqlDialect dialect);

// rewriteSql without its shortcut for a text that holds nothing to rewrite: every text through the
// tokens and the rewrites. For tests that hold the two roads to the same results.
QList<SqlStatement> rewriteSqlFullRoad(const QString &sql, SqlDialect dialect);

// The text with its positional "?" markers numbered as PostgreSQL's own ($1, $2, ...), in order;
// a "?" inside a text literal, a quoted name or a comment stays as it is.
QString numberedParameters(const QString &text);

// The rewritten text of a statement without procedure calls, for tests and diagnostics.
QString rewrittenText(const QString &sql, SqlDialect dialect);
