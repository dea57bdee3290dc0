#pragma once
// The error record of a failed operation: number, source and description. Trapped errors travel
// as this exception; handlers read the three fields exactly as the program's error road expects.
#include <QString>
#include <exception>
#include <string>

class RunTimeError : public std::exception {
public:
    RunTimeError(qint32 number, QString source, QString description)
        : mNumber(number), mSource(std::move(source)), mDescription(std::move(description)),
          mWhat(QStringLiteral("%1 (%2): %3").arg(mNumber).arg(mSource, mDescription).toStdString()) {}

    qint32 number() const { return mNumber; }
    const QString &source() const { return mSource; }
    const QString &description() const { return mDescription; }
    const char *what() const noexcept override { return mWhat.c_str(); }

private:
    qint32 mNumber;
    QString mSource;
    QString mDescription;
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
