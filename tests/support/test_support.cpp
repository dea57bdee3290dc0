#include "test_support.h"

#include "common/globals.h"

#include <QDir>

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    mPrevious = setMessageBoxHandler([this](const MessageBoxRequest &request) {
        mShown << request;
        if (!mAnswers.empty()) {
            const MessageBoxAnswer answer = mAnswers.front();
            mAnswers.pop_front();
            return answer;
        }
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
            return MessageBoxAnswer::Abort;
        }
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
    return qEnvironmentVariable("QUENDRAL_TEST_DATA") + QLatin1Char('/') + name;
}
