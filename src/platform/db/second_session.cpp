#include "platform/db/second_session.h"

#include "platform/db/db_connection.h"
#include "platform/db/provider.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace {

QString firstDataSourceValue(const QString &dsn, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = odbcDataSourceValue(dsn, key);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// A statement that only reads: a SELECT (or WITH) without a locking clause and without the
// connection's temporary tables, which the second session does not have.
bool isPlainRead(const QString &text)
{
    static const QRegularExpression start(QStringLiteral("^\\s*\\(*\\s*(SELECT|WITH)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression locking(QStringLiteral("\\bFOR\\s+(UPDATE|SHARE|NO\\s+KEY|KEY)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return start.match(text).hasMatch() && !text.contains(QLatin1String("\"#")) && !locking.match(text).hasMatch();
}

// The text of a Unicode-escaped constant or name (U&'...', U&"...") as the server reads it: the
// escape character followed by four hexadecimal digits or by "+" and six is that character (a
// surrogate pair in two such escapes is one character), doubled it is itself. An escape the server
// refuses stays as written.
QString unicodeUnescaped(const QString &raw, QChar escape)
{
    const auto hex = [&](qsizetype from, int digits, char32_t *code) {
        if (from + digits > raw.size())
            return false;
        bool ok = false;
        *code = char32_t(raw.mid(from, digits).toUInt(&ok, 16));
        for (qsizetype k = from; k < from + digits; ++k) {
            const char16_t u = raw.at(k).unicode();
            ok = ok && ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
        }
        return ok;
    };
    QString out;
    for (qsizetype i = 0; i < raw.size();) {
        char32_t code = 0;
        if (raw.at(i) != escape) {
            out += raw.at(i++);
        } else if (i + 1 < raw.size() && raw.at(i + 1) == escape) {
            out += escape;
            i += 2;
        } else if (i + 1 < raw.size() && raw.at(i + 1) == u'+' && hex(i + 2, 6, &code) && code <= 0x10FFFF) {
            out += QString::fromUcs4(&code, 1);
            i += 8;
        } else if (hex(i + 1, 4, &code)) {
            out += QChar(char16_t(code));
            i += 5;
        } else {
            out += raw.at(i++);
        }
    }
    return out;
}

// A PostgreSQL text as the server reads it: comments (-- to the end of the line, /* */ nested)
// and constants ('...', E'...' with its backslash escapes, $tag$...$tag$) are no words, and a
// quoted identifier is its name ("a.b" is one name a.b, "" in it one quote; U&"..." with its
// escapes decoded, after the UESCAPE that may follow it). Unquoted words come in lower case, as
// the server folds them. `whole` turns false when a quote, a dollar quote or a comment is left
// open: the server would not read the text as these tokens.
struct PgToken {
    enum Kind { Word, Name, Constant, Symbol };
    Kind kind = Symbol;
    QString text; // a word folded, a name unquoted, a constant's content, a symbol's character
};

QList<PgToken> pgTokens(const QString &text, bool *whole)
{
    *whole = true;
    QList<PgToken> tokens;
    const qsizetype n = text.size();
    const auto at = [&](qsizetype i) { return i < n ? text.at(i) : QChar(); };
    const auto identifierStart = [](QChar c) { return c.isLetter() || c == u'_' || c.unicode() >= 0x80; };
    const auto identifierPart = [&](QChar c) { return identifierStart(c) || c.isDigit() || c == u'$'; };
    // A constant between quotes `quote` from `i` (just past the opening quote), a doubled quote
    // standing for one, backslash escapes where `escapes`; `i` ends past the closing quote.
    const auto quoted = [&](qsizetype &i, QChar quote, bool escapes) {
        QString content;
        while (i < n) {
            const QChar c = text.at(i);
            if (escapes && c == u'\\' && i + 1 < n) {
                content += text.at(i + 1);
                i += 2;
            } else if (c == quote && at(i + 1) == quote) {
                content += quote;
                i += 2;
            } else if (c == quote) {
                ++i;
                return content;
            } else {
                content += c;
                ++i;
            }
        }
        *whole = false;
        return content;
    };
    // Past the blanks and comments from `i`.
    const auto blanksEnd = [&](qsizetype i) {
        while (i < n) {
            if (text.at(i).isSpace()) {
                ++i;
            } else if (text.at(i) == u'-' && at(i + 1) == u'-') {
                while (i < n && text.at(i) != u'\n')
                    ++i;
            } else if (text.at(i) == u'/' && at(i + 1) == u'*') {
                int depth = 0;
                while (i < n) {
                    if (text.at(i) == u'/' && at(i + 1) == u'*') {
                        ++depth;
                        i += 2;
                    } else if (text.at(i) == u'*' && at(i + 1) == u'/') {
                        i += 2;
                        if (--depth == 0)
                            break;
                    } else {
                        ++i;
                    }
                }
                if (depth > 0)
                    *whole = false;
            } else {
                break;
            }
        }
        return i;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace() || (c == u'-' && at(i + 1) == u'-') || (c == u'/' && at(i + 1) == u'*')) {
            i = blanksEnd(i);
        } else if (c == u'\'') {
            ++i;
            tokens << PgToken{PgToken::Constant, quoted(i, u'\'', false)};
        } else if (c == u'"') {
            ++i;
            tokens << PgToken{PgToken::Name, quoted(i, u'"', false)};
        } else if (c == u'$' && !at(i + 1).isDigit()) {
            // A dollar quote $tag$ ... $tag$ (the tag may be empty), else a lone symbol.
            qsizetype end = i + 1;
            while (end < n && identifierPart(text.at(end)) && text.at(end) != u'$')
                ++end;
            if (at(end) != u'$' || (end > i + 1 && !identifierStart(text.at(i + 1)))) {
                tokens << PgToken{PgToken::Symbol, QString(c)};
                ++i;
                continue;
            }
            const QString tag = text.mid(i, end - i + 1);
            const qsizetype close = text.indexOf(tag, end + 1);
            const qsizetype stop = close < 0 ? n : close;
            if (close < 0)
                *whole = false;
            tokens << PgToken{PgToken::Constant, text.mid(end + 1, stop - end - 1)};
            i = close < 0 ? n : close + tag.size();
        } else if (identifierStart(c)) {
            qsizetype end = i + 1;
            while (end < n && identifierPart(text.at(end)))
                ++end;
            const QString word = text.mid(i, end - i).toLower();
            // The prefixes of constants (E'', B'', X'', N'', U&'') and of names (U&"").
            if (at(end) == u'\'' && (word == u"e" || word == u"b" || word == u"x" || word == u"n")) {
                i = end + 1;
                tokens << PgToken{PgToken::Constant, quoted(i, u'\'', word == u"e")};
            } else if (word == u"u" && at(end) == u'&' && (at(end + 1) == u'\'' || at(end + 1) == u'"')) {
                const QChar quote = at(end + 1);
                i = end + 2;
                const QString raw = quoted(i, quote, false);
                QChar escape = u'\\';
                const qsizetype k = blanksEnd(i);
                if (text.mid(k, 7).compare(QStringView(u"uescape"), Qt::CaseInsensitive) == 0
                    && !identifierPart(at(k + 7))) {
                    const qsizetype q = blanksEnd(k + 7);
                    if (at(q) == u'\'' && at(q + 2) == u'\'' && q + 2 < n) {
                        escape = at(q + 1);
                        i = q + 3;
                    }
                }
                tokens << PgToken{quote == u'"' ? PgToken::Name : PgToken::Constant, unicodeUnescaped(raw, escape)};
            } else {
                tokens << PgToken{PgToken::Word, word};
                i = end;
            }
        } else if (c.isDigit()) {
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'_'
                             || (text.at(i) == u'.' && at(i + 1).isDigit())))
                ++i;
            tokens << PgToken{PgToken::Constant, QString()};
        } else {
            tokens << PgToken{PgToken::Symbol, QString(c)};
            ++i;
        }
    }
    return tokens;
}

// ---- what a statement does to its session ----------------------------------------------------
//
// The guard knows a few kinds of statement and a list of functions, and nothing else: a statement
// it cannot read whole, of another kind, or calling a function it does not know keeps the later
// reads on this session. Only what it can tell harmless from its text goes on.

QSet<QString> words(std::initializer_list<const char *> list)
{
    QSet<QString> set;
    for (const char *word : list)
        set.insert(QString::fromLatin1(word));
    return set;
}

// Functions (and type names written with a modifier, as in varchar(20)) that change nothing of the
// session and answer the same on any session of the login, the server's settings copied: the
// server's own, and the suite's, which the program calls by these names.
const QSet<QString> &sameOnEverySession()
{
    static const QSet<QString> names = words({
        // aggregates and window functions
        "count", "sum", "avg", "min", "max", "string_agg", "array_agg", "bool_and", "bool_or", "every", "stddev",
        "stddev_pop", "stddev_samp", "variance", "var_pop", "var_samp", "row_number", "rank", "dense_rank",
        "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value", "last_value", "nth_value",
        // conditions and conversions
        "coalesce", "nullif", "greatest", "least", "cast", "to_char", "to_number", "to_date", "to_timestamp",
        // texts
        "length", "char_length", "character_length", "octet_length", "bit_length", "lower", "upper", "initcap",
        "substr", "substring", "left", "right", "lpad", "rpad", "ltrim", "rtrim", "btrim", "trim", "replace",
        "concat", "concat_ws", "format", "position", "strpos", "split_part", "repeat", "reverse", "translate",
        "overlay", "ascii", "chr", "md5", "quote_literal", "quote_ident", "quote_nullable", "starts_with",
        "regexp_replace", "regexp_match", "regexp_matches", "regexp_split_to_array", "string_to_array",
        "array_to_string", "unnest", "array_length", "cardinality", "encode", "decode", "hashtext",
        // numbers
        "abs", "round", "trunc", "ceil", "ceiling", "floor", "mod", "power", "sqrt", "sign", "div", "exp", "ln",
        "log", "random", "width_bucket",
        // dates and times
        "now", "date_trunc", "date_part", "extract", "age", "make_date", "make_time", "make_timestamp",
        "make_interval", "justify_days", "justify_hours", "justify_interval", "clock_timestamp",
        "statement_timestamp", "transaction_timestamp", "timeofday", "isfinite", "localtimestamp",
        "current_timestamp", "localtime", "current_time",
        // sets, settings, a wait
        "generate_series", "current_setting", "pg_sleep", "pg_typeof",
        // type names with a modifier
        "numeric", "decimal", "varchar", "char", "character", "bpchar", "varying", "bit", "varbit", "time",
        "timestamp", "timestamptz", "interval", "float",
        // the suite's functions and procedures
        "isnull", "f_pad_string", "ufd_busca_est_prod_tbl_desc_padrao", "p_gera_mov_vendas_dominio",
        "p_get_next_key_table", "quendral_proxima_chave", "quendral_texto_numero",
    });
    return names;
}

// Functions that change nothing of the session but answer for the session that runs them (its
// process, its transaction, the last values its sequences gave): a read that calls them stays on
// this session.
const QSet<QString> &ofThisSession()
{
    static const QSet<QString> names =
        words({"pg_backend_pid", "currval", "lastval", "nextval", "setval", "txid_current",
               "txid_current_if_assigned", "pg_current_xact_id", "pg_current_xact_id_if_assigned",
               "txid_current_snapshot", "pg_current_snapshot", "pg_my_temp_schema", "pg_trigger_depth",
               "inet_client_addr", "inet_client_port"});
    return names;
}

// Words before "(" that open no function's arguments wherever they stand: the server reserves them
// (or takes them for its own syntax), so that no function can be called by them unquoted.
const QSet<QString> &reservedBeforeParenthesis()
{
    static const QSet<QString> names = words({
        "in", "values", "exists", "any", "all", "some", "as", "on", "and", "or", "not", "select", "where", "from",
        "when", "then", "else", "case", "returning", "check", "unique", "default", "row", "array", "between",
        "with", "for", "do", "union", "intersect", "except", "distinct", "primary", "foreign", "constraint",
        "window", "limit", "offset", "only", "having", "group", "order", "into", "table", "references", "fetch",
        "using", "lateral", "to",
    });
    return names;
}

// Words after which a name followed by "(" is a table or an alias with its columns, or a type.
const QSet<QString> &wordsBeforeAName()
{
    static const QSet<QString> names = words({"into", "table", "references", "exists", "as"});
    return names;
}

SessionUse worse(SessionUse a, SessionUse b)
{
    return int(a) > int(b) ? a : b;
}

// One statement of a text, its tokens [from, to).
class StatementReading {
public:
    StatementReading(const QList<PgToken> &tokens, qsizetype from, qsizetype to) : t(tokens), mFrom(from), mTo(to) {}

    SessionUse use() const
    {
        qsizetype k = mFrom;
        while (symbol(k, u'('))
            ++k;
        if (k >= mTo)
            return SessionUse::Free;
        if (!isWord(k))
            return SessionUse::Binds;
        const QString &first = t.at(k).text;
        if (first == u"select" || first == u"with" || first == u"values" || first == u"table"
            || first == u"insert" || first == u"update" || first == u"delete" || first == u"merge"
            || first == u"truncate" || first == u"lock" || first == u"analyze")
            return body(k, false);
        if (first == u"begin" || first == u"start" || first == u"commit" || first == u"end" || first == u"rollback"
            || first == u"abort" || first == u"savepoint" || first == u"release")
            return body(k, false);
        if (first == u"set")
            return setting(k + 1);
        if (first == u"prepare")
            return preparation(k + 1);
        if (first == u"deallocate")
            return SessionUse::Free;
        if (first == u"create")
            return creation(k + 1);
        if (first == u"drop") {
            const qsizetype what = k + 1;
            if (word(what, u"table") || word(what, u"index") || word(what, u"view") || word(what, u"sequence")
                || word(what, u"schema"))
                return body(k, false);
            return SessionUse::Binds;
        }
        // DO, EXECUTE, CALL, PREPARE, EXPLAIN, COPY, ALTER, DISCARD, LISTEN, a function's or a
        // role's creation, and whatever else.
        return SessionUse::Binds;
    }

private:
    bool in(qsizetype i) const { return i >= mFrom && i < mTo; }
    bool isWord(qsizetype i) const { return in(i) && t.at(i).kind == PgToken::Word; }
    bool isNamed(qsizetype i) const
    {
        return in(i) && (t.at(i).kind == PgToken::Word || t.at(i).kind == PgToken::Name);
    }
    bool word(qsizetype i, const char16_t *w) const { return isWord(i) && t.at(i).text == w; }
    bool symbol(qsizetype i, char16_t s) const
    {
        return in(i) && t.at(i).kind == PgToken::Symbol && t.at(i).text.size() == 1 && t.at(i).text.at(0) == s;
    }

    // SET [SESSION | LOCAL] name ...: a setting the copy of the settings carries. A custom (dotted)
    // setting, a role or the way texts are read keep the reads here; SET LOCAL ends with its
    // transaction, whose reads stay here anyway, but for the way texts are read.
    SessionUse setting(qsizetype k) const
    {
        bool local = false;
        if (word(k, u"local")) {
            local = true;
            ++k;
        } else if (word(k, u"session")) {
            if (word(k + 1, u"authorization"))
                return SessionUse::Binds;
            if (word(k + 1, u"characteristics"))
                return SessionUse::Free;
            ++k;
        }
        if (!isNamed(k))
            return SessionUse::Binds;
        const QString name = t.at(k).text.toLower();
        if (name == u"standard_conforming_strings")
            return SessionUse::Binds;
        if (local)
            return SessionUse::Free;
        if (name.contains(u'.') || symbol(k + 1, u'.') || name == u"role" || name == u"session_authorization")
            return SessionUse::Binds;
        return SessionUse::Free;
    }

    // CREATE [OR REPLACE] [GLOBAL | LOCAL] [TEMP | TEMPORARY | UNLOGGED] TABLE | [UNIQUE] INDEX | VIEW
    // | SCHEMA:
    // a temporary one only when it is one of the connection's "#" tables.
    SessionUse creation(qsizetype k) const
    {
        if (word(k, u"or") && word(k + 1, u"replace"))
            k += 2;
        qsizetype kind = k;
        if (temporary(kind)) {
            if (!word(kind, u"table") || !connectionTable(kind + 1))
                return SessionUse::Binds;
            return body(kind, false);
        }
        if (word(kind, u"unlogged"))
            ++kind;
        if (word(kind, u"unique"))
            ++kind;
        if (word(kind, u"index"))
            return body(kind, true);
        if (word(kind, u"table") || word(kind, u"view") || word(kind, u"schema"))
            return body(kind, false);
        return SessionUse::Binds;
    }

    // PREPARE name [(types)] AS statement: what the statement does (the prepared statement is only
    // run by an EXECUTE, which binds unless its PREPARE was seen, see SecondSession::useOf).
    SessionUse preparation(qsizetype k) const
    {
        if (!isNamed(k))
            return SessionUse::Binds;
        qsizetype as = k + 1;
        if (symbol(as, u'('))
            as = closing(as) + 1;
        if (!word(as, u"as"))
            return SessionUse::Binds;
        return StatementReading(t, as + 1, mTo).use();
    }

    // [GLOBAL | LOCAL] TEMP | TEMPORARY from `i`, which it moves past them.
    bool temporary(qsizetype &i) const
    {
        qsizetype k = i;
        if (word(k, u"global") || word(k, u"local"))
            ++k;
        if (!word(k, u"temp") && !word(k, u"temporary"))
            return false;
        i = k + 1;
        return true;
    }

    // The table named from `i` (after IF NOT EXISTS) is one of the connection's "#" tables, which a
    // read names when it reads them (and which no read of the second session names).
    bool connectionTable(qsizetype i) const
    {
        if (word(i, u"if") && word(i + 1, u"not") && word(i + 2, u"exists"))
            i += 3;
        return in(i) && t.at(i).kind == PgToken::Name && t.at(i).text.startsWith(u'#');
    }

    // Whether the word at `i`, which a function could be named, opens a clause there rather than a
    // call, as the word before it shows.
    bool clauseBeforeParenthesis(qsizetype i) const
    {
        const QString &w = t.at(i).text;
        const bool afterParenthesis = symbol(i - 1, u')');
        // An operand before it: a name, a constant, a word the server does not reserve, or ")".
        const bool afterOperand =
            afterParenthesis || (in(i - 1) && (t.at(i - 1).kind == PgToken::Name || t.at(i - 1).kind == PgToken::Constant))
            || (isWord(i - 1) && !reservedBeforeParenthesis().contains(t.at(i - 1).text));
        if (w == u"over" || w == u"filter" || w == u"include")
            return afterParenthesis;
        if (w == u"by")
            return word(i - 1, u"order") || word(i - 1, u"group") || word(i - 1, u"partition");
        if (w == u"conflict")
            return word(i - 1, u"on");
        if (w == u"key")
            return word(i - 1, u"primary") || word(i - 1, u"foreign");
        if (w == u"sets")
            return word(i - 1, u"grouping");
        if (w == u"materialized")
            return word(i - 1, u"as") || word(i - 1, u"not");
        // UPDATE t SET (a, b) = ..., a join of a subquery, a pattern in parentheses.
        if (w == u"set" || w == u"join" || w == u"like" || w == u"ilike" || w == u"similar")
            return afterOperand;
        return false;
    }

    // The ")" that closes the "(" at `open`, or the statement's end.
    qsizetype closing(qsizetype open) const
    {
        int depth = 0;
        for (qsizetype i = open; i < mTo; ++i) {
            if (symbol(i, u'('))
                ++depth;
            else if (symbol(i, u')') && --depth == 0)
                return i;
        }
        return mTo;
    }

    // The statement's words from `k` on: temporary objects made or named, and the functions it calls.
    // `indexOn`: a CREATE INDEX, where the name after ON is its table's.
    SessionUse body(qsizetype k, bool indexOn) const
    {
        SessionUse use = SessionUse::Free;
        bool tableOfTheIndex = indexOn;
        for (qsizetype i = k; i < mTo; ++i) {
            const PgToken &token = t.at(i);
            if (token.kind != PgToken::Word && token.kind != PgToken::Name)
                continue;
            if (token.text == u"pg_temp" && symbol(i + 1, u'.'))
                return SessionUse::Binds;
            if (token.kind == PgToken::Word && token.text == u"into" && !word(i - 1, u"insert") && !word(i - 1, u"merge")) {
                qsizetype after = i + 1;
                if (temporary(after) && !connectionTable(after + (word(after, u"table") ? 1 : 0)))
                    return SessionUse::Binds;
            }
            if (!symbol(i + 1, u'('))
                continue;
            if (token.kind == PgToken::Word
                && (reservedBeforeParenthesis().contains(token.text) || clauseBeforeParenthesis(i)))
                continue;
            // The whole name: schema.name.
            qsizetype start = i;
            while (symbol(start - 1, u'.') && isNamed(start - 2))
                start -= 2;
            const bool qualified = start < i;
            if (word(start - 1, u"on") && tableOfTheIndex) {
                tableOfTheIndex = false;
                continue;
            }
            if (isWord(start - 1) && wordsBeforeAName().contains(t.at(start - 1).text))
                continue;
            // A common table expression's name with its columns: name (a, b) AS (...).
            const qsizetype close = closing(i + 1);
            if (word(close + 1, u"as") && (symbol(close + 2, u'(') || word(close + 2, u"materialized")
                                           || (word(close + 2, u"not") && word(close + 3, u"materialized"))))
                continue;
            if (qualified) {
                const QString &schema = t.at(start).text;
                if (schema != u"pg_catalog" && schema != u"dbo")
                    return SessionUse::Binds;
            }
            if (sameOnEverySession().contains(token.text))
                continue;
            if (ofThisSession().contains(token.text)) {
                use = worse(use, SessionUse::ThisSession);
                continue;
            }
            return SessionUse::Binds;
        }
        return use;
    }

    const QList<PgToken> &t;
    qsizetype mFrom;
    qsizetype mTo;
};

} // namespace

namespace {

// The name a PREPARE or an EXECUTE (`verb`) names, empty for another statement.
QString namedStatement(const QString &text, QLatin1StringView verb)
{
    if (!text.trimmed().startsWith(verb, Qt::CaseInsensitive))
        return QString();
    bool whole = true;
    const QList<PgToken> tokens = pgTokens(text, &whole);
    if (!whole || tokens.size() < 2 || tokens.at(0).kind != PgToken::Word || tokens.at(0).text != verb
        || (tokens.at(1).kind != PgToken::Word && tokens.at(1).kind != PgToken::Name))
        return QString();
    for (const PgToken &token : tokens)
        if (token.kind == PgToken::Symbol && token.text == QLatin1String(";"))
            return QString();
    return tokens.at(1).text;
}

} // namespace

SessionUse sessionUseOf(const SqlStatement &statement)
{
    if (statement.isProcedureCall) {
        const QString name = statement.procedure.section(QLatin1Char('.'), -1).toLower();
        return sameOnEverySession().contains(name) || name == u"p_exp_ctb_exp_mov_proc_all" ? SessionUse::Free
                                                                                            : SessionUse::Binds;
    }
    bool whole = true;
    const QList<PgToken> tokens = pgTokens(statement.text, &whole);
    if (!whole)
        return SessionUse::Binds;
    SessionUse use = SessionUse::Free;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= tokens.size(); ++i) {
        const bool end = i == tokens.size()
                         || (tokens.at(i).kind == PgToken::Symbol && tokens.at(i).text == QLatin1String(";"));
        if (!end)
            continue;
        use = worse(use, StatementReading(tokens, from, i).use());
        if (use == SessionUse::Binds)
            return use;
        from = i + 1;
    }
    return use;
}

SecondSession::~SecondSession() = default;

void SecondSession::setBulkReads(bool bulk)
{
    const bool starts = bulk && !mBulkReads;
    if (starts)
        ++mBulkStretch;
    mBulkReads = bulk;
    if (starts)
        startLogin();
}

void SecondSession::firstClosed()
{
    mLogin = {}; // a login on its way is waited for and dropped with the rest
    drop();
    mRefused = false;
}

void SecondSession::noteStatement(const SqlStatement &statement)
{
    if (mFirst.dialect() != SqlDialect::PostgreSql || mSessionBound)
        return;
    if (const SessionUse use = useOf(statement); use != SessionUse::Binds && !statement.isProcedureCall) {
        if (const QString prepared = namedStatement(statement.text, QLatin1StringView("prepare")); !prepared.isEmpty())
            mPreparedUses.insert(prepared, use);
    }
    if (useOf(statement) == SessionUse::Binds)
        mSessionBound = true;
}

SessionUse SecondSession::useOf(const SqlStatement &statement) const
{
    // The statement noted is the one read next: it is read once.
    if (statement.isProcedureCall || statement.text != mLastText || !mLastUse) {
        mLastText = statement.isProcedureCall ? QString() : statement.text;
        mLastUse = sessionUseOf(statement);
        // An EXECUTE runs what its PREPARE on this session held (the connection's own prepared
        // reads): as harmless as that was, and only then.
        if (!statement.isProcedureCall && *mLastUse == SessionUse::Binds) {
            const QString executed = namedStatement(statement.text, QLatin1StringView("execute"));
            if (const auto it = mPreparedUses.constFind(executed); !executed.isEmpty() && it != mPreparedUses.cend())
                mLastUse = *it;
        }
    }
    return *mLastUse;
}

bool SecondSession::mayRead(const SqlStatement &statement, int maxRows) const
{
    return mBulkReads && mFirst.dialect() == SqlDialect::PostgreSql && !mFirst.inTransaction() && maxRows <= 0
           && !mSessionBound && statement.parameterCount == 0 && !mRefused && pgCopyReadsEnabled()
           && isPlainRead(statement.text) && useOf(statement) == SessionUse::Free;
}

bool SecondSession::login(PgLogin &login) const
{
    // The same login as the first session: its server and port as the data source names them, its
    // database and user as the server reports them, its password as given or kept in the source.
    const ConnectionTarget &target = mFirst.target();
    const QString dsn = target.database;
    if (target.provider != DbProvider::MsDaSql || dsn.isEmpty() || dsn.contains(QLatin1Char('='))
        || odbcDataSourceValue(dsn, "LFConversion") == QLatin1String("1"))
        return false;
    QSqlQuery who(mFirst.database());
    if (!who.exec(QStringLiteral("SELECT current_database(), session_user, inet_server_addr()::text, inet_server_port()"))
        || !who.next())
        return false;
    login.database = who.value(0).toString();
    login.user = who.value(1).toString();
    login.host = firstDataSourceValue(dsn, {"Servername", "Server"});
    if (login.host.isEmpty())
        login.host = who.value(2).toString().section(QLatin1Char('/'), 0, 0);
    login.port = firstDataSourceValue(dsn, {"Port"});
    if (login.port.isEmpty())
        login.port = who.value(3).toString();
    login.password = target.password.isEmpty() ? firstDataSourceValue(dsn, {"Password", "PWD"}) : target.password;
    login.sslMode = firstDataSourceValue(dsn, {"SSLmode", "sslmode"});
    who.finish();
    return true;
}

void SecondSession::startLogin()
{
    if (mLogin.valid() || (mCopy && mCopy->isOpen()) || mFirst.dialect() != SqlDialect::PostgreSql || mRefused
        || mSessionBound || !pgCopyReadsEnabled() || !mFirst.isOpen() || mFirst.runningAside())
        return;
    PgLogin first;
    if (!login(first))
        return;
    // The new session is the thread's alone until the future hands it over.
    mLogin = std::async(std::launch::async, [first] {
        auto session = std::make_unique<PgCopySession>();
        QString message;
        return session->open(first, message) ? std::move(session) : std::unique_ptr<PgCopySession>();
    });
}

bool SecondSession::open()
{
    if (mLogin.valid()) {
        mCopy = mLogin.get();
        return mCopy != nullptr;
    }
    PgLogin first;
    if (!login(first))
        return false;
    auto session = std::make_unique<PgCopySession>();
    QString message;
    if (!session->open(first, message))
        return false;
    mCopy = std::move(session);
    return true;
}

void SecondSession::drop()
{
    mCopy.reset();
    mPrepared.clear(); // its prepared statements went with it
    mSynced = 0;
}

bool SecondSession::ready(bool freshSettings)
{
    if (!mBulkReads || mFirst.dialect() != SqlDialect::PostgreSql || mFirst.inTransaction() || mRefused
        || mSessionBound || !pgCopyReadsEnabled())
        return false;
    if (!mCopy || !mCopy->isOpen()) {
        drop();
        if (!open()) {
            mRefused = true;
            return false;
        }
    }
    if (!freshSettings && mSynced == mBulkStretch)
        return true;
    // The first session's settings (search path, date style, time-out, ...) go to the second.
    QList<QPair<QString, QString>> settings;
    {
        QSqlQuery current(mFirst.database());
        current.setForwardOnly(true);
        if (!current.exec(QStringLiteral("SELECT name, setting FROM pg_settings WHERE source IN ('session', 'client') "
                                         "AND name <> 'client_encoding'")))
            return false;
        while (current.next())
            settings << qMakePair(current.value(0).toString(), current.value(1).toString());
    }
    if (!mCopy->useSettings(settings)) {
        drop();
        return false;
    }
    mSynced = mBulkStretch;
    return true;
}

void SecondSession::prepare(const QString &key, const QString &text, int wholeNumbers,
                            const QList<DbColumn> &firstColumns)
{
    if (mPrepared.contains(key) || !ready(false))
        return;
    Prepared prepared;
    const QString name = QStringLiteral("quendral_copy_%1").arg(mPrepared.size() + 1);
    if (mCopy->prepare(name, numberedParameters(text), wholeNumbers, firstColumns)) {
        prepared.name = name;
        prepared.columns = firstColumns;
    }
    mPrepared.insert(key, prepared);
}

SecondSession::Read SecondSession::readPrepared(const QString &key, const QVariantList &parameters)
{
    const auto it = mPrepared.constFind(key);
    if (it == mPrepared.cend() || it->name.isEmpty() || !ready(false))
        return Read();
    QList<std::optional<qint64>> values;
    for (const QVariant &value : parameters)
        values << (value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong()));
    std::vector<RecordsetColumn> data;
    return took(mCopy->execute(it->name, values, data), it->columns, data);
}

SecondSession::Read SecondSession::read(const QString &text, const QList<DbColumn> &columns)
{
    if (!ready(true))
        return Read();
    std::vector<RecordsetColumn> data;
    data.reserve(size_t(columns.size()));
    for (const DbColumn &column : columns)
        data.emplace_back(column.type);
    return took(mCopy->read(text, columns, data), columns, data);
}

SecondSession::Read SecondSession::took(const PgCopySession::Result &result, const QList<DbColumn> &columns,
                                        std::vector<RecordsetColumn> &data)
{
    Read read;
    if (result.status == PgCopySession::Result::Failed && result.sqlState == QLatin1String("57014")) {
        read.status = Read::TimedOut;
        read.sqlState = result.sqlState;
        read.message = result.message;
        return read;
    }
    if (result.status != PgCopySession::Result::Done) {
        if (result.status == PgCopySession::Result::Failed)
            drop(); // opened again at the next bulk read; this read goes to the driver
        return read;
    }
    mRowsRead += result.rows;
    read.status = Read::Done;
    read.columns = columns;
    read.data = std::move(data);
    return read;
}
