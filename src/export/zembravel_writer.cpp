#include "export/zembravel_writer.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/settings.h"
#include "common/sql_routines.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_literal.h"
#include "platform/files/block_lines.h"
#include "platform/text/vb_format.h"
#include "platform/text/win1252.h"
#include "platform/ui/paint_pump.h"

#include <QHash>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// "#,####0.00;#,####0.00" with the grouping taken out: the absolute value, two decimals rounded
// half away from zero, the regional decimal separator, no grouping (1.234,50 -> 1234,50).
QString ungroupedTwoDecimals(Money value, const RegionalSettings &rs)
{
    qint64 units = value.units();
    if (units < 0)
        units = -units;
    const qint64 cents = (units + 50) / 100;
    QString out = QString::number(cents / 100);
    out += rs.decimalSeparator;
    const int rest = int(cents % 100);
    out += QChar(u'0' + rest / 10);
    out += QChar(u'0' + rest % 10);
    return out;
}

// Column 3 as "dd/mm/yyyy"; the grid already holds it in that form, any other date text is
// rewritten, and a text that reads as no date stays as it is.
QString dateField(const QString &text, const RegionalSettings &rs)
{
    if (text.size() == 10 && text[2] == rs.dateSeparator && text[5] == rs.dateSeparator && rs.dateOrder == QLatin1String("dmy")) {
        bool digits = true;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
            digits = digits && text[i].unicode() >= u'0' && text[i].unicode() <= u'9';
        if (digits) {
            const int day = text.mid(0, 2).toInt(), month = text.mid(3, 2).toInt(), year = text.mid(6, 4).toInt();
            if (QDate::isValid(year, month, day))
                return text;
        }
    }
    const QDate date = RegionalFormat::parseShortDate(text, rs);
    if (!date.isValid())
        return text;
    return date.toString(QStringLiteral("dd")) + rs.dateSeparator + date.toString(QStringLiteral("MM")) + rs.dateSeparator
           + date.toString(QStringLiteral("yyyy"));
}

// The date of column 3 when the grid holds it as "dd/mm/yyyy" under day-month-year settings (the
// form the grid writes): day, month and year; nothing for any other text.
struct GridDate {
    int year = 0, month = 0, day = 0;
};
char16_t unitAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}
// A byte of a UTF-8 text: the separators and digits compared with it are ASCII.
char16_t unitAt(QByteArrayView text, qsizetype i)
{
    return char16_t(static_cast<unsigned char>(text[i]));
}

template <typename View>
std::optional<GridDate> gridDate(View text, QChar separator)
{
    const char16_t sep = separator.unicode() < 0x80 || std::is_same_v<View, QStringView> ? separator.unicode() : 0xFFFF;
    if (text.size() != 10 || unitAt(text, 2) != sep || unitAt(text, 5) != sep)
        return std::nullopt;
    int value[8];
    const int at[8] = {0, 1, 3, 4, 6, 7, 8, 9};
    for (int i = 0; i < 8; ++i) {
        const char16_t u = unitAt(text, at[i]);
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value[i] = u - u'0';
    }
    GridDate d;
    d.day = value[0] * 10 + value[1];
    d.month = value[2] * 10 + value[3];
    d.year = ((value[4] * 10 + value[5]) * 10 + value[6]) * 10 + value[7];
    if (!QDate::isValid(d.year, d.month, d.day))
        return std::nullopt;
    return d;
}

// The byte maps of the quoted fields: a double quote inside a field would end it early, so it is
// written as a blank; the history also has "/" as a blank and the accounting clean-up.
const ExportByteMap &quotedFieldMap()
{
    static const ExportByteMap map = ExportByteMap::windows1252().with(u'"', u' ');
    return map;
}

const ExportByteMap &historyFieldMap()
{
    static const ExportByteMap map = [] {
        ExportByteMap m;
        for (int i = 0; i < 256; ++i) {
            const QChar c = i == '/' ? QLatin1Char(' ') : QChar(char16_t(i));
            const std::optional<QChar> cleaned = accountingCharReplacement(c);
            if (!cleaned)
                m.bytes[size_t(i)] = -1;
            else if (*cleaned == QLatin1Char('"'))
                m.bytes[size_t(i)] = ' ';
            else
                m.bytes[size_t(i)] = qint16(Win1252::codeOf(*cleaned));
        }
        m.update();
        return m;
    }();
    return map;
}

constexpr qsizetype kHistoryLength = 120;

// Field 9: "/" as a blank, cleaned, cut to 120 characters.
QString historyField(const QString &text)
{
    QString h = text;
    h.replace(QLatin1Char('/'), QLatin1Char(' '));
    return RetiraCaracteresEspeciaisContabil(h).left(kHistoryLength);
}

// Whether a cell is the given ASCII text.
bool is(QStringView text, QLatin1String ascii)
{
    return text == ascii;
}
bool is(QByteArrayView utf8, QLatin1String ascii)
{
    return utf8.size() == ascii.size() && std::memcmp(utf8.data(), ascii.data(), size_t(ascii.size())) == 0;
}

template <typename View>
bool zeroOrEmpty(View text)
{
    return text.isEmpty() || is(text, QLatin1String("0"));
}

// The two ways of reading the grid's cells: as UTF-16 views (any grid), or as the UTF-8 bytes the
// window's grid holds, mapped to Windows-1252 without being decoded.
class Utf16Cells {
public:
    using View = QStringView;
    using Text = QString; // a view's text kept for later rows

    explicit Utf16Cells(const ReviewGridCells &grid) : mGrid(grid) {}
    // A row's cells; valid until the next row.
    void row(int r, const int *cols, int count, View *views) { mGrid.cellViews(r, cols, count, views, mBuffer); }
    // One more cell of the row, into the buffer `slot` (0 to 4) of its own.
    View extra(int r, int col, int slot)
    {
        View view;
        mGrid.cellViews(r, &col, 1, &view, mExtra[slot]);
        return view;
    }
    static QString toString(View v) { return v.toString(); }
    static Text keep(View v) { return v.toString(); }
    static Text keep(const QString &s) { return s; }
    static bool equal(View a, View b) { return a == b; }
    static std::optional<Money> number(View v, const RegionalSettings &rs) { return readCellNumber(v, rs); }
    static void append(ExportBytes &file, View v, const ExportByteMap &map, qsizetype maxChars = -1)
    {
        file.appendMapped(v, map, maxChars);
    }

private:
    const ReviewGridCells &mGrid;
    QString mBuffer;
    QString mExtra[5];
};

class Utf8Cells {
public:
    using View = QByteArrayView;
    using Text = QByteArray;

    explicit Utf8Cells(const ReviewGridCells &grid) : mGrid(grid) {}
    void row(int r, const int *cols, int count, View *views) { mGrid.cellUtf8Views(r, cols, count, views); }
    View extra(int r, int col, int)
    {
        View view;
        mGrid.cellUtf8Views(r, &col, 1, &view);
        return view;
    }
    static QString toString(View v) { return QString::fromUtf8(v); }
    static Text keep(View v) { return v.toByteArray(); }
    static Text keep(const QString &s) { return s.toUtf8(); }
    static bool equal(View a, View b)
    {
        return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
    }
    static std::optional<Money> number(View v, const RegionalSettings &rs) { return readCellNumberUtf8(v, rs); }
    static void append(ExportBytes &file, View v, const ExportByteMap &map, qsizetype maxChars = -1)
    {
        file.appendMappedUtf8(v, map, maxChars);
    }

private:
    const ReviewGridCells &mGrid;
};

const QString &documentFallback()
{
    static const QString text = QStringLiteral("Nr. Doc. Não encontrado");
    return text;
}

// A cell as a checked whole number for a statement; none (NULL, which matches nothing) when it is
// none.
std::optional<qint64> statementWholeNumber(const QString &cell, const RegionalSettings &rs)
{
    const std::optional<Money> value = readCellNumber(cell.trimmed(), rs);
    if (!value || value->units() % Money::UnitsPerWhole != 0)
        return std::nullopt;
    return value->units() / Money::UnitsPerWhole;
}

// Texts seen before, looked up by view: a row's date and branch are checked without a text of
// their own.
template <class Cells>
class SeenTexts {
public:
    using View = typename Cells::View;
    // True the first time `text` comes.
    bool firstTime(View text)
    {
        // Most rows repeat the text of the row before (a day's rows, a branch's): checked first,
        // without a lookup.
        const size_t bytes = size_t(text.size()) * sizeof(*text.data());
        if (bytes == mLast.size() && (bytes == 0 || std::memcmp(mLast.data(), text.data(), bytes) == 0))
            return false;
        mLast.assign(reinterpret_cast<const char *>(text.data()), bytes);
        QList<typename Cells::Text> &bucket = mBuckets[qHash(text)];
        for (const auto &seen : bucket) {
            if (Cells::equal(View(seen), text))
                return false;
        }
        bucket.append(Cells::keep(text));
        return true;
    }

private:
    QHash<size_t, QList<typename Cells::Text>> mBuckets;
    std::string mLast{"\xff"}; // the bytes of the text checked last (none at first: no text is one odd byte)
};

// A text that is a whole number as the grid writes whole numbers ("0", or digits without a
// leading zero, "-" before a negative): that number. Two cells of such texts are equal exactly
// when their numbers are.
template <typename View>
std::optional<qint64> canonicalWhole(View text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (n > 0 && unitAt(text, 0) == u'-') {
        negative = true;
        i = 1;
    }
    if (i >= n || n - i > 18 || (unitAt(text, i) == u'0' && (n - i > 1 || negative)))
        return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t u = unitAt(text, i);
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + (u - u'0');
    }
    return negative ? -value : value;
}

// Credit accounts of credit rows by entry (column 8) and by document (column 19), built once on
// the first apportioned debit row. Entries are kept by the whole number their cell shows (the
// grid's own value where it gives it, without formatting the cell), documents by a hash of their
// text, both in sorted lists: a month's credit rows take a few lists, not a string table each.
// The build reads every row of the grid: where the grid may be read by two threads at once it
// runs on a thread of its own while this one keeps the window painted (paint and timer events,
// no user input), else here in steps of rows with the window painted between them.
class CreditIndex {
public:
    CreditIndex(const ReviewGridCells &grid, bool contaReduzida) : mGrid(grid), mContaReduzida(contaReduzida) {}

    // The credit account of the entry of debit row `row`: the credit row with the same entry
    // number, wherever it stands; failing that, the first later credit row with the same
    // (non-empty) document, which the writer leaves out as the rest of the apportioned entry.
    QString creditAccountFor(int row)
    {
        build();
        Entry entry;
        if (entryOf(row, entry) && (entry.number || !entry.text.isEmpty())) {
            if (entry.number) {
                const auto it = std::lower_bound(mByNumber.begin(), mByNumber.end(), std::pair(*entry.number, -1));
                if (it != mByNumber.end() && it->first == *entry.number)
                    return account(it->second);
            } else {
                const auto it = mByText.constFind(entry.text);
                if (it != mByText.constEnd())
                    return account(*it);
            }
        }
        const QByteArray doc = documentOf(row);
        if (!doc.isEmpty()) {
            const size_t hash = qHash(QByteArrayView(doc));
            for (auto it = std::upper_bound(mByDocument.begin(), mByDocument.end(), std::pair(hash, row));
                 it != mByDocument.end() && it->first == hash; ++it) {
                if (documentOf(it->second) == doc)
                    return account(it->second);
            }
        }
        return QString();
    }

private:
    static constexpr int kStepRows = 8192;

    // A row's entry cell as a key: the whole number it shows, else (a text that is no whole
    // number as the grid writes them) its text; neither for an empty cell.
    struct Entry {
        bool credit = false;
        std::optional<qint64> number;
        QString text;
    };
    // False for a row that is no entry (a day subtotal).
    bool entryOf(int row, Entry &entry) const
    {
        ReviewEntryKeys keys;
        if (mGrid.entryKeys(row, keys)) {
            entry.credit = keys.credit;
            entry.number = keys.number;
            return keys.entry;
        }
        if (mGrid.cellIsEmpty(row, ReviewCol::Filial))
            return false;
        entry.credit = mGrid.cell(row, ReviewCol::Transa) == QLatin1String("C");
        entry.text = mGrid.cell(row, ReviewCol::CdLanc);
        entry.number = canonicalWhole(QStringView(entry.text));
        if (entry.number)
            entry.text.clear();
        return true;
    }
    // The document's text as UTF-8 bytes (empty for none).
    QByteArray documentOf(int row) const
    {
        if (mGrid.hasUtf8Cells()) {
            const int col = ReviewCol::NrDocumento;
            QByteArrayView view;
            mGrid.cellUtf8Views(row, &col, 1, &view);
            return view.toByteArray();
        }
        return mGrid.cell(row, ReviewCol::NrDocumento).toUtf8();
    }
    QString account(int row) const
    {
        return mGrid.cell(row, mContaReduzida ? ReviewCol::CntReduzida : ReviewCol::ContaContabil);
    }
    // The credit rows of [from, to), in row order.
    struct Part {
        std::vector<std::pair<qint64, int>> byNumber;
        std::vector<std::pair<size_t, int>> byDocument;
        QHash<QString, int> byText;
    };
    void index(int from, int to, Part &part) const
    {
        Entry entry;
        const int col = ReviewCol::NrDocumento;
        const bool utf8 = mGrid.hasUtf8Cells();
        for (int r = from; r < to; ++r) {
            entry = Entry();
            if (!entryOf(r, entry) || !entry.credit)
                continue;
            if (entry.number)
                part.byNumber.emplace_back(*entry.number, r);
            else if (!entry.text.isEmpty() && !part.byText.contains(entry.text))
                part.byText.insert(entry.text, r);
            size_t hash = 0;
            bool document = false;
            if (utf8) {
                QByteArrayView view;
                mGrid.cellUtf8Views(r, &col, 1, &view);
                document = !view.isEmpty();
                hash = qHash(view);
            } else {
                const QByteArray doc = mGrid.cell(r, col).toUtf8();
                document = !doc.isEmpty();
                hash = qHash(QByteArrayView(doc));
            }
            if (document)
                part.byDocument.emplace_back(hash, r);
        }
    }
    void finish(Part &part)
    {
        mByNumber = std::move(part.byNumber);
        mByDocument = std::move(part.byDocument);
        mByText = std::move(part.byText);
        // Sorted by key, then row: the first row of a key is the first in the grid.
        std::sort(mByNumber.begin(), mByNumber.end());
        std::sort(mByDocument.begin(), mByDocument.end());
    }
    void build()
    {
        if (mBuilt)
            return;
        mBuilt = true;
        const int rows = mGrid.rowCount();
        PaintPump pump;
        Part part;
        if (!mGrid.concurrentReads()) {
            for (int from = 0; from < rows; from += kStepRows) {
                index(from, std::min(rows, from + kStepRows), part);
                pump.step();
            }
            finish(part);
            return;
        }
        // The part is this object's alone until the thread is joined; the grid is only read.
        std::packaged_task<void()> task([this, rows, &part] { index(0, rows, part); });
        std::future<void> built = task.get_future();
        std::thread builder(std::move(task));
        struct Join {
            std::thread &thread;
            ~Join() { thread.join(); }
        } join{builder};
        while (built.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            pump.step();
        built.get(); // what the build raised, here
        finish(part);
    }

    const ReviewGridCells &mGrid;
    bool mContaReduzida;
    bool mBuilt = false;
    std::vector<std::pair<qint64, int>> mByNumber;
    std::vector<std::pair<size_t, int>> mByDocument;
    QHash<QString, int> mByText;
};

} // namespace

std::optional<QList<ZembravelShare>> readZembravelShares(const BoundStatement &statement)
{
    Recordset rs;
    if (!openPreparedRecordset(rs, statement, true)) {
        if (lastRecordsetOpenFailed())
            return std::nullopt;
        return QList<ZembravelShare>();
    }
    return zembravelSharesOf(rs);
}

namespace {

// The columns of a share statement's row that make the share.
struct ShareColumns {
    int valor, centro, conta;
    explicit ShareColumns(const Recordset &rs)
        : valor(rs.fieldIndex(QStringLiteral("VLR_RAT"))), centro(rs.fieldIndex(QStringLiteral("CD_CENTRO_CTB_REDU"))),
          conta(rs.fieldIndex(QStringLiteral("CD_CNT_CTB_RED")))
    {
    }
    ZembravelShare at(const Recordset &rs, int r) const
    {
        ZembravelShare share;
        share.valor = Money::fromVariant(rs.valueAt(r, valor)).value_or(Money());
        share.centroCusto = RegionalFormat::plainText(rs.valueAt(r, centro));
        share.conta = RegionalFormat::plainText(rs.valueAt(r, conta));
        return share;
    }
};

// The share statements, in pieces shared by a row's own statement and the set-wise statements of
// many rows, so that both select the same rows and give them in the same order.
//
// Instalment title: the title's expense shares, each with the cost centres of the title's parcels
// (the same centre of several parcels once). The shares that select the same values are one share
// (as distinct rows); they come in the order of the share table's key: the expense item, then the
// cost centre.
const QString kTitleSelect = QStringLiteral(" V.VLR_RAT_DESP AS VLR_RAT,"
                                            " ISNULL(V2.CD_CENTRO_CTB_REDU, 0) AS CD_CENTRO_CTB_REDU,"
                                            " 0 AS BANCARIO,"
                                            " V.CD_CNT_CTB_RED"
                                            " FROM V_PG_DESP_RAT_CONTAS_PAGAR_CONTABIL V"
                                            " LEFT JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL V2 ON"
                                            " V2.CD_EMP = V.CD_EMP"
                                            " AND V2.CD_FILIAL = V.CD_FILIAL"
                                            " AND V2.DT_CAD = V.DT_CAD"
                                            " AND V2.CD_DESP_REC = V.CD_DESP_REC"
                                            " AND V2.NR_NF = V.NR_NF"
                                            " AND V2.CD_FORN = V.CD_FORN"
                                            " AND V2.NR_DP = V.NR_DP");
const QString kTitleGroup = QStringLiteral("V.VLR_RAT_DESP, ISNULL(V2.CD_CENTRO_CTB_REDU, 0), V.CD_CNT_CTB_RED");
const QString kTitleOrder = QStringLiteral("MIN(V.CD_EMP), MIN(V.CD_DESP_REC), MIN(V2.CD_CENTRO_CTB), ") + kTitleGroup;

// Otherwise the payable's cost-centre shares (the parcel, its expense item and cost centre), then
// the bank movement's (the movement, its item and cost centre); a share met through both sides of
// the entry comes once for each side, the credit side's first.
const QString kPayableSelect = QStringLiteral(" VLR_RAT_CENTRO_CUSTO AS VLR_RAT,"
                                              " V.CD_CENTRO_CTB_REDU,"
                                              " 0 AS BANCARIO,"
                                              " V.CD_CNT_CTB_RED,"
                                              " V.CD_PG_CRED AS ORDEM_1, V.CD_DESP_REC AS ORDEM_2, V.CD_CENTRO_CTB AS ORDEM_3,"
                                              " CTB_EXP_MOV.TP_TRANSA AS ORDEM_4"
                                              " FROM CTB_EXP_MOV INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL V ON"
                                              " V.CD_EMP = CTB_EXP_MOV.CD_EMP"
                                              " AND V.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL"
                                              " AND V.CD_PG_CRED = CTB_EXP_MOV.COD_INTERNO");
const QString kBankSelect = QStringLiteral(" VLR_DESP AS VLR_RAT,"
                                           " V.CD_CENTRO_CTB_REDU,"
                                           " 1 AS BANCARIO,"
                                           " V.CD_CNT_CTB_RED,"
                                           " V.CD_BC_LANC AS ORDEM_1, V.CD_DESP_REC AS ORDEM_2, V.CD_CENTRO_CTB AS ORDEM_3,"
                                           " CTB_EXP_MOV.TP_TRANSA AS ORDEM_4"
                                           " FROM CTB_EXP_MOV INNER JOIN CTB_EXP_MOV_CENTRO_CUSTO ON"
                                           " CTB_EXP_MOV.CD_LANC = CTB_EXP_MOV_CENTRO_CUSTO.CD_LANC"
                                           " INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL V ON"
                                           " V.CD_CENTRO_CTB = CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB"
                                           " AND V.CD_BC_LANC = CTB_EXP_MOV.CD_BC_LANC");
const QString kEntryOrder = QStringLiteral("ORDEM_1, ORDEM_2, ORDEM_3, ORDEM_4");

// What a row's share statement selects on, read from its cells as the statement reads them.
struct ShareKeys {
    bool titulo = false;
    // Instalment title: branch, the title number's last seven characters (`nrDp` when they are
    // digits) and year.
    std::optional<qint64> filial, nrDp, ano;
    QString nrDpTexto;
    // Otherwise: internal code, entry number and bank entry.
    std::optional<qint64> codInterno, lanc, bcLanc;
};

ShareKeys shareKeys(const ReviewGridCells &grid, int row, const RegionalSettings &rs)
{
    const auto number = [&](int column) { return statementWholeNumber(grid.cell(row, column), rs); };
    ShareKeys k;
    k.titulo = cellNumber(grid.cell(row, ReviewCol::TitParcelado), rs) != Money();
    if (k.titulo) {
        k.filial = number(ReviewCol::Filial);
        k.nrDpTexto = grid.cell(row, ReviewCol::NumControleDuplicatas).right(7);
        bool digits = !k.nrDpTexto.isEmpty();
        for (QChar c : std::as_const(k.nrDpTexto))
            digits = digits && c.unicode() >= u'0' && c.unicode() <= u'9';
        if (digits)
            k.nrDp = k.nrDpTexto.toLongLong();
        k.ano = number(ReviewCol::AnoDp);
    } else {
        k.codInterno = number(ReviewCol::CodInterno);
        k.lanc = number(ReviewCol::CdLanc);
        k.bcLanc = number(ReviewCol::CdBcLanc);
    }
    return k;
}

using ShareKey = std::array<qint64, 3>;
using SharesByKey = std::map<ShareKey, QList<ZembravelShare>>;

// Rows of a set-wise statement are read into the lists of their keys; this many keys a statement.
constexpr qsizetype kKeysPerStatement = 5000;

QString numberList(const std::set<qint64> &numbers, std::set<qint64>::const_iterator from,
                   std::set<qint64>::const_iterator to)
{
    QString out;
    for (auto it = from; it != to; ++it) {
        if (!out.isEmpty())
            out += QLatin1Char(',');
        out += QString::number(*it);
    }
    return out;
}

QString numberList(const std::set<qint64> &numbers)
{
    return numberList(numbers, numbers.cbegin(), numbers.cend());
}

// The set-wise statements of rows and how their rows are keyed back to the grid's rows.
struct SharePlan {
    struct Statement {
        QString text;
        bool titulo;
    };
    QList<Statement> statements;
    QList<int> ownStatement; // rows whose title number is not made of digits
    QHash<int, ShareKeys> keys;
};

SharePlan sharePlan(const ReviewGridCells &grid, const QList<int> &rows, const RegionalSettings &rs)
{
    SharePlan plan;
    std::set<qint64> lancs, titulos, filiais, anos;
    for (int row : rows) {
        const ShareKeys k = shareKeys(grid, row, rs);
        plan.keys.insert(row, k);
        if (k.titulo && !k.nrDp) {
            plan.ownStatement << row;
        } else if (k.titulo) {
            // A key that is NULL matches nothing: the row has no share.
            if (k.filial && k.ano) {
                titulos.insert(*k.nrDp);
                filiais.insert(*k.filial);
                anos.insert(*k.ano);
            }
        } else if (k.lanc) {
            lancs.insert(*k.lanc);
        }
    }
    for (auto from = titulos.cbegin(); from != titulos.cend();) {
        auto to = from;
        for (qsizetype n = 0; n < kKeysPerStatement && to != titulos.cend(); ++n)
            ++to;
        plan.statements << SharePlan::Statement{
            QStringLiteral("SELECT V.CD_FILIAL AS CHAVE_1, V.NR_DP AS CHAVE_2, V.ANO AS CHAVE_3,") + kTitleSelect
                + QStringLiteral(" WHERE V.CD_FILIAL IN (%1) AND V.NR_DP IN (%2) AND V.ANO IN (%3)")
                      .arg(numberList(filiais), numberList(titulos, from, to), numberList(anos))
                + QStringLiteral(" GROUP BY V.CD_FILIAL, V.NR_DP, V.ANO, ") + kTitleGroup
                + QStringLiteral(" ORDER BY V.CD_FILIAL, V.NR_DP, V.ANO, ") + kTitleOrder,
            true};
        from = to;
    }
    for (auto from = lancs.cbegin(); from != lancs.cend();) {
        auto to = from;
        for (qsizetype n = 0; n < kKeysPerStatement && to != lancs.cend(); ++n)
            ++to;
        const QString list = numberList(lancs, from, to);
        plan.statements << SharePlan::Statement{
            QStringLiteral("SELECT CTB_EXP_MOV.COD_INTERNO AS CHAVE_1, CTB_EXP_MOV.CD_LANC AS CHAVE_2,") + kPayableSelect
                + QStringLiteral(" WHERE CTB_EXP_MOV.CD_LANC IN (%1) AND V.PARC = 1").arg(list)
                + QStringLiteral(" UNION ALL SELECT CTB_EXP_MOV.CD_LANC AS CHAVE_1, CTB_EXP_MOV.CD_BC_LANC AS CHAVE_2,")
                + kBankSelect + QStringLiteral(" WHERE CTB_EXP_MOV.CD_LANC IN (%1)").arg(list)
                + QStringLiteral(" ORDER BY BANCARIO, CHAVE_1, CHAVE_2, ") + kEntryOrder,
            false};
        from = to;
    }
    return plan;
}

} // namespace

QList<ZembravelShare> zembravelSharesOf(const Recordset &rs)
{
    QList<ZembravelShare> shares;
    const ShareColumns columns(rs);
    for (int r = 0; r < rs.recordCount(); ++r)
        shares << columns.at(rs, r);
    return shares;
}

BoundStatement zembravelSharesStatement(const ReviewGridCells &grid, int row, const RegionalSettings &rs)
{
    const ShareKeys k = shareKeys(grid, row, rs);
    BoundStatement statement;
    if (k.titulo) {
        statement << QStringLiteral(" SELECT") + kTitleSelect + QStringLiteral(" WHERE V.CD_FILIAL = ");
        statement.wholeNumber(k.filial) << QStringLiteral(" AND V.NR_DP = ");
        if (k.nrDp)
            statement.wholeNumber(k.nrDp, k.nrDpTexto);
        else
            statement.literal(sqlTextLiteral(k.nrDpTexto));
        statement << QStringLiteral(" AND V.ANO = ");
        statement.wholeNumber(k.ano);
        statement << QStringLiteral(" GROUP BY ") + kTitleGroup + QStringLiteral(" ORDER BY ") + kTitleOrder;
        return statement;
    }
    statement << QStringLiteral(" SELECT") + kPayableSelect + QStringLiteral(" WHERE CTB_EXP_MOV.COD_INTERNO = ");
    statement.wholeNumber(k.codInterno) << QStringLiteral(" AND CTB_EXP_MOV.CD_LANC = ");
    statement.wholeNumber(k.lanc) << QStringLiteral(" AND V.PARC = 1 UNION ALL SELECT") + kBankSelect
                                         + QStringLiteral(" WHERE CTB_EXP_MOV.CD_LANC = ");
    statement.wholeNumber(k.lanc) << QStringLiteral(" AND CTB_EXP_MOV.CD_BC_LANC = ");
    statement.wholeNumber(k.bcLanc);
    statement << QStringLiteral(" ORDER BY BANCARIO, ") + kEntryOrder;
    return statement;
}

QStringList zembravelShareStatementsOfRows(const ReviewGridCells &grid, const QList<int> &rows, const RegionalSettings &rs)
{
    const SharePlan plan = sharePlan(grid, rows, rs);
    QStringList out;
    for (const SharePlan::Statement &statement : plan.statements)
        out << statement.text;
    for (int row : plan.ownStatement)
        out << zembravelSharesStatement(grid, row, rs).text();
    return out;
}

ZembravelShareSets readZembravelSharesOfRows(const ReviewGridCells &grid, const QList<int> &rows, const RegionalSettings &rs)
{
    const SharePlan plan = sharePlan(grid, rows, rs);
    SharesByKey titulos, pagar, banco;
    bool failed = false;
    for (const SharePlan::Statement &statement : plan.statements) {
        Recordset found;
        if (!AbreRecordset(found, QString(), QString(), QString(), QString(), false, true, statement.text, false)) {
            if (lastRecordsetOpenFailed()) {
                failed = true;
                break;
            }
            continue;
        }
        const ShareColumns columns(found);
        const int bancario = found.fieldIndex(QStringLiteral("BANCARIO"));
        int chave[3];
        for (int c = 0; c < 3; ++c)
            chave[c] = found.fieldIndex(QStringLiteral("CHAVE_%1").arg(c + 1));
        for (int r = 0; r < found.recordCount(); ++r) {
            ShareKey key{0, 0, 0};
            bool null = false;
            for (int c = 0; c < (statement.titulo ? 3 : 2); ++c) {
                const QVariant v = found.valueAt(r, chave[c]);
                null = null || v.isNull();
                key[size_t(c)] = v.toLongLong();
            }
            if (null)
                continue;
            SharesByKey &into = statement.titulo ? titulos : found.valueAt(r, bancario).toInt() == 0 ? pagar : banco;
            into[key] << columns.at(found, r);
        }
    }
    ZembravelShareSets out;
    const auto of = [](const SharesByKey &shares, const std::optional<qint64> &a, const std::optional<qint64> &b,
                       const std::optional<qint64> &c) {
        if (!a || !b || !c)
            return QList<ZembravelShare>();
        const auto it = shares.find(ShareKey{*a, *b, *c});
        return it == shares.end() ? QList<ZembravelShare>() : it->second;
    };
    const std::optional<qint64> none = 0;
    for (int row : rows) {
        if (failed) {
            out.insert(row, std::nullopt);
            continue;
        }
        const ShareKeys &k = plan.keys[row];
        if (k.titulo && !k.nrDp) {
            std::optional<QList<ZembravelShare>> own = readZembravelShares(zembravelSharesStatement(grid, row, rs));
            if (!own)
                failed = true;
            out.insert(row, own);
        } else if (k.titulo) {
            out.insert(row, of(titulos, k.filial, k.nrDp, k.ano));
        } else {
            out.insert(row, of(pagar, k.codInterno, k.lanc, none) + of(banco, k.lanc, k.bcLanc, none));
        }
    }
    if (failed) {
        for (auto it = out.begin(); it != out.end(); ++it)
            *it = std::nullopt;
    }
    return out;
}

QList<int> zembravelApportionedRows(const ReviewGridCells &grid, bool ignorarCentroCusto)
{
    QList<int> rows;
    if (ignorarCentroCusto)
        return rows;
    const int cols[2] = {ReviewCol::Filial, ReviewCol::CentroCusto};
    const int count = grid.rowCount();
    if (grid.hasUtf8Cells()) {
        QByteArrayView v[2];
        ReviewEntryKeys keys;
        for (int r = 0; r < count; ++r) {
            // Read from the values behind the cells where the grid gives them.
            if (grid.entryKeys(r, keys)) {
                if (keys.entry && keys.apportioned)
                    rows << r;
                continue;
            }
            grid.cellUtf8Views(r, cols, 2, v);
            if (!v[0].isEmpty() && is(v[1], QLatin1String("Sim")))
                rows << r;
        }
    } else {
        QStringView v[2];
        QString buffer;
        for (int r = 0; r < count; ++r) {
            grid.cellViews(r, cols, 2, v, buffer);
            if (!v[0].isEmpty() && is(v[1], QLatin1String("Sim")))
                rows << r;
        }
    }
    return rows;
}

QString zeroAccountWarning(const QString &filialCell, const QString &historico, const QString &valorCampo,
                           const RegionalSettings &rs)
{
    return QStringLiteral("Existem contas reduzidas com código zero!") + kCrLf + kCrLf
           + QStringLiteral("Favor Verificar !") + kCrLf + kCrLf + QStringLiteral("Filial.: ")
           + Vb::format(cellInteger(filialCell, rs), QStringLiteral("000")) + kCrLf + kCrLf + kCrLf + kCrLf + historico
           + kCrLf + kCrLf + QStringLiteral("Valor: ")
           + RegionalFormat::groupedTwoDecimals(cellNumber(valorCampo, rs), rs);
}

QString msgErroLerRateio(const QString &cdLanc)
{
    return QStringLiteral("Erro ao ler o rateio de centro de custo do lançamento %1.").arg(cdLanc) + kCrLf
           + QStringLiteral("O arquivo não foi gerado e o movimento não foi bloqueado.");
}

QString msgErroLerParametroCentroCusto()
{
    return QStringLiteral("Erro ao ler o parâmetro IGNORAR_CENTRO_CUSTO_EXP_CONTABIL da empresa.") + kCrLf
           + QStringLiteral("O arquivo não foi gerado e o movimento não foi bloqueado.");
}

QString msgExportacaoInterrompida()
{
    return msgExportacaoNaoConcluida() + kCrLf + QStringLiteral("O arquivo não foi gerado e o movimento não foi bloqueado.");
}

QString zembravelClosingMessage(bool inconsistent)
{
    if (inconsistent)
        return QStringLiteral("O Arquivo foi gerado mas existem inconsistências no mesmo! Favor verificar!") + kCrLf
               + QStringLiteral("Movimento bloqueado para Filial(is) e Data(s) Exportadas.");
    return QStringLiteral("Arquivo gerado com sucesso!") + kCrLf
           + QStringLiteral("Movimento Contábil bloqueado para Filial(is) e Data(s) Exportadas.");
}

namespace {

// An apportioned entry's shares, the credit account its lines carry, and the row whose statement
// found them, whose date, history and document the lines take (the row written, or the entry's
// other side just after it).
struct ApportionedEntry {
    QList<ZembravelShare> partes;
    QString credito;
    int linha = -1;
};

// What a row of the grid puts into the file, settled in row order: nothing (a day-subtotal row,
// or the rest of an apportioned entry already written), its own line, or the lines of its shares.
constexpr int kNoLine = -2;
constexpr int kOwnLine = -1;

// The fields of an entry row's line(s), read through `Cells`. A row's line depends on its own cells
// alone (and, for an apportioned entry, on its shares), so lines can be formatted apart from the
// pass that decides which rows are written.
template <class Cells>
class EntryLines {
public:
    using View = typename Cells::View;
    enum { Filial, DataMov, Historico, Valor, Titulo, Documento, Reduzida, Transa, VlrCentro, CentroCusto, Conta,
           CellCount };

    explicit EntryLines(const ZembravelOptions &options)
        : mOptions(options), mRs(options.regional),
          mColConta(options.contaReduzida ? ReviewCol::CntReduzida : ReviewCol::ContaContabil),
          mColCentro(options.contaReduzida ? ReviewCol::ContaCentroCustoReduzida : ReviewCol::ContaCentroCusto),
          mDiaMesAno(mRs.dateOrder == QLatin1String("dmy")), mAspas(quotedFieldMap()), mHistorico(historyFieldMap()),
          mFallback(Cells::keep(documentFallback()))
    {
        // The cells every row needs, read together; the account column is the reduced account's
        // when the reduced account is chosen, and then read once.
        const int cols[CellCount] = {ReviewCol::Filial,      ReviewCol::DataMov,  ReviewCol::Historico,
                                     ReviewCol::Valor,       ReviewCol::NumControleDuplicatas,
                                     ReviewCol::NrDocumento, ReviewCol::CntReduzida, ReviewCol::Transa,
                                     ReviewCol::VlrCentroCusto, ReviewCol::CentroCusto, mColConta};
        std::copy(std::begin(cols), std::end(cols), mCols);
        mCellCount = mColConta == ReviewCol::CntReduzida ? CellCount - 1 : CellCount;
    }

    // Cells only some rows need (bank entry, cost centre, entry number) are read one at a time.
    enum { ExtraBanco, ExtraCentro, ExtraLanc, ExtraProximoRateio, ExtraProximoLanc };

    struct Line {
        View cell[CellCount];
        View data, documento, contaDebito, contaCredito, centroDebito, centroCredito;
        Money valor;
        bool credito = false;
        typename Cells::Text dataReescrita;
    };

    Money number(View v) const { return Cells::number(v, mRs).value_or(Money()); }

    // What the pass in row order reads of every row: the branch, the date, the reduced account,
    // the document and the apportionment mark.
    struct Keys {
        View filial, data, reduzida, documento, centroCusto;
        typename Cells::Text dataReescrita;
    };

    // Reads those cells of row `r`; false for a day-subtotal row. The views hold until `cells`
    // reads another row.
    bool readKeys(Cells &cells, int r, Keys &k) const
    {
        static constexpr int cols[5] = {ReviewCol::Filial, ReviewCol::DataMov, ReviewCol::CntReduzida,
                                        ReviewCol::NrDocumento, ReviewCol::CentroCusto};
        View v[5];
        cells.row(r, cols, 5, v);
        if (v[0].isEmpty())
            return false;
        k.filial = v[0];
        k.data = dateOf(v[1], k.dataReescrita);
        k.reduzida = v[2];
        k.documento = v[3];
        k.centroCusto = v[4];
        return true;
    }

    // Column 3 as "dd/mm/yyyy": the grid already holds it in that form; any other date text is
    // rewritten (into `rewritten`), and a text that reads as no date stays as it is.
    View dateOf(View text, typename Cells::Text &rewritten) const
    {
        if (mDiaMesAno && gridDate(text, mRs.dateSeparator))
            return text;
        rewritten = Cells::keep(dateField(Cells::toString(text), mRs));
        return rewritten;
    }

    // Reads row `r`; false for a day-subtotal row. The views hold until `cells` reads another row.
    bool read(Cells &cells, int r, Line &l) const
    {
        cells.row(r, mCols, mCellCount, l.cell);
        if (l.cell[Filial].isEmpty())
            return false;
        if (mCellCount < CellCount)
            l.cell[Conta] = l.cell[Reduzida];

        l.data = dateOf(l.cell[DataMov], l.dataReescrita);

        l.valor = number(l.cell[Valor]).abs();
        // Field 10: title number, else document, else bank entry, else the fallback text.
        if (!zeroOrEmpty(l.cell[Titulo]))
            l.documento = l.cell[Titulo];
        else if (!zeroOrEmpty(l.cell[Documento]))
            l.documento = l.cell[Documento];
        else if (const View banco = cells.extra(r, ReviewCol::CdBcLanc, ExtraBanco); number(banco).isPositive())
            l.documento = banco;
        else
            l.documento = mFallback;

        const View transa = l.cell[Transa];
        const bool debito = is(transa, QLatin1String("D"));
        l.credito = is(transa, QLatin1String("C"));
        l.contaDebito = l.contaCredito = l.centroDebito = l.centroCredito = View();
        if (debito || l.credito) {
            View centro;
            if (number(l.cell[VlrCentro]).isPositive()) {
                centro = cells.extra(r, mColCentro, ExtraCentro);
                if (is(centro, QLatin1String("0")))
                    centro = View();
            }
            (debito ? l.contaDebito : l.contaCredito) = l.cell[Conta];
            (debito ? l.centroDebito : l.centroCredito) = centro;
        }
        return true;
    }

    void writeOwn(ExportBytes &out, const Line &l) const
    {
        out.appendLatin1("\"\",\"");
        Cells::append(out, l.contaDebito, mAspas);
        out.appendLatin1("\",\"");
        Cells::append(out, l.contaCredito, mAspas);
        out.appendLatin1("\",\"");
        Cells::append(out, l.data, mAspas);
        out.appendLatin1("\",\"");
        out.appendAmount(l.valor, 2, mRs.decimalSeparator);
        if (!mOptions.ignorarCentroCusto) {
            out.appendLatin1("\",\"");
            Cells::append(out, l.centroDebito, mAspas);
            out.appendLatin1("\",\"");
            Cells::append(out, l.centroCredito, mAspas);
        }
        out.appendLatin1("\",\"\",\"");
        Cells::append(out, l.cell[Historico], mHistorico, kHistoryLength);
        out.appendLatin1("\",\"");
        Cells::append(out, l.documento, mAspas);
        out.append('"');
        out.endLine();
    }

    void writeShares(ExportBytes &out, const Line &l, const ApportionedEntry &entry) const
    {
        for (const ZembravelShare &parte : entry.partes) {
            out.appendLatin1("\"\",\"");
            out.appendMapped(parte.conta, mAspas);
            out.appendLatin1("\",\"");
            out.appendMapped(entry.credito, mAspas);
            out.appendLatin1("\",\"");
            Cells::append(out, l.data, mAspas);
            out.appendLatin1("\",\"");
            out.appendAmount(parte.valor.abs(), 2, mRs.decimalSeparator);
            out.appendLatin1("\",\"");
            out.appendMapped(parte.centroCusto, mAspas);
            out.appendLatin1("\",\"\",\"\",\"");
            Cells::append(out, l.cell[Historico], mHistorico, kHistoryLength);
            out.appendLatin1("\",\"");
            Cells::append(out, l.documento, mAspas);
            out.append('"');
            out.endLine();
        }
    }

    // The lines of rows [from, to) as `what` settled them (what[0] is row `first`).
    void write(Cells &cells, ExportBytes &out, int first, const int *what, int from, int to,
               const std::vector<ApportionedEntry> &entries) const
    {
        Line l;
        for (int r = from; r < to; ++r) {
            const int w = what[r - first];
            if (w == kNoLine || !read(cells, w == kOwnLine ? r : entries[size_t(w)].linha, l))
                continue;
            if (w == kOwnLine)
                writeOwn(out, l);
            else
                writeShares(out, l, entries[size_t(w)]);
        }
    }

private:
    const ZembravelOptions &mOptions;
    const RegionalSettings &mRs;
    const int mColConta, mColCentro;
    const bool mDiaMesAno;
    const ExportByteMap &mAspas;
    const ExportByteMap &mHistorico;
    const typename Cells::Text mFallback;
    int mCols[CellCount];
    int mCellCount = CellCount;
};

// The shares of the rows the writer asks for: read set-wise for every apportioned row before the
// rows are written, or each row's own statement handed to the source's reader when it is asked.
class RowShares {
public:
    RowShares(const ZembravelShares &source, const ReviewGridCells &grid, const ZembravelOptions &options)
        : mSource(source), mGrid(grid), mRs(options.regional)
    {
        if (!mSource.oneByOne())
            mRead = readZembravelSharesOfRows(grid, zembravelApportionedRows(grid, options.ignorarCentroCusto), mRs);
    }
    // Nothing when they could not be read.
    std::optional<QList<ZembravelShare>> of(int row) const
    {
        if (mSource.oneByOne())
            return mSource.oneByOne()(zembravelSharesStatement(mGrid, row, mRs));
        return mRead.value(row, QList<ZembravelShare>());
    }

private:
    const ZembravelShares &mSource;
    const ReviewGridCells &mGrid;
    const RegionalSettings &mRs;
    ZembravelShareSets mRead;
};

// Rows of the grid settled together before their lines are formatted.
constexpr int kWindowRows = 16384;

// Every entry row of the grid into the file, read through `cells`. The rows are taken in windows:
// first, in row order on this thread, what depends on earlier rows or asks the user (the skip of
// an apportioned entry's other rows, its shares, the zero-account questions, the dates and
// branches, the progress); then the window's lines, which each depend on their row alone, are
// formatted in contiguous blocks on the thread pool (the first on this thread, straight into the
// file) and handed to the file in row order, so the bytes are those of one pass.
// Returns the row whose share statement failed (the run ends there), or -1.
template <class Cells>
int writeEntryRows(Cells &cells, const ReviewGridCells &grid, const ZembravelOptions &options, ExportFile &file,
                    ZembravelOutcome &outcome, ExportedItems &exportados, const ExportProgress &progress,
                    RowShares &shares, bool parallel)
{
    using Lines = EntryLines<Cells>;
    const RegionalSettings &rs = options.regional;
    const int rows = grid.rowCount();
    int progressValue = 0;
    if (progress)
        progress(0, rows);

    const Lines lines(options);
    bool avisos = true;
    // The last apportioned entry: its entry number and its document (empty when it had none).
    bool rateioGravado = false;
    typename Cells::Text ultimoDocumento;
    typename Cells::Text ultimoLancamento;
    // A row whose share statement already ran, ahead of it, and found no share.
    int semPartes = -1;
    CreditIndex creditos(grid, options.contaReduzida);
    SeenTexts<Cells> datasVistas, filiaisVistas;

    const int threads = parallel ? BlockLines::poolThreads() : 1;
    const int window = threads > 1 ? kWindowRows : std::max(rows, 1);
    std::vector<int> what(size_t(std::min(window, std::max(rows, 1))));
    std::vector<ApportionedEntry> entries;
    BlockLines blocks;
    typename Lines::Keys k;
    typename Lines::Line l;

    for (int first = 0; first < rows; first += window) {
        const int last = std::min(rows, first + window);
        entries.clear();
        for (int r = first; r < last; ++r) {
            int &w = what[size_t(r - first)];
            w = kNoLine;
            // On one thread the whole row is read at once, its line written from that read.
            if (threads == 1) {
                if (!lines.read(cells, r, l))
                    continue;
                k.filial = l.cell[Lines::Filial];
                k.data = l.data;
                k.reduzida = l.cell[Lines::Reduzida];
                k.documento = l.cell[Lines::Documento];
                k.centroCusto = l.cell[Lines::CentroCusto];
            } else if (!lines.readKeys(cells, r, k)) {
                continue;
            }
            if (datasVistas.firstTime(k.data)) {
                const QString texto = Cells::toString(k.data);
                AdicionarTextoUnico(texto, outcome.datas);
                AdicionarTextoUnico(texto, exportados.datas);
            }
            if (filiaisVistas.firstTime(k.filial)) {
                const qint64 filial = cellInteger(Cells::toString(k.filial), rs);
                AdicionarNumeroUnico(filial, outcome.filiais);
                AdicionarNumeroUnico(filial, exportados.filiais);
            }
            const bool contaZerada = k.reduzida.isEmpty() || lines.number(k.reduzida).isZero();
            // The rows of the entry just split into shares are left out: the entry's other side
            // (same entry number) and, when it had a document, every row with that document.
            const typename Cells::View lanc = cells.extra(r, ReviewCol::CdLanc, Lines::ExtraLanc);
            const bool mesmoRateio
                = rateioGravado
                  && ((!lanc.isEmpty() && Cells::equal(lanc, ultimoLancamento))
                      || (!ultimoDocumento.isEmpty() && Cells::equal(k.documento, ultimoDocumento)));
            const bool rateio = !mesmoRateio && is(k.centroCusto, QLatin1String("Sim")) && !options.ignorarCentroCusto;
            // The rest of the row is read only where a message or the shares need it; the key
            // views do not hold past that read.
            if (contaZerada) {
                outcome.inconsistent = true;
                if (!options.semAvisoContaZerada && avisos) {
                    lines.read(cells, r, l);
                    MsgAdvertencia(zeroAccountWarning(Cells::toString(l.cell[Lines::Filial]),
                                                      historyField(Cells::toString(l.cell[Lines::Historico])),
                                                      ungroupedTwoDecimals(l.valor, rs), rs));
                    if (MsgPergunta(msgContinuarContasZeradas()) == vbNo)
                        avisos = false;
                }
            }

            w = mesmoRateio ? kNoLine : kOwnLine;
            // The shares of the row's entry: from its own statement when it is apportioned, else,
            // when the next row is the entry's other side and carries the apportionment, from that
            // row's statement, so that the entry is split once whichever side the search gives
            // first. A statement that fails ends the run.
            int linhaPartes = -1;
            QList<ZembravelShare> partes;
            if (rateio && r != semPartes) {
                std::optional<QList<ZembravelShare>> lidas = shares.of(r);
                if (!lidas)
                    return r;
                if (!lidas->isEmpty()) {
                    partes = std::move(*lidas);
                    linhaPartes = r;
                }
            }
            if (linhaPartes < 0 && !mesmoRateio && !options.ignorarCentroCusto && !lanc.isEmpty() && r + 1 < rows) {
                const int outroLado = r + 1;
                if (is(cells.extra(outroLado, ReviewCol::CentroCusto, Lines::ExtraProximoRateio), QLatin1String("Sim"))
                    && Cells::equal(cells.extra(outroLado, ReviewCol::CdLanc, Lines::ExtraProximoLanc), lanc)
                    && !grid.cellIsEmpty(outroLado, ReviewCol::Filial)) {
                    std::optional<QList<ZembravelShare>> lidas = shares.of(outroLado);
                    if (!lidas)
                        return outroLado;
                    if (lidas->isEmpty()) {
                        semPartes = outroLado;
                    } else {
                        partes = std::move(*lidas);
                        linhaPartes = outroLado;
                    }
                }
            }
            if (linhaPartes >= 0) {
                lines.read(cells, linhaPartes, l);
                // The statement and the credit index read single cells, which leaves the row's
                // views as they are.
                ApportionedEntry entry;
                entry.partes = std::move(partes);
                entry.linha = linhaPartes;
                entry.credito = l.credito ? Cells::toString(l.contaCredito) : creditos.creditAccountFor(linhaPartes);
                w = int(entries.size());
                entries.push_back(std::move(entry));
                rateioGravado = true;
                ultimoDocumento = Cells::keep(l.cell[Lines::Documento]);
                ultimoLancamento = Cells::keep(grid.cell(linhaPartes, ReviewCol::CdLanc));
            }

            // On one thread, the row's lines go straight into the file.
            if (threads == 1 && w != kNoLine) {
                if (w == kOwnLine)
                    lines.writeOwn(file, l);
                else
                    lines.writeShares(file, l, entries[size_t(w)]);
            }

            if (progress)
                progress(++progressValue, rows);
        }
        if (threads == 1)
            continue;

        blocks.write(file, first, last, threads, [&](ExportBytes &out, int from, int to, bool ownThread) {
            if (ownThread) {
                lines.write(cells, out, first, what.data(), from, to, entries);
            } else {
                Cells own(grid);
                lines.write(own, out, first, what.data(), from, to, entries);
            }
        });
    }
    return -1;
}
} // namespace

ZembravelOutcome writeZembravelFile(const ReviewGridCells &grid, const ZembravelOptions &options, ExportedItems &exportados,
                                    const ExportProgress &progress, const ZembravelShares &shares)
{
    ZembravelOutcome outcome;
    ExportFile file(options.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgArquivoNaoGravado(msgErroAbrirArquivoZembravel(), file));
        return outcome;
    }
    // The shares, read as the month's other bulk reads.
    BulkReads bulk(gConexao.get());
    // A run that writes no file adds no date or branch to the window's collections, which the
    // next export's lock reads.
    const ExportedItems antes = exportados;

    // Lines are formatted on other threads only over the window's grid, whose cells those threads
    // may read at once (other grids may keep state as they read) and whose cells lie together, so
    // reading a row twice is cheap.
    const bool parallel = grid.rowCount() >= options.parallelFromRows && grid.hasUtf8Cells();
    RowShares partes(shares, grid, options);
    int falhou = -1;
    if (grid.hasUtf8Cells()) {
        Utf8Cells cells(grid);
        falhou = writeEntryRows(cells, grid, options, file, outcome, exportados, progress, partes, parallel);
    } else {
        Utf16Cells cells(grid);
        falhou = writeEntryRows(cells, grid, options, file, outcome, exportados, progress, partes, parallel);
    }

    const int rows = grid.rowCount();
    const auto fail = [&](const std::function<void()> &tell) {
        file.cancel();
        exportados.datas = antes.datas;
        exportados.filiais = antes.filiais;
        outcome.datas.clear();
        outcome.filiais.clear();
        outcome.lines = 0;
        if (progress)
            progress(0, rows);
        tell();
        return outcome;
    };
    if (falhou >= 0)
        return fail([&] { tellFailedExportRead(msgErroLerRateio(grid.cell(falhou, ReviewCol::CdLanc)), true); });
    outcome.lines = file.lines();
    if (!file.commit())
        return fail([&] { MsgInconsistencia(msgArquivoNaoGravado(msgErroGravarArquivo(), file)); });
    if (progress)
        progress(0, rows);
    outcome.written = true;
    return outcome;
}

std::optional<bool> ignorarCentroCustoExportacao()
{
    qint32 filial = 0;
    const SettingRead setting = LeParametro(QStringLiteral("CTB_EXP_LANCTO_CONT"),
                                            QStringLiteral("IGNORAR_CENTRO_CUSTO_EXP_CONTABIL"), NivelEmpresa, filial);
    if (!setting.read)
        return std::nullopt;
    return Vb::val(setting.value) != 0.0;
}

void ExportarLayoutZembravel(const ReviewGridCells &grid, ZembravelOptions options, ExportedItems &exportados,
                             const ExportProgress &progress, const ZembravelShares &shares)
{
    // Read as empty after a failure, the setting would be taken for 0 and change the file.
    const std::optional<bool> ignorar = ignorarCentroCustoExportacao();
    if (!ignorar) {
        // A link lost since the last statement (the server restarted) is what kept the setting
        // from being read: the clerk reads that the export was not completed for it.
        const bool linkLost = lastRecordsetOpenFailed() && !lastReadFailureTold();
        tellFailedExportRead(linkLost ? msgExportacaoInterrompida() : msgErroLerParametroCentroCusto(), false);
        return;
    }
    options.ignorarCentroCusto = *ignorar;
    const ZembravelOutcome outcome = writeZembravelFile(grid, options, exportados, progress, shares);
    if (!outcome.written)
        return;
    if (!bloqueiaMovimentoExportado(outcome.filiais, options.dataFinal))
        return;
    if (outcome.inconsistent)
        MsgAdvertencia(zembravelClosingMessage(true));
    else
        MsgInformacao(zembravelClosingMessage(false));
}
