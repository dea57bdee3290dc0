/*
 * Rewrites statements written in SQL Server's dialect for a PostgreSQL or SQLite back end. The
 * text is split into tokens, cut into statements at top-level semicolons, nested at its
 * parentheses into a tree, rewritten level by level from the innermost groups outward, and
 * rendered back to text. rewriteSql first tries needsNoRewrite, a single pass over the characters
 * that lets text with nothing to rewrite go as it stands. Otherwise rewriteSqlFullRoad does the
 * token work: EXEC calls become procedure-call records, and other statements become rewritten text
 * with their "?" marker counts and offsets. For SqlServer the text goes unchanged with only its
 * markers counted, and anything without a translation throws RunTimeError.
 */
#include "platform/db/sql_dialect.h"

#include "platform/core/run_time_error.h"
#include "platform/db/db_types.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <memory>

namespace {

// ---------------------------------------------------------------------------------------------
// Tokens and the tree of parenthesised groups

enum class Tok { Space, Comment, Word, Quoted, String, Dollar, Number, Param, Temp, Symbol, Group };

// One token, or a parenthesised group whose tokens sit in `inner`. Copies of a group node share
// that content through the shared pointer, so editing `*inner` through one copy shows in every
// copy.
struct Node {
    Tok kind = Tok::Symbol;
    QString text;                        // for tokens; for a group the text is empty
    std::shared_ptr<QList<Node>> inner;  // a group's content, without its parentheses
    // Set by rewriteLevel from the group's own rewrite, so isTextual can treat a parenthesised
    // concatenation such as ('a' + x) as text when it stands as an operand one level up.
    bool textual = false;                // a group known to yield text
};
using Seq = QList<Node>;

// Every dialect other than SQLite is named PostgreSQL here; the name appears only in
// untranslatable's message.
QString dialectName(SqlDialect dialect)
{
    return dialect == SqlDialect::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

// Callers rely on this never returning, so code after a call needs no value, as in
// convertWithStyle's switch default.
[[noreturn]] void untranslatable(SqlDialect dialect, const QString &what)
{
    throw RunTimeError(DbErrorNumber::ErrorsInCommand, dbProviderSource(),
                       QStringLiteral("Instrução SQL sem tradução para %1: %2").arg(dialectName(dialect), what));
}

// Used for text the rewriter cannot read at all, as opposed to untranslatable, which is for
// readable constructs that have no translation.
[[noreturn]] void syntaxError(const QString &what)
{
    throw RunTimeError(DbErrorNumber::ErrorsInCommand, dbProviderSource(),
                       QStringLiteral("Sintaxe incorreta na instrução SQL: %1").arg(what));
}

// The length of the PostgreSQL dollar quote opening at `i` ("$$" or "$tag$", a tag as a name
// without "$"), 0 when none opens there ("$1" is a parameter).
int dollarTagAt(const QString &sql, int i)
{
    const int n = int(sql.size());
    if (i >= n || sql.at(i) != QLatin1Char('$'))
        return 0;
    // A tag must start with a letter or an underscore. With a digit after the "$" this block is
    // skipped and the character at k is not "$", so "$1" gives 0 and stays a symbol.
    int k = i + 1;
    if (k < n && (sql.at(k).isLetter() || sql.at(k) == QLatin1Char('_'))) {
        while (k < n && (sql.at(k).isLetterOrNumber() || sql.at(k) == QLatin1Char('_')))
            ++k;
    }
    // For example, "$ab$" at i leaves k at the second "$" (i + 3), giving length 4; "$$" gives 2;
    // "$ab " with no closing "$" gives 0.
    return k < n && sql.at(k) == QLatin1Char('$') ? k + 1 - i : 0;
}

// Splits the text into tokens whose texts, joined in order, give back `sql` exactly, so render
// reproduces every untouched part. Only an unclosed single-quoted string throws; an unclosed block
// comment, bracket, double quote or dollar quote runs to the end of the text.
Seq tokenize(const QString &sql)
{
    Seq out;
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](Tok kind, int from, int to) { out.append(Node{kind, sql.mid(from, to - from), nullptr, false}); };
    while (i < n) {
        const QChar c = sql.at(i);
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            push(Tok::Space, start, i);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            push(Tok::Comment, start, i);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(Tok::Comment, start, i);
        } else if (c == QLatin1Char('\'') || ((c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n
                                               && sql.at(i + 1) == QLatin1Char('\''))) {
            i += c == QLatin1Char('\'') ? 1 : 2;
            for (;;) {
                if (i >= n)
                    syntaxError(QStringLiteral("texto sem apóstrofo de fechamento"));
                if (sql.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(Tok::String, start, i);
        } else if (c == QLatin1Char('[')) {
            const int end = sql.indexOf(QLatin1Char(']'), i);
            i = end < 0 ? n : end + 1;
            push(Tok::Quoted, start, i);
        } else if (c == QLatin1Char('"')) {
            const int end = sql.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? n : end + 1;
            push(Tok::Quoted, start, i);
        } else if (c == QLatin1Char('#')) {
            ++i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') || sql.at(i) == QLatin1Char('#')))
                ++i;
            push(Tok::Temp, start, i);
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@')) {
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') || sql.at(i) == QLatin1Char('@')
                             || sql.at(i) == QLatin1Char('$')))
                ++i;
            push(Tok::Word, start, i);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit())) {
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == QLatin1Char('.')))
                ++i;
            if (i < n && (sql.at(i) == QLatin1Char('e') || sql.at(i) == QLatin1Char('E')) && i + 1 < n
                && (sql.at(i + 1).isDigit() || sql.at(i + 1) == QLatin1Char('-') || sql.at(i + 1) == QLatin1Char('+'))) {
                i += 2;
                while (i < n && sql.at(i).isDigit())
                    ++i;
            }
            push(Tok::Number, start, i);
        } else if (c == QLatin1Char('?')) {
            ++i;
            push(Tok::Param, start, i);
        } else if (const int tag = dollarTagAt(sql, i)) {
            // A dollar-quoted body (a DO block's, a function's) is one token, its ";" included,
            // to its closing tag (to the end of the text when none closes it).
            const int end = sql.indexOf(QStringView(sql).mid(i, tag), i + tag);
            i = end < 0 ? n : end + tag;
            push(Tok::Dollar, start, i);
        } else {
            // These two-character operators stay whole, so isSymbol and isBoundary see "||" and
            // "<>" as one token. Every other character, "(" and ")" included, becomes a
            // one-character Symbol.
            static const char *pairs[] = {"<=", ">=", "<>", "!=", "||", "!<", "!>"};
            bool matched = false;
            for (const char *p : pairs) {
                if (sql.mid(i, 2) == QLatin1String(p)) {
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                ++i;
            push(Tok::Symbol, start, i);
        }
    }
    return out;
}

// Nests the tokens at their parentheses.
Seq buildTree(const Seq &tokens, int &pos, bool nested)
{
    // Consumes tokens from `pos` up to the ")" that closes this level (nested) or to the end (top
    // level), leaving `pos` just past that ")" so the caller resumes behind the group. For
    // example, "a(b(c))d" gives [a, Group[b, Group[c]], d].
    Seq seq;
    while (pos < tokens.size()) {
        const Node &t = tokens.at(pos);
        if (t.kind == Tok::Symbol && t.text == QLatin1String("(")) {
            ++pos;
            Node group;
            group.kind = Tok::Group;
            group.inner = std::make_shared<Seq>(buildTree(tokens, pos, true));
            seq.append(group);
            continue;
        }
        // A ")" with no open group at the top level throws, and so does a group still open when
        // the tokens run out.
        if (t.kind == Tok::Symbol && t.text == QLatin1String(")")) {
            if (!nested)
                syntaxError(QStringLiteral("parêntese de fechamento sem abertura"));
            ++pos;
            return seq;
        }
        seq.append(t);
        ++pos;
    }
    if (nested)
        syntaxError(QStringLiteral("parêntese sem fechamento"));
    return seq;
}

// Inverse of buildTree: groups get their parentheses back, and because tokens keep their exact
// text, a tree that nothing rewrote renders to the text that was tokenized.
QString render(const Seq &seq)
{
    QString out;
    for (const Node &n : seq) {
        if (n.kind == Tok::Group)
            out += QLatin1Char('(') + render(*n.inner) + QLatin1Char(')');
        else
            out += n.text;
    }
    return out;
}

Node token(Tok kind, const QString &text)
{
    return Node{kind, text, nullptr, false};
}

// Raw text as one token (already in the back end's dialect).
Node raw(const QString &text)
{
    // A Word whose text may hold spaces, calls and parentheses. It renders as given, but no later
    // pass splits it, and isWord never matches it against a keyword such as LIMIT.
    return token(Tok::Word, text);
}

// Case-blind, and for Word tokens only, so a bracketed [FROM] or a string never matches a keyword.
bool isWord(const Node &n, const char *word)
{
    return n.kind == Tok::Word && n.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Node &n, const char *symbol)
{
    return n.kind == Tok::Symbol && n.text == QLatin1String(symbol);
}

// Space and comments are the only blank kinds; every helper that skips or trims goes by this test.
bool blank(const Node &n)
{
    return n.kind == Tok::Space || n.kind == Tok::Comment;
}

// Index of the next node that is not blank, from `i` on; -1 when none.
int nextSolid(const Seq &seq, int i)
{
    while (i < seq.size() && blank(seq.at(i)))
        ++i;
    return i < seq.size() ? i : -1;
}

// Index of the last non-blank node at or before `i`, or -1 when there is none. `i` may be -1,
// which callers pass for "nothing before".
int prevSolid(const Seq &seq, int i)
{
    while (i >= 0 && blank(seq.at(i)))
        --i;
    return i;
}

// Removes blanks at both ends. An empty or all-blank sequence ends with a past b, so mid takes
// length zero and gives an empty sequence.
Seq trimmed(const Seq &seq)
{
    int a = 0, b = int(seq.size()) - 1;
    while (a <= b && blank(seq.at(a)))
        ++a;
    while (b >= a && blank(seq.at(b)))
        --b;
    return seq.mid(a, b - a + 1);
}

// Splits a sequence at its commas.
QList<Seq> splitCommas(const Seq &seq)
{
    // Only commas of this level split, since nested ones sit inside groups. An empty sequence
    // still gives one empty part, and "a,,b" gives three parts with an empty middle.
    QList<Seq> parts;
    Seq current;
    for (const Node &n : seq) {
        if (isSymbol(n, ",")) {
            parts << current;
            current.clear();
        } else {
            current << n;
        }
    }
    parts << current;
    return parts;
}

// ---------------------------------------------------------------------------------------------
// Types

bool isCharType(const QString &upper)
{
    // Expects the name already upper-cased, as readType gives it.
    return upper == QLatin1String("VARCHAR") || upper == QLatin1String("CHAR") || upper == QLatin1String("NVARCHAR")
           || upper == QLatin1String("NCHAR") || upper == QLatin1String("TEXT") || upper == QLatin1String("NTEXT");
}

// DATE counts as a date type here; castExpression and convertWithStyle test for DATE on its own
// before or beside this test.
bool isDateType(const QString &upper)
{
    return upper == QLatin1String("DATETIME") || upper == QLatin1String("SMALLDATETIME") || upper == QLatin1String("DATE")
           || upper == QLatin1String("DATETIME2");
}

// A type as written in a column definition or a cast: its name and its arguments' text.
struct TypeSpec {
    QString name;   // upper case
    QString args;   // "(10)", "(15,2)" or empty
    QStringList argList;
};

// Reads the type from the first word plus a group that follows it past blanks; anything after that
// (NOT NULL, a default) is ignored. A sequence that does not start with a word gives an empty
// name. For example, "varchar (10)" gives name VARCHAR, args "(10)" and argList ["10"].
TypeSpec readType(const Seq &seq)
{
    const Seq t = trimmed(seq);
    TypeSpec spec;
    if (t.isEmpty() || t.first().kind != Tok::Word)
        return spec;
    spec.name = t.first().text.toUpper();
    const int g = nextSolid(t, 1);
    if (g >= 0 && t.at(g).kind == Tok::Group) {
        spec.args = QLatin1Char('(') + render(*t.at(g).inner).trimmed() + QLatin1Char(')');
        for (const Seq &a : splitCommas(*t.at(g).inner))
            spec.argList << render(a).trimmed();
    }
    return spec;
}

// A character type of MAX length becomes TEXT in both dialects. SQLite otherwise keeps the name
// and arguments as written; PostgreSQL replaces the listed names, so NVARCHAR(50) becomes
// VARCHAR(50) and MONEY becomes NUMERIC(19,4), and unknown names pass through unchanged.
QString columnType(const TypeSpec &type, SqlDialect dialect)
{
    const QString &n = type.name;
    const bool max = type.argList.value(0).compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0;
    if (isCharType(n) && max)
        return QStringLiteral("TEXT");
    if (dialect == SqlDialect::Sqlite)
        return n + type.args;
    if (n == QLatin1String("MONEY"))
        return QStringLiteral("NUMERIC(19,4)");
    if (n == QLatin1String("SMALLMONEY"))
        return QStringLiteral("NUMERIC(10,4)");
    if (n == QLatin1String("DATETIME") || n == QLatin1String("SMALLDATETIME") || n == QLatin1String("DATETIME2"))
        return QStringLiteral("TIMESTAMP");
    if (n == QLatin1String("TINYINT") || n == QLatin1String("BIT"))
        return QStringLiteral("SMALLINT");
    if (n == QLatin1String("NVARCHAR"))
        return QStringLiteral("VARCHAR") + type.args;
    if (n == QLatin1String("NCHAR"))
        return QStringLiteral("CHAR") + type.args;
    if (n == QLatin1String("NTEXT"))
        return QStringLiteral("TEXT");
    if (n == QLatin1String("IMAGE") || n == QLatin1String("VARBINARY") || n == QLatin1String("BINARY"))
        return QStringLiteral("BYTEA");
    if (n == QLatin1String("FLOAT"))
        return QStringLiteral("DOUBLE PRECISION");
    if (n == QLatin1String("UNIQUEIDENTIFIER"))
        return QStringLiteral("UUID");
    return n + type.args;
}

// CAST(expr AS type) with SQL Server's result on the back end.
QString castExpression(const QString &expr, const TypeSpec &type, SqlDialect dialect)
{
    // Character targets are built from a CAST to TEXT and then sized by hand; without a length, or
    // with MAX (hasLength false in both cases), the result stays plain TEXT.
    const QString &n = type.name;
    const QString length = type.argList.value(0);
    const bool hasLength = !length.isEmpty() && length.compare(QLatin1String("MAX"), Qt::CaseInsensitive) != 0;
    if (dialect == SqlDialect::PostgreSql) {
        if (isCharType(n)) {
            const QString text = QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
            if (!hasLength)
                return text;
            // CHAR(n) is padded with blanks to its length, VARCHAR(n) cut to it.
            if (n == QLatin1String("CHAR") || n == QLatin1String("NCHAR"))
                return QStringLiteral("RPAD(%1, %2)").arg(text, length);
            return QStringLiteral("SUBSTR(%1, 1, %2)").arg(text, length);
        }
        // Non-character targets take columnType's name, so CAST(x AS MONEY) becomes CAST(x AS
        // NUMERIC(19,4)) and CAST(x AS BIT) becomes CAST(x AS SMALLINT).
        return QStringLiteral("CAST(%1 AS %2)").arg(expr, columnType(type, dialect));
    }
    if (isCharType(n)) {
        const QString text = QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
        if (!hasLength)
            return text;
        // SQLite pads CHAR(n) by appending n blanks and cutting back to n characters: for CHAR(5),
        // 'ab' becomes 'ab' followed by five blanks, then cut to 'ab' and three blanks.
        if (n == QLatin1String("CHAR") || n == QLatin1String("NCHAR"))
            return QStringLiteral("substr(%1 || '%2', 1, %3)").arg(text, QString(length.toInt(), QLatin1Char(' ')), length);
        return QStringLiteral("substr(%1, 1, %2)").arg(text, length);
    }
    // date() yields 'yyyy-mm-dd'. DATE is tested before isDateType, which would also take it.
    if (n == QLatin1String("DATE"))
        return QStringLiteral("date(%1)").arg(expr);
    if (isDateType(n))  // a date without a time is kept as 'yyyy-mm-dd', as the database stores it
        return QStringLiteral("CASE WHEN time(%1) = '00:00:00' THEN date(%1) ELSE datetime(%1) END").arg(expr);
    // Any name containing INT (INT, BIGINT, SMALLINT, TINYINT) becomes INTEGER.
    if (n.contains(QLatin1String("INT")))
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(expr);
    if (n == QLatin1String("MONEY") || n == QLatin1String("SMALLMONEY"))
        return QStringLiteral("ROUND(CAST(%1 AS REAL), 4)").arg(expr);
    // DECIMAL(15,2) rounds to 2 places; with no scale argument it rounds to 0.
    if (n == QLatin1String("DECIMAL") || n == QLatin1String("NUMERIC"))
        return QStringLiteral("ROUND(CAST(%1 AS REAL), %2)").arg(expr, type.argList.value(1, QStringLiteral("0")));
    if (n == QLatin1String("FLOAT") || n == QLatin1String("REAL"))
        return QStringLiteral("CAST(%1 AS REAL)").arg(expr);
    return QStringLiteral("CAST(%1 AS %2)").arg(expr, n + type.args);
}

// Pairs a CONVERT style number with the same layout written as a PostgreSQL TO_CHAR pattern and as
// a SQLite strftime pattern.
struct DateStyle {
    int style;
    const char *postgres;  // TO_CHAR pattern
    const char *sqlite;    // strftime pattern
};

// The table findStyle searches; 8 and 108, and 20 and 120, share their patterns.
const DateStyle kDateStyles[] = {
    {1, "MM/DD/YY", "%m/%d/%y"},         {101, "MM/DD/YYYY", "%m/%d/%Y"}, {2, "YY.MM.DD", "%y.%m.%d"},
    {102, "YYYY.MM.DD", "%Y.%m.%d"},     {3, "DD/MM/YY", "%d/%m/%y"},     {103, "DD/MM/YYYY", "%d/%m/%Y"},
    {4, "DD.MM.YY", "%d.%m.%y"},         {104, "DD.MM.YYYY", "%d.%m.%Y"}, {5, "DD-MM-YY", "%d-%m-%y"},
    {105, "DD-MM-YYYY", "%d-%m-%Y"},     {10, "MM-DD-YY", "%m-%d-%y"},    {110, "MM-DD-YYYY", "%m-%d-%Y"},
    {11, "YY/MM/DD", "%y/%m/%d"},        {111, "YYYY/MM/DD", "%Y/%m/%d"}, {12, "YYMMDD", "%y%m%d"},
    {112, "YYYYMMDD", "%Y%m%d"},         {8, "HH24:MI:SS", "%H:%M:%S"},   {108, "HH24:MI:SS", "%H:%M:%S"},
    {20, "YYYY-MM-DD HH24:MI:SS", "%Y-%m-%d %H:%M:%S"}, {120, "YYYY-MM-DD HH24:MI:SS", "%Y-%m-%d %H:%M:%S"},
    {23, "YYYY-MM-DD", "%Y-%m-%d"},
};

// Linear search, giving nullptr for any style not listed, 0 and 100 among them.
const DateStyle *findStyle(int style)
{
    for (const DateStyle &s : kDateStyles)
        if (s.style == style)
            return &s;
    return nullptr;
}

// CONVERT(type, expr, style).
QString convertWithStyle(const QString &expr, const TypeSpec &type, int style, SqlDialect dialect)
{
    // To text: styles 0 and 100 are accepted without an entry and convert as a plain CAST, while
    // any other unlisted style throws.
    if (isCharType(type.name)) {
        const DateStyle *s = findStyle(style);
        if (!s && style != 0 && style != 100)
            untranslatable(dialect, QStringLiteral("CONVERT com o estilo %1").arg(style));
        // The style applies to dates only; other values are converted as by CAST.
        const QString plain = castExpression(expr, type, dialect);
        if (!s)
            return plain;
        QString formatted;
        // PostgreSQL decides at run time through pg_typeof: only date and timestamp values get
        // TO_CHAR with the style's pattern, and anything else gets the plain cast. For example,
        // CONVERT(VARCHAR(10), d, 103) on a date uses 'DD/MM/YYYY'. SQLite has no date type, so a
        // text value that begins with four digits, a dash, two digits, a dash and two digits is
        // treated as a date and formatted with strftime.
        if (dialect == SqlDialect::PostgreSql)
            formatted = QStringLiteral("CASE WHEN pg_typeof(%1)::text IN ('date', 'timestamp without time zone', "
                                       "'timestamp with time zone') THEN TO_CHAR(CAST(CAST(%1 AS TEXT) AS TIMESTAMP), '%2') "
                                       "ELSE %3 END")
                            .arg(expr, QLatin1String(s->postgres), plain);
        else
            formatted = QStringLiteral("CASE WHEN typeof(%1) = 'text' AND %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' "
                                       "THEN strftime('%2', %1) ELSE %3 END")
                            .arg(expr, QLatin1String(s->sqlite), plain);
        return formatted;
    }
    // Text to a date. PostgreSQL parses with TO_TIMESTAMP and the style's pattern, throwing for an
    // unlisted style, then casts to DATE or to TIMESTAMP.
    if (isDateType(type.name)) {
        const bool dateOnly = type.name == QLatin1String("DATE");
        if (dialect == SqlDialect::PostgreSql) {
            const DateStyle *s = findStyle(style);
            if (!s)
                untranslatable(dialect, QStringLiteral("CONVERT com o estilo %1").arg(style));
            return QStringLiteral("CAST(TO_TIMESTAMP(%1, '%2') AS %3)")
                .arg(expr, QLatin1String(s->postgres), dateOnly ? QStringLiteral("DATE") : QStringLiteral("TIMESTAMP"));
        }
        // SQLite handles only a few styles, each rearranged into yyyy-mm-dd with substr. For
        // 'DD/MM/YYYY' text (103), characters 7–10 give the year, 4–5 the month and 1–2 the day;
        // 120 and 23 are already in that order. Other styles throw.
        QString iso;
        switch (style) {
        case 103:
            iso = QStringLiteral("substr(%1,7,4) || '-' || substr(%1,4,2) || '-' || substr(%1,1,2)").arg(expr);
            break;
        case 101:
            iso = QStringLiteral("substr(%1,7,4) || '-' || substr(%1,1,2) || '-' || substr(%1,4,2)").arg(expr);
            break;
        case 112:
            iso = QStringLiteral("substr(%1,1,4) || '-' || substr(%1,5,2) || '-' || substr(%1,7,2)").arg(expr);
            break;
        case 120:
        case 23:
            iso = expr;
            break;
        default:
            untranslatable(dialect, QStringLiteral("CONVERT com o estilo %1").arg(style));
        }
        // Only style 120 converting to a date-time type keeps the time through datetime(); DATE,
        // and every other style, go through date() and drop any time.
        return (dateOnly || style != 120 ? QStringLiteral("date(%1)") : QStringLiteral("datetime(%1)")).arg(iso);
    }
    // Targets that are neither text nor a date ignore the style.
    return castExpression(expr, type, dialect);
}

// ---------------------------------------------------------------------------------------------
// The rewriter

const QSet<QString> &lockingHints()
{
    // Hint words that, alone or separated by commas inside WITH (...), let functions drop the
    // whole clause.
    static const QSet<QString> hints{QStringLiteral("NOLOCK"), QStringLiteral("HOLDLOCK"), QStringLiteral("TABLOCK"),
                                     QStringLiteral("TABLOCKX"), QStringLiteral("UPDLOCK"), QStringLiteral("ROWLOCK"),
                                     QStringLiteral("PAGLOCK"), QStringLiteral("XLOCK"), QStringLiteral("READUNCOMMITTED"),
                                     QStringLiteral("READCOMMITTED"), QStringLiteral("READPAST"), QStringLiteral("NOWAIT"),
                                     QStringLiteral("SERIALIZABLE"), QStringLiteral("REPEATABLEREAD")};
    return hints;
}

const QSet<QString> &textFunctions()
{
    // Calls whose result isTextual takes to be text, so a "+" beside one of them becomes "||".
    static const QSet<QString> names{QStringLiteral("CHAR"), QStringLiteral("NCHAR"), QStringLiteral("SUBSTRING"),
                                     QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("LTRIM"),
                                     QStringLiteral("RTRIM"), QStringLiteral("UPPER"), QStringLiteral("LOWER"),
                                     QStringLiteral("REPLACE"), QStringLiteral("REPLICATE"), QStringLiteral("F_PAD_STRING"),
                                     QStringLiteral("STR"), QStringLiteral("SPACE"), QStringLiteral("TRIM")};
    return names;
}

// Words that end an operand of "+" on its left or right.
const QSet<QString> &boundaryWords()
{
    static const QSet<QString> words{
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),  QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),    QStringLiteral("ON"),     QStringLiteral("AS"),
        QStringLiteral("WHEN"),   QStringLiteral("THEN"),   QStringLiteral("ELSE"),   QStringLiteral("END"),
        QStringLiteral("CASE"),   QStringLiteral("SET"),    QStringLiteral("VALUES"), QStringLiteral("BY"),
        QStringLiteral("HAVING"), QStringLiteral("IN"),     QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"),
        QStringLiteral("IS"),     QStringLiteral("JOIN"),   QStringLiteral("UNION"),  QStringLiteral("DISTINCT"),
        QStringLiteral("TOP"),    QStringLiteral("ORDER"),  QStringLiteral("GROUP"),  QStringLiteral("INTO"),
        QStringLiteral("WITH"),   QStringLiteral("APPLY"),  QStringLiteral("ASC"),    QStringLiteral("DESC"),
        QStringLiteral("LIMIT"),  QStringLiteral("RETURN"), QStringLiteral("EXISTS"), QStringLiteral("ALL")};
    return words;
}

// Every symbol except the arithmetic ones, "." and "||" ends an operand, and so do the listed
// words. Groups, strings, numbers and other words do not, so "t.a + f(x)" is a single chain.
bool isBoundary(const Node &n)
{
    if (n.kind == Tok::Symbol)
        return n.text != QLatin1String("+") && n.text != QLatin1String(".") && n.text != QLatin1String("-")
               && n.text != QLatin1String("*") && n.text != QLatin1String("/") && n.text != QLatin1String("%")
               && n.text != QLatin1String("||");
    return n.kind == Tok::Word && boundaryWords().contains(n.text.toUpper());
}

// Holds only the dialect; every pass edits a token tree in place. rewriteLevel handles what can be
// seen at one parenthesis level, after recursing into its groups. rewriteStatement adds the passes
// that look at how a statement starts (CREATE TABLE, SELECT INTO, TRUNCATE) and the APPLY rewrite
// across all levels.
class Rewriter {
public:
    explicit Rewriter(SqlDialect dialect) : mDialect(dialect) {}

    bool rewriteLevel(Seq &seq, bool firstIsType = false);
    void rewriteStatement(Seq &seq);
    bool isTextual(const Seq &operand) const;

private:
    void concatenation(Seq &seq, bool &wholeTextual);
    void functions(Seq &seq, bool firstIsType);
    void top(Seq &seq);
    void nullOrder(Seq &seq);
    void createTable(Seq &seq);
    void selectInto(Seq &seq);
    void applies(Seq &seq);
    void replaceReferences(Seq &seq, const QHash<QString, QHash<QString, QString>> &columns);

    SqlDialect mDialect;
};

// Judges text from the operand's shape as written: a string literal; a group already marked
// textual or whose content is; a call of a textual function; CONVERT or CAST to a character type;
// or ISNULL/COALESCE with any textual argument. A column or a "?" marker alone is never known to
// be text.
bool Rewriter::isTextual(const Seq &operandRaw) const
{
    const Seq operand = trimmed(operandRaw);
    if (operand.isEmpty())
        return false;
    if (operand.size() == 1) {
        const Node &n = operand.first();
        if (n.kind == Tok::String)
            return true;
        if (n.kind == Tok::Group)
            return n.textual || isTextual(*n.inner);
        return false;
    }
    // A function call: name [. name] followed by its arguments.
    const Node &last = operand.last();
    if (last.kind != Tok::Group)
        return false;
    // The name is the last solid token before the argument group; a single word before the group
    // is all that is checked.
    const int nameIndex = prevSolid(operand, int(operand.size()) - 2);
    if (nameIndex < 0 || operand.at(nameIndex).kind != Tok::Word)
        return false;
    const QString name = operand.at(nameIndex).text.toUpper();
    const Seq &args = *last.inner;
    if (textFunctions().contains(name))
        return true;
    if (name == QLatin1String("CONVERT")) {
        // CONVERT's first argument is the target type, so CONVERT(VARCHAR(10), n) counts as text.
        return isCharType(readType(splitCommas(args).value(0)).name);
    }
    if (name == QLatin1String("CAST")) {
        // CAST's type follows the first AS at the top of its argument list.
        for (int i = 0; i < args.size(); ++i)
            if (isWord(args.at(i), "AS"))
                return isCharType(readType(args.mid(i + 1)).name);
        return false;
    }
    if (name == QLatin1String("ISNULL") || name == QLatin1String("COALESCE")) {
        for (const Seq &a : splitCommas(args))
            if (isTextual(a))
                return true;
    }
    return false;
}

// "+" between operands of which one is known to be text becomes "||"; a chain is converted whole.
void Rewriter::concatenation(Seq &seq, bool &wholeTextual)
{
    // wholeTextual reaches rewriteLevel's return and from there the group's `textual`. This is
    // what lets "(a + 'x') + b" convert its outer "+" as well: the inner level is wholly text, so
    // the group counts as a textual operand.
    wholeTextual = false;
    int i = 0;
    while (i < seq.size()) {
        if (!isSymbol(seq.at(i), "+")) {
            ++i;
            continue;
        }
        // The chain around this "+": from the boundary on its left to the one on its right.
        int start = i - 1;
        while (start >= 0 && !isBoundary(seq.at(start)))
            --start;
        ++start;
        int end = i + 1;
        while (end < seq.size() && !isBoundary(seq.at(end)))
            ++end;
        QList<int> pluses;
        QList<Seq> operands;
        Seq current;
        for (int k = start; k < end; ++k) {
            if (isSymbol(seq.at(k), "+")) {
                pluses << k;
                operands << current;
                current.clear();
            } else {
                current << seq.at(k);
            }
        }
        operands << current;
        bool textual = false;
        for (const Seq &operand : operands)
            if (isTextual(operand))
                textual = true;
        if (textual) {
            for (int k : pluses)
                seq[k].text = QStringLiteral("||");
            // The level counts as wholly text only when nothing solid lies outside this chain.
            if (trimmed(seq.mid(0, start)).isEmpty() && trimmed(seq.mid(end)).isEmpty())
                wholeTextual = true;
        }
        // Scanning resumes after the chain, so each chain is judged once.
        i = end;
    }
    // A level with no textual "+" chain can still be text by itself, as with a lone string or a
    // textual call.
    if (!wholeTextual)
        wholeTextual = isTextual(seq);
}

// `firstIsType`: the level is the argument list of CONVERT, whose first item is a type.
void Rewriter::functions(Seq &seq, bool firstIsType)
{
    // One left-to-right pass that rewrites this level in place. A replacement becomes a raw word
    // at index i, which the loop then steps past, so no replacement is rewritten a second time.
    // The argument groups were already rewritten by rewriteLevel before this pass runs.
    for (int i = 0; i < seq.size(); ++i) {
        Node &n = seq[i];
        // dbo.name -> name
        if (isWord(n, "dbo")) {
            const int dot = nextSolid(seq, i + 1);
            if (dot > 0 && isSymbol(seq.at(dot), ".")) {
                seq.remove(i, dot - i + 1);
                --i;
                continue;
            }
        }
        // [name] becomes a bare name when it is only letters, digits and underscores and does not
        // start with a digit; otherwise it becomes a double-quoted name, so [Order Id] gives
        // "Order Id".
        if (n.kind == Tok::Quoted && n.text.startsWith(QLatin1Char('['))) {
            const QString name = n.text.mid(1, n.text.size() - 2);
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            n.text = plain.match(name).hasMatch() ? name : QLatin1Char('"') + name + QLatin1Char('"');
            continue;
        }
        // Upper-casing inside the quotes makes every spelling of a #name give the same quoted
        // name.
        if (n.kind == Tok::Temp) {
            n.text = QLatin1Char('"') + n.text.toUpper() + QLatin1Char('"');
            continue;
        }
        if (n.kind == Tok::String) {
            // The N prefix is dropped and the rest stays a plain literal.
            if (n.text.startsWith(QLatin1Char('N')) || n.text.startsWith(QLatin1Char('n')))
                n.text = n.text.mid(1);
            if (mDialect == SqlDialect::Sqlite) {
                // SQLite compares dates as text: a month-first literal would be misread.
                static const QRegularExpression mdy(
                    QStringLiteral("^'(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: (\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?'$"));
                const QRegularExpressionMatch m = mdy.match(n.text);
                if (m.hasMatch()) {
                    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
                    if (date.isValid()) {
                        QString iso = date.toString(QStringLiteral("yyyy-MM-dd"));
                        if (!m.captured(4).isEmpty())
                            iso += QStringLiteral(" %1:%2:%3")
                                       .arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0'))
                                       .arg(m.captured(5), m.captured(6).isEmpty() ? QStringLiteral("00") : m.captured(6));
                        n.text = QLatin1Char('\'') + iso + QLatin1Char('\'');
                    }
                }
            }
            continue;
        }
        if (n.kind != Tok::Word)
            continue;
        const QString upper = n.text.toUpper();
        const int g = nextSolid(seq, i + 1);
        // A word counts as a call when a group follows it past blanks; every rewrite below needs
        // that shape.
        const bool call = g > 0 && seq.at(g).kind == Tok::Group;
        // Table hints: WITH (NOLOCK), WITH (TABLOCKX, HOLDLOCK) ...
        if (upper == QLatin1String("WITH") && call) {
            bool hints = true;
            bool any = false;
            for (const Node &h : *seq.at(g).inner) {
                if (blank(h) || isSymbol(h, ","))
                    continue;
                if (h.kind != Tok::Word || !lockingHints().contains(h.text.toUpper())) {
                    hints = false;
                    break;
                }
                any = true;
            }
            if (hints && any) {
                seq.remove(i, g - i + 1);
                seq.insert(i, token(Tok::Space, QStringLiteral(" ")));
                continue;
            }
        }
        if (!call)
            continue;
        Seq &args = *seq[g].inner;
        const QList<Seq> parts = splitCommas(args);
        auto replaceCall = [&](const QString &text) {
            seq.remove(i, g - i + 1);
            seq.insert(i, raw(text));
        };
        // ISNULL is renamed in place; its argument group stays as it is.
        if (upper == QLatin1String("ISNULL")) {
            n.text = QStringLiteral("COALESCE");
        } else if (upper == QLatin1String("GETDATE")) {
            replaceCall(mDialect == SqlDialect::Sqlite ? QStringLiteral("datetime('now','localtime')")
                                                       : QStringLiteral("LOCALTIMESTAMP(0)"));
        } else if (upper == QLatin1String("CHAR") && mDialect == SqlDialect::PostgreSql) {
            // CHAR(n) is the character of code n, except where it names a type.
            const int before = prevSolid(seq, i - 1);
            // A type position is right after AS, as in CAST(x AS CHAR(3)), or first in CONVERT's
            // argument list, which firstIsType marks and where nothing solid comes before.
            const bool typePosition = (before >= 0 && isWord(seq.at(before), "AS")) || (firstIsType && before < 0);
            if (!typePosition)
                n.text = QStringLiteral("CHR");
        } else if (upper == QLatin1String("SUBSTRING")) {
            // SUBSTRING(x FROM a FOR b) is already standard and stays. The comma form needs
            // exactly three arguments, and its first is cast to TEXT.
            bool standardForm = false;
            for (const Node &a : args)
                if (isWord(a, "FROM") || isWord(a, "FOR"))
                    standardForm = true;
            if (!standardForm) {
                if (parts.size() != 3)
                    syntaxError(QStringLiteral("SUBSTRING requer três argumentos"));
                replaceCall(QStringLiteral("SUBSTR(CAST(%1 AS TEXT), %2, %3)")
                                .arg(render(parts.at(0)).trimmed(), render(parts.at(1)).trimmed(),
                                     render(parts.at(2)).trimmed()));
            }
        } else if (upper == QLatin1String("LEN")) {
            // LEN counts without the trailing blanks.
            replaceCall(QStringLiteral("LENGTH(RTRIM(CAST(%1 AS TEXT)))").arg(render(args).trimmed()));
        } else if ((upper == QLatin1String("LEFT") || upper == QLatin1String("RIGHT")) && parts.size() == 2) {
            // LEFT and RIGHT with two arguments cast the first to text. SQLite has neither
            // function, so LEFT becomes substr from 1 and RIGHT becomes substr with a negative
            // start: RIGHT(x, 3) turns into substr(CAST(x AS TEXT), -(3)). Other argument counts
            // are left alone.
            const QString text = QStringLiteral("CAST(%1 AS TEXT)").arg(render(parts.at(0)).trimmed());
            const QString count = render(parts.at(1)).trimmed();
            if (mDialect == SqlDialect::PostgreSql)
                replaceCall(QStringLiteral("%1(%2, %3)").arg(upper, text, count));
            else if (upper == QLatin1String("LEFT"))
                replaceCall(QStringLiteral("substr(%1, 1, %2)").arg(text, count));
            else
                replaceCall(QStringLiteral("substr(%1, -(%2))").arg(text, count));
        } else if (upper == QLatin1String("CONVERT")) {
            // CONVERT(type, expr[, style]). The style must be an integer literal, because it picks
            // the pattern at rewrite time.
            if (parts.size() < 2 || parts.size() > 3)
                syntaxError(QStringLiteral("CONVERT requer dois ou três argumentos"));
            const TypeSpec type = readType(parts.at(0));
            if (type.name.isEmpty())
                syntaxError(QStringLiteral("CONVERT sem tipo"));
            const QString expr = render(parts.at(1)).trimmed();
            if (parts.size() == 3) {
                bool ok = false;
                const int style = render(parts.at(2)).trimmed().toInt(&ok);
                if (!ok)
                    untranslatable(mDialect, QStringLiteral("CONVERT com estilo não numérico"));
                replaceCall(convertWithStyle(expr, type, style, mDialect));
            } else {
                replaceCall(castExpression(expr, type, mDialect));
            }
        } else if (upper == QLatin1String("CAST")) {
            // The last AS at this level separates the expression from the type.
            int as = -1;
            for (int k = 0; k < args.size(); ++k)
                if (isWord(args.at(k), "AS"))
                    as = k;
            if (as < 0)
                syntaxError(QStringLiteral("CAST sem AS"));
            const TypeSpec type = readType(args.mid(as + 1));
            replaceCall(castExpression(render(args.mid(0, as)).trimmed(), type, mDialect));
        }
    }
}

// TOP n of a SELECT becomes LIMIT n at the end of that SELECT.
void Rewriter::top(Seq &seq)
{
    // `selects` counts SELECT and the set operators at this level. TOP is refused when there is
    // more than one, because the single LIMIT goes at the end of the whole level.
    QString limit;
    int selects = 0;
    for (int i = 0; i < seq.size(); ++i) {
        if (isWord(seq.at(i), "SELECT"))
            ++selects;
        if (isWord(seq.at(i), "UNION") || isWord(seq.at(i), "EXCEPT") || isWord(seq.at(i), "INTERSECT"))
            ++selects;
        if (!isWord(seq.at(i), "TOP"))
            continue;
        const int before = prevSolid(seq, i - 1);
        // TOP is accepted only right after SELECT, DISTINCT or ALL; anywhere else it throws.
        const bool afterSelect = before >= 0
                                 && (isWord(seq.at(before), "SELECT") || isWord(seq.at(before), "DISTINCT")
                                     || isWord(seq.at(before), "ALL"));
        if (!afterSelect)
            untranslatable(mDialect, QStringLiteral("TOP fora de um SELECT"));
        const int value = nextSolid(seq, i + 1);
        if (value < 0)
            syntaxError(QStringLiteral("TOP sem valor"));
        QString count;
        // TOP 10 and TOP (expr) are accepted; for the group form the rendered inner text becomes
        // the limit.
        if (seq.at(value).kind == Tok::Number)
            count = seq.at(value).text;
        else if (seq.at(value).kind == Tok::Group)
            count = render(*seq.at(value).inner).trimmed();
        else
            untranslatable(mDialect, QStringLiteral("TOP com valor não numérico"));
        const int after = nextSolid(seq, value + 1);
        if (after >= 0 && (isWord(seq.at(after), "PERCENT") || isWord(seq.at(after), "WITH")))
            untranslatable(mDialect, QStringLiteral("TOP PERCENT / WITH TIES"));
        if (!limit.isEmpty())
            untranslatable(mDialect, QStringLiteral("mais de um TOP no mesmo nível"));
        limit = count;
        // Removes TOP, its value and one following space; i steps back so the node now at i is
        // examined.
        int upTo = value + 1;
        if (upTo < seq.size() && seq.at(upTo).kind == Tok::Space)
            ++upTo;
        seq.remove(i, upTo - i);
        --i;
    }
    if (limit.isEmpty())
        return;
    if (selects > 1)
        untranslatable(mDialect, QStringLiteral("TOP em consulta com UNION"));
    // LIMIT goes after the level's last solid token. On PostgreSQL, "SELECT TOP 5 a FROM t ORDER
    // BY a" becomes "SELECT a FROM t ORDER BY a NULLS FIRST LIMIT 5".
    int end = int(seq.size());
    while (end > 0 && blank(seq.at(end - 1)))
        --end;
    seq.insert(end, raw(QStringLiteral(" LIMIT ") + limit));
}

// PostgreSQL sorts NULL as the greatest value, SQL Server as the least: every ORDER BY key gets
// SQL Server's place for NULL (first ascending, last descending). SQLite already sorts so.
void Rewriter::nullOrder(Seq &seq)
{
    if (mDialect != SqlDialect::PostgreSql)
        return;
    for (int i = 0; i < seq.size(); ++i) {
        if (!isWord(seq.at(i), "ORDER"))
            continue;
        const int by = nextSolid(seq, i + 1);
        if (by < 0 || !isWord(seq.at(by), "BY"))
            continue;
        int last = -1;         // the key's last solid token
        bool placed = false;   // the key names its NULL place itself
        // Closes one key: unless the key already says NULLS, it appends NULLS LAST after a key
        // ending in DESC and NULLS FIRST otherwise. It returns the number of nodes inserted, so
        // the scan index stays on the same token.
        auto endKey = [&] {
            if (last < 0 || placed)
                return 0;
            const bool descending = isWord(seq.at(last), "DESC");
            seq.insert(last + 1, raw(descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST")));
            return 1;
        };
        // A key runs to a comma or to the first word that ends ORDER BY. "ORDER BY a DESC, b"
        // becomes "ORDER BY a DESC NULLS LAST, b NULLS FIRST".
        int k = by + 1;
        for (; k < seq.size(); ++k) {
            const Node &n = seq.at(k);
            if (isWord(n, "LIMIT") || isWord(n, "OFFSET") || isWord(n, "FETCH") || isWord(n, "FOR") || isWord(n, "UNION")
                || isWord(n, "EXCEPT") || isWord(n, "INTERSECT") || isSymbol(n, ";"))
                break;
            if (isSymbol(n, ",")) {
                k += endKey();
                last = -1;
                placed = false;
                continue;
            }
            if (blank(n))
                continue;
            if (isWord(n, "NULLS"))
                placed = true;
            last = k;
        }
        k += endKey();
        // Scanning resumes at the token that ended the clause.
        i = k;
    }
}

// CREATE TABLE #t (...) becomes a temporary table; column types are the back end's.
void Rewriter::createTable(Seq &seq)
{
    // Acts only on statements that start with CREATE TABLE. rewriteLevel has already run, so a #t
    // name is by now the quoted "#T" that the second test catches.
    const int create = nextSolid(seq, 0);
    if (create < 0 || !isWord(seq.at(create), "CREATE"))
        return;
    const int table = nextSolid(seq, create + 1);
    if (table < 0 || !isWord(seq.at(table), "TABLE"))
        return;
    const int name = nextSolid(seq, table + 1);
    if (name < 0)
        return;
    const bool temporary = seq.at(name).kind == Tok::Temp
                           || (seq.at(name).kind == Tok::Quoted && seq.at(name).text.startsWith(QLatin1String("\"#")));
    const int columns = nextSolid(seq, name + 1);
    if (columns >= 0 && seq.at(columns).kind == Tok::Group) {
        QList<Seq> definitions = splitCommas(*seq.at(columns).inner);
        Seq rebuilt;
        // In each column definition the type (the word after the column name, plus a group right
        // after it) is replaced with columnType's result. Definitions starting with PRIMARY,
        // CONSTRAINT or UNIQUE are left whole. On PostgreSQL, "Nome NVARCHAR(50) NOT NULL" becomes
        // "Nome VARCHAR(50) NOT NULL".
        for (int d = 0; d < definitions.size(); ++d) {
            Seq def = definitions.at(d);
            const int colName = nextSolid(def, 0);
            const int typeAt = colName >= 0 ? nextSolid(def, colName + 1) : -1;
            if (typeAt >= 0 && def.at(typeAt).kind == Tok::Word && !isWord(def.at(colName), "PRIMARY")
                && !isWord(def.at(colName), "CONSTRAINT") && !isWord(def.at(colName), "UNIQUE")) {
                int typeEnd = typeAt + 1;
                const int g = nextSolid(def, typeAt + 1);
                if (g >= 0 && def.at(g).kind == Tok::Group)
                    typeEnd = g + 1;
                const TypeSpec type = readType(def.mid(typeAt, typeEnd - typeAt));
                def.remove(typeAt, typeEnd - typeAt);
                def.insert(typeAt, raw(columnType(type, mDialect)));
            }
            // splitCommas removed the commas, so they are put back between definitions.
            if (d > 0)
                rebuilt << token(Tok::Symbol, QStringLiteral(","));
            rebuilt << def;
        }
        *seq[columns].inner = rebuilt;
    }
    // TEMP goes before TABLE, giving CREATE TEMP TABLE ... for a temporary name.
    if (temporary)
        seq.insert(table, raw(QStringLiteral("TEMP ")));
}

// SELECT list INTO t FROM ... becomes CREATE TABLE t AS SELECT list FROM ...
void Rewriter::selectInto(Seq &seq)
{
    // Only an INTO that comes before the first FROM at this level counts. "SELECT a INTO t2 FROM
    // b" becomes "CREATE TABLE t2 AS SELECT a  FROM b": the words are removed, but the spaces on
    // both sides of them stay.
    const int select = nextSolid(seq, 0);
    if (select < 0 || !isWord(seq.at(select), "SELECT"))
        return;
    for (int i = select + 1; i < seq.size(); ++i) {
        if (isWord(seq.at(i), "FROM"))
            return;
        if (!isWord(seq.at(i), "INTO"))
            continue;
        const int target = nextSolid(seq, i + 1);
        if (target < 0)
            syntaxError(QStringLiteral("INTO sem tabela"));
        const bool temporary = seq.at(target).kind == Tok::Temp;
        const Node name = seq.at(target);
        seq.remove(i, target - i + 1);
        seq.insert(select, raw(QStringLiteral("CREATE %1TABLE %2 AS ")
                                   .arg(temporary ? QStringLiteral("TEMP ") : QString(), name.text)));
        return;
    }
}

// OUTER APPLY / CROSS APPLY (SELECT aggregates FROM ... WHERE correlation) alias.
void Rewriter::applies(Seq &seq)
{
    // For SQLite, maps each APPLY alias (upper case) to its columns, each paired with the scalar
    // subquery that replaces it; replaceReferences then substitutes alias.column across the whole
    // statement.
    QHash<QString, QHash<QString, QString>> columns;
    std::function<void(Seq &)> walk = [&](Seq &level) {
        for (int i = 0; i < level.size(); ++i) {
            if (level.at(i).kind == Tok::Group) {
                walk(*level[i].inner);
                continue;
            }
            if (!isWord(level.at(i), "OUTER") && !isWord(level.at(i), "CROSS"))
                continue;
            const int apply = nextSolid(level, i + 1);
            if (apply < 0 || !isWord(level.at(apply), "APPLY"))
                continue;
            const bool outer = isWord(level.at(i), "OUTER");
            const int sub = nextSolid(level, apply + 1);
            if (sub < 0 || level.at(sub).kind != Tok::Group)
                untranslatable(mDialect, QStringLiteral("APPLY sem subconsulta"));
            // The alias may follow AS. The references are rewritten through the alias, so a
            // missing one throws.
            int aliasAt = nextSolid(level, sub + 1);
            if (aliasAt >= 0 && isWord(level.at(aliasAt), "AS"))
                aliasAt = nextSolid(level, aliasAt + 1);
            if (aliasAt < 0 || level.at(aliasAt).kind != Tok::Word)
                untranslatable(mDialect, QStringLiteral("APPLY sem nome"));
            const QString alias = level.at(aliasAt).text;
            // On PostgreSQL, OUTER APPLY (q) x becomes LEFT JOIN LATERAL (q) x ON TRUE, and CROSS
            // APPLY becomes CROSS JOIN LATERAL (q) x. The loop then reaches the subquery group and
            // walks it like any other.
            if (mDialect == SqlDialect::PostgreSql) {
                const Node subquery = level.at(sub);
                level.remove(i, aliasAt - i + 1);
                Seq replacement{raw(outer ? QStringLiteral("LEFT JOIN LATERAL ") : QStringLiteral("CROSS JOIN LATERAL ")),
                                subquery, raw(QStringLiteral(" ") + alias)};
                if (outer)
                    replacement << raw(QStringLiteral(" ON TRUE"));
                for (int k = 0; k < replacement.size(); ++k)
                    level.insert(i + k, replacement.at(k));
                continue;
            }
            // SQLite has no lateral join: a subquery of aggregates yields exactly one row, so each
            // of its columns is the same correlated scalar subquery in place of its references.
            const Seq body = trimmed(*level.at(sub).inner);
            const int selectAt = nextSolid(body, 0);
            if (selectAt < 0 || !isWord(body.at(selectAt), "SELECT"))
                untranslatable(mDialect, QStringLiteral("APPLY sem SELECT"));
            // The subquery must be SELECT ... FROM with no GROUP, UNION or LIMIT at its level;
            // `rest` holds its text from FROM onward.
            int fromAt = -1;
            for (int k = selectAt + 1; k < body.size(); ++k) {
                if (isWord(body.at(k), "FROM") && fromAt < 0)
                    fromAt = k;
                if (isWord(body.at(k), "GROUP") || isWord(body.at(k), "UNION") || isWord(body.at(k), "LIMIT"))
                    untranslatable(mDialect, QStringLiteral("APPLY que não seja de agregados"));
            }
            if (fromAt < 0)
                untranslatable(mDialect, QStringLiteral("APPLY sem FROM"));
            const QString rest = render(body.mid(fromAt));
            QHash<QString, QString> mine;
            // Each select item needs one of the aggregate words and a name at its end. "SUM(v) AS
            // total" maps TOTAL to "(SELECT SUM(v) FROM ...)", with the subquery's own FROM and
            // WHERE text.
            for (const Seq &item : splitCommas(body.mid(selectAt + 1, fromAt - selectAt - 1))) {
                Seq t = trimmed(item);
                bool aggregate = false;
                for (const Node &x : t)
                    if (x.kind == Tok::Word
                        && QSet<QString>{QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MAX"),
                                         QStringLiteral("MIN"), QStringLiteral("AVG")}
                               .contains(x.text.toUpper()))
                        aggregate = true;
                if (!aggregate || t.size() < 2)
                    untranslatable(mDialect, QStringLiteral("APPLY com coluna que não é agregado"));
                const int nameAt = prevSolid(t, int(t.size()) - 1);
                int exprEnd = prevSolid(t, nameAt - 1);
                if (exprEnd >= 0 && isWord(t.at(exprEnd), "AS"))
                    exprEnd = prevSolid(t, exprEnd - 1);
                mine.insert(t.at(nameAt).text.toUpper(),
                            QStringLiteral("(SELECT %1 %2)").arg(render(t.mid(0, exprEnd + 1)).trimmed(), rest.trimmed()));
            }
            columns.insert(alias.toUpper(), mine);
            // The APPLY clause is removed, leaving only its references to replace; i steps back so
            // the node now at i is examined.
            level.remove(i, aliasAt - i + 1);
            --i;
        }
    };
    walk(seq);
    if (!columns.isEmpty())
        replaceReferences(seq, columns);
}

// Replaces alias . column, written as three adjacent tokens with no blanks between them, at every
// level with that column's subquery. A column the APPLY did not define throws.
void Rewriter::replaceReferences(Seq &seq, const QHash<QString, QHash<QString, QString>> &columns)
{
    for (int i = 0; i < seq.size(); ++i) {
        if (seq.at(i).kind == Tok::Group) {
            replaceReferences(*seq[i].inner, columns);
            continue;
        }
        if (seq.at(i).kind != Tok::Word || !columns.contains(seq.at(i).text.toUpper()))
            continue;
        if (i + 2 >= seq.size() || !isSymbol(seq.at(i + 1), "."))
            continue;
        const QHash<QString, QString> &mine = columns.value(seq.at(i).text.toUpper());
        const QString column = seq.at(i + 2).text.toUpper();
        if (!mine.contains(column))
            untranslatable(mDialect, QStringLiteral("coluna %1.%2 do APPLY").arg(seq.at(i).text, seq.at(i + 2).text));
        seq.remove(i, 3);
        seq.insert(i, raw(mine.value(column)));
    }
}

// Rewrites one level after its groups; true when the whole level is known to yield text.
bool Rewriter::rewriteLevel(Seq &seq, bool firstIsType)
{
    // Inner groups go first, so each group's `textual` is known before this level's concatenation
    // looks at it. A group right after CONVERT is rewritten with its first item read as a type.
    for (int i = 0; i < seq.size(); ++i) {
        Node &n = seq[i];
        if (n.kind != Tok::Group)
            continue;
        const int owner = prevSolid(seq, i - 1);
        n.textual = rewriteLevel(*n.inner, owner >= 0 && isWord(seq.at(owner), "CONVERT"));
    }
    // Operands are judged on the names as written, before the calls are translated.
    bool whole = false;
    concatenation(seq, whole);
    // nullOrder runs before top: the LIMIT that top appends is a raw word that nullOrder would not
    // stop at, so the NULLS clauses would otherwise land after it.
    nullOrder(seq);
    top(seq);
    functions(seq, firstIsType);
    return whole;
}

// The statement passes run after the level rewrite of the whole tree, so they see names that have
// already been converted, such as dbo. dropped and #t quoted.
void Rewriter::rewriteStatement(Seq &seq)
{
    rewriteLevel(seq);
    createTable(seq);
    selectInto(seq);
    const int first = nextSolid(seq, 0);
    // SQLite has no TRUNCATE, so TRUNCATE TABLE t becomes DELETE FROM t.
    if (first >= 0 && isWord(seq.at(first), "TRUNCATE") && mDialect == SqlDialect::Sqlite) {
        const int table = nextSolid(seq, first + 1);
        if (table >= 0 && isWord(seq.at(table), "TABLE")) {
            seq.remove(first, table - first + 1);
            seq.insert(first, raw(QStringLiteral("DELETE FROM")));
        }
    }
    applies(seq);
}

// EXEC / EXECUTE name args: the call's parts, or false when the statement is no such call.
bool readProcedureCall(const Seq &tokens, SqlDialect dialect, SqlStatement &statement)
{
    // Works on the statement's solid tokens without a tree: EXEC name followed by comma-separated
    // arguments, each a "?" marker, a string, a number with an optional leading minus, or NULL.
    // Anything else, a named argument like @p = 1 included, throws.
    Seq t;
    for (const Node &n : tokens)
        if (!blank(n))
            t << n;
    if (t.isEmpty() || !(isWord(t.first(), "EXEC") || isWord(t.first(), "EXECUTE")))
        return false;
    int i = 1;
    // A symbol right after EXEC, such as the "(" of EXEC (@sql), means dynamic text and throws.
    if (i < t.size() && t.at(i).kind == Tok::Symbol)
        untranslatable(dialect, QStringLiteral("EXEC de texto dinâmico"));
    QString name;
    // Name parts are joined while words and dots alternate: "dbo.p_x 1" gives "dbo.p_x", and the
    // dbo. prefix is then dropped.
    while (i < t.size() && (t.at(i).kind == Tok::Word || t.at(i).kind == Tok::Quoted || isSymbol(t.at(i), "."))) {
        name += t.at(i).text;
        ++i;
        if (i < t.size() && t.at(i - 1).kind != Tok::Symbol && !isSymbol(t.at(i), "."))
            break;
    }
    if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        name = name.mid(4);
    if (name.isEmpty())
        syntaxError(QStringLiteral("EXEC sem procedimento"));
    statement.isProcedureCall = true;
    statement.procedure = name;
    int parameter = 0;
    bool expectValue = true;
    for (; i < t.size(); ++i) {
        const Node &n = t.at(i);
        if (isSymbol(n, ",")) {
            if (expectValue)
                syntaxError(QStringLiteral("argumento vazio em EXEC"));
            expectValue = true;
            continue;
        }
        if (!expectValue)
            untranslatable(dialect, QStringLiteral("argumento de EXEC: %1").arg(n.text));
        SqlProcedureArgument argument;
        // Each "?" gets the next index among this call's markers, counting from 0.
        if (n.kind == Tok::Param) {
            argument.parameterIndex = parameter++;
        } else if (n.kind == Tok::String) {
            // A string keeps its literal in quotes (without any N prefix), while its value has the
            // quotes removed and doubled quotes undone, so 'a''b' gives the value a'b.
            QString text = n.text;
            if (!text.startsWith(QLatin1Char('\'')))
                text = text.mid(1);
            argument.literal = text;
            argument.value = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (n.kind == Tok::Number || (isSymbol(n, "-") && i + 1 < t.size() && t.at(i + 1).kind == Tok::Number)) {
            QString number = n.text;
            if (isSymbol(n, "-"))
                number += t.at(++i).text;
            argument.literal = number;
            // A whole number gives a qlonglong value; any other number, such as 1.5, keeps its
            // text.
            bool whole = false;
            const qlonglong v = number.toLongLong(&whole);
            argument.value = whole ? QVariant(v) : QVariant(number);
        } else if (isWord(n, "NULL")) {
            argument.literal = QStringLiteral("NULL");
            // NULL is a null variant of QString type.
            argument.value = QVariant(QMetaType::fromType<QString>());
        } else {
            untranslatable(dialect, QStringLiteral("argumento de EXEC: %1").arg(n.text));
        }
        statement.arguments << argument;
        expectValue = false;
    }
    // A trailing comma throws; an EXEC with no arguments is accepted.
    if (expectValue && !statement.arguments.isEmpty())
        syntaxError(QStringLiteral("argumento vazio em EXEC"));
    return true;
}

// Splits at ";" outside parentheses and drops statements that hold only blanks, so "a;;b;" gives
// two statements. A ";" inside a string or a dollar quote belongs to that token and does not
// split.
QList<Seq> splitStatements(const Seq &tokens)
{
    QList<Seq> statements;
    Seq current;
    int depth = 0;
    for (const Node &n : tokens) {
        if (isSymbol(n, "("))
            ++depth;
        if (isSymbol(n, ")"))
            --depth;
        if (depth == 0 && isSymbol(n, ";")) {
            statements << current;
            current.clear();
            continue;
        }
        current << n;
    }
    statements << current;
    QList<Seq> solid;
    for (const Seq &s : statements)
        if (!trimmed(s).isEmpty())
            solid << s;
    return solid;
}

// Only Param tokens count, so a "?" inside a string, a comment or a quoted name is not a marker.
int countParameters(const Seq &tokens)
{
    int count = 0;
    for (const Node &n : tokens)
        if (n.kind == Tok::Param)
            ++count;
    return count;
}

// Whether `sql` is one statement that the rewriter would send as it stands, read the way
// `tokenize` reads it but without building tokens: no construct any rewrite acts on, no comment,
// no ";", no "$" (a dollar quote), parentheses that pair up and literals that close. Anything it
// is not sure of answers false and takes the full road. `parameters` is the count of "?" markers
// when true.
bool needsNoRewrite(const QString &sql, SqlDialect dialect, int &parameters)
{
    // Scans with tokenize's rules and returns false at the first cue of any rewrite. "SELECT a, b
    // FROM t WHERE c = ?" passes with parameters 1; on PostgreSQL "... ORDER BY a" fails at ORDER,
    // because nullOrder would add NULLS FIRST.
    const int n = int(sql.size());
    const QChar *s = sql.constData();
    int depth = 0;
    int i = 0;
    bool solid = false;
    bool startsWithSelect = false;
    parameters = 0;
    // Words that are a rewrite's cue wherever they stand, and words that are one when a
    // parenthesis follows them (a call, or WITH's table hints).
    static constexpr QLatin1StringView cues[] = {
        QLatin1StringView("TOP"),      QLatin1StringView("DBO"),   QLatin1StringView("CREATE"),
        QLatin1StringView("TRUNCATE"), QLatin1StringView("APPLY"), QLatin1StringView("TRANSACTION"),
        QLatin1StringView("EXEC"),     QLatin1StringView("EXECUTE")};
    static constexpr QLatin1StringView calls[] = {
        QLatin1StringView("ISNULL"), QLatin1StringView("GETDATE"), QLatin1StringView("CHAR"),
        QLatin1StringView("SUBSTRING"), QLatin1StringView("LEN"), QLatin1StringView("LEFT"),
        QLatin1StringView("RIGHT"), QLatin1StringView("CONVERT"), QLatin1StringView("CAST"),
        QLatin1StringView("WITH")};
    // Compares lengths first, then case-blind.
    const auto among = [](QStringView word, const auto &words) {
        for (const QLatin1StringView w : words)
            if (w.size() == word.size() && word.compare(w, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // `first` marks the first solid character, so INTO becomes a cue only in a statement whose
        // first word is SELECT.
        const bool first = !solid;
        solid = true;
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || (c == QLatin1Char('/') && next == QLatin1Char('*')))
            return false;
        // Single-quoted literals are skipped as tokenize skips them. An unclosed one gives false,
        // and the full road's tokenize then raises the error.
        if (c == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n)
                    return false;
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // SQLite reads a month-first date literal differently: such literals are rewritten.
                if (s[i] == QLatin1Char('/') && dialect == SqlDialect::Sqlite)
                    return false;
                ++i;
            }
        } else if (((c == QLatin1Char('N') || c == QLatin1Char('n')) && next == QLatin1Char('\''))
                   || c == QLatin1Char('[') || c == QLatin1Char('#') || c == QLatin1Char(';') || c == QLatin1Char('+')
                   || c == QLatin1Char('$')) {
            // N'...', brackets, #names, ";", "+" and "$" each lead to a rewrite or to a dollar
            // quote this pass does not follow, so any of them sends the text the full road.
            return false;
        } else if (c == QLatin1Char('"')) {
            // A double-quoted name is skipped whole. An unclosed one, or one starting with "#" (a
            // temporary table's quoted name), goes the full road.
            const int end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0 || next == QLatin1Char('#'))
                return false;
            i = end + 1;
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@')) {
            const int start = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('@')
                             || s[i] == QLatin1Char('$')))
                ++i;
            const QStringView word(s + start, i - start);
            // Upper-casing and case-blind comparing differ on some letters beyond ASCII
            // (dotless i, long s): such a word is left to the full road.
            for (const QChar w : word)
                if (w.unicode() > 0x7f)
                    return false;
            if (first)
                startsWithSelect = word.compare(QLatin1StringView("SELECT"), Qt::CaseInsensitive) == 0;
            // ORDER is a cue only on PostgreSQL, the one dialect where nullOrder acts.
            if (among(word, cues)
                || (dialect == SqlDialect::PostgreSql && word.compare(QLatin1StringView("ORDER"), Qt::CaseInsensitive) == 0)
                || (startsWithSelect && word.compare(QLatin1StringView("INTO"), Qt::CaseInsensitive) == 0))
                return false;
            // These words are cues only when "(" follows them past blanks, so LEFT JOIN passes
            // while LEFT(x, 2) does not.
            if (among(word, calls)) {
                int k = i;
                while (k < n && s[k].isSpace())
                    ++k;
                if (k < n && s[k] == QLatin1Char('('))
                    return false;
            }
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E')) && i + 1 < n
                && (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('-') || s[i + 1] == QLatin1Char('+'))) {
                i += 2;
                while (i < n && s[i].isDigit())
                    ++i;
            }
        } else {
            // Every other character is one step. "?" counts a marker, and parentheses must pair,
            // with a ")" that has none open ending the pass.
            if (c == QLatin1Char('?'))
                ++parameters;
            else if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth < 0)
                return false;
            ++i;
        }
    }
    // An all-blank text, or one with a "(" left open, gives false.
    return solid && depth == 0;
}
} // namespace

// True when rewriteSql would send `sql` trimmed without tokenizing it; false for SqlServer in
// every case.
bool sentAsItStands(const QString &sql, SqlDialect dialect)
{
    int parameters = 0;
    return dialect != SqlDialect::SqlServer && needsNoRewrite(sql, dialect, parameters);
}

QList<SqlStatement> rewriteSql(const QString &sql, SqlDialect dialect)
{
    // Most statements hold nothing to rewrite, only literals of their own that defeat any cache of
    // texts: they are proved so by one pass over the characters and go as they are.
    int parameters = 0;
    // For SqlServer the fast check is skipped, and the full road returns the text as given.
    if (dialect != SqlDialect::SqlServer && needsNoRewrite(sql, dialect, parameters)) {
        SqlStatement statement;
        statement.text = sql.trimmed();
        statement.parameterCount = parameters;
        return {statement};
    }
    return rewriteSqlFullRoad(sql, dialect);
}

// Returns one SqlStatement for each non-blank statement. firstParameter is the number of "?"
// markers in the statements before it, so "a = ?; b = ? AND c = ?" gives firstParameter 0 and 1
// with counts 1 and 2.
QList<SqlStatement> rewriteSqlFullRoad(const QString &sql, SqlDialect dialect)
{
    const Seq tokens = tokenize(sql);
    if (dialect == SqlDialect::SqlServer) {
        SqlStatement s;
        s.text = sql;
        s.parameterCount = countParameters(tokens);
        return {s};
    }
    QList<SqlStatement> result;
    int parameters = 0;
    for (const Seq &statementTokens : splitStatements(tokens)) {
        SqlStatement statement;
        // Markers of a statement that is later dropped still count toward the offsets of the ones
        // after it.
        statement.firstParameter = parameters;
        statement.parameterCount = countParameters(statementTokens);
        parameters += statement.parameterCount;
        // SQLite has a single isolation level: the statement that asks for another is dropped.
        const Seq solid = trimmed(statementTokens);
        if (dialect == SqlDialect::Sqlite && solid.size() > 2 && isWord(solid.at(0), "SET")
            && isWord(solid.at(nextSolid(solid, 1)), "TRANSACTION"))
            continue;
        if (readProcedureCall(statementTokens, dialect, statement)) {
            // On SQLite, each non-null text value of an EXEC that is not a "?" marker gets the
            // same month-first date rewrite as a literal in a statement. It is run through
            // rewriteLevel as a single String node, and its value is rebuilt from the new literal.
            if (dialect == SqlDialect::Sqlite) {
                Rewriter dates(dialect);
                for (SqlProcedureArgument &a : statement.arguments) {
                    if (a.parameterIndex >= 0 || a.value.typeId() != QMetaType::QString || a.value.isNull())
                        continue;
                    Seq one{Node{Tok::String, a.literal, nullptr, false}};
                    dates.rewriteLevel(one);
                    a.literal = one.first().text;
                    a.value = a.literal.mid(1, a.literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                }
            }
            result << statement;
            continue;
        }
        // Any other statement is nested, rewritten and rendered, and the result is trimmed.
        int pos = 0;
        Seq tree = buildTree(statementTokens, pos, false);
        Rewriter rewriter(dialect);
        rewriter.rewriteStatement(tree);
        statement.text = render(tree).trimmed();
        result << statement;
    }
    return result;
}

// Numbers the "?" markers in order as $1, $2 and so on; a "?" inside a string, comment, quoted
// name or dollar quote is not a marker and stays. "a = ? AND b = '?'" gives "a = $1 AND b = '?'".
// An unclosed string throws, as in tokenize.
QString numberedParameters(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    int number = 0;
    for (const Node &n : tokenize(text))
        out += n.kind == Tok::Param ? QLatin1Char('$') + QString::number(++number) : n.text;
    return out;
}

// Gives one text for the whole input: statements joined by "; ", with a procedure call shown as
// "EXEC name" without its arguments.
QString rewrittenText(const QString &sql, SqlDialect dialect)
{
    QStringList texts;
    for (const SqlStatement &s : rewriteSql(sql, dialect))
        texts << (s.isProcedureCall ? QStringLiteral("EXEC ") + s.procedure : s.text);
    return texts.join(QStringLiteral("; "));
}
