#pragma once
// The export dispatch behind "Gerar arquivo de exportação": the question, the export folder, the
// layout key, the file name of each key and the call of its writer; and what every writer shares:
// the review grid's cells as the writers read them, the progress of ProgressBar1, and the
// collections of exported dates and branches with AdicionarTextoUnico and AdicionarNumeroUnico.
// No widget here: the window hands in the state of its last search and its controls' values, and
// connects the calls to its labels and writers.
#include "export/regional_format.h"
#include "export/review_fill.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

class FlexGridModel;

// ---- what the writers share ------------------------------------------------------------------

// ProgressBar1: value and maximum.
using ExportProgress = std::function<void(int value, int maximum)>;

// The review grid's rows below the header, 31 cells each, as the writers read them.
class ReviewGridCells {
public:
    virtual ~ReviewGridCells() = default;
    virtual int rowCount() const = 0;
    // Row 0 is the first row below the header.
    virtual QString cell(int row, int col) const = 0;
    virtual bool cellIsEmpty(int row, int col) const { return cell(row, col).isEmpty(); }
    // The cells `cols[0..count)` of one row as views, valid until `buffer` is used again or the
    // grid changes: a writer reads a row's cells without a text of its own per cell. Views of a
    // column beyond the last are empty.
    virtual void cellViews(int row, const int *cols, int count, QStringView *views, QString &buffer) const;
    // Whether the cells can also be read as the UTF-8 bytes the grid holds (cellUtf8Views), which
    // spares a writer decoding them.
    virtual bool hasUtf8Cells() const { return false; }
    // The cells `cols[0..count)` of one row as views of their UTF-8 bytes, valid until the grid
    // changes; only where hasUtf8Cells(). Views of a column beyond the last are empty.
    virtual void cellUtf8Views(int row, const int *cols, int count, QByteArrayView *views) const;
};

// Over the rows of a ReviewTable (or any list of review rows).
class ReviewTableCells final : public ReviewGridCells {
public:
    explicit ReviewTableCells(const QList<ReviewRow> &rows) : mRows(rows) {}
    int rowCount() const override { return int(mRows.size()); }
    QString cell(int row, int col) const override { return mRows.at(row).cells.value(col); }
    bool cellIsEmpty(int row, int col) const override
    {
        const QStringList &cells = mRows.at(row).cells;
        return col >= cells.size() || col < 0 || cells.at(col).isEmpty();
    }
    void cellViews(int row, const int *cols, int count, QStringView *views, QString &buffer) const override;

private:
    const QList<ReviewRow> &mRows;
};

// Over the window's grid Flex_Mov_Geral: grid row r + 1 is row r here.
class FlexGridCells final : public ReviewGridCells {
public:
    explicit FlexGridCells(const FlexGridModel &grid) : mGrid(grid) {}
    int rowCount() const override;
    QString cell(int row, int col) const override;
    bool cellIsEmpty(int row, int col) const override;
    void cellViews(int row, const int *cols, int count, QStringView *views, QString &buffer) const override;
    bool hasUtf8Cells() const override { return true; }
    void cellUtf8Views(int row, const int *cols, int count, QByteArrayView *views) const override;

private:
    const FlexGridModel &mGrid;
};

// The window's collections of exported dates ("dd/mm/yyyy") and branches (decimal digits):
// texts in insertion order, each held once.
struct ExportedItems {
    QStringList datas;   // mDatasExportadas
    QStringList filiais; // mFiliaisExportadas
};

// Appends `texto` unless an item equals it (case included).
void AdicionarTextoUnico(const QString &texto, QStringList &colecao);
// Appends `numero` as its decimal digits unless an item reads as the same number (the number a
// text begins with, 0 for none). Branch codes of any size are taken (no 16-bit limit).
void AdicionarNumeroUnico(qint64 numero, QStringList &colecao);

// A review-grid cell read as a number under the regional settings; nothing when it is no number.
std::optional<Money> readCellNumber(const QString &text, const RegionalSettings &rs = Regional::current());
std::optional<Money> readCellNumber(QStringView text, const RegionalSettings &rs = Regional::current());
// The same for a cell given as its UTF-8 bytes.
std::optional<Money> readCellNumberUtf8(QByteArrayView utf8, const RegionalSettings &rs = Regional::current());
// The numeric value of a review-grid cell, read under the regional settings the grid was written
// with ("0,50" is a half, "1.234,50" is 1234.5, "007" is 7); 0 for empty text or a text that is
// no number.
Money cellNumber(const QString &text, const RegionalSettings &rs = Regional::current());
Money cellNumber(QStringView text, const RegionalSettings &rs = Regional::current());
// The same, as a whole number (the fraction dropped).
qint64 cellInteger(const QString &text, const RegionalSettings &rs = Regional::current());

// What a byte-level text append does with each of the first 256 code points: the byte written, or
// -1 for a character that is left out. Characters above U+00FF are written in Windows-1252 ("?"
// for those it lacks).
struct ExportByteMap {
    std::array<qint16, 256> bytes{};
    // The ASCII characters the map does not write as themselves (up to eight; -1 for more), so
    // that runs of other ASCII characters are copied eight at a time.
    std::array<char16_t, 8> changedAscii{};
    int changedAsciiCount = 0;

    // Plain Windows-1252, every character kept.
    static ExportByteMap windows1252();
    // The same map with the character `from` written as `to` (-1: left out).
    ExportByteMap with(char16_t from, char16_t to) const;
    // Updates changedAscii after `bytes` changed (a map filled by hand must call it).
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

    // Text in Windows-1252.
    void append(QStringView text);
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
    // One character in Windows-1252.
    void appendChar(QChar c);
    // Text through a byte map, at most `maxChars` characters written (-1: all); characters the
    // map leaves out do not count.
    void appendMapped(QStringView text, const ExportByteMap &map, qsizetype maxChars = -1);
    // The same for a text given as UTF-8 bytes (as the grid holds its cells): the bytes written
    // and the cut are those of appendMapped over the decoded text.
    void appendMappedUtf8(QByteArrayView utf8, const ExportByteMap &map, qsizetype maxChars = -1);
    // Decimal digits, zero-padded to `width` digits, "-" before the digits of a negative number.
    void appendInteger(qint64 value, int width = 0);
    // An amount with `decimals` decimals (0 to 4) rounded half away from zero, no grouping, "-"
    // before a negative amount that does not round to zero: 1234,50. decimals -1: only the
    // decimals it needs, "-" before any negative amount, as Money::toInvariantText (1234,5).
    void appendAmount(Money value, int decimals, QChar decimalSeparator);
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
    // Room for `n` more bytes at mData + mSize.
    char *room(qsizetype n)
    {
        if (mCapacity - mSize < n)
            grow(n);
        return mData + mSize;
    }
    void grow(qsizetype n);
    // Called at the end of a line once mFullAt bytes are held.
    virtual void full() {}

    char *mData = nullptr;
    qsizetype mSize = 0;
    qsizetype mCapacity = 0;
    qsizetype mFullAt = std::numeric_limits<qsizetype>::max();
    qint64 mLines = 0;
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
    // Writes what is left and replaces the file; false when any write failed (nothing is kept).
    bool commit();
    // Drops everything written; the earlier file stays as it was.
    void cancel();

private:
    void full() override;
    struct Private;
    Private *d;
};

// ---- the dispatch ------------------------------------------------------------------------------

// "C:\ExportacaoContabil\": the folder every export file is written into (Paths::localPath maps it).
QString exportFolder();

enum class ExportWriter {
    Ebs, Mult, Quivra, MM, Fortes, Radar, Zembravel, Dominio, Prosoft, Cordilheira, Simplificado
};

struct ExportDispatchRow {
    QString key;          // empty: any other key (the last row)
    ExportWriter writer;
};
// The thirteen rows, in the order they are tested.
const QList<ExportDispatchRow> &exportDispatchTable();
// The first row whose key equals `key` (case included), else the last.
const ExportDispatchRow &exportDispatchRowFor(const QString &key);

// What the dispatch reads of the window. The period and the group are those of the last search,
// not the date boxes' texts at the moment of export (the end-date box takes the start date
// whenever it gets the focus), so the file's name, the writers' period and the lock date always
// match what the grid shows.
struct ExportRequest {
    QString caminhoAtual;         // LBL_CAMINHO's caption before the export
    bool layoutSimplificado = false; // CHK_LAYOUT_SIMPL
    QString dataInicial;          // start of the last search's period, "dd/mm/yyyy"
    QString dataFinal;            // end of that period
    QString nomeGrupo;            // the economic group's name (LST_GRP_ECO) at the last search
    qint32 cdGrpEcon = 0;         // mCdGrpEcon at the last search
    bool fechamentoCaixa = false;     // CHK_FECH_CX
    bool movimentoFinanceiro = false; // CHK_MOV_FINAN
    QString empresaContabil;      // TXT_EMPRESA
    int filiaisMarcadas = 0;      // ticked branches of LST_FILIAL
};

// The layout key of the window: "LayoutSimplificado" when the box is ticked, else "ZEMBRAVEL".
QString exportLayoutKey(bool layoutSimplificado);

// The group's part of the Zembravel file name: proper case, trimmed, without blanks and without
// the characters a Windows file name may not hold (\ / : * ? " < > |).
QString zembravelGroupFilePart(const QString &nomeGrupo);

// The file name (a Windows path) that a key puts into LBL_CAMINHO; for "RADAR" the folder.
// Empty when a date of the period reads as no date.
QString exportFileName(const QString &key, const ExportRequest &request);

// The further layouts' writers. Their layouts are built elsewhere; until then they write nothing.
void ExportarLayoutEbs();
void ExportarLayoutMult();
void ExportarLayoutQuivra();
void ExportarLayoutMM();
void ExportarLayoutFortes();
void ExportarLayoutRadar();
void ExportarLayoutDominio();
void ExportarLayoutProsoft();
void ExportarLayoutCordilheira(bool multiFilial);

// What the dispatch calls back in the window. A writer left empty runs the function of the same
// name above; setCaminho and focoEmpresa may be left empty.
struct ExportCalls {
    std::function<void(const QString &)> setCaminho; // LBL_CAMINHO's caption
    std::function<void()> focoEmpresa;               // SetaFoco(TXT_EMPRESA)
    std::function<void()> zembravel;                 // ExportarLayoutZembravel
    std::function<void()> simplificado;              // ExportarLayoutSimplificado
    std::function<void()> ebs, mult, quivra, mm, fortes, radar, dominio, prosoft;
    std::function<void(bool)> cordilheira;
};

// CMDEXPORTAR_Click without the window: the question, the label check, the key, the export folder
// (created after "Caminho não encontrado"), the file name into LBL_CAMINHO, the key's check and
// its writer. An error that a writer raises (the export lock) ends the export with its number and
// text in a message box; the window stays open.
void exportarArquivoContabil(const ExportRequest &request, const ExportCalls &calls);

// Texts of the dispatch.
inline QString msgIniciarExportacao() { return QStringLiteral("Deseja iniciar geração do arquivo de exportação?"); }
inline QString msgEscolhaCaminho() { return QStringLiteral("Por favor, escolha o caminho do arquivo."); }
inline QString msgCaminhoNaoEncontrado() { return QStringLiteral("Caminho não encontrado"); }
inline QString msgInformeEmpresa() { return QStringLiteral("Informe o codigo da empresa no AC contábil"); }
