#include "platform/ini/private_profile.h"

#include "platform/files/held_temporary.h"
#include "platform/text/win1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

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
    QVector<Section> sections;
    quint64 version = 0;
    // How the file's bytes are written: Windows-1252, or the Unicode form its byte-order mark names.
    enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be } encoding = Encoding::Ansi;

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

// A file saved by a Windows editor as "UTF-8" or "Unicode" (little or big endian) starts with a
// byte-order mark; the private-profile calls read such a file in that form, and any other file as
// ANSI bytes.
Encoding encodingOf(const QByteArray &start, int *markSize)
{
    if (start.startsWith("\xEF\xBB\xBF")) {
        *markSize = 3;
        return Encoding::Utf8;
    }
    *markSize = 2;
    if (start.startsWith("\xFF\xFE"))
        return Encoding::Utf16Le;
    if (start.startsWith("\xFE\xFF"))
        return Encoding::Utf16Be;
    *markSize = 0;
    return Encoding::Ansi;
}

QByteArray byteOrderMark(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QByteArray("\xEF\xBB\xBF");
    case Encoding::Utf16Le:
        return QByteArray("\xFF\xFE");
    case Encoding::Utf16Be:
        return QByteArray("\xFE\xFF");
    case Encoding::Ansi:
        break;
    }
    return QByteArray();
}

QByteArray encode(QStringView text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool little = encoding == Encoding::Utf16Le;
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            bytes[2 * i + (little ? 0 : 1)] = char(u & 0xFF);
            bytes[2 * i + (little ? 1 : 0)] = char(u >> 8);
        }
        return bytes;
    }
    case Encoding::Ansi:
        break;
    }
    return Win1252::encode(text.toString());
}

// How a line ends: a line ends at CR LF, at LF or at a CR alone, as the private-profile calls end
// it; the file's last line may have no ending.
enum class Ending : quint8 { None, CrLf, Lf, Cr };

QStringView endingText(Ending ending)
{
    switch (ending) {
    case Ending::CrLf:
        return u"\r\n";
    case Ending::Lf:
        return u"\n";
    case Ending::Cr:
        return u"\r";
    case Ending::None:
        break;
    }
    return {};
}

// The lines of a private-profile file one at a time, in the form its first bytes name: only a
// block of the file is held at a time, so a file of any length is read in bounded memory. Empty
// lines of one ending come as one run (a file of millions of them is read at the speed of its
// decoding, not of millions of lines).
class LineReader {
public:
    explicit LineReader(QIODevice &device) : mDevice(device)
    {
        int markSize = 0;
        mEncoding = encodingOf(mDevice.peek(3), &markSize);
        mDevice.skip(markSize);
        if (mEncoding == Encoding::Utf8)
            mDecoder.emplace(QStringDecoder::Utf8);
        else if (mEncoding == Encoding::Utf16Le)
            mDecoder.emplace(QStringDecoder::Utf16LE);
        else if (mEncoding == Encoding::Utf16Be)
            mDecoder.emplace(QStringDecoder::Utf16BE);
    }
    Encoding encoding() const { return mEncoding; }
    // Whether the device failed before its end.
    bool failed() const { return mFailed; }

    // The next line without its ending, `count` 1; or, for an empty line, the run of empty lines
    // of its ending that follow it in the block held, `count` the lines of the run. False after
    // the last line.
    bool next(QString &text, Ending &ending, qsizetype &count)
    {
        for (;;) {
            if (mRun > 0) {
                text.clear();
                ending = mRunEnding;
                count = mRun;
                mRun = 0;
                return true;
            }
            const qsizetype size = mBuffer.size();
            const QChar *data = mBuffer.constData();
            qsizetype i = mScan;
            while (i < size && data[i] != u'\n' && data[i] != u'\r')
                ++i;
            if (i < size && (data[i] == u'\n' || i + 1 < size || mEnd)) {
                const bool empty = i == mPos;
                text = empty ? QString() : QStringView(data + mPos, i - mPos).toString();
                if (data[i] == u'\n') {
                    ending = Ending::Lf;
                    mPos = i + 1;
                } else if (i + 1 < size && data[i + 1] == u'\n') {
                    ending = Ending::CrLf;
                    mPos = i + 2;
                } else {
                    ending = Ending::Cr;
                    mPos = i + 1;
                }
                count = 1;
                if (empty)
                    count += emptyLinesAt(ending);
                mScan = mPos;
                return true;
            }
            // No whole line in the block (or a CR whose next character is still unread).
            mScan = i;
            if (!mEnd) {
                fill(); // at the end, the CR left ends its line
                continue;
            }
            if (mPos >= mBuffer.size())
                return false;
            text = QStringView(mBuffer).mid(mPos).toString();
            ending = Ending::None;
            count = 1;
            mPos = mScan = mBuffer.size();
            return true;
        }
    }

private:
    // How many empty lines ending as `ending` follow from mPos in the block, which it moves past
    // them. A CR that a LF follows, or that ends the block before the file's end, is left: it
    // ends a line of another kind or a line still to be known.
    qsizetype emptyLinesAt(Ending ending)
    {
        const qsizetype size = mBuffer.size();
        const QChar *data = mBuffer.constData();
        qsizetype lines = 0;
        switch (ending) {
        case Ending::CrLf:
            while (mPos + 1 < size && data[mPos] == u'\r' && data[mPos + 1] == u'\n') {
                mPos += 2;
                ++lines;
            }
            break;
        case Ending::Lf:
            while (mPos < size && data[mPos] == u'\n') {
                ++mPos;
                ++lines;
            }
            break;
        case Ending::Cr:
            while (mPos < size && data[mPos] == u'\r' && (mPos + 1 < size ? data[mPos + 1] != u'\n' : mEnd)) {
                ++mPos;
                ++lines;
            }
            break;
        case Ending::None:
            break;
        }
        return lines;
    }

    // The next block of the file after what is left of the last one; false at the end.
    bool fill()
    {
        constexpr qint64 blockSize = 64 * 1024;
        const QByteArray block = mDevice.read(blockSize);
        if (block.isEmpty()) {
            const auto *file = qobject_cast<QFileDevice *>(&mDevice);
            mFailed = !mDevice.atEnd() || (file && file->error() != QFileDevice::NoError);
            mEnd = true;
            return false;
        }
        mBuffer.remove(0, mPos);
        mScan -= mPos;
        mPos = 0;
        // Where no line is under way, the empty lines at the block's head are counted in its
        // bytes, never decoded: in ANSI and UTF-8 a CR or LF byte is that character and nothing
        // else (a UTF-8 character cut at the block's end goes on with bytes that are neither).
        qsizetype from = 0;
        if (mBuffer.isEmpty() && (mEncoding == Encoding::Ansi || mEncoding == Encoding::Utf8))
            from = emptyLinesOfBytes(block);
        const QByteArrayView rest(block.constData() + from, block.size() - from);
        if (mDecoder)
            mBuffer += mDecoder->decode(rest);
        else
            mBuffer += Win1252::decode(rest.toByteArray());
        return true;
    }

    // The run of empty lines of one ending at the head of `bytes` (mRun, mRunEnding); where it
    // ends. A CR at the block's end is left to the decoded text, which knows what follows it.
    qsizetype emptyLinesOfBytes(const QByteArray &bytes)
    {
        const char *data = bytes.constData();
        const qsizetype size = bytes.size();
        qsizetype at = 0;
        if (size >= 2 && data[0] == '\r' && data[1] == '\n') {
            const char *end = data + size - 1;
            const char *p = data;
            while (p < end && p[0] == '\r' && p[1] == '\n')
                p += 2;
            at = p - data;
            mRun = at / 2;
            mRunEnding = Ending::CrLf;
        } else if (size >= 1 && data[0] == '\n') {
            while (at < size && data[at] == '\n')
                ++at;
            mRun = at;
            mRunEnding = Ending::Lf;
        } else if (size >= 2 && data[0] == '\r') {
            while (at + 1 < size && data[at] == '\r' && data[at + 1] != '\n')
                ++at;
            mRun = at;
            mRunEnding = Ending::Cr;
        }
        return at;
    }

    QIODevice &mDevice;
    Encoding mEncoding = Encoding::Ansi;
    std::optional<QStringDecoder> mDecoder; // none for ANSI, whose bytes decode one by one
    QString mBuffer;
    qsizetype mPos = 0;  // start of the next line in mBuffer
    qsizetype mScan = 0; // where the search for its end goes on
    bool mEnd = false;
    bool mFailed = false;
    qsizetype mRun = 0; // empty lines counted in the bytes, still to be handed out
    Ending mRunEnding = Ending::None;
};

// The sections and keys of a file, read line by line: its blank and other lines are not kept.
// Null when the file could not be read to its end.
std::shared_ptr<ParsedFile> parse(QIODevice &device)
{
    auto file = std::make_shared<ParsedFile>();
    LineReader reader(device);
    file->encoding = reader.encoding();
    QString text;
    Ending ending = Ending::None;
    qsizetype count = 0;
    while (reader.next(text, ending, count)) {
        if (text.isEmpty())
            continue;
        QString name;
        if (sectionOf(text, &name)) {
            file->sections.append({name, {}});
            continue;
        }
        QString key, value;
        if (!file->sections.isEmpty() && entryOf(text, &key, &value))
            file->sections.last().entries.append({key, value});
    }
    if (reader.failed())
        return nullptr;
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
    const std::shared_ptr<ParsedFile> parsed = parse(file);
    if (!parsed)
        return nullptr;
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

// Where the keys of a write go in a file, found in one reading of its lines: over the first line
// of a key in the first section of that name, else after the section's last non-blank line (the
// new keys in their order), else in a new section at the end. New lines end as the file's first
// line that has an ending (CR LF in a file without one), and so does the file's last line when
// lines are added.
struct KeyPlaces {
    QList<std::pair<QString, QString>> entries; // each key once, its last value
    QList<qsizetype> lineOf;                    // the line of each key, -1 for a new key
    qsizetype sectionLine = -1;
    qsizetype lastEntry = -1;
    qsizetype lines = 0;
    Ending eol = Ending::None;
    bool adds() const { return lineOf.contains(-1); }
};

KeyPlaces placesOf(LineReader &reader, const QString &section, const QList<std::pair<QString, QString>> &entries)
{
    KeyPlaces places;
    for (const auto &[key, value] : entries) {
        bool seen = false;
        for (auto &entry : places.entries) {
            if (sameName(entry.first, key)) {
                entry.second = value;
                seen = true;
            }
        }
        if (!seen)
            places.entries.append({key, value});
    }
    places.lineOf = QList<qsizetype>(places.entries.size(), -1);
    bool inSection = false;
    QString text;
    Ending ending = Ending::None;
    qsizetype count = 0;
    for (qsizetype i = 0; reader.next(text, ending, count); i += count, places.lines += count) {
        if (places.eol == Ending::None)
            places.eol = ending;
        if (text.isEmpty())
            continue;
        QString name;
        if (sectionOf(text, &name)) {
            inSection = places.sectionLine < 0 && sameName(name, section);
            if (inSection)
                places.sectionLine = places.lastEntry = i;
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed(text).isEmpty())
            places.lastEntry = i;
        QString k, v;
        if (!entryOf(text, &k, &v))
            continue;
        for (qsizetype e = 0; e < places.entries.size(); ++e) {
            if (places.lineOf[e] < 0 && sameName(places.entries[e].first, k))
                places.lineOf[e] = i;
        }
    }
    if (places.eol == Ending::None)
        places.eol = Ending::CrLf;
    return places;
}

// The bytes of a rewrite, in the file's form, handed to `sink` a block at a time.
class RewriteOut {
public:
    RewriteOut(Encoding encoding, QIODevice &sink) : mEncoding(encoding), mSink(sink)
    {
        mOk = mSink.write(byteOrderMark(encoding)) == byteOrderMark(encoding).size();
    }
    void line(QStringView text, QStringView ending)
    {
        mText += text;
        mText += ending;
        if (mText.size() >= 32 * 1024)
            flush();
    }
    // `count` empty lines ending as `ending`: their bytes repeated, encoded once.
    void lines(QStringView ending, qsizetype count)
    {
        flush();
        const QByteArray one = encode(ending, mEncoding);
        constexpr qsizetype chunk = 32 * 1024;
        const QByteArray full = one.repeated(std::min(count, chunk));
        for (qsizetype left = count; left > 0 && mOk; left -= chunk) {
            const QByteArray bytes = left >= chunk ? full : one.repeated(left);
            mOk = mSink.write(bytes) == bytes.size();
        }
    }
    bool finish()
    {
        flush();
        return mOk;
    }

private:
    void flush()
    {
        const QByteArray bytes = encode(mText, mEncoding);
        mOk = mOk && mSink.write(bytes) == bytes.size();
        mText.clear();
    }
    Encoding mEncoding;
    QIODevice &mSink;
    QString mText;
    bool mOk = true;
};

// Reads the file's lines again and writes them with the keys placed; false when the file no longer
// holds the lines it held (another program wrote it meanwhile) or the sink refused a write.
bool rewrite(LineReader &reader, const QString &section, const KeyPlaces &places, RewriteOut &out)
{
    const QStringView eol = endingText(places.eol);
    const auto added = [&] {
        for (qsizetype e = 0; e < places.entries.size(); ++e)
            if (places.lineOf[e] < 0)
                out.line(places.entries[e].first + QLatin1Char('=') + places.entries[e].second, eol);
    };
    QString text;
    Ending ending = Ending::None;
    qsizetype count = 0;
    qsizetype i = 0;
    for (; reader.next(text, ending, count); i += count) {
        if (i + count > places.lines)
            return false;
        if (count > 1) {
            // A run of empty lines holds no key and no place of new keys.
            out.lines(endingText(ending), count);
            continue;
        }
        const qsizetype e = places.lineOf.indexOf(i);
        if (e >= 0) {
            QString key, value;
            entryOf(text, &key, &value);
            text = key + QLatin1Char('=') + places.entries[e].second;
        }
        if (ending == Ending::None && places.adds())
            ending = places.eol;
        out.line(text, endingText(ending));
        if (i == places.lastEntry && places.adds())
            added();
    }
    if (i != places.lines || reader.failed())
        return false;
    if (places.sectionLine < 0 && places.adds()) {
        out.line(QString(QLatin1Char('[') + section + QLatin1Char(']')), eol);
        added();
    }
    return out.finish();
}

// The temporary file of a rewrite of `filePath`, beside it: ".<name>.rewrite-XXXXXX", a name no
// clerk gives a copy of the file (such as "<name>.backup"), so that the sweep of the leftovers of
// killed rewrites takes only those.
const QString kRewriteMarker = QStringLiteral(".rewrite-");

QString rewriteTemplate(const QString &filePath)
{
    const QFileInfo file(filePath);
    return file.dir().filePath(QLatin1Char('.') + file.fileName() + kRewriteMarker + QStringLiteral("XXXXXX"));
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
    removeStrandedRewrites(filePath);
    const QByteArray encoded = QFile::encodeName(filePath);
    FileStamp stamp;
    const bool existed = stampOf(encoded, &stamp);
    QFile source(filePath);
    if (existed && !source.open(QIODevice::ReadOnly))
        return false;
    KeyPlaces places;
    Encoding encoding = Encoding::Ansi;
    if (existed) {
        LineReader reader(source);
        encoding = reader.encoding();
        places = placesOf(reader, section, entries);
        if (reader.failed() || !source.seek(0))
            return false;
    } else {
        QBuffer none;
        none.open(QIODevice::ReadOnly);
        LineReader reader(none);
        places = placesOf(reader, section, entries);
    }

    // The whole file in one rename: a pulled plug leaves the file as it was or with every key.
    // The temporary file is held while it is written (HeldTemporary): one that a killed run left
    // is removed by the next rewrite or the next start.
    QTemporaryFile temp(rewriteTemplate(filePath));
    if (!temp.open())
        return false;
    HeldTemporary::hold(int(temp.handle()));
    temp.setPermissions(existed ? QFile::permissions(filePath) : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file keeps its form: a Unicode file stays Unicode.
    RewriteOut out(encoding, temp);
    bool written = false;
    if (existed) {
        LineReader reader(source);
        written = rewrite(reader, section, places, out);
    } else {
        QBuffer none;
        none.open(QIODevice::ReadOnly);
        LineReader reader(none);
        written = rewrite(reader, section, places, out);
    }
    // The bytes reach the disk before the name moves: after a power cut the file is the old one or
    // the whole new one.
    if (!written || !temp.flush() || ::fsync(int(temp.handle())) != 0)
        return false;
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), encoded.constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

void removeStrandedRewrites(const QString &filePath)
{
    const QFileInfo file(filePath);
    HeldTemporary::removeStrays(file.absolutePath(),
                                {QLatin1Char('.') + file.fileName() + kRewriteMarker + QStringLiteral("??????")});
}

bool writeString(const QString &section, const QString &key, const QString &value, const QString &filePath)
{
    return writeStrings(section, {{key, value}}, filePath);
}

} // namespace PrivateProfile
