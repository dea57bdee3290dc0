#pragma once
// The one toolkit for every file the program writes: lines of text in Windows-1252 ("?" for a
// character it lacks), CR LF after every line, built as bytes in memory and written whole or not
// at all through QSaveFile. A field's text never breaks its line: its control characters (U+0000
// to U+001F and U+007F) are written as blanks, whichever append writes it; only the writer's own
// bytes (append(char), appendLatin1, endLine) are written as they are.
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <cstring>
#include <limits>

// What a byte-level text append does with each of the first 256 code points: the byte written, or
// -1 for a character that is left out. Characters above U+00FF are written in Windows-1252 ("?"
// for those it lacks, one for a pair of surrogates). update() writes every control character the
// map keeps, and every one it would write, as a blank.
struct ExportByteMap {
    std::array<qint16, 256> bytes{};
    // The printable ASCII characters the map does not write as themselves (up to eight; -1 for
    // more), so that runs of other printable ASCII characters are copied eight at a time.
    std::array<char16_t, 8> changedAscii{};
    int changedAsciiCount = 0;

    // Plain Windows-1252, every character kept.
    static ExportByteMap windows1252();
    // The same map with the character `from` written as `to` (-1: left out).
    ExportByteMap with(char16_t from, char16_t to) const;
    // Blanks the control characters and updates changedAscii after `bytes` changed (a map filled
    // by hand must call it).
    void update();
};

// Lines of an export file being built in memory: text in Windows-1252 (characters it lacks become
// "?"), CR LF after every line. The writers put each field straight into the bytes (numbers,
// amounts, dates, mapped texts), without a text of their own per field. A writer may build a
// block of lines here apart (on another thread) and hand it to its ExportFile whole.
class ExportBytes {
public:
    ExportBytes() = default;
    virtual ~ExportBytes();
    ExportBytes(const ExportBytes &) = delete;
    ExportBytes &operator=(const ExportBytes &) = delete;

    // Text in Windows-1252, control characters as blanks.
    void append(QStringView text);
    // Text in Windows-1252 with its line breaks and other control characters as they are: only for
    // a field that the file's format quotes so that it may span lines (a CSV field in quotes).
    void appendMultiline(QStringView text);
    // The bytes append() writes for `text`: one a character (a pair of surrogates is one "?").
    static qsizetype encodedSize(QStringView text);
    // One byte as it is (ASCII).
    void append(char c)
    {
        if (mSize == mCapacity)
            grow(1);
        mData[mSize++] = c;
    }
    // ASCII or Latin-1 bytes as they are.
    void appendLatin1(const char *bytes, qsizetype size);
    template <qsizetype N>
    void appendLatin1(const char (&literal)[N])
    {
        // Inline with its size known, so the copy is a few moves rather than a call.
        std::memcpy(room(N - 1), literal, size_t(N - 1));
        mSize += N - 1;
    }
    // One character in Windows-1252 (a control character as a blank).
    void appendChar(QChar c);
    // Text through a byte map, at most `maxChars` characters written (-1: all); characters the
    // map leaves out do not count.
    void appendMapped(QStringView text, const ExportByteMap &map, qsizetype maxChars = -1);
    // The same for a text given as UTF-8 bytes (as the grid holds its cells): the bytes written
    // and the cut are those of appendMapped over the decoded text.
    void appendMappedUtf8(QByteArrayView utf8, const ExportByteMap &map, qsizetype maxChars = -1);
    // Decimal digits, zero-padded to `width` digits, "-" before the digits of a negative number.
    void appendInteger(qint64 value, int width = 0);
    // An amount given in ten-thousandths, with `decimals` decimals (0 to 4) rounded half away from
    // zero, no grouping, "-" before a negative amount that does not round to zero: 1234,50.
    // decimals -1: only the decimals it needs, "-" before any negative amount (1234,5).
    void appendUnits(qint64 tenThousandths, int decimals, QChar decimalSeparator);
    // The same for any amount that counts ten-thousandths (`units()`), as the program's money does.
    template <class Amount>
    void appendAmount(Amount value, int decimals, QChar decimalSeparator)
    {
        static_assert(Amount::UnitsPerWhole == 10000);
        appendUnits(value.units(), decimals, decimalSeparator);
    }
    // Day and month in two digits, year in four: "05/03/2026".
    void appendDate(int year, int month, int day, QChar separator);
    // Where the next byte goes, and the bytes appended since such a mark: both hold within a line
    // (an export file hands its bytes on only at the end of a line).
    qsizetype mark() const { return mSize; }
    QByteArrayView since(qsizetype mark) const { return QByteArrayView(mData + mark, mSize - mark); }
    void endLine()
    {
        char *dst = room(2);
        dst[0] = '\r';
        dst[1] = '\n';
        mSize += 2;
        ++mLines;
        if (mSize >= mFullAt)
            full();
    }
    qint64 lines() const { return mLines; }
    // The bytes held (for a block built apart: all its lines).
    QByteArrayView bytes() const { return QByteArrayView(mData, mSize); }

protected:
    friend class ExportFile;
    // Room for `n` more bytes at mData + mSize.
    char *room(qsizetype n)
    {
        if (mCapacity - mSize < n)
            grow(n);
        return mData + mSize;
    }
    virtual void grow(qsizetype n);
    // Called at the end of a line once mFullAt bytes are held.
    virtual void full() {}

    char *mData = nullptr;
    qsizetype mSize = 0;
    qsizetype mCapacity = 0;
    qsizetype mFullAt = std::numeric_limits<qsizetype>::max();
    qint64 mLines = 0;
};

// While one lives, a commit that replaces an earlier file keeps that file's last handle open, and
// the last one to end hands every handle kept to the pool to close. Replacing a file frees its
// blocks when its last handle goes; freed beside the user's action, that work holds back the syncs
// that follow it (the export's lock transaction), so the action keeps them until it has ended.
// Without one, the handle is closed on the pool at once. Linux only (elsewhere nothing is kept).
class ReplacedFilesKept {
public:
    ReplacedFilesKept();
    ~ReplacedFilesKept();
    ReplacedFilesKept(const ReplacedFilesKept &) = delete;
    ReplacedFilesKept &operator=(const ReplacedFilesKept &) = delete;
};

// An export file written whole or not at all: the lines of ExportBytes, buffered, through
// QSaveFile, so a failure leaves any earlier file of that name as it was and no partial file.
// Full buffers are written by a thread of the file's own while the next is filled; a write that
// failed there makes commit() fail.
class ExportFile final : public ExportBytes {
public:
    // `windowsPath`: "C:\ExportacaoContabil\x.txt" and the like, mapped by Paths::localPath.
    explicit ExportFile(const QString &windowsPath);
    ~ExportFile() override;

    bool open();
    // The lines of a block built apart, after those written so far.
    void appendLines(const ExportBytes &block);
    // The same, the block's bytes taken rather than copied: its buffer goes to the file's writer
    // thread as it is (one under 16 KB is copied), and the block is left empty, to be
    // filled again on a buffer of its own.
    void appendLines(ExportBytes &&block);
    // Writes what is left and replaces the file; false when any write failed (nothing is kept).
    // After commitAside(), waits for that commit and gives its result.
    bool commit();
    // Starts the commit on a thread of its own and returns at once, so that the caller's next
    // work (the export's lock statements) runs beside the file's last writes, sync and rename.
    // Until commit() has given the result, nothing else may be asked of the file (cancel() and the
    // destructor wait for the commit; it is not undone).
    void commitAside();
    // Drops everything written; the earlier file stays as it was.
    void cancel();

    // After open() or commit() failed: the system's error number of the failed step (0 when the
    // step gave none) and the text the file layer gave for it.
    int errorNumber() const;
    QString errorString() const;
    // The file's path on this machine.
    QString localPath() const;

private:
    void full() override;
    void grow(qsizetype n) override;
    bool commitHere();
    struct Private;
    Private *d;
};
