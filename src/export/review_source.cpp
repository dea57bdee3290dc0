#include "export/review_source.h"

#include <charconv>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const QByteArrayView kNao("N\xC3\xA3o"); // "Não" in UTF-8

char asciiOf(QChar c)
{
    return c.unicode() > 0 && c.unicode() < 0x80 ? char(c.unicode()) : char(0);
}

void appendDigits(FlexGridRowText &out, quint64 value, int minDigits = 1)
{
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, value);
    const int count = int(done.ptr - digits);
    for (int i = count; i < minDigits; ++i)
        out.append('0');
    out.append(QByteArrayView(digits, count));
}

void appendTwoDigits(FlexGridRowText &out, int value)
{
    out.append(char('0' + value / 10));
    out.append(char('0' + value % 10));
}

quint64 magnitude(qint64 n)
{
    return n < 0 ? quint64(0) - quint64(n) : quint64(n);
}

// The days of years 1 to 9999, whose dates the grid writes in its own form.
qint64 firstWrittenDay()
{
    static const qint64 day = QDate(1, 1, 1).toJulianDay();
    return day;
}

qint64 lastWrittenDay()
{
    static const qint64 day = QDate(9999, 12, 31).toJulianDay();
    return day;
}

// "#,##0.00" as RegionalFormat::groupedTwoDecimals writes it, with ASCII separators.
void appendGroupedTwoDecimals(FlexGridRowText &out, qint64 units, char decimal, char group)
{
    const quint64 a = magnitude(units);
    const quint64 cents = (a + 50) / 100;
    if (units < 0 && cents != 0)
        out.append('-');
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, cents / 100);
    const int count = int(done.ptr - digits);
    const int lead = count % 3;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            out.append(group);
        out.append(digits[i]);
    }
    out.append(decimal);
    appendTwoDigits(out, int(cents % 100));
}

void appendShortDate(FlexGridRowText &out, const QDate &date, char separator)
{
    appendTwoDigits(out, date.day());
    out.append(separator);
    appendTwoDigits(out, date.month());
    out.append(separator);
    appendDigits(out, quint64(date.year()), 4);
}

// A text's bytes as the grid would hold them after decoding and encoding them again: the same
// bytes when they are valid UTF-8. False when they are not (the general road then decodes them).
bool appendUtf8Text(FlexGridRowText &out, QByteArrayView bytes, bool history)
{
    bool ascii = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii && !bytes.isValidUtf8())
        return false;
    if (!history) {
        out.append(bytes);
        return true;
    }
    // A history's tabs and line breaks show as blanks (they are single bytes in UTF-8).
    char *p = out.extend(std::size_t(bytes.size()));
    for (const char c : bytes)
        *p++ = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return true;
}

// Whether a text holds a control character or a surrogate, the characters that the grid does not
// show as they are (a history's tabs and line breaks, a surrogate through its encoding).
bool hasControlOrSurrogate(QStringView text)
{
    const char16_t *p = text.utf16();
    qsizetype n = text.size();
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    const __m128i lastControl = _mm_set1_epi16(0x1F);
    const __m128i zero = _mm_setzero_si128();
    for (; n >= 8; p += 8, n -= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(units, lastControl), zero);
        const __m128i paired = _mm_cmpeq_epi16(_mm_and_si128(units, high), surrogate);
        if (_mm_movemask_epi8(_mm_or_si128(control, paired)))
            return true;
    }
#endif
    for (; n > 0; ++p, --n) {
        if (*p < 0x20 || QChar::isSurrogate(*p))
            return true;
    }
    return false;
}

// Whether UTF-8 bytes are all printable ASCII or DEL.
bool isPrintableAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype n = bytes.size();
#ifdef __SSE2__
    // Signed, the bytes of 0x80 and above are below 0x20 too.
    const __m128i printable = _mm_set1_epi8(0x20);
    for (; n >= 16; p += 16, n -= 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (_mm_movemask_epi8(_mm_cmplt_epi8(b, printable)))
            return false;
    }
#endif
    for (; n > 0; ++p, --n) {
        if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

// An ISO date text ("yyyy-mm-dd", maybe followed by a blank or "T" and a time) without blanks
// around it: its date, or an invalid date for any other text (which the general road reads).
QDate isoDateOfBytes(QByteArrayView b)
{
    if (b.size() < 10)
        return QDate();
    const auto printable = [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7F; };
    if (!printable(b.front()) || !printable(b.back()))
        return QDate();
    if (b[4] != '-' || b[7] != '-' || (b.size() > 10 && b[10] != ' ' && b[10] != 'T'))
        return QDate();
    const auto number = [&](int from, int count, int &value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            const unsigned digit = unsigned(b[i]) - unsigned('0');
            if (digit > 9)
                return false;
            value = value * 10 + int(digit);
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d))
        return QDate();
    return QDate(y, m, d);
}

// A regional date text ("5/3/2026", "05/03/2026", maybe followed by a blank and more) without
// blanks around it, its parts split by `separator`: its date, or an invalid date for any other
// text (which the general road reads).
QDate regionalDateOfBytes(QByteArrayView b, char separator)
{
    const auto printable = [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7F; };
    if (b.isEmpty() || !printable(b.front()) || !printable(b.back()))
        return QDate();
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const char c : b) {
        if (c == ' ')
            break;
        if (c == separator) {
            if (++part > 2)
                return QDate();
            continue;
        }
        const unsigned digit = unsigned(c) - unsigned('0');
        if (digit > 9 || ++digits[part] > 4)
            return QDate();
        values[part] = values[part] * 10 + int(digit);
    }
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4)
        return QDate();
    return QDate(values[2], values[1], values[0]);
}

} // namespace

ReviewRowSource::FieldPositions ReviewRowSource::byPosition(const Recordset &rs)
{
    FieldPositions fields;
    const int count = rs.fieldCount();
    for (int f = 0; f < SearchField::Count; ++f)
        fields[size_t(f)] = f < count ? f : -1;
    return fields;
}

ReviewRowSource::FieldPositions ReviewRowSource::byName(const Recordset &rs)
{
    FieldPositions fields;
    for (int f = 0; f < SearchField::Count; ++f)
        fields[size_t(f)] = rs.fieldIndex(searchFieldName(f));
    return fields;
}

ReviewRowSource::ReviewRowSource(const Recordset &rs, const FieldPositions &fields, const RegionalSettings &regional)
    : mColumns(rs.sharedColumns()), mRs(regional), mRows(rs.recordCount())
{
    const int count = rs.fieldCount();
    for (int f = 0; f < SearchField::Count; ++f) {
        const int position = fields[size_t(f)];
        mField[size_t(f)] = mColumns && position >= 0 && position < count ? &(*mColumns)[size_t(position)] : nullptr;
    }
    mDecimal = asciiOf(mRs.decimalSeparator);
    mGroup = asciiOf(mRs.groupSeparator);
    mDateSeparator = asciiOf(mRs.dateSeparator);
}

void ReviewRowSource::formatRow(int row, FlexGridRowText &out) const
{
    for (int c = 0; c < ReviewCol::Count; ++c) {
        formatCellOf(size_t(row), c, out);
        out.endCell();
    }
}

QString ReviewRowSource::cellText(int row, int column) const
{
    FlexGridRowText text;
    formatCellOf(size_t(row), column, text);
    text.endCell();
    return QString::fromUtf8(text.cell(0));
}

void ReviewRowSource::formatCell(int row, int col, FlexGridRowText &out) const
{
    if (col >= 0 && col < ReviewCol::Count)
        formatCellOf(size_t(row), col, out);
}

void ReviewRowSource::formatCellOf(size_t row, int column, FlexGridRowText &out) const
{
    const RecordsetColumn *data = mField[size_t(reviewColumns()[size_t(column)].sourceField)];
    if (data && formatTyped(*data, row, column, out))
        return;
    // The general road: the value as the recordset gives it, formatted as reviewCells does.
    out.append(QStringView(reviewCellText(column, data ? data->value(row) : QVariant(), mRs)));
}

// The forms the search's columns come in, written straight from the recordset's own storage;
// false for any other (the caller takes the general road).
bool ReviewRowSource::formatTyped(const RecordsetColumn &data, size_t row, int column, FlexGridRowText &out) const
{
    const CellFormat format = reviewColumns()[size_t(column)].format;
    if (data.isNull(row)) {
        if (format == CellFormat::YesNo)
            out.append(kNao);
        return true;
    }
    qint64 number = 0;
    if (data.keepsIntegers() && data.numberAt(row, number)) {
        switch (format) {
        case CellFormat::Branch:
            if (number == std::numeric_limits<qint64>::min())
                return false;
            if (number < 0)
                out.append('-');
            appendDigits(out, magnitude(number), 3);
            return true;
        case CellFormat::Text:
        case CellFormat::PlainNumber:
            if (number < 0)
                out.append('-');
            appendDigits(out, magnitude(number));
            return true;
        case CellFormat::YesNo:
            out.append(number == 1 ? QByteArrayView("Sim") : kNao);
            return true;
        default:
            return false;
        }
    }
    if (data.keepsMoneyUnits() && data.numberAt(row, number)) {
        if (format == CellFormat::MoneyGrouped && mDecimal && mGroup) {
            appendGroupedTwoDecimals(out, number, mDecimal, mGroup);
            return true;
        }
        if (format == CellFormat::PlainNumber) {
            out.append(QStringView(RegionalFormat::plainNumber(Money::fromUnits(number), mRs)));
            return true;
        }
        return false;
    }
    if (data.keepsDayNumbers() && data.numberAt(row, number)) {
        if (format != CellFormat::Date || !mDateSeparator)
            return false;
        const QDate date = QDate::fromJulianDay(number);
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            return false;
        appendShortDate(out, date, mDateSeparator);
        return true;
    }
    QByteArrayView bytes;
    if (data.utf8At(row, bytes)) {
        if (format == CellFormat::Text)
            return appendUtf8Text(out, bytes, column == ReviewCol::Historico);
        if (format == CellFormat::Date && mDateSeparator) {
            QDate date = isoDateOfBytes(bytes);
            if (!date.isValid())
                date = regionalDateOfBytes(bytes, mDateSeparator);
            if (!date.isValid())
                return false;
            appendShortDate(out, date, mDateSeparator);
            return true;
        }
        return false;
    }
    QStringView text;
    if (format == CellFormat::Text && data.pooledTextAt(row, text)) {
        const std::size_t start = out.byteCount();
        out.append(text);
        if (column == ReviewCol::Historico) {
            for (std::size_t i = start; i < out.byteCount(); ++i) {
                char &c = out.byteAt(i);
                if (c == '\t' || c == '\n' || c == '\r')
                    c = ' ';
            }
        }
        return true;
    }
    return false;
}

Money ReviewRowSource::amount(int row) const
{
    const RecordsetColumn *data = mField[SearchField::VLR_LANC];
    if (!data)
        return Money();
    qint64 units = 0;
    if (data->keepsMoneyUnits() && data->numberAt(size_t(row), units))
        return Money::fromUnits(units);
    return Money::fromVariant(data->value(size_t(row))).value_or(Money());
}

bool ReviewRowSource::isCredit(int row) const
{
    const RecordsetColumn *data = mField[SearchField::TP_TRANSA];
    if (!data)
        return false;
    QByteArrayView bytes;
    if (data->utf8At(size_t(row), bytes))
        return bytes == "C";
    QStringView text;
    if (data->pooledTextAt(size_t(row), text))
        return text == QLatin1String("C");
    return data->value(size_t(row)).toString() == QLatin1String("C");
}

bool ReviewRowSource::rowKeys(int row, ReviewRowKeys &keys) const
{
    // The readings below are those of the cells formatTyped writes for these columns.
    const size_t r = size_t(row);
    const auto field = [&](int column) { return mField[size_t(reviewColumns()[size_t(column)].sourceField)]; };
    const RecordsetColumn *branch = field(ReviewCol::Filial);
    if (!branch)
        return false;
    keys.hasBranch = !branch->isNull(r);
    if (!keys.hasBranch)
        return true;
    qint64 number = 0;
    if (!branch->keepsIntegers() || !branch->numberAt(r, number) || number == std::numeric_limits<qint64>::min())
        return false;
    keys.branch = number;
    const RecordsetColumn *date = field(ReviewCol::DataMov);
    if (!date || !mDateSeparator || !date->keepsDayNumbers() || !date->numberAt(r, number) || number < firstWrittenDay()
        || number > lastWrittenDay())
        return false;
    keys.day = number;
    const RecordsetColumn *account = field(ReviewCol::ContaContabil);
    if (!account)
        return false;
    if (account->isNull(r)) {
        keys.emptyAccount = true;
        return true;
    }
    if (account->keepsIntegers() && account->numberAt(r, number)) {
        keys.emptyAccount = false;
        return true;
    }
    QByteArrayView bytes;
    if (account->utf8At(r, bytes)) {
        keys.emptyAccount = bytes.isEmpty();
        return true;
    }
    QStringView text;
    if (account->pooledTextAt(r, text)) {
        keys.emptyAccount = text.isEmpty();
        return true;
    }
    return false;
}

bool ReviewRowSource::entryKeys(int row, ReviewEntryKeys &keys) const
{
    // The readings below are those of the cells formatTyped writes for these columns.
    const size_t r = size_t(row);
    const auto field = [&](int column) { return mField[size_t(reviewColumns()[size_t(column)].sourceField)]; };
    const RecordsetColumn *branch = field(ReviewCol::Filial);
    if (!branch)
        return false;
    keys = ReviewEntryKeys();
    keys.entry = !branch->isNull(r);
    qint64 number = 0;
    // A branch kept in another form may format as an empty text.
    if (keys.entry && (!branch->keepsIntegers() || !branch->numberAt(r, number)))
        return false;
    keys.credit = isCredit(row);
    // The entry number: a whole number's digits, "-" before a negative.
    const RecordsetColumn *entry = field(ReviewCol::CdLanc);
    if (entry && !entry->isNull(r)) {
        if (!entry->keepsIntegers() || !entry->numberAt(r, number))
            return false;
        keys.number = number;
    }
    // "Sim" for 1, "Não" for any other whole number and for none.
    const RecordsetColumn *apportioned = field(ReviewCol::CentroCusto);
    if (apportioned && !apportioned->isNull(r)) {
        if (!apportioned->keepsIntegers() || !apportioned->numberAt(r, number))
            return false;
        keys.apportioned = number == 1;
    }
    return true;
}

ReviewRowSource::TextForm ReviewRowSource::textOf(int row, int column, QStringView &view, QByteArrayView &utf8) const
{
    if (column < 0 || column >= ReviewCol::Count)
        return TextForm::None;
    const ReviewColumn &spec = reviewColumns()[size_t(column)];
    const RecordsetColumn *data = mField[size_t(spec.sourceField)];
    if (spec.format != CellFormat::Text || !data)
        return TextForm::None;
    // What formatTyped writes for these forms, read in place. A history's tabs and line breaks
    // show as blanks, and a surrogate goes through the grid's encoding: a text with a control
    // character or a surrogate takes the grid's road.
    const size_t r = size_t(row);
    if (data->isNull(r)) {
        view = QStringView();
        return TextForm::Utf16;
    }
    if (data->pooledTextAt(r, view))
        return hasControlOrSurrogate(view) ? TextForm::None : TextForm::Utf16;
    if (data->utf8At(r, utf8)) {
        if (isPrintableAscii(utf8))
            return TextForm::Utf8;
        // Valid UTF-8 without control characters shows as it is.
        for (const char c : utf8) {
            if (static_cast<unsigned char>(c) < 0x20)
                return TextForm::None;
        }
        return utf8.isValidUtf8() ? TextForm::Utf8 : TextForm::None;
    }
    return TextForm::None;
}

bool ReviewRowSource::cellMoney(int row, int column, const RegionalSettings &rs, Money &value) const
{
    if (column < 0 || column >= ReviewCol::Count)
        return false;
    const CellFormat format = reviewColumns()[size_t(column)].format;
    if (format != CellFormat::Branch && format != CellFormat::PlainNumber && format != CellFormat::MoneyGrouped)
        return false;
    const RecordsetColumn *data = mField[size_t(reviewColumns()[size_t(column)].sourceField)];
    if (!data)
        return false;
    const size_t r = size_t(row);
    if (data->isNull(r)) {
        // An empty cell.
        value = Money();
        return true;
    }
    qint64 number = 0;
    if (data->keepsIntegers() && data->numberAt(r, number)) {
        // Its digits, without separators.
        if (format == CellFormat::MoneyGrouped || number == std::numeric_limits<qint64>::min()
            || magnitude(number) > quint64(std::numeric_limits<qint64>::max() / Money::UnitsPerWhole))
            return false;
        value = Money::fromUnits(number * Money::UnitsPerWhole);
        return true;
    }
    // Amounts written with the separators that `rs` reads.
    if (rs.decimalSeparator != mRs.decimalSeparator || rs.groupSeparator != mRs.groupSeparator
        || !data->keepsMoneyUnits() || !data->numberAt(r, number))
        return false;
    if (format == CellFormat::MoneyGrouped && mDecimal && mGroup && mDecimal != mGroup) {
        // Rounded to cents as written.
        const qint64 cents = qint64((magnitude(number) + 50) / 100);
        value = Money::fromUnits((number < 0 ? -cents : cents) * 100);
        return true;
    }
    if (format == CellFormat::PlainNumber && mDecimal && mGroup && mDecimal != mGroup) {
        // Every decimal written.
        value = Money::fromUnits(number);
        return true;
    }
    return false;
}

bool ReviewRowSource::cellDay(int row, int column, qint64 &day) const
{
    if (column < 0 || column >= ReviewCol::Count || reviewColumns()[size_t(column)].format != CellFormat::Date
        || mDateSeparator != '/')
        return false;
    const RecordsetColumn *data = mField[size_t(reviewColumns()[size_t(column)].sourceField)];
    qint64 number = 0;
    if (!data || !data->keepsDayNumbers() || !data->numberAt(size_t(row), number) || number < firstWrittenDay()
        || number > lastWrittenDay())
        return false;
    day = number;
    return true;
}

bool ReviewRowSource::sameDate(int row, int other) const
{
    const RecordsetColumn *data = mField[SearchField::DT_MOV];
    return !data || data->sameValue(size_t(row), size_t(other));
}
