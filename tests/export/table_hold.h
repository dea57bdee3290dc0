/*
 * Holds a lock on a table from a second connection, so a test can see how other code meets a busy
 * table. On PostgreSQL an OtherSession runs one uncommitted LOCK TABLE … IN ACCESS EXCLUSIVE MODE.
 * On SQLite a worker thread with its own connection runs BEGIN EXCLUSIVE, announces the outcome,
 * then naps 10 ms at a time until release() or giveUpMs, and rolls back. The constructor returns
 * only once the outcome is known, so held() can be read at once.
 */
#pragma once
#include "db_test_support.h"
#include "export_window_fixture.h"
#include "other_session.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Another program holding a table (the work table unless told; SQLite: the whole file) in a
// transaction of its own, until released or `giveUpMs` passed.
class TableHold {
public:
    TableHold(bool postgres, const QString &sqliteFile, int giveUpMs, const QString &table = QStringLiteral("CTB_EXP_MOV"))
    {
        if (postgres) {
            OtherSession::Plan plan;
            plan.target = dbtest::postgresTarget();
            plan.searchPath = exporttest::postgresSchema();
            plan.statements = {QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table)};
            plan.commit = false;
            plan.giveUpMs = giveUpMs;
            mSession = std::make_unique<OtherSession>(plan);
            mHeld = mSession->waitUntilHeld();
            return;
        }
        // mRelease is atomic because release() sets it from the test's thread while this loop
        // reads it.
        mThread = std::thread([this, sqliteFile, giveUpMs] {
            const QString name = QStringLiteral("table-hold");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(sqliteFile);
                QSqlQuery query(db);
                // Either failure makes held false, and announce still runs, so the waiting
                // constructor wakes.
                const bool held = db.open() && query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
                announce(held);
                QElapsedTimer clock;
                clock.start();
                while (held && !mRelease && clock.elapsed() < giveUpMs)
                    QThread::msleep(10);
                if (held)
                    query.exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return mAnswered; });
    }
    ~TableHold()
    {
        // Only the SQLite path starts a thread; without release() this join waits up to giveUpMs.
        if (mThread.joinable())
            mThread.join();
    }

    bool held() const { return mHeld; }
    void release()
    {
        mRelease = true;
        if (mSession)
            mSession->release();
    }

private:
    void announce(bool held)
    {
        std::lock_guard lock(mMutex);
        mHeld = held;
        mAnswered = true;
        mChanged.notify_all();
    }

    std::unique_ptr<OtherSession> mSession;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mAnswered = false;
    bool mHeld = false;
    std::atomic<bool> mRelease{false};
};
