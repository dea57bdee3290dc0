#include "export/grid_cells.h"

#include "export/review_source.h"
#include "platform/ui/flex_grid.h"

#include <algorithm>
#include <type_traits>

int FlexGridCells::rowCount() const
{
    return mGrid.rows() - 1;
}

QString FlexGridCells::cell(int row, int col) const
{
    return col < mGrid.cols() ? mGrid.textMatrix(row + 1, col) : QString();
}

bool FlexGridCells::cellIsEmpty(int row, int col) const
{
    return col >= mGrid.cols() || mGrid.cellByteLength(row + 1, col) == 0;
}

namespace {

// Views over the parts of `buffer` that `ends` closes; made after every part is in, since the
// buffer may move while it grows.
void viewsOfParts(const QString &buffer, const qsizetype *ends, int count, QStringView *views)
{
    qsizetype start = 0;
    for (int i = 0; i < count; ++i) {
        views[i] = QStringView(buffer.constData() + start, ends[i] - start);
        start = ends[i];
    }
}

constexpr int kMaxViews = 64;

} // namespace

void ReviewGridCells::cellViews(int row, const int *cols, int count, QStringView *views, QString &buffer) const
{
    Q_ASSERT(count <= kMaxViews);
    qsizetype ends[kMaxViews];
    buffer.truncate(0);
    for (int i = 0; i < count; ++i) {
        buffer += cell(row, cols[i]);
        ends[i] = buffer.size();
    }
    viewsOfParts(buffer, ends, count, views);
}

void FlexGridCells::cellViews(int row, const int *cols, int count, QStringView *views, QString &buffer) const
{
    Q_ASSERT(count <= kMaxViews);
    qsizetype ends[kMaxViews];
    bool inPlace[kMaxViews];
    buffer.truncate(0);
    const int gridCols = mGrid.cols();
    // A text read straight from the search's value needs no formatting: a view of the value
    // itself (which the source keeps while this reader lives), or its bytes decoded.
    const int sourceRow = reviewSourceRow(row);
    for (int i = 0; i < count; ++i) {
        inPlace[i] = false;
        if (cols[i] < gridCols) {
            QByteArrayView utf8;
            const auto form = sourceRow >= 0 ? mReviewSource->textOf(sourceRow, cols[i], views[i], utf8)
                                             : ReviewRowSource::TextForm::None;
            if (form == ReviewRowSource::TextForm::Utf16)
                inPlace[i] = true;
            else if (form == ReviewRowSource::TextForm::Utf8)
                appendUtf8Decoded(buffer, utf8);
            else
                mGrid.appendCellText(buffer, row + 1, cols[i]);
        }
        ends[i] = buffer.size();
    }
    qsizetype start = 0;
    for (int i = 0; i < count; ++i) {
        if (!inPlace[i])
            views[i] = QStringView(buffer.constData() + start, ends[i] - start);
        start = ends[i];
    }
}

void ReviewGridCells::cellUtf8Views(int, const int *, int count, QByteArrayView *views) const
{
    for (int i = 0; i < count; ++i)
        views[i] = QByteArrayView();
}

void FlexGridCells::cellUtf8Views(int row, const int *cols, int count, QByteArrayView *views) const
{
    const int gridCols = mGrid.cols();
    // A text the search's value shows as it is needs no formatting: a view of the value's own
    // bytes, which the source keeps while this reader lives.
    const int sourceRow = reviewSourceRow(row);
    for (int i = 0; i < count; ++i) {
        if (cols[i] >= gridCols) {
            views[i] = QByteArrayView();
            continue;
        }
        QStringView text;
        QByteArrayView utf8;
        const auto form = sourceRow >= 0 ? mReviewSource->textOf(sourceRow, cols[i], text, utf8)
                                         : ReviewRowSource::TextForm::None;
        if (form == ReviewRowSource::TextForm::Utf8)
            views[i] = utf8;
        else if (form == ReviewRowSource::TextForm::Utf16 && text.isEmpty())
            views[i] = QByteArrayView();
        else
            views[i] = mGrid.cellBytes(row + 1, cols[i]);
    }
}

FlexGridCells::FlexGridCells(const FlexGridModel &grid)
    : mGrid(grid), mSource(grid.rowSource()), mReviewSource(dynamic_cast<const ReviewRowSource *>(mSource.get()))
{
}

int FlexGridCells::reviewSourceRow(int row) const
{
    // Only from the source the grid draws from (it was given another since this reader began).
    if (!mReviewSource || mGrid.rowSource().get() != mSource.get())
        return -1;
    return mGrid.sourceRowOf(row + 1);
}

bool FlexGridCells::rowKeys(int row, ReviewRowKeys &keys) const
{
    const int sourceRow = reviewSourceRow(row);
    return sourceRow >= 0 && mReviewSource->rowKeys(sourceRow, keys);
}

bool FlexGridCells::cellMoney(int row, int col, const RegionalSettings &rs, Money &value) const
{
    const int sourceRow = reviewSourceRow(row);
    return sourceRow >= 0 && col < mGrid.cols() && mReviewSource->cellMoney(sourceRow, col, rs, value);
}

bool FlexGridCells::entryKeys(int row, ReviewEntryKeys &keys) const
{
    const int sourceRow = reviewSourceRow(row);
    return sourceRow >= 0 && mGrid.cols() > ReviewCol::CentroCusto && mReviewSource->entryKeys(sourceRow, keys);
}

bool FlexGridCells::cellDay(int row, int col, qint64 &day) const
{
    const int sourceRow = reviewSourceRow(row);
    return sourceRow >= 0 && col < mGrid.cols() && mReviewSource->cellDay(sourceRow, col, day);
}

void ReviewTableCells::cellViews(int row, const int *cols, int count, QStringView *views, QString &) const
{
    const QStringList &cells = mRows.at(row).cells;
    for (int i = 0; i < count; ++i)
        views[i] = cols[i] < cells.size() ? QStringView(cells.at(cols[i])) : QStringView();
}


// ---- numeric value of a cell ---------------------------------------------------------------------

namespace {

// The common forms of the grid's numbers ("1.234,50", "0,5", "007", "-12"), read straight into
// ten-thousandths; anything else goes to the regional reader. Over UTF-16 units or UTF-8 bytes;
// `decimal` and `group` are the regional separators (for bytes, a separator that is not ASCII is
// given as U+FFFF, which no byte matches, so such a number goes to the reader).
template <typename Unit>
std::optional<Money> fastCellNumber(const Unit *p, const Unit *end, char16_t decimalSeparator, char16_t groupSeparator)
{
    const auto unit = [](Unit c) -> char16_t {
        if constexpr (std::is_same_v<Unit, QChar>)
            return c.unicode();
        else
            return char16_t(static_cast<unsigned char>(c));
    };
    bool negative = false;
    if (p != end && unit(*p) == u'-') {
        negative = true;
        ++p;
    }
    if (p == end)
        return std::nullopt;
    qint64 whole = 0;
    int wholeDigits = 0;
    bool decimal = false;
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    for (; p != end; ++p) {
        const char16_t u = unit(*p);
        const unsigned digit = unsigned(u) - unsigned(u'0');
        if (digit <= 9) {
            if (!decimal) {
                if (++wholeDigits > 14)
                    return std::nullopt;
                whole = whole * 10 + digit;
            } else if (fractionDigits < 4) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                roundUp = digit >= 5;
                ++fractionDigits;
            }
        } else if (u == decimalSeparator && !decimal) {
            decimal = true;
        } else if (u == groupSeparator && !decimal && wholeDigits > 0) {
            // grouping
        } else {
            return std::nullopt;
        }
    }
    if (wholeDigits == 0 && fractionDigits == 0)
        return std::nullopt;
    for (int i = std::min(fractionDigits, 4); i < 4; ++i)
        fraction *= 10;
    qint64 units = whole * Money::UnitsPerWhole + fraction + (roundUp ? 1 : 0);
    return Money::fromUnits(negative ? -units : units);
}

std::optional<Money> fastCellNumber(QStringView text, const RegionalSettings &rs)
{
    return fastCellNumber(text.data(), text.data() + text.size(), rs.decimalSeparator.unicode(),
                          rs.groupSeparator.unicode());
}

} // namespace

std::optional<Money> readCellNumber(QStringView text, const RegionalSettings &rs)
{
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<Money> fast = fastCellNumber(text, rs))
        return *fast;
    // The lax forms a regional number may take: blanks around, a "+" before, a sign after the
    // number, parentheses for a negative value.
    QStringView s = text.trimmed();
    bool negative = false;
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    } else if (s.startsWith(QLatin1Char('+'))) {
        s = s.mid(1).trimmed();
    } else if (s.endsWith(QLatin1Char('-')) || s.endsWith(QLatin1Char('+'))) {
        negative = s.endsWith(QLatin1Char('-'));
        s = s.left(s.size() - 1).trimmed();
    }
    if (s.startsWith(QLatin1Char('-')) && negative)
        return std::nullopt;
    const std::optional<Money> value = fastCellNumber(s, rs);
    if (!value)
        return std::nullopt;
    return negative ? Money() - *value : *value;
}

std::optional<Money> readCellNumberUtf8(QByteArrayView utf8, const RegionalSettings &rs)
{
    if (utf8.isEmpty())
        return std::nullopt;
    const auto asciiOnly = [](QChar c) { return c.unicode() < 0x80 ? c.unicode() : char16_t(0xFFFF); };
    if (const std::optional<Money> fast = fastCellNumber(utf8.data(), utf8.data() + utf8.size(),
                                                         asciiOnly(rs.decimalSeparator), asciiOnly(rs.groupSeparator)))
        return *fast;
    return readCellNumber(QString::fromUtf8(utf8), rs);
}

std::optional<Money> readCellNumber(const QString &text, const RegionalSettings &rs)
{
    return readCellNumber(QStringView(text), rs);
}

Money cellNumber(QStringView text, const RegionalSettings &rs)
{
    return readCellNumber(text, rs).value_or(Money());
}

Money cellNumber(const QString &text, const RegionalSettings &rs)
{
    return readCellNumber(QStringView(text), rs).value_or(Money());
}

qint64 cellInteger(const QString &text, const RegionalSettings &rs)
{
    return cellNumber(text, rs).units() / Money::UnitsPerWhole;
}

