#pragma once
// Private-profile (INI) files with the rules of the Windows private-profile calls: the file is
// Windows-1252 bytes, or UTF-8 or UTF-16 (either byte order) after its byte-order mark; a line
// ends at CR LF, LF or a CR alone; sections and keys are found without regard to case; a read
// returns at most bufferSize - 1 characters; a write creates the file, the section or the key as
// needed and leaves every other line of the file as it was. Files are read line by line in
// bounded memory, whatever their length: only their sections and keys are kept.
#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace PrivateProfile {
struct ParsedFile;

// One look at a file: whether it is there and what it holds are taken once, when the snapshot is
// made, and every read from the snapshot sees the file as it stood then. A caller that reads
// several keys of one file for one task takes one snapshot rather than looking at the file for
// every key; a later snapshot sees any change made since.
class Snapshot {
public:
    explicit Snapshot(const QString &filePath);
    // Whether the path names a file (or anything else that can be looked at).
    bool exists() const { return mExists; }
    QString readString(const QString &section, const QString &key, const QString &defaultValue,
                       int bufferSize = 256) const;
    // Whether the file holds a section of that name (compared as the reads compare it).
    bool hasSection(const QString &section) const;
    // Equal for two snapshots that share one reading of the file; a change of the file (or
    // another file) always gives another number. 0 when the file could not be read.
    quint64 version() const;

private:
    std::shared_ptr<const ParsedFile> mFile;
    bool mExists = false;
};

QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &filePath, int bufferSize = 256);
// While one is alive, the reads of this thread (snapshots included) look at a file once: the first
// read takes the look and later ones share it, until a write through writeString, after which the
// next read looks again. A routine that reads one file in several places for one task holds one.
// They nest; the look ends with the outermost.
class OneLook {
public:
    OneLook();
    ~OneLook();
    OneLook(const OneLook &) = delete;
    OneLook &operator=(const OneLook &) = delete;
};

// Makes the next read under the current OneLook look at the file again: for a caller that let
// the user or another program change the file in the meantime (a dialog was shown).
void lookAgain();

// Returns false when the file cannot be written.
bool writeString(const QString &section, const QString &key, const QString &value, const QString &filePath);
// Writes several keys of one section, in their order, in one rewrite of the file: whoever looks
// at the file (a program started after a pulled plug) finds it as it was or with every key
// written, never with some. False, the file left as it was, when it cannot be written or when a
// name or value is refused (as writeString refuses it).
bool writeStrings(const QString &section, const QList<std::pair<QString, QString>> &entries, const QString &filePath);
// Removes the temporary files of rewrites of `filePath` that a run killed in the middle of one
// left beside it (which hold the whole file, scrambled credentials included). Every rewrite does
// it first; the program's start does it too.
void removeStrandedRewrites(const QString &filePath);
} // namespace PrivateProfile
