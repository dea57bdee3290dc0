#pragma once
// The text file of the CSV and HTML exports over the program's file toolkit (ExportFile:
// Windows-1252, CR LF, written whole or not at all), with each failure raised as the run-time
// error the export's error road hands to its listener.
#include "platform/files/export_file.h"

#include <QString>
#include <memory>

class ExportTextFile {
public:
    // `windowsPath` is mapped by Paths::localPath.
    explicit ExportTextFile(const QString &windowsPath);
    ~ExportTextFile();

    // Raises 53 for no name, 76 for a folder that does not exist, 75 for a file that cannot be
    // created; writing before a successful open raises 52, a failed commit 57.
    void open();
    void writeLine(const QString &text);
    void commit();

private:
    QString mPath;
    std::unique_ptr<ExportFile> mFile;
};
