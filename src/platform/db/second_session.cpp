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

// A PostgreSQL statement that leaves in its session something a second session of the same login
// lacks and the copy of the settings does not carry: a temporary table or other temporary object
// (CREATE TEMP ..., CREATE TEMPORARY ..., an object in pg_temp) that is not one of the
// connection's "#" tables, which a read names when it reads them; or a custom setting (SET of a
// dotted name, set_config), which the server's list of settings does not show.
bool changesSessionState(const QString &text)
{
    static const QRegularExpression marks(
        QStringLiteral("\\bCREATE\\s+(OR\\s+REPLACE\\s+)?((GLOBAL|LOCAL)\\s+)?(TEMP|TEMPORARY)\\b"
                       "(?!\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?\"#)"
                       "|\\bpg_temp\\s*\\."
                       "|^\\s*SET\\s+(SESSION\\s+)?(\"[^\"]*\"|\\w+)\\s*\\."
                       "|\\bset_config\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    return marks.match(text).hasMatch();
}

} // namespace

SecondSession::~SecondSession() = default;

void SecondSession::firstClosed()
{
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

bool SecondSession::open()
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
    PgLogin login;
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
    auto session = std::make_unique<PgCopySession>();
    QString message;
    if (!session->open(login, message))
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
