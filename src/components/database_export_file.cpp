#include "components/database_export_file.h"

#include "platform/core/run_time_error.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFileInfo>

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
    if (mPath.trimmed().isEmpty())
        throw fileError(RunTimeErrorNumber::FileNotFound, "File not found");
    if (!QFileInfo(Paths::localPath(mPath)).absoluteDir().exists())
        throw fileError(RunTimeErrorNumber::PathNotFound, "Path not found");
    auto file = std::make_unique<ExportFile>(mPath);
    if (!file->open())
        throw fileError(75, "Path/File access error");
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
    const bool ok = mFile->commit();
    mFile.reset();
    if (!ok)
        throw fileError(57, "Device I/O error");
}
