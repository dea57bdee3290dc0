#pragma once
// What the further layouts' writers share beside the field formats: the search recordset read by
// column name, the file written whole or refused, the branch accounting-code lookup, and the
// texts that several writers show.
#include "export/export_dispatch.h"
#include "export/grid_cells.h"
#include "layouts/field_formats.h"
#include "platform/db/recordset.h"
#include "platform/files/export_file.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class Recordset;
class RecordsetColumn;

// ---- texts -------------------------------------------------------------------------------------

inline QString msgSemDadosExportacao() { return QStringLiteral("Não há dados para geração de arquivo, neste movimento."); }
inline QString msgArquivoGerado() { return QStringLiteral("Arquivo gerado com sucesso!"); }
inline QString msgMovimentoBloqueado() { return QStringLiteral("Movimento bloqueado para Filial(is) e Data(s) Exportadas."); }
// "Arquivo gerado com sucesso!", CR LF, "Movimento bloqueado para Filial(is) e Data(s) Exportadas."
QString msgArquivoGeradoBloqueado();
// The refusal of a value that has no room in its columns; no file is written.
QString msgCampoSemEspaco(int linha, const QString &campo, const QString &valor);
// The refusal of a file with more records than its record number can count.
QString msgRegistrosDemais(qint64 registros, qint64 maximo);

// The zero-account warning of the recordset writers, with the row's date: branch as three
// digits, "Data.: " with the date, the history as read and the value grouped with two decimals.
QString zeroAccountWarningWithDate(qint64 filial, const QDate &data, const QString &historico, Money valor,
                                   const RegionalSettings &rs);

// Shows a zero-account warning and asks whether to go on warning; the answer No turns `avisos`
// off for the rest of the run.
void warnAndAsk(const QString &warning, bool &avisos);
// The closing message of a run whose branches were locked: the Zembravel writer's, in the form
// `inconsistente` says.
void closeLocked(bool inconsistente);

// ---- refusals ----------------------------------------------------------------------------------

// A value wider than its columns: the writer keeps no file and names the row (1 for the first
// row of the search or of the grid below its heading), the field and the value.
struct FieldTooWide {
    int row;
    QString field;
    QString value;
};

// A lookup that failed: the writer keeps no file. The error dialog has said why when the user gave
// it up there; a read that failed without one (a lost link, which the read reopened silently)
// carries the message that says the database could not be read.
struct LookupGivenUp {
    QString message;
};

// A read before or while writing a file that failed: "Não foi possível ler <what> no banco de
// dados. O arquivo não foi gerado."
QString msgLeituraFalhou(const QString &what);

// Appends `text` left-aligned in `width` columns, or raises FieldTooWide.
void putLeft(ExportBytes &out, QStringView text, int width, int row, const char *field);
// Appends `text` right-aligned in `width` columns, or raises FieldTooWide.
void putRight(ExportBytes &out, QStringView text, int width, int row, const char *field);

// Appends zeroPattern(text, digits) left-aligned in `width` columns, or raises FieldTooWide.
void putZeroPatternLeft(ExportBytes &out, QStringView text, int digits, int width, int row, const char *field);

// Runs `write` over an open file and keeps the file when it ends: a refusal shows its box, a
// given-up lookup shows nothing, a failed write shows the write error; in each case no file is
// kept, ProgressBar1 goes back to 0 and false is returned. Any other error passes on, the file
// dropped.
bool writeWhole(ExportFile &file, const LayoutRun &run, const std::function<void()> &write);

// What became of a file written with its lock.
enum class WrittenAndLocked { NotWritten, NotLocked, Locked };
// writeWhole for a file whose branches are then locked: once `write` has run, ProgressBar1 goes
// back to 0 and the branches `filiais` (as `write` left them) are locked at the period's end
// while the file is synced and put in place aside; the lock is committed only once the file
// stands. A file that is not kept shows what writeWhole shows and leaves no lock (NotWritten); a
// lock that cannot be written shows the lock's warning (NotLocked), and the caller shows no
// closing message.
WrittenAndLocked writeWholeAndLock(ExportFile &file, const LayoutRun &run, const QStringList &filiais,
                                   const std::function<void()> &write);

// ---- the review grid -------------------------------------------------------------------------

// The review grid's entry rows into a file. First, in row order on this thread, `settle` does
// what depends on earlier rows or asks the user (the day-subtotal rows left out, the dates and
// branches, the warnings, the progress) and says whether the row writes lines; then `format`
// writes the lines of those rows, each from its own row alone (reading cells into `buffer`, its
// block's own), in contiguous blocks on the thread pool where the grid allows reads at once,
// handed to the file in row order: the bytes are those of one pass. The rows are taken in windows
// of a few thousand, the pool formatting one window while this thread settles the next, so
// settling never runs more than a window ahead of the formatting (and `settle` must not change
// what `format` reads). A refusal raised by `format` passes on (the first in row order), at the
// latest once the next window has settled.
void writeGridRows(ExportFile &file, const ReviewGridCells &grid, const std::function<bool(int row)> &settle,
                   const std::function<void(ExportBytes &out, int row, QString &buffer)> &format);

// The same road over rows [0, rows) of any source: `concurrentReads` says whether several threads
// may read the rows at once (else every line is formatted on this thread, after its row settled);
// `windowRows` is how far settling may run ahead of the file (a writer whose settling shows and
// refuses nothing may settle every row first: fewer, larger blocks).
constexpr int kSettleWindowRows = 16384;
void writeRowsInBlocks(ExportFile &file, int rows, bool concurrentReads, const std::function<bool(int row)> &settle,
                       const std::function<void(ExportBytes &out, int row, QString &buffer)> &format,
                       int windowRows = kSettleWindowRows);

// ---- the search recordset --------------------------------------------------------------------------

// The search recordset with at least one row; null, after "Não há dados para geração de arquivo,
// neste movimento.", when the window holds none (a writer released it) or it is empty.
const Recordset *searchRows(const LayoutRun &run);

// The search result taken from the window, freed on a pool thread when this goes out of scope
// (nothing reads the rows any more, and freeing a month's values takes about as long as writing
// its file). Freeing them beside the lock statements slowed those several times over (both
// allocate and free on the same heap): a writer keeps the rows until its locks are written.
class ReleasedSearch {
public:
    explicit ReleasedSearch(Recordset *rows) : mRows(rows) {}
    ~ReleasedSearch();
    ReleasedSearch(ReleasedSearch &&other) noexcept : mRows(std::exchange(other.mRows, nullptr)) {}
    ReleasedSearch(const ReleasedSearch &) = delete;
    ReleasedSearch &operator=(const ReleasedSearch &) = delete;

private:
    Recordset *mRows;
};

// Releases the search recordset: the window holds none afterwards, so the next export or print
// needs a new search.
[[nodiscard]] ReleasedSearch releaseSearch(const LayoutRun &run);

// Columns of the search recordset by name, read by row number; a missing column reads as null.
// Values are read in the form the recordset keeps them (numbers, money units, day numbers, texts
// as views), without a QVariant or a text of their own, wherever the recordset allows it.
class SearchColumns {
public:
    SearchColumns(const Recordset &rs, std::initializer_list<const char *> names);
    bool isNull(int row, int column) const;
    // Empty for null.
    QString text(int row, int column) const;
    // The same as a view: into the recordset where it keeps the text as such, else into `buffer`
    // (valid until `buffer` is used again).
    QStringView textView(int row, int column, QString &buffer) const;
    // Whether the text is exactly `ascii` (null reads as empty).
    bool textIs(int row, int column, QLatin1String ascii) const;
    // Whether the text is empty (null reads as empty).
    bool textIsEmpty(int row, int column) const;
    // The text through `map`, at most `maxChars` characters written (-1: all).
    void appendText(ExportBytes &out, int row, int column, const ExportByteMap &map, qsizetype maxChars = -1) const;
    // 0 for null or a text that is no number; the whole part of a fraction.
    qint64 integer(int row, int column) const
    {
        // Whole numbers kept as such, and nulls, are read in place: a writer settles every row
        // through here.
        const RecordsetColumn *data = mData[size_t(column)];
        if (!data || data->isNull(size_t(row)))
            return 0;
        qint64 number = 0;
        if (data->keepsWholeNumbers() && data->numberAt(size_t(row), number))
            return number;
        // A code kept as text is read once for each entry of its column's pool (a run of rows
        // with the same account code, often long), and then answered from the number kept for it.
        quint32 entry = 0;
        if (data->entryAt(size_t(row), entry)) {
            if (const std::atomic<qint64> *numbers = mEntryNumbers[size_t(column)].numbers.load(std::memory_order_acquire)) {
                number = numbers[entry].load(std::memory_order_relaxed);
                if (number != kEntryNotRead)
                    return number;
            }
            return entryInteger(row, column, entry);
        }
        return integerOtherwise(row, column);
    }
    // 0 for null.
    Money money(int row, int column) const;
    QDate date(int row, int column) const
    {
        const RecordsetColumn *data = mData[size_t(column)];
        qint64 day = 0;
        if (data && data->keepsDayNumbers() && data->numberAt(size_t(row), day))
            return QDate::fromJulianDay(day);
        return dateOtherwise(row, column);
    }

private:
    QVariant valueOf(int row, int column) const;
    qint64 integerOtherwise(int row, int column) const;
    qint64 entryInteger(int row, int column, quint32 entry) const;
    QDate dateOtherwise(int row, int column) const;

    // The whole numbers of a column's pool entries, made the first time integer() reads the
    // column and filled as its rows are read, by any thread (two threads reading one entry at
    // once both write the same number).
    static constexpr qint64 kEntryNotRead = std::numeric_limits<qint64>::min();
    struct EntryNumbers {
        std::atomic<std::atomic<qint64> *> numbers{nullptr};
        std::unique_ptr<std::atomic<qint64>[]> kept;
        std::mutex making;
    };

    const Recordset &mRs;
    std::vector<int> mIndex;
    std::vector<const RecordsetColumn *> mData; // null for a missing column
    mutable std::unique_ptr<EntryNumbers[]> mEntryNumbers; // one a column
};

// ---- the branch accounting code ------------------------------------------------------------------

// PRC_FILIAL.CD_FILIAL_CONTAB of the company and a branch, read through BuscaValorCampo (the shared
// SQL parts set) the first time a run meets the branch and kept for the rest of the run (the
// database does not change during an export, and the entries come ordered so the branch changes
// often); empty when the branch has none. A read that the user gave up in the error dialog raises
// LookupGivenUp.
class BranchAccountingCode {
public:
    // Valid until the next call.
    const QString &codeFor(qint64 filial);

private:
    QHash<qint64, QString> mCodes;
    // The branch of the row before, which most rows repeat: answered without a lookup.
    bool mHasLast = false;
    qint64 mLastFilial = 0;
    QString mLastCode;
};

// The CNPJ (PRC_FILIAL.CGC) of the head-office branch of the company's economic group
// `cdGrpEcon`; empty when the group has no head office or its CNPJ is null; none when the read
// failed (a database error, or a lost link), which is no answer about the head office.
std::optional<QString> ObterCnpjMatrizGrupo(qint32 cdGrpEcon);

// ---- exported dates and branches ----------------------------------------------------------------

// The dates and branches a run records: each is handed to AdicionarTextoUnico or
// AdicionarNumeroUnico of the collections given the first time the run meets it (a later call
// would add nothing), so a month's rows do not scan the collections row by row.
class RunRecorder {
public:
    void addDate(QStringView data, std::initializer_list<QStringList *> collections);
    void addBranch(qint64 filial, std::initializer_list<QStringList *> collections);

private:
    QSet<QString> mDates;
    QSet<qint64> mBranches;
    // The date and branch of the row before, which most rows repeat: checked without a lookup.
    QString mLastDate;
    bool mHasLastDate = false;
    qint64 mLastBranch = 0;
    bool mHasLastBranch = false;
};

// What settling a review-grid row reads: its branch, date and analytic account, and its history
// when asked. A row with a branch records its date and branch in the collections given. Settling
// runs row by row on one thread: where the grid gives a row's keys (ReviewGridCells::rowKeys) no
// cell is formatted but the date of a day not met before; else, where the grid keeps its cells as
// UTF-8, they are read as such, and most rows need no cell decoded.
class GridRowCheck {
public:
    GridRowCheck(const ReviewGridCells &grid, const RegionalSettings &rs)
        : mGrid(grid), mRs(rs), mUtf8(grid.hasUtf8Cells())
    {
    }
    // False for a day-subtotal row (no branch), which writes nothing.
    bool read(int row, std::initializer_list<QStringList *> datas, std::initializer_list<QStringList *> filiais);
    qint64 filial() const { return mFilial; }
    bool semConta() const { return mSemConta; }
    // The history of the row read last, valid until the next read.
    QStringView historico();
    // The zero-account warning of the row with the history `historico` (cleaned as the line has
    // it), and the question whether to go on warning.
    void warn(int row, const QString &historico, bool &avisos) const;

private:
    const ReviewGridCells &mGrid;
    const RegionalSettings &mRs;
    const bool mUtf8;
    RunRecorder mRecorder;
    int mRow = -1;
    qint64 mFilial = 0;
    bool mSemConta = false;
    bool mHistoricoLido = false;
    QStringView mHistorico;
    QString mBuffer;
    QString mHistoricoBuffer;
    // The date cell of the row before, which most rows repeat.
    QByteArray mDataAnterior;
    bool mTemData = false;
    // Rows read through their keys: the day of the row before, and the days recorded.
    qint64 mDiaAnterior = 0;
    bool mTemDia = false;
    QSet<qint64> mDias;
};

// ---- byte maps ---------------------------------------------------------------------------------

// The accounting clean-up (RetiraCaracteresEspeciaisContabil) as a byte map, with each character
// of `blanked` written as a blank after it (a separator or quote inside a field).
ExportByteMap accountingTextMap(std::initializer_list<char16_t> blanked = {});
// Plain Windows-1252 with each character of `blanked` written as a blank.
ExportByteMap blankingMap(std::initializer_list<char16_t> blanked);

// The window's collections of exported dates and branches as a run found them: a run that keeps
// no file puts them back, so the dates and branches of a file that does not exist are not recorded
// (as the Zembravel writer does).
class WindowCollections {
public:
    explicit WindowCollections(const LayoutRun &run);
    void restore() const;

private:
    const LayoutRun &mRun;
    QStringList mDatas, mFiliais;
};

// ---- small texts -------------------------------------------------------------------------------

// `text` with every `c` written as a blank (a quote inside a quoted field, a separator inside a
// delimited one).
QString blankOut(QString text, QChar c);
// One review-grid cell's text, valid until this thread reads another this way (the buffer is its
// own, apart from those of the rows' views).
QStringView gridCell(const ReviewGridCells &grid, int row, int col);
// A review-grid date cell written as its text "dd/mm/yyyy", from the day behind it; false, and
// nothing written, where the grid does not give it.
bool appendGridDay(ExportBytes &out, const ReviewGridCells &grid, int row, int col);
// A review-grid cell read as cellNumber reads its text under `rs`: from the value behind it where
// the grid gives it (ReviewGridCells::cellMoney), else from the text.
Money gridNumber(const ReviewGridCells &grid, int row, int col, const RegionalSettings &rs);
// A review-grid date cell written as appendGridDateCompact writes its text: from the day behind it
// where the grid gives it.
void appendGridDateCompact(ExportBytes &out, const ReviewGridCells &grid, int row, int col);
// A grid date "dd/mm/yyyy" as "yyyymmdd"; a text that reads as no date as it stands.
QString gridDateCompact(const QString &cell);
// The same straight into the file.
void appendGridDateCompact(ExportBytes &out, QStringView cell);
// The last search's period boundary as a date.
QDate periodDate(const QString &text);
// Closes ProgressBar1.
void progressDone(const LayoutRun &run);
