#include "platform/db/second_session.h"

#include "platform/db/db_connection.h"
#include "platform/db/provider.h"

#include <QRegularExpression>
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
// the server folds them.
struct PgToken {
    enum Kind { Word, Name, Constant, Symbol };
    Kind kind = Symbol;
    QString text; // a word folded, a name unquoted, a constant's content, a symbol's character
};

QList<PgToken> pgTokens(const QString &text)
{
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
                break;
            } else {
                content += c;
                ++i;
            }
        }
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

// Whether a PostgreSQL text leaves in its session something a second session of the same login
// lacks and the copy of the settings does not carry, read as the server reads it (pgTokens):
//   - a temporary object (CREATE [GLOBAL|LOCAL] TEMP|TEMPORARY ..., SELECT ... INTO TEMP ..., an
//     object in pg_temp) other than one of the connection's tables named "#...", which a read
//     names when it reads them;
//   - a custom setting (SET [SESSION] of a dotted name, set_config) or another role (SET [SESSION]
//     ROLE, SET SESSION AUTHORIZATION), which the server's list of settings does not show;
//   - any of these in the body of a DO block, read as statements of their own.
// `body`: the text is a DO block's body, where a SET may follow a block's keywords.
bool changesSessionState(const QString &text, bool body = false)
{
    const QList<PgToken> t = pgTokens(text);
    const qsizetype n = t.size();
    const auto word = [&](qsizetype i, const char16_t *w) {
        return i >= 0 && i < n && t.at(i).kind == PgToken::Word && t.at(i).text == w;
    };
    const auto symbol = [&](qsizetype i, char16_t s) {
        return i >= 0 && i < n && t.at(i).kind == PgToken::Symbol && t.at(i).text.size() == 1 && t.at(i).text.at(0) == s;
    };
    // A name as the server compares it: an unquoted word folded, a quoted name as written.
    const auto isName = [&](qsizetype i, const char16_t *name) {
        return i >= 0 && i < n && (t.at(i).kind == PgToken::Word || t.at(i).kind == PgToken::Name) && t.at(i).text == name;
    };
    const auto temporary = [&](qsizetype &i) {
        if (word(i, u"global") || word(i, u"local"))
            ++i;
        if (!word(i, u"temp") && !word(i, u"temporary"))
            return false;
        ++i;
        return true;
    };
    // The table `i` names (after TABLE and IF NOT EXISTS) is one of the connection's "#" tables.
    const auto connectionTable = [&](qsizetype i) {
        if (word(i, u"table"))
            ++i;
        if (word(i, u"if") && word(i + 1, u"not") && word(i + 2, u"exists"))
            i += 3;
        return i < n && t.at(i).kind == PgToken::Name && t.at(i).text.startsWith(u'#');
    };
    bool statementStart = true;
    for (qsizetype i = 0; i < n; ++i) {
        const bool start = statementStart;
        statementStart = symbol(i, u';')
                         || (body && (word(i, u"begin") || word(i, u"then") || word(i, u"else") || word(i, u"loop")));
        if (start && word(i, u"set")) {
            qsizetype k = i + 1;
            if (word(k, u"session") && word(k + 1, u"authorization"))
                return true;
            if (word(k, u"session") && !word(k + 1, u"characteristics"))
                ++k;
            // A setting's name, quoted or not, is looked up in any case: SET "role" is SET ROLE.
            if (k < n && (t.at(k).kind == PgToken::Word || t.at(k).kind == PgToken::Name)
                && t.at(k).text.compare(QStringView(u"role"), Qt::CaseInsensitive) == 0)
                return true;
            if (k < n && (t.at(k).kind == PgToken::Word || t.at(k).kind == PgToken::Name)
                && (t.at(k).text.contains(u'.') || symbol(k + 1, u'.')))
                return true;
        }
        if (start && word(i, u"do")) {
            for (qsizetype k = i + 1; k < n && !symbol(k, u';'); ++k) {
                if (t.at(k).kind == PgToken::Constant && changesSessionState(t.at(k).text, true))
                    return true;
            }
        }
        // EXECUTE of a text in a DO block's body: the text is a statement too.
        if (body && t.at(i).kind == PgToken::Constant && changesSessionState(t.at(i).text, true))
            return true;
        if (word(i, u"create")) {
            qsizetype k = i + 1;
            if (word(k, u"or") && word(k + 1, u"replace"))
                k += 2;
            if (temporary(k) && !connectionTable(k))
                return true;
        }
        if (word(i, u"into") && !word(i - 1, u"insert") && !word(i - 1, u"merge")) {
            qsizetype k = i + 1;
            if (temporary(k) && !connectionTable(k))
                return true;
        }
        if (isName(i, u"pg_temp") && symbol(i + 1, u'.'))
            return true;
        if (isName(i, u"set_config") && symbol(i + 1, u'('))
            return true;
    }
    return false;
}

} // namespace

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
    if (mFirst.dialect() == SqlDialect::PostgreSql && !mSessionBound && !statement.isProcedureCall
        && changesSessionState(statement.text))
        mSessionBound = true;
}

bool SecondSession::mayRead(const SqlStatement &statement, int maxRows) const
{
    return mBulkReads && mFirst.dialect() == SqlDialect::PostgreSql && !mFirst.inTransaction() && maxRows <= 0
           && !mSessionBound && statement.parameterCount == 0 && !mRefused && pgCopyReadsEnabled()
           && isPlainRead(statement.text);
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
