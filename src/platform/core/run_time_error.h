#pragma once
// The error record of a failed operation: number, source and description. Trapped errors travel
// as this exception; handlers read the three fields exactly as the program's error road expects.
#include <QString>
#include <exception>
#include <string>

class RunTimeError : public std::exception {
public:
    // `message`: what a clerk reads of the error, in Portuguese, when the raiser knows it (which
    // file, what is wrong with it); the description stays the driver's or library's own text.
    RunTimeError(qint32 number, QString source, QString description, QString message = QString())
        : mNumber(number), mSource(std::move(source)), mDescription(std::move(description)),
          mMessage(std::move(message)),
          mWhat(QStringLiteral("%1 (%2): %3").arg(mNumber).arg(mSource, mDescription).toStdString()) {}

    qint32 number() const { return mNumber; }
    const QString &source() const { return mSource; }
    const QString &description() const { return mDescription; }
    // Empty when the error has no message of its own.
    const QString &message() const { return mMessage; }
    const char *what() const noexcept override { return mWhat.c_str(); }

private:
    qint32 mNumber;
    QString mSource;
    QString mDescription;
    QString mMessage;
    std::string mWhat;
};

// Numbers of the run-time errors raised by the platform layer itself.
namespace RunTimeErrorNumber {
constexpr qint32 TypeMismatch = 13;
constexpr qint32 SubscriptOutOfRange = 9;
constexpr qint32 ObjectDoesNotSupport = 438;
constexpr qint32 FileNotFound = 53;
constexpr qint32 PathNotFound = 76;
constexpr qint32 Fail = -2147467259;          // E_FAIL 0x80004005
} // namespace RunTimeErrorNumber

// Source used when the program raises an error without a source of its own.
inline QString programErrorSource() { return QStringLiteral("Quendral"); }
