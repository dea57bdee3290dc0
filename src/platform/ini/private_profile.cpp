#include "platform/ini/private_profile.h"

#include "platform/text/win1252.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringList>
#include <QVector>
#include <memory>
#include <sys/stat.h>
#include <time.h>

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

} // namespace

namespace PrivateProfile {
// A file's text with its lines split and its sections and keys indexed, made once per version of
// the file. Only the first section of a name is searched, and in it the first line of a key.
struct ParsedFile {
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    QString content;
    QVector<Section> sections;
    quint64 version = 0;
    // How the file's bytes are written: Windows-1252, or the Unicode form its byte-order mark names.
    enum class Encoding { Ansi, Utf8, Utf16Le } encoding = Encoding::Ansi;

    const QString *find(const QString &section, const QString &key) const
    {
        for (const Section &s : sections) {
            if (!sameName(s.name, section))
                continue;
            for (const Entry &entry : s.entries) {
                if (sameName(entry.key, key))
                    return &entry.value;
            }
            return nullptr;
        }
        return nullptr;
    }
};
} // namespace PrivateProfile

namespace {

using PrivateProfile::ParsedFile;
using Encoding = ParsedFile::Encoding;

// A file saved by a Windows editor as "UTF-8" or "Unicode" starts with a byte-order mark; the
// private-profile calls read such a file in that form, and any other file as ANSI bytes.
Encoding encodingOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16Le;
    return Encoding::Ansi;
}

QString decode(const QByteArray &bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QString::fromUtf8(bytes.mid(3));
    case Encoding::Utf16Le: {
        const QByteArray units = bytes.mid(2);
        QString text(units.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(quint8(units[2 * i]) | quint8(units[2 * i + 1]) << 8));
        return text;
    }
    case Encoding::Ansi:
        break;
    }
    return Win1252::decode(bytes);
}

QByteArray encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16Le: {
        QByteArray bytes("\xFF\xFE");
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    }
    case Encoding::Ansi:
        break;
    }
    return Win1252::encode(text);
}

std::shared_ptr<ParsedFile> parse(QString content)
{
    auto file = std::make_shared<ParsedFile>();
    for (const Line &line : splitLines(content)) {
        QString name;
        if (sectionOf(line.text, &name)) {
            file->sections.append({name, {}});
            continue;
        }
        QString key, value;
        if (!file->sections.isEmpty() && entryOf(line.text, &key, &value))
            file->sections.last().entries.append({key, value});
    }
    file->content = std::move(content);
    return file;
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

bool stampOf(const QByteArray &encodedPath, FileStamp *stamp)
{
    struct stat info {};
    if (::stat(encodedPath.constData(), &info) != 0)
        return false;
    *stamp = {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    return true;
}

// Whether the file's time stamp lies more than 100 ms in the past (far beyond any clock tick).
bool settled(const FileStamp &stamp)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const qint64 ageNs = (qint64(now.tv_sec) - qint64(stamp.modified.tv_sec)) * 1000000000LL
                         + (qint64(now.tv_nsec) - qint64(stamp.modified.tv_nsec));
    return ageNs > 100000000LL;
}

QMutex gCacheLock;
QString gCachedPath;
QByteArray gCachedEncodedPath;
FileStamp gCachedStamp;
std::shared_ptr<const ParsedFile> gCachedFile;
quint64 gLastVersion = 0;

// The look shared by the reads under a OneLook of this thread.
struct SharedLook {
    int depth = 0;
    bool taken = false;
    QString path;
    bool exists = false;
    std::shared_ptr<const ParsedFile> file;
};
thread_local SharedLook tLook;

std::shared_ptr<const ParsedFile> lookAt(const QString &filePath, bool *exists);

// The file as it stands now (or as the OneLook under way saw it): null when it cannot be read.
// `exists` tells whether the path names anything at all.
std::shared_ptr<const ParsedFile> load(const QString &filePath, bool *exists)
{
    if (tLook.depth == 0)
        return lookAt(filePath, exists);
    if (!tLook.taken || tLook.path != filePath) {
        tLook.file = lookAt(filePath, &tLook.exists);
        tLook.path = filePath;
        tLook.taken = true;
    }
    *exists = tLook.exists;
    return tLook.file;
}

// One look at the file: a single stat when it is the one kept.
std::shared_ptr<const ParsedFile> lookAt(const QString &filePath, bool *exists)
{
    QByteArray encoded;
    {
        const QMutexLocker lock(&gCacheLock);
        encoded = gCachedPath == filePath ? gCachedEncodedPath : QFile::encodeName(filePath);
    }
    FileStamp stamp;
    const bool stamped = stampOf(encoded, &stamp);
    *exists = stamped;
    if (stamped) {
        const QMutexLocker lock(&gCacheLock);
        if (gCachedFile && gCachedPath == filePath && gCachedStamp == stamp)
            return gCachedFile;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    *exists = true;
    const QByteArray bytes = file.readAll();
    const Encoding encoding = encodingOf(bytes);
    const std::shared_ptr<ParsedFile> parsed = parse(decode(bytes, encoding));
    parsed->encoding = encoding;
    const QMutexLocker lock(&gCacheLock);
    parsed->version = ++gLastVersion;
    FileStamp after;
    // Kept only when the file did not change while it was read, and when its time stamp is old
    // enough that a change still to come gets another one: where the file system stamps with a
    // clock tick, a change within the tick of the last one would leave the stamp as it is.
    if (stamped && stampOf(encoded, &after) && after == stamp && settled(stamp)) {
        gCachedPath = filePath;
        gCachedEncodedPath = encoded;
        gCachedStamp = stamp;
        gCachedFile = parsed;
    }
    return parsed;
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

// Writes `key` = `value` into the lines of a file: over the first line of the key in the first
// section of that name, else after the section's last line, else in a new section at the end.
void setKey(QVector<Line> &lines, const QString &section, const QString &key, const QString &value,
            const QString &eol)
{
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
        return;
    }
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

} // namespace

namespace PrivateProfile {

Snapshot::Snapshot(const QString &filePath)
{
    mFile = load(filePath, &mExists);
}

QString Snapshot::readString(const QString &section, const QString &key, const QString &defaultValue,
                             int bufferSize) const
{
    if (mFile) {
        if (const QString *value = mFile->find(section, key))
            return deliver(*value, bufferSize);
    }
    // The default loses its trailing blanks, as the system call does.
    QString def = defaultValue;
    while (!def.isEmpty() && isBlank(def.back()))
        def.chop(1);
    return deliver(def, bufferSize);
}

bool Snapshot::hasSection(const QString &section) const
{
    if (!mFile)
        return false;
    for (const ParsedFile::Section &s : mFile->sections)
        if (sameName(s.name, section))
            return true;
    return false;
}

OneLook::OneLook()
{
    ++tLook.depth;
}

OneLook::~OneLook()
{
    if (--tLook.depth == 0) {
        tLook.taken = false;
        tLook.file.reset();
    }
}

void lookAgain()
{
    tLook.taken = false;
    tLook.file.reset();
}

quint64 Snapshot::version() const
{
    return mFile ? mFile->version : 0;
}

QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &filePath, int bufferSize)
{
    return Snapshot(filePath).readString(section, key, defaultValue, bufferSize);
}

bool writeStrings(const QString &section, const QList<std::pair<QString, QString>> &entries, const QString &filePath)
{
    // A line break inside a name or value would write lines of its own into the file; such a
    // write is refused rather than letting it add or change other keys.
    auto hasBreak = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    if (hasBreak(section) || section.contains(QLatin1Char(']')))
        return false;
    for (const auto &[key, value] : entries) {
        if (hasBreak(key) || hasBreak(value) || trimmed(key).isEmpty() || key.contains(QLatin1Char('=')))
            return false;
    }

    // The file as it is now, whatever a look under way saw; that look is then out of date.
    lookAgain();
    bool existed = false;
    const std::shared_ptr<const ParsedFile> current = lookAt(filePath, &existed);
    if (existed && !current)
        return false;

    QVector<Line> lines = splitLines(current ? current->content : QString());
    // New lines follow the file's own endings; a new file gets the Windows CR LF.
    QString eol = QStringLiteral("\r\n");
    for (const Line &line : lines) {
        if (!line.ending.isEmpty()) {
            eol = line.ending;
            break;
        }
    }

    for (const auto &[key, value] : entries)
        setKey(lines, section, key, value, eol);

    QString out;
    for (const Line &line : lines)
        out += line.text + line.ending;

    // The whole file in one rename: a pulled plug leaves the file as it was or with every key.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file keeps its form: a Unicode file stays Unicode.
    const QByteArray bytes = encode(out, current ? current->encoding : Encoding::Ansi);
    // Flushed before the commit, which takes a failure to write the last buffered bytes for a
    // success and would keep the file cut short.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

bool writeString(const QString &section, const QString &key, const QString &value, const QString &filePath)
{
    return writeStrings(section, {{key, value}}, filePath);
}

} // namespace PrivateProfile
