#pragma once
// Where the Windows places the program relies on live on this machine. The program keeps working
// with Windows-shaped paths ("C:\ExportacaoContabil\x.txt", "<windows dir>\VELMO2.INI");
// localPath() turns such a path into the file system's own just before a file is touched.
//
//   Windows directory  QUENDRAL_WINDOWS_DIR, default <config>/quendral/windows
//   drive C:           QUENDRAL_DRIVE_C,     default <home>/quendral/C
//   program's folder   QUENDRAL_DATA_DIR,    default <data>/quendral  (Logs, demo database)
#include <QString>

namespace Paths {
QString windowsDirectory();
QString driveC();
QString programDirectory();

// Maps "C:\a\b" to <drive C>/a/b and turns every other backslash into a slash.
QString localPath(const QString &windowsPath);

// The path as a clerk reads it in a message: a file of drive C: as "C:\a\b", one of the Windows
// directory under "C:\WINDOWS", with backslashes; a path outside those places keeps its own form.
// Takes a path in either form.
QString windowsForm(const QString &path);

// The executable's name without extension, as the connection string and logs name the program.
QString executableBaseName();
// The machine's name.
QString computerName();
} // namespace Paths
