/*
 * Implements the shared test scaffolding: scoped handlers that script message boxes and catch the
 * program's end, a per-test tree of folders whose paths are put into environment variables, and
 * the PostgreSQL test server's settings read from the environment, with its ODBC data source
 * written from them. Each scoped object swaps in a global handler or environment value in its
 * constructor and puts back the previous one in its destructor, so these objects nest and unwind
 * in reverse order.
 */
#include "test_support.h"

#include "common/globals.h"

#include <QDir>
#include <gtest/gtest.h>

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    // Every request is recorded first, whether or not an answer is queued; queued answers are used
    // oldest first.
    mPrevious = setMessageBoxHandler([this](const MessageBoxRequest &request) {
        mShown << request;
        if (!mAnswers.empty()) {
            const MessageBoxAnswer answer = mAnswers.front();
            mAnswers.pop_front();
            return answer;
        }
        // With the queue empty, the answer follows the request's defaultButton index: for
        // YesNoCancel, 1 gives No, 2 gives Cancel and any other value gives Yes.
        switch (request.buttons) {
        case MessageBoxButtons::Ok:
        case MessageBoxButtons::OkCancel:
            return request.defaultButton == 1 ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
        case MessageBoxButtons::YesNo:
        case MessageBoxButtons::YesNoCancel:
            return request.defaultButton == 1 ? MessageBoxAnswer::No
                   : request.defaultButton == 2 ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Yes;
        case MessageBoxButtons::RetryCancel:
            return request.defaultButton == 1 ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Retry;
        case MessageBoxButtons::AbortRetryIgnore:
            // AbortRetryIgnore is answered Abort whatever its default.
            return MessageBoxAnswer::Abort;
        }
        // Reached only by a buttons value outside the cases above.
        return MessageBoxAnswer::Ok;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    setMessageBoxHandler(std::move(mPrevious));
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList result;
    for (const MessageBoxRequest &r : mShown)
        result << r.text;
    return result;
}

ProgramEndCatcher::ProgramEndCatcher()
{
    // Throwing unwinds out of the code that would have ended the process, so the test can catch
    // ProgramEnded together with its exit code.
    mPrevious = setProgramEndHandler([](int code) { throw ProgramEnded(code); });
}

ProgramEndCatcher::~ProgramEndCatcher()
{
    setProgramEndHandler(std::move(mPrevious));
}

TestEnvironment::TestEnvironment()
    : mOldWindows(qgetenv("QUENDRAL_WINDOWS_DIR")), mOldDriveC(qgetenv("QUENDRAL_DRIVE_C")),
      mOldData(qgetenv("QUENDRAL_DATA_DIR"))
{
    // Creates the three folders under the temporary directory, at the same paths windowsDir(),
    // driveC() and dataDir() compose.
    QDir root(mDir.path());
    root.mkpath(QStringLiteral("windows"));
    root.mkpath(QStringLiteral("C"));
    root.mkpath(QStringLiteral("program"));
    qputenv("QUENDRAL_WINDOWS_DIR", windowsDir().toLocal8Bit());
    qputenv("QUENDRAL_DRIVE_C", driveC().toLocal8Bit());
    qputenv("QUENDRAL_DATA_DIR", dataDir().toLocal8Bit());
    resetGlobals();
}

TestEnvironment::~TestEnvironment()
{
    resetGlobals();
    auto restore = [](const char *name, const QByteArray &value) {
        // A null value, as read in the initializer list before the constructor overwrote the
        // variable, is taken to mean unset and is unset again.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("QUENDRAL_WINDOWS_DIR", mOldWindows);
    restore("QUENDRAL_DRIVE_C", mOldDriveC);
    restore("QUENDRAL_DATA_DIR", mOldData);
}

QString TestEnvironment::windowsDir() const { return mDir.path() + QStringLiteral("/windows"); }
QString TestEnvironment::driveC() const { return mDir.path() + QStringLiteral("/C"); }
QString TestEnvironment::dataDir() const { return mDir.path() + QStringLiteral("/program"); }

QString testDataPath(const QString &name)
{
    // No check is made: with QUENDRAL_TEST_DATA unset, "a.txt" gives "/a.txt".
    return qEnvironmentVariable("QUENDRAL_TEST_DATA") + QLatin1Char('/') + name;
}

#include <QFile>
#include <QStandardPaths>

bool servicesRequired()
{
    // Only the exact value "1" requires the services; any other value, or none, lets tests skip.
    return qEnvironmentVariable("QUENDRAL_REQUIRE_SERVICES") == QLatin1String("1");
}

void reportMissingService(const QString &what)
{
    if (servicesRequired())
        ADD_FAILURE() << "required service missing: " << what.toStdString();
}

bool PostgresTestServer::available()
{
    // Only the host is checked; the port, user and other values are read as they are.
    if (!qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
        return true;
    reportMissingService(QStringLiteral("PostgreSQL (QUENDRAL_PG_HOST and the other connection values are not set)"));
    return false;
}
QString PostgresTestServer::host() { return qEnvironmentVariable("QUENDRAL_PG_HOST"); }
// Gives 0 when the variable is unset or not a number.
int PostgresTestServer::port() { return qEnvironmentVariableIntValue("QUENDRAL_PG_PORT"); }
QString PostgresTestServer::user() { return qEnvironmentVariable("QUENDRAL_PG_USER"); }
QString PostgresTestServer::password() { return qEnvironmentVariable("QUENDRAL_PG_PASSWORD"); }
QString PostgresTestServer::database() { return qEnvironmentVariable("QUENDRAL_PG_DATABASE"); }

QString PostgresTestServer::registerDataSource(const QString &dsnName, int port, const QString &protocol)
{
    // The folder and the list of names live for the whole process, so all data sources share one
    // odbc.ini, each appended as its own section.
    static QTemporaryDir dir;
    static QStringList registered;
    // A name already written returns unchanged, so a second call with another port or protocol
    // keeps the first entry.
    if (registered.contains(dsnName))
        return dsnName;
    const QString iniPath = dir.path() + QStringLiteral("/odbc.ini");
    QFile file(iniPath);
    // When the file cannot be opened the name is still returned, with no entry behind it.
    if (!file.open(QIODevice::Append))
        return dsnName;
    file.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n"
                              "Username=%5\nPassword=%6\nProtocol=%7\nUseServerSidePrepare=1\nUseDeclareFetch=1\nFetch=4096\n"
                              "BoolsAsChar=0\nTextAsLongVarchar=1\nUnknownsAsLongVarchar=0\n\n")
                   .arg(dsnName, host())
                   .arg(port > 0 ? port : PostgresTestServer::port())
                   .arg(database(), user(), password(), protocol)
                   .toUtf8());
    file.close();
    // Set on every new registration, always to the same file.
    qputenv("ODBCINI", iniPath.toLocal8Bit());
    registered << dsnName;
    return dsnName;
}
