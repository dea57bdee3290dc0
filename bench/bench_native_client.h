#pragma once
// The bare side of the save and lock benchmarks: the back end's own client library doing the same
// work as the window, statement by statement, each text sent as the window's connection hands it
// to its driver: the SQLite C API on the same database file (each text prepared, stepped and
// finalised, as the `sqlite3` shell runs it), or libpq on the PostgreSQL server of the environment
// (each text one PQexec, as `psql` runs it), in the schema the benchmark made. A read walks every
// value of every row.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>

namespace benchsuite {

class NativeClient {
public:
    NativeClient() = default;
    NativeClient(const NativeClient &) = delete;
    NativeClient &operator=(const NativeClient &) = delete;
    ~NativeClient() { close(); }

    // The SQLite file `file`; false when it did not open.
    bool openSqlite(const QString &file)
    {
        close();
        if (sqlite3_open_v2(file.toUtf8().constData(), &mLite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "SQLite file not opened: %s\n", mLite ? sqlite3_errmsg(mLite) : "?");
            close();
            return false;
        }
        // As the program's connection waits for another connection's lock.
        sqlite3_busy_timeout(mLite, 15000);
        return true;
    }

    // The PostgreSQL server of the environment (QUENDRAL_PG_*), `schema` first on the search path.
    bool openPostgres(const QString &schema)
    {
        close();
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                    .arg(qEnvironmentVariable("QUENDRAL_PG_HOST"), qEnvironmentVariable("QUENDRAL_PG_PORT"),
                                         qEnvironmentVariable("QUENDRAL_PG_DATABASE"),
                                         qEnvironmentVariable("QUENDRAL_PG_USER"),
                                         qEnvironmentVariable("QUENDRAL_PG_PASSWORD"))
                                    .toUtf8();
        mPg = PQconnectdb(info.constData());
        if (PQstatus(mPg) != CONNECTION_OK) {
            std::fprintf(stderr, "PostgreSQL not reached: %s\n", PQerrorMessage(mPg));
            close();
            return false;
        }
        return execute(QStringLiteral("SET search_path TO %1, public").arg(schema));
    }

    bool isOpen() const { return mLite || mPg; }

    void close()
    {
        if (mLite)
            sqlite3_close_v2(mLite);
        mLite = nullptr;
        if (mPg)
            PQfinish(mPg);
        mPg = nullptr;
    }

    // A statement whose rows, if any, are dropped unread. False when it failed (told on stderr).
    bool execute(const QString &sql) { return run(sql.toUtf8(), false) >= 0; }
    // A read with every value of every row taken; the rows read, -1 when it failed.
    qint64 walk(const QString &sql) { return run(sql.toUtf8(), true); }

private:
    qint64 run(const QByteArray &sql, bool read)
    {
        if (mLite) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(mLite, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
                return failed(sql, sqlite3_errmsg(mLite));
            qint64 rows = 0;
            int code = SQLITE_ROW;
            while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (read)
                    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
                        (void)sqlite3_column_text(stmt, i);
                ++rows;
            }
            sqlite3_finalize(stmt);
            return code == SQLITE_DONE ? rows : failed(sql, sqlite3_errmsg(mLite));
        }
        if (!mPg)
            return -1;
        PGresult *result = PQexec(mPg, sql.constData());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const qint64 code = failed(sql, PQresultErrorMessage(result));
            PQclear(result);
            return code;
        }
        qint64 rows = PQntuples(result);
        if (read)
            for (int r = 0; r < rows; ++r)
                for (int i = 0, n = PQnfields(result); i < n; ++i)
                    (void)PQgetvalue(result, r, i);
        PQclear(result);
        return rows;
    }

    static qint64 failed(const QByteArray &sql, const char *message)
    {
        std::fprintf(stderr, "native statement failed: %s\n  %s\n", message ? message : "?", sql.left(200).constData());
        return -1;
    }

    sqlite3 *mLite = nullptr;
    PGconn *mPg = nullptr;
};

} // namespace benchsuite
