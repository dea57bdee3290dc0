#pragma once
// Another program writing an SQLite database file: a connection of its own that begins a writer's
// transaction (BEGIN IMMEDIATE: the database's write lock, while reads go on; BEGIN EXCLUSIVE: the
// whole file, as a writer holds it once its changes outgrow its cache) and writes, until
// release(), a timer of the calling thread `releaseAfterMs` after the start, or the end of the
// object; the write is committed when it lets go.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>

#include <memory>

class SqliteWriteHold {
public:
    SqliteWriteHold(const QString &file, const QString &begin, const QString &write, int releaseAfterMs = -1)
        : mName(QStringLiteral("sqlite-write-hold-%1").arg(++counter()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mName);
        db.setDatabaseName(file);
        QSqlQuery query(db);
        mHeld = db.open() && query.exec(begin) && (write.isEmpty() || query.exec(write));
        if (mHeld && releaseAfterMs >= 0) {
            mTimer = std::make_unique<QTimer>();
            mTimer->setSingleShot(true);
            QObject::connect(mTimer.get(), &QTimer::timeout, [this] { release(); });
            mTimer->start(releaseAfterMs);
        }
    }
    ~SqliteWriteHold()
    {
        release();
        mTimer.reset();
        QSqlDatabase::database(mName, false).close();
        QSqlDatabase::removeDatabase(mName);
    }
    SqliteWriteHold(const SqliteWriteHold &) = delete;
    SqliteWriteHold &operator=(const SqliteWriteHold &) = delete;

    bool held() const { return mHeld; }
    bool released() const { return mReleased; }
    void release()
    {
        if (!mHeld || mReleased)
            return;
        mReleased = true;
        QSqlQuery(QSqlDatabase::database(mName, false)).exec(QStringLiteral("COMMIT"));
    }

private:
    static int &counter()
    {
        static int n = 0;
        return n;
    }

    QString mName;
    bool mHeld = false;
    bool mReleased = false;
    std::unique_ptr<QTimer> mTimer;
};
