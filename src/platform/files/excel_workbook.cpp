#include "platform/files/excel_workbook.h"

#include "platform/core/run_time_error.h"
#include "platform/files/held_temporary.h"
#include "platform/files/write_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <thread>
#include <utility>
#include <xlsxwriter.h>

namespace {

constexpr qint32 kApplicationDefined = 1004;
// How often a workbook closed on a thread of its own lets its caller take a turn.
constexpr int kClosingTurnMs = 10;

[[noreturn]] void fail(const QString &what)
{
    throw RunTimeError(kApplicationDefined, programErrorSource(), what);
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(error)));
}

// Characters a number shows in the General format (a cheap estimate for the column width).
int numberWidth(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char digits[32];
        return std::snprintf(digits, sizeof digits, "%.0f", value);
    }
    return 11;
}

lxw_datetime toLxw(const QDate &date, const QTime &time)
{
    lxw_datetime dt{};
    dt.year = date.year();
    dt.month = date.month();
    dt.day = date.day();
    dt.hour = time.hour();
    dt.min = time.minute();
    dt.sec = time.second() + time.msec() / 1000.0;
    return dt;
}

const QString kExportPattern = QStringLiteral(".export-XXXXXX.xlsx");
const QString kReportPattern = QStringLiteral(".report-XXXXXX.xlsx");

// Removes from `folder` the temporary files of workbooks that a run killed while building them
// left behind (HeldTemporary).
void removeStrandedTemporaries(const QString &folder)
{
    HeldTemporary::removeStrays(
        folder, {QString(kExportPattern).replace(QStringLiteral("XXXXXX"), QStringLiteral("??????")),
                 QString(kReportPattern).replace(QStringLiteral("XXXXXX"), QStringLiteral("??????"))});
}

// A constant-memory workbook in a temporary file of `folder`, named by `pattern`; null when the
// temporary file or the workbook cannot be created (the temporary file is then removed). The
// temporary file stays open and locked while `temp` lives (see removeStrandedTemporaries).
// *reason gets the system's error number of the failure.
lxw_workbook *newWorkbookIn(const QString &folder, const QString &pattern, QTemporaryFile &temp, QString &tempName,
                            int *reason)
{
    temp.setFileTemplate(QDir(folder).filePath(pattern));
    errno = 0;
    if (!temp.open()) {
        *reason = errno;
        return nullptr;
    }
    tempName = temp.fileName();
    HeldTemporary::hold(temp.handle());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(tempName);
    errno = 0;
    lxw_workbook *workbook = workbook_new_opt(name.constData(), &options);
    *reason = errno;
    return workbook;
}

// The library's text of a failed close, with the system's reason when it gave one.
QString closeFailureText(lxw_error error, int reason)
{
    QString text = QString::fromUtf8(lxw_strerror(error));
    if (reason != 0)
        text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(reason));
    return text;
}

// Puts the closed workbook in the place of `target` in one step: there is never a moment
// without a whole file. Empty when done, else the system's reason (its number in *reason).
QString replaceTarget(QTemporaryFile &temp, const QString &tempName, const QString &target, int *reason)
{
    const QByteArray from = QFile::encodeName(tempName);
    const QByteArray to = QFile::encodeName(target);
    // The workbook's bytes reach the disk before its name moves (as a committed QSaveFile's do):
    // after a power cut the target is the old file or the whole new one, never an empty one.
    const int descriptor = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        *reason = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        return QString::fromLocal8Bit(std::strerror(*reason));
    }
    ::close(descriptor);
    if (std::rename(from.constData(), to.constData()) != 0) {
        *reason = errno;
        return QString::fromLocal8Bit(std::strerror(*reason));
    }
    temp.setAutoRemove(false);
    return QString();
}

// How a workbook's close ended: its error, the system's error number of a failed close, and
// whether its caller gave the workbook up meanwhile.
struct Closed {
    lxw_error error = LXW_NO_ERROR;
    int reason = 0;
    bool givenUp = false;
};

// Closes the workbook (freeing it); with `whileClosing`, on a thread of its own while this thread
// calls it (see writeFile).
Closed closeWorkbook(lxw_workbook *workbook, const std::function<bool()> &whileClosing)
{
    const auto close = [workbook] {
        Closed closed;
        errno = 0;
        closed.error = workbook_close(workbook);
        closed.reason = closed.error != LXW_NO_ERROR ? errno : 0;
        return closed;
    };
    if (!whileClosing)
        return close();
    // The workbook belongs to the closing thread until it ends; the system's error number is that
    // thread's own.
    std::packaged_task<Closed()> task(close);
    std::future<Closed> ended = task.get_future();
    std::thread closing(std::move(task));
    bool givenUp = false;
    try {
        do {
            if (!whileClosing())
                givenUp = true;
        } while (ended.wait_for(std::chrono::milliseconds(kClosingTurnMs)) != std::future_status::ready);
    } catch (...) {
        closing.join();
        throw;
    }
    closing.join();
    Closed closed = ended.get();
    closed.givenUp = givenUp;
    return closed;
}

} // namespace

struct ExcelWorkbook::Private {
    QString named; // the file the messages name
    QTemporaryFile temp;
    QString tempName;
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
    lxw_format *time = nullptr;
    std::map<std::pair<QString, double>, lxw_format *> headerFormats;
    std::vector<int> widths; // characters, per column
    bool closed = false;

    void widen(int col, int chars)
    {
        if (col >= int(widths.size()))
            widths.resize(col + 1, 0);
        widths[col] = std::max(widths[col], chars);
    }
    void close()
    {
        if (closed)
            return;
        closed = true;
        errno = 0;
        const lxw_error error = workbook_close(workbook);
        const int reason = errno;
        if (error != LXW_NO_ERROR)
            throw WriteFailure::error(kApplicationDefined, closeFailureText(error, reason), named, reason);
    }
};

ExcelWorkbook::ExcelWorkbook(const QString &folder, const QString &target) : d(std::make_unique<Private>())
{
    d->named = target.isEmpty() ? folder : target;
    int reason = 0;
    // A workbook written toward a target (a clerk's folder) first clears that folder of the
    // temporary files a killed run left there.
    if (!target.isEmpty())
        removeStrandedTemporaries(folder);
    d->workbook = newWorkbookIn(folder, kExportPattern, d->temp, d->tempName, &reason);
    if (d->tempName.isEmpty()) {
        const qint32 number = reason == ENOENT || reason == ENOTDIR ? RunTimeErrorNumber::PathNotFound : 75;
        throw WriteFailure::error(number, d->temp.errorString(), d->named, reason);
    }
    if (!d->workbook)
        throw WriteFailure::error(kApplicationDefined, QStringLiteral("The workbook cannot be created"), d->named,
                                  reason);
    d->sheet = workbook_add_worksheet(d->workbook, nullptr);
    d->date = workbook_add_format(d->workbook);
    format_set_num_format(d->date, "dd/mm/yyyy");
    d->dateTime = workbook_add_format(d->workbook);
    format_set_num_format(d->dateTime, "dd/mm/yyyy hh:mm:ss");
    d->time = workbook_add_format(d->workbook);
    format_set_num_format(d->time, "hh:mm:ss");
}

ExcelWorkbook::~ExcelWorkbook()
{
    // A workbook left unfinished is closed (libxlsxwriter frees it only there) and dropped.
    if (!d->closed && d->workbook) {
        d->closed = true;
        workbook_close(d->workbook);
    }
}

void ExcelWorkbook::writeHeader(int row, int col, const QString &text, const QString &fontName, double fontSize)
{
    if (row >= MaxRows)
        fail(QStringLiteral("The sheet holds no more than 1048576 rows"));
    lxw_format *&format = d->headerFormats[{fontName, fontSize}];
    if (!format) {
        format = workbook_add_format(d->workbook);
        const QByteArray font = fontName.toUtf8();
        format_set_font_name(format, font.constData());
        format_set_font_size(format, fontSize);
        format_set_bold(format);
    }
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), format));
    d->widen(col, int(text.size()) + 1);
}

void ExcelWorkbook::writeValue(int row, int col, const QVariant &value, DbType type)
{
    if (row >= MaxRows)
        fail(QStringLiteral("The sheet holds no more than 1048576 rows"));
    if (!value.isValid() || value.isNull()) {
        d->widen(col, 0);
        return;
    }
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(col);
    if (type == DbType::Decimal) {
        const QString text = value.toString();
        check(worksheet_write_number(d->sheet, r, c, text.toDouble(), nullptr));
        d->widen(col, int(text.size()));
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        check(worksheet_write_boolean(d->sheet, r, c, value.toBool(), nullptr));
        d->widen(col, 5);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        check(worksheet_write_number(d->sheet, r, c, number, nullptr));
        d->widen(col, numberWidth(number));
        return;
    }
    case QMetaType::QDate: {
        lxw_datetime dt = toLxw(value.toDate(), QTime(0, 0));
        check(worksheet_write_datetime(d->sheet, r, c, &dt, d->date));
        d->widen(col, 10);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        const bool midnight = when.time() == QTime(0, 0);
        lxw_datetime dt = toLxw(when.date(), when.time());
        check(worksheet_write_datetime(d->sheet, r, c, &dt, midnight ? d->date : d->dateTime));
        d->widen(col, midnight ? 10 : 19);
        return;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        check(worksheet_write_number(d->sheet, r, c, time.msecsSinceStartOfDay() / 86400000.0, d->time));
        d->widen(col, 8);
        return;
    }
    case QMetaType::QByteArray:
        d->widen(col, 0);
        return;
    default: {
        const QString text = value.toString();
        const QByteArray utf8 = text.toUtf8();
        check(worksheet_write_string(d->sheet, r, c, utf8.constData(), nullptr));
        d->widen(col, int(text.size()));
        return;
    }
    }
}

void ExcelWorkbook::fitColumns()
{
    for (size_t col = 0; col < d->widths.size(); ++col) {
        const double width = std::min(255.0, d->widths[col] + 2.0);
        check(worksheet_set_column(d->sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr));
    }
}

void ExcelWorkbook::setReadOnlyRecommended()
{
    workbook_read_only_recommended(d->workbook);
}

void ExcelWorkbook::saveAs(const QString &localTarget)
{
    d->named = localTarget;
    d->close();
    int reason = 0;
    const QString failure = replaceTarget(d->temp, d->tempName, localTarget, &reason);
    if (!failure.isEmpty())
        throw WriteFailure::error(75, failure, localTarget, reason);
}

QString ExcelWorkbook::saveTemporary()
{
    d->close();
    d->temp.setAutoRemove(false);
    return d->tempName;
}

bool ExcelWorkbook::writeFile(const QString &fileName, const std::function<QString(lxw_workbook *)> &fill,
                              QString *error, int *errorNumber, const std::function<bool()> &whileClosing)
{
    int systemReason = 0;
    auto failed = [error, errorNumber, &systemReason](const QString &reason) {
        if (error)
            *error = reason;
        if (errorNumber)
            *errorNumber = systemReason;
        return false;
    };
    const QFileInfo target(fileName);
    QTemporaryFile temp;
    QString tempName;
    removeStrandedTemporaries(target.absolutePath());
    lxw_workbook *workbook = newWorkbookIn(target.absolutePath(), kReportPattern, temp, tempName, &systemReason);
    if (tempName.isEmpty())
        return failed(temp.errorString());
    if (!workbook)
        return failed(QStringLiteral("a pasta de trabalho não pôde ser criada"));
    systemReason = 0;
    QString reason;
    try {
        reason = fill(workbook);
    } catch (const Abandoned &) {
        // Freed without being written; the temporary file goes with `temp`.
        lxw_workbook_free(workbook);
        return failed(QString());
    }
    const Closed closed = closeWorkbook(workbook, whileClosing);
    systemReason = closed.reason;
    if (!reason.isEmpty())
        return failed(reason);
    if (closed.error != LXW_NO_ERROR)
        return failed(closeFailureText(closed.error, systemReason));
    // Given up while it closed: the temporary file goes with `temp`.
    if (closed.givenUp)
        return failed(QString());
    // A temporary file is private to its owner; the workbook gets the permissions of the file it
    // replaces, or those of a new file.
    QFile::setPermissions(tempName, target.exists() ? QFile::permissions(target.absoluteFilePath())
                                                    : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString renamed = replaceTarget(temp, tempName, target.absoluteFilePath(), &systemReason);
    if (!renamed.isEmpty())
        return failed(renamed);
    return true;
}
