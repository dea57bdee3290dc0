#pragma once
// Configuration files as other programs leave them: the forms a Windows editor saves a text in,
// and a file stamped as made by an earlier run of the program.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

// ANSI (Windows-1252; the texts of the tests keep to its Latin-1 part), UTF-8, or UTF-16 in
// either byte order, each Unicode form after its byte-order mark.
enum class IniForm { Ansi, Utf8, Utf16Le, Utf16Be };

inline QByteArray iniBytes(const QString &text, IniForm form)
{
    switch (form) {
    case IniForm::Ansi:
        return text.toLatin1();
    case IniForm::Utf8:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case IniForm::Utf16Le:
    case IniForm::Utf16Be: {
        const bool little = form == IniForm::Utf16Le;
        QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : text) {
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            bytes.append(little ? low : high);
            bytes.append(little ? high : low);
        }
        return bytes;
    }
    }
    return {};
}

// Gives the file a time stamp an hour ago: made by an earlier run of the program.
inline bool stampedEarlier(const QString &path)
{
    const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
