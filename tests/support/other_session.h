#pragma once
// A second clerk on the PostgreSQL test server: a session of its own on a thread of its own, so
// that the program's connection can wait for it. The session opens a transaction, runs its
// statements and keeps the transaction open until the program's backend waits for one of its
// locks, or until the test releases it; then it commits (or rolls back).
#include "platform/db/db_connection.h"
#include "platform/core/run_time_error.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class OtherSession {
public:
    struct Plan {
        ConnectionTarget target;
        QString searchPath;        // the schema the test works in
        QStringList statements;    // straight to the driver, inside the transaction
        qint64 endWhenWaiting = 0; // backend whose wait for a lock ends the transaction (0: none)
        bool commit = true;
        int giveUpMs = 60000;      // the transaction ends after this long whatever happens
        // When the backend endWhenWaiting is seen waiting: run on the other connection's thread (the window
        // system's input queued, say), then the transaction is kept this much longer.
        std::function<void()> onWaiting;
        int holdAfterWaitingMs = 0;
    };

    explicit OtherSession(Plan plan) : mPlan(std::move(plan)), mThread([this] { run(); }) {}
    ~OtherSession() { finish(); }
    OtherSession(const OtherSession &) = delete;
    OtherSession &operator=(const OtherSession &) = delete;

    // Returns once the statements ran and the transaction is open (false: the session failed).
    bool waitUntilHeld()
    {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return mHeld || mDone; });
        return mHeld && mError.isEmpty();
    }
    // Ends the transaction now.
    void release() { mRelease = true; }
    // Waits for the end of the session.
    void finish()
    {
        if (mThread.joinable())
            mThread.join();
    }
    // What failed in the session, empty when nothing did; whether it saw the backend wait.
    QString error() const { return mError; }
    bool sawWaiting() const { return mSawWaiting; }

private:
    void run()
    {
        {
            DbConnection connection;
            try {
                connection.open(mPlan.target);
                if (!mPlan.searchPath.isEmpty())
                    connection.execute(QStringLiteral("SET search_path TO %1, public").arg(mPlan.searchPath));
                connection.beginTrans();
                for (const QString &statement : mPlan.statements) {
                    QSqlQuery query(connection.database());
                    if (!query.exec(statement))
                        throw RunTimeError(0, QString(), query.lastError().text());
                }
                announce(true);
                QElapsedTimer clock;
                clock.start();
                while (!mRelease && clock.elapsed() < mPlan.giveUpMs) {
                    if (mPlan.endWhenWaiting && waiting(connection)) {
                        mSawWaiting = true;
                        if (mPlan.onWaiting)
                            mPlan.onWaiting();
                        QThread::msleep(mPlan.holdAfterWaitingMs);
                        break;
                    }
                    QThread::msleep(20);
                }
                if (mPlan.commit)
                    connection.commitTrans();
                else
                    connection.rollbackTrans();
            } catch (const RunTimeError &error) {
                mError = error.description();
            }
            connection.close();
        }
        announce(false);
    }

    bool waiting(DbConnection &connection) const
    {
        Recordset rs = connection.openRecordset(
            QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid = %1").arg(mPlan.endWhenWaiting));
        return !rs.eof() && rs.value(0).toLongLong() > 0;
    }

    void announce(bool held)
    {
        std::lock_guard lock(mMutex);
        if (held)
            mHeld = true;
        else
            mDone = true;
        mChanged.notify_all();
    }

    Plan mPlan;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHeld = false;
    bool mDone = false;
    std::atomic<bool> mRelease{false};
    std::atomic<bool> mSawWaiting{false};
    QString mError;
    std::thread mThread;
};

// The server process of a connection.
inline qint64 backendPid(DbConnection &connection)
{
    return connection.openRecordset(QStringLiteral("SELECT pg_backend_pid()")).value(0).toLongLong();
}
