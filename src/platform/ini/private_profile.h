#pragma once
// Private-profile (INI) files with the rules of the Windows private-profile calls: the file is
// Windows-1252 bytes; sections and keys are found without regard to case; a read returns at most
// bufferSize - 1 characters; a write creates the file, the section or the key as needed and
// leaves every other line of the file as it was.
#include <QString>

namespace PrivateProfile {
QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &filePath, int bufferSize = 256);
// Returns false when the file cannot be written.
bool writeString(const QString &section, const QString &key, const QString &value, const QString &filePath);
} // namespace PrivateProfile
