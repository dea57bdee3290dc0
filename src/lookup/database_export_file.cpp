/*
 * Buffers encoded lines and writes them to a QSaveFile in chunks, raising run-time errors with
 * numbered causes. Calls go open, any number of writeLine, then commit; the destructor discards a
 * file that was opened but not committed.
 */
#include "lookup/database_export_file.h"

#include "platform/core/run_time_error.h"
#include "platform/system/paths.h"
#include "platform/text/win1252.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qsizetype kFlushAt = 256 * 1024;

RunTimeError fileError(qint32 number, const QString &text)
{
    return RunTimeError(number, programErrorSource(), text);
}

} // namespace

ExportTextFile::ExportTextFile(const QString &windowsPath) : mPath(windowsPath) {}

ExportTextFile::~ExportTextFile()
{
    if (mFile)
        mFile->cancelWriting();
}

void ExportTextFile::open()
{
    const QString local = Paths::localPath(mPath);
    // An empty or blank path is refused as FileNotFound before the directory is checked.
    if (mPath.trimmed().isEmpty())
        throw fileError(RunTimeErrorNumber::FileNotFound, QStringLiteral("File not found"));
    if (!QFileInfo(local).absoluteDir().exists())
        throw fileError(RunTimeErrorNumber::PathNotFound, QStringLiteral("Path not found"));
    auto file = std::make_unique<QSaveFile>(local);
    if (!file->open(QIODevice::WriteOnly))
        throw fileError(75, QStringLiteral("Path/File access error"));
    mFile = std::move(file);
    // Room for one flush threshold plus slack, so appending the line that crosses the threshold
    // seldom reallocates.
    mBuffer.reserve(kFlushAt + 4096);
}

void ExportTextFile::writeLine(const QString &text)
{
    if (!mFile)
        throw fileError(52, QStringLiteral("Bad file name or number"));
    mBuffer += Win1252::encode(text);
    mBuffer += "\r\n";
    if (mBuffer.size() >= kFlushAt)
        flush();
}

void ExportTextFile::flush()
{
    if (mBuffer.isEmpty())
        return;
    const qint64 written = mFile->write(mBuffer);
    // The buffer is emptied even when the write fails.
    mBuffer.clear();
    if (written < 0)
        throw fileError(57, QStringLiteral("Device I/O error"));
}

void ExportTextFile::commit()
{
    if (!mFile)
        throw fileError(52, QStringLiteral("Bad file name or number"));
    flush();
    const bool ok = mFile->commit();
    // Reset before the check, so after commit, whether it succeeded or not, writeLine and commit
    // raise error 52 and the destructor cancels nothing.
    mFile.reset();
    if (!ok)
        throw fileError(57, QStringLiteral("Device I/O error"));
}
