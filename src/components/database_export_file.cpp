/*
 * Wraps ExportFile in an open, writeLine, commit sequence and throws each failure as a
 * RunTimeError; a file that is dropped before its commit is cancelled.
 */
#include "components/database_export_file.h"

#include "platform/core/run_time_error.h"
#include "platform/files/write_failure.h"

#include <cerrno>

namespace {

RunTimeError fileError(qint32 number, const char *text)
{
    return RunTimeError(number, programErrorSource(), QString::fromLatin1(text));
}

} // namespace

ExportTextFile::ExportTextFile(const QString &windowsPath) : mPath(windowsPath) {}

ExportTextFile::~ExportTextFile()
{
    // An export that did not reach its commit leaves the earlier file as it was.
    if (mFile)
        mFile->cancel();
}

void ExportTextFile::open()
{
    // A blank or whitespace-only path fails here, before the disk is touched.
    if (mPath.trimmed().isEmpty())
        throw fileError(RunTimeErrorNumber::FileNotFound, "File not found");
    auto file = std::make_unique<ExportFile>(mPath);
    if (!file->open()) {
        const int reason = file->errorNumber();
        // A missing folder along the path is reported as path-not-found; any other open failure
        // becomes 75.
        if (reason == ENOENT || reason == ENOTDIR)
            throw WriteFailure::error(RunTimeErrorNumber::PathNotFound, file->errorString(), mPath, reason);
        throw WriteFailure::error(75, file->errorString(), mPath, reason);
    }
    // Stored only after a successful open, so after a failed open writeLine and commit raise 52.
    mFile = std::move(file);
}

void ExportTextFile::writeLine(const QString &text)
{
    if (!mFile)
        throw fileError(52, "Bad file name or number");
    mFile->append(QStringView(text));
    mFile->endLine();
}

void ExportTextFile::commit()
{
    if (!mFile)
        throw fileError(52, "Bad file name or number");
    // Moved out before committing, so even a failed commit leaves no file to cancel in the
    // destructor, and later writes raise 52.
    const std::unique_ptr<ExportFile> file = std::move(mFile);
    if (!file->commit())
        throw WriteFailure::error(57, file->errorString(), mPath, file->errorNumber());
}
