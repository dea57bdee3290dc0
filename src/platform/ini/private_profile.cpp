#include "platform/ini/private_profile.h"

#include "platform/text/win1252.h"

#include <QFile>
#include <QMutex>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QVector>
#include <sys/stat.h>

namespace {

// Blanks as the private-profile calls see them around names and values.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

struct Line {
    QString text;    // without its ending
    QString ending;  // "\r\n", "\n" or "" for a last line without one
};

QVector<Line> splitLines(const QString &content)
{
    QVector<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype nl = content.indexOf(QLatin1Char('\n'), start);
        if (nl < 0) {
            lines.append({content.mid(start), QString()});
            break;
        }
        if (nl > start && content[nl - 1] == QLatin1Char('\r'))
            lines.append({content.mid(start, nl - 1 - start), QStringLiteral("\r\n")});
        else
            lines.append({content.mid(start, nl - start), QStringLiteral("\n")});
        start = nl + 1;
    }
    return lines;
}

// "[name]" (blanks allowed around the brackets): the name between the bracket and the last "]".
bool sectionOf(const QString &text, QString *name)
{
    const QString t = trimmed(text);
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    *name = close > 0 ? t.mid(1, close - 1) : t.mid(1);
    return true;
}

// "key=value" or a bare "key" (a key without value). Comment lines (";") hold no key.
bool entryOf(const QString &text, QString *key, QString *value)
{
    const QString t = trimmed(text);
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) {
        *key = t;
        value->clear();
    } else {
        *key = trimmed(QStringView(t).left(eq));
        *value = trimmed(QStringView(t).mid(eq + 1));
    }
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The last file read, kept while the file stays the same one (same inode, size and modification
// time to the nanosecond): the SQL routines read the configuration file on every statement, and a
// run of thousands of statements would otherwise read and decode it thousands of times. A file
// replaced by a save (a new inode) or changed in place is read again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator==(const FileStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec;
    }
};

bool stampOf(const QString &filePath, FileStamp *stamp)
{
    struct stat info {};
    if (::stat(QFile::encodeName(filePath).constData(), &info) != 0)
        return false;
    *stamp = {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    return true;
}

QMutex gCacheLock;
QString gCachedPath;
FileStamp gCachedStamp;
QString gCachedContent;
QVector<Line> gCachedLines;

bool readContent(const QString &filePath, QString *content)
{
    FileStamp stamp;
    const bool stamped = stampOf(filePath, &stamp);
    if (stamped) {
        const QMutexLocker lock(&gCacheLock);
        if (gCachedPath == filePath && gCachedStamp == stamp) {
            *content = gCachedContent;
            return true;
        }
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = Win1252::decode(file.readAll());
    FileStamp after;
    // Kept only when the file did not change while it was read.
    if (stamped && stampOf(filePath, &after) && after == stamp) {
        const QMutexLocker lock(&gCacheLock);
        gCachedPath = filePath;
        gCachedStamp = stamp;
        gCachedContent = *content;
        gCachedLines = splitLines(*content);
    }
    return true;
}

// The lines of the file, split once per version of the file.
bool readLines(const QString &filePath, QVector<Line> *lines)
{
    QString content;
    if (!readContent(filePath, &content))
        return false;
    {
        const QMutexLocker lock(&gCacheLock);
        if (gCachedPath == filePath && gCachedContent.isSharedWith(content)) {
            *lines = gCachedLines;
            return true;
        }
    }
    *lines = splitLines(content);
    return true;
}

// What a buffer of bufferSize characters receives: a value wrapped in a pair of equal quotes
// loses them, and the text is cut at bufferSize - 1 characters.
QString deliver(const QString &value, int bufferSize)
{
    const qsizetype room = bufferSize - 1;
    if (room <= 0)
        return QString();
    if (value.size() >= 2 && (value[0] == QLatin1Char('"') || value[0] == QLatin1Char('\''))
        && value.back() == value[0]) {
        const QString inner = value.mid(1);  // still ends with the closing quote
        if (inner.size() <= room)
            return inner.left(inner.size() - 1);
        return inner.left(room);
    }
    return value.left(room);
}

} // namespace

namespace PrivateProfile {

QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &filePath, int bufferSize)
{
    QVector<Line> lines;
    if (readLines(filePath, &lines)) {
        bool inSection = false;
        bool sectionSeen = false;
        for (const Line &line : std::as_const(lines)) {
            QString name;
            if (sectionOf(line.text, &name)) {
                if (sectionSeen && inSection)
                    break;  // only the first section of that name is searched
                inSection = sameName(name, section);
                sectionSeen = sectionSeen || inSection;
                continue;
            }
            QString k, v;
            if (inSection && entryOf(line.text, &k, &v) && sameName(k, key))
                return deliver(v, bufferSize);
        }
    }
    // The default loses its trailing blanks, as the system call does.
    QString def = defaultValue;
    while (!def.isEmpty() && isBlank(def.back()))
        def.chop(1);
    return deliver(def, bufferSize);
}

bool writeString(const QString &section, const QString &key, const QString &value, const QString &filePath)
{
    // A line break inside a name or value would write lines of its own into the file; such a
    // write is refused rather than letting it add or change other keys.
    auto hasBreak = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    if (hasBreak(section) || hasBreak(key) || hasBreak(value) || trimmed(key).isEmpty()
        || key.contains(QLatin1Char('=')) || section.contains(QLatin1Char(']')))
        return false;

    const bool existed = QFileInfo::exists(filePath);
    QString content;
    if (existed && !readContent(filePath, &content))
        return false;

    QVector<Line> lines = splitLines(content);
    // New lines follow the file's own endings; a new file gets the Windows CR LF.
    QString eol = QStringLiteral("\r\n");
    for (const Line &line : lines) {
        if (!line.ending.isEmpty()) {
            eol = line.ending;
            break;
        }
    }

    qsizetype sectionLine = -1;  // the section's header
    qsizetype lastEntry = -1;    // last non-blank line of the section
    qsizetype keyLine = -1;
    QString keyAsWritten;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (sectionOf(lines[i].text, &name)) {
            if (sectionLine >= 0)
                break;
            if (sameName(name, section)) {
                sectionLine = i;
                lastEntry = i;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (!trimmed(lines[i].text).isEmpty())
            lastEntry = i;
        QString k, v;
        if (entryOf(lines[i].text, &k, &v) && sameName(k, key)) {
            keyLine = i;
            keyAsWritten = k;
            break;
        }
    }

    if (keyLine >= 0) {
        lines[keyLine].text = keyAsWritten + QLatin1Char('=') + value;
    } else {
        if (!lines.isEmpty() && lines.back().ending.isEmpty())
            lines.back().ending = eol;
        const Line entry{key + QLatin1Char('=') + value, eol};
        if (sectionLine >= 0) {
            if (lines[lastEntry].ending.isEmpty())
                lines[lastEntry].ending = eol;
            lines.insert(lastEntry + 1, entry);
        } else {
            lines.append({QLatin1Char('[') + section + QLatin1Char(']'), eol});
            lines.append(entry);
        }
    }

    QString out;
    for (const Line &line : lines)
        out += line.text + line.ending;

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = Win1252::encode(out);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace PrivateProfile
