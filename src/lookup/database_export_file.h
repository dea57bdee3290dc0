#pragma once
// The text file of the CSV and HTML exports: lines in Windows-1252 (characters it lacks become
// "?"), CR LF after each, written through QSaveFile so the file at the path appears only on
// commit and a failed export leaves an earlier file of that name as it was.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <memory>

class ExportTextFile {
public:
    // `windowsPath` is mapped by Paths::localPath.
    explicit ExportTextFile(const QString &windowsPath);
    ~ExportTextFile();

    // Each raises the run-time error of the failure (path not found, file access).
    void open();
    void writeLine(const QString &text);
    void commit();

private:
    void flush();

    QString mPath;
    std::unique_ptr<QSaveFile> mFile;
    QByteArray mBuffer;
};
