#pragma once
// Shared scaffolding of the tests: scripted message boxes, the program-end catcher and a private
// set of folders standing for the Windows directory, drive C: and the program's folder.
#include "platform/core/message_box.h"
#include "platform/core/program_end.h"
#include "platform/core/run_time_error.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>

// The number of the RunTimeError that `step` raises, or 0 when it runs through.
inline qint32 errorNumberOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const RunTimeError &error) {
        return error.number();
    }
    return 0;
}

// Records every box shown while alive and answers from a queue; when the queue is empty the
// box is answered with its default button.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    void answerNext(MessageBoxAnswer answer) { mAnswers.push_back(answer); }
    const QList<MessageBoxRequest> &shown() const { return mShown; }
    QStringList texts() const;
    void clear() { mShown.clear(); }

private:
    MessageBoxHandler mPrevious;
    QList<MessageBoxRequest> mShown;
    std::deque<MessageBoxAnswer> mAnswers;
};

// While alive, ending the program throws ProgramEnded instead of leaving the process.
class ProgramEndCatcher {
public:
    ProgramEndCatcher();
    ~ProgramEndCatcher();

private:
    ProgramEndHandler mPrevious;
};

// A fresh set of folders for one test, with the globals reset before and after.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    QString windowsDir() const;
    QString driveC() const;
    QString dataDir() const;
    QString iniPath() const { return windowsDir() + QStringLiteral("/VELMO2.INI"); }
    QString root() const { return mDir.path(); }

private:
    QTemporaryDir mDir;
    QByteArray mOldWindows, mOldDriveC, mOldData;
};

// Path of a file under tests/data.
QString testDataPath(const QString &name);

// Whether the run requires every service the tests use (scripts/test sets
// QUENDRAL_REQUIRE_SERVICES=1 after starting them). A developer's own ctest without them skips.
bool servicesRequired();

// For a test about to skip because `what` is missing: when the run requires its services, records
// a failure (the skip that follows then counts as failed); otherwise does nothing.
void reportMissingService(const QString &what);

// The PostgreSQL server that scripts/test starts, reached through an ODBC data source written
// into a file of the test's own (ODBCINI). available() is false when the environment does not
// name a server; tests then skip, and under scripts/test that is reported as a failure.
class PostgresTestServer {
public:
    static bool available();
    static QString host();
    static int port();
    static QString user();
    static QString password();
    static QString database();
    // Registers (once per process) the data source `dsnName` for the test database, holding the
    // password, and returns its name. `port` 0 is the server's own; another reaches it through a
    // relay of the test's own.
    // `protocol`: the data source's protocol and level of rollback on errors.
    static QString registerDataSource(const QString &dsnName = QStringLiteral("QuendralTest"), int port = 0,
                                      const QString &protocol = QStringLiteral("7.4-2"));
};
