/*
 * Checks how buildReviewTable and ReviewTableBuilder turn search rows into the review grid.
 * Consecutive rows with the same movement date form a run, which is closed by a day subtotal of
 * its credits unless it is a last run without credits. Credit, debit and difference totals are
 * summed as Money, which keeps four decimals, so the sums stay exact and only the display rounds
 * to two. Further tests cover Money's parsing and formatting, rows that share values with their
 * neighbours, and filling from a Recordset row by row compared with handing over the rows. A
 * global environment sets Brazilian regional settings for every test.
 */
#include "export/review_fill.h"
#include "export_test_rows.h"
#include "platform/db/recordset.h"

#include <gtest/gtest.h>

namespace {

// The grid as compact text: "E:<transa>:<date>:<value>" for entries, "S:<date>:<total>" for subtotals.
QStringList shape(const ReviewTable &t)
{
    QStringList out;
    for (const ReviewRow &r : t.rows) {
        // Entries show side, date and value; a subtotal keeps its caption and date together in
        // cell 6, so cutting off the caption's length leaves only the date.
        if (r.kind == ReviewRowKind::Entry)
            out << QStringLiteral("E:%1:%2:%3").arg(r.cells[1], r.cells[3], r.cells[7]);
        else
            out << QStringLiteral("S:%1:%2").arg(r.cells[6].mid(daySubtotalCaption().size()), r.cells[7]);
    }
    return out;
}

// One scenario: the input rows, the expected shape() of the grid, and the three total labels,
// where an empty difference means equal totals.
struct FillCase {
    const char *name;
    QList<SearchRow> rows;
    QStringList grid;
    QString credit, debit, difference;
};

class ReviewFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ReviewFill, SubtotalsAndTotals)
{
    const FillCase &c = GetParam();
    const ReviewTable t = buildReviewTable(c.rows);
    EXPECT_EQ(shape(t), c.grid);
    EXPECT_EQ(t.totalCreditoText, c.credit);
    EXPECT_EQ(t.totalDebitoText, c.debit);
    EXPECT_EQ(t.diferencaText, c.difference);
    for (const ReviewRow &r : t.rows) {
        EXPECT_EQ(r.kind, reviewRowKind(r.cells));
        // Only entry rows whose side cell is exactly "C" are highlighted, which rules out
        // subtotals and a lower-case "c".
        EXPECT_EQ(r.creditHighlight, r.kind == ReviewRowKind::Entry && r.cells[1] == QLatin1String("C"));
    }
}

// Traced rules: a debit-only run followed by another date still gets a 0,00 subtotal, but a last
// one gets none; a date coming back after another starts a new run with its own subtotal; the
// difference is absolute, so 1234,56 against 1000 shows "Diferença: 234,56"; a "c" side counts as
// debit, so 5,00 against no credit gives no subtotal and a 5,00 difference.
INSTANTIATE_TEST_SUITE_P(
    DaysAndTotals, ReviewFill,
    ::testing::Values(
        FillCase{"BalancedOneDay",
                 {entry(1, "C", "2026-03-01", "100.0000"), entry(1, "D", "2026-03-01", "100.0000")},
                 {"E:C:01/03/2026:100,00", "E:D:01/03/2026:100,00", "S:01/03/2026:100,00"},
                 "100,00", "100,00", ""},
        FillCase{"DebitOnlyRunGetsZeroWhenAnotherDateFollows",
                 {entry(1, "D", "2026-03-01", "10"), entry(1, "D", "2026-03-01", "5"), entry(1, "C", "2026-03-02", "15")},
                 {"E:D:01/03/2026:10,00", "E:D:01/03/2026:5,00", "S:01/03/2026:0,00", "E:C:02/03/2026:15,00",
                  "S:02/03/2026:15,00"},
                 "15,00", "15,00", ""},
        FillCase{"LastRunOfDebitsGetsNoSubtotal",
                 {entry(1, "C", "2026-03-01", "15"), entry(1, "D", "2026-03-02", "15")},
                 {"E:C:01/03/2026:15,00", "S:01/03/2026:15,00", "E:D:02/03/2026:15,00"},
                 "15,00", "15,00", ""},
        FillCase{"OneDateTwiceWhenKindsInterleave",
                 {entry(1, "C", "2026-03-01", "1", 2), entry(1, "C", "2026-03-02", "2", 2),
                  entry(1, "C", "2026-03-01", "4", 4), entry(1, "D", "2026-03-01", "7", 4)},
                 {"E:C:01/03/2026:1,00", "S:01/03/2026:1,00", "E:C:02/03/2026:2,00", "S:02/03/2026:2,00",
                  "E:C:01/03/2026:4,00", "E:D:01/03/2026:7,00", "S:01/03/2026:4,00"},
                 "7,00", "7,00", ""},
        FillCase{"CreditAboveDebit",
                 {entry(1, "C", "2026-03-01", "150"), entry(1, "D", "2026-03-01", "100")},
                 {"E:C:01/03/2026:150,00", "E:D:01/03/2026:100,00", "S:01/03/2026:150,00"},
                 "150,00", "100,00", "Diferença: 50,00"},
        FillCase{"DebitAboveCreditShowsAbsoluteDifference",
                 {entry(1, "C", "2026-03-01", "1000"), entry(1, "D", "2026-03-01", "1234.56")},
                 {"E:C:01/03/2026:1.000,00", "E:D:01/03/2026:1.234,56", "S:01/03/2026:1.000,00"},
                 "1.000,00", "1.234,56", "Diferença: 234,56"},
        FillCase{"LowerCaseSideIsNoCredit",
                 {entry(1, "c", "2026-03-01", "5")},
                 {"E:c:01/03/2026:5,00"},
                 "0,00", "5,00", "Diferença: 5,00"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReviewFillMoney, TenthsAddUpExactly)
{
    // Ten credits of 0,10 against one debit of 1,00: in binary floating point the credits sum to
    // 0.9999999999999999 and a difference would show.
    for (const bool asDouble : {false, true}) {
        QList<SearchRow> rows;
        for (int i = 0; i < 10; ++i) {
            TestRow r = entry(1, "C", "2026-03-01", "0.1000");
            if (asDouble)
                r.set(SearchField::VLR_LANC, 0.1);
            rows << r;
        }
        rows << entry(1, "D", "2026-03-01", "1.0000");
        const ReviewTable t = buildReviewTable(rows);
        // Both totals must reach exactly 1,00, whether each credit came as the text "0.1000" or as
        // the double 0.1.
        EXPECT_EQ(t.totalCredito, Money::fromCents(100)) << asDouble;
        EXPECT_EQ(t.totalDebito, Money::fromCents(100)) << asDouble;
        EXPECT_TRUE(t.diferenca.isZero()) << asDouble;
        EXPECT_EQ(t.diferencaText, QString()) << asDouble;
    }
}

TEST(ReviewFillMoney, FourDecimalsKeptInTheSums)
{
    // Three credits of 0,0033 (0,0099) against a debit of 0,0100: a real difference of 0,0001
    // is kept; only exactly equal totals leave the label empty.
    QList<SearchRow> rows = {entry(1, "C", "2026-03-01", "0.0033"), entry(1, "C", "2026-03-01", "0.0033"),
                             entry(1, "C", "2026-03-01", "0.0033"), entry(1, "D", "2026-03-01", "0.0100")};
    const ReviewTable t = buildReviewTable(rows);
    EXPECT_EQ(t.diferenca, Money::fromUnits(1));
    // 99 units against 100 leave one unit, which shows as "0,00", yet the label is filled: whether
    // it is empty follows the exact Money difference, not the shown text.
    EXPECT_EQ(t.diferencaText, QStringLiteral("Diferença: 0,00"));

    // One more unit of credit makes 100 against 100, and the label empties.
    rows << entry(1, "C", "2026-03-01", "0.0001");
    EXPECT_EQ(buildReviewTable(rows).diferencaText, QString());
}

TEST(ReviewFillMoney, MonthScaleStaysBalanced)
{
    // A month of entries with cents that floating point cannot hold, each credit matched by a debit.
    ReviewTableBuilder builder;
    Money expected;
    for (int day = 1; day <= 31; ++day) {
        const QByteArray date = QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0')).toLatin1();
        for (int i = 0; i < 300; ++i) {
            // For example, i = 3 gives "22.03": the whole part is i*7+1 and the cents are i%100
            // padded to two digits.
            const QByteArray v = QStringLiteral("%1.%2").arg(i * 7 + 1).arg(i % 100, 2, 10, QLatin1Char('0')).toLatin1();
            builder.addRow(entry(1 + i % 5, "C", date.constData(), v.constData()));
            builder.addRow(entry(1 + i % 5, "D", date.constData(), v.constData()));
            expected += *Money::fromInvariantText(QString::fromLatin1(v));
        }
    }
    const ReviewTable t = builder.finish();
    // 31 days of 300 credit-debit pairs give 18600 entries; every day has credits, so each of the
    // 31 runs, the last one included, gets a subtotal.
    EXPECT_EQ(t.rows.size(), 31 * 600 + 31);
    EXPECT_EQ(t.totalCredito, expected);
    EXPECT_EQ(t.totalDebito, expected);
    EXPECT_EQ(t.diferencaText, QString());
}

TEST(ReviewFillMoney, MoneyTextsAndVariants)
{
    // 1234.5 is 12345000 units, at four decimals; a fifth decimal rounds half away from zero, so
    // -0.00005 becomes -1 unit and 0.00004 becomes 0. Letters or two points give no value, a null
    // variant gives zero, and the integer 3 is three whole units.
    EXPECT_EQ(Money::fromInvariantText(QStringLiteral("1234.5")), Money::fromUnits(12345000));
    EXPECT_EQ(Money::fromInvariantText(QStringLiteral("-0.00005")), Money::fromUnits(-1));
    EXPECT_EQ(Money::fromInvariantText(QStringLiteral("0.00004")), Money::fromUnits(0));
    EXPECT_EQ(Money::fromInvariantText(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(Money::fromInvariantText(QStringLiteral("1.2.3")), std::nullopt);
    EXPECT_EQ(Money::fromVariant(QVariant()), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(qlonglong(3))), Money::fromCents(300));
    EXPECT_EQ(Money::fromVariant(QVariant(1234.5678)), Money::fromUnits(12345678));
    EXPECT_EQ(Money::fromUnits(-12345678).toInvariantText(), QStringLiteral("-1234.5678"));
    // Rounding to cents also goes half away from zero: -50 units shows "-0,01", while -49 rounds
    // to zero and shows no minus sign.
    EXPECT_EQ(RegionalFormat::groupedTwoDecimals(Money::fromUnits(-50)), QStringLiteral("-0,01"));
    EXPECT_EQ(RegionalFormat::groupedTwoDecimals(Money::fromUnits(-49)), QStringLiteral("0,00"));
    EXPECT_EQ(RegionalFormat::groupedTwoDecimals(Money::fromCents(123456789)), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(RegionalFormat::groupedTwoDecimals(Money::fromCents(99999)), QStringLiteral("999,99"));
}

} // namespace

namespace {

TEST(ReviewFillSharing, SharedTextsEqualFreshOnes)
{
    // Consecutive rows whose values match in text but not in kind (null, empty, 0, "0", 0.0)
    // must not borrow each other's cells.
    namespace S = SearchField;
    const QList<QVariant> values = {QVariant(), QVariant(QString()), QVariant(QStringLiteral("")), QVariant(0),
                                    QVariant(QStringLiteral("0")), QVariant(0.0), QVariant(1), QVariant(QStringLiteral("1"))};
    QList<SearchRow> rows;
    for (const QVariant &v : values) {
        TestRow r = entry(1, "D", "2026-03-01", "1");
        for (int f : {int(S::RATEIO_CENTRO_CUSTO), int(S::VLR_CENTRO_CUSTO), int(S::CNT_REDUZIDA), int(S::CD_FILIAL_CONTAB),
                      int(S::DT_GERACAO), int(S::HIST)})
            r.set(f, v);
        // Each row goes in twice, so the copy meets identical values in the row just before it.
        rows << r << r;
    }
    const ReviewTable t = buildReviewTable(rows);
    // All rows are debits on one date, forming a single last run without credits, so no subtotal
    // is added and table rows line up with input rows.
    ASSERT_EQ(t.rows.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(t.rows[i].cells, reviewCells(rows[i])) << i;
}

// The grid read straight from a recordset (values shared with the row before wherever the
// recordset holds the same value) is the grid of the same rows handed over one by one: rows whose
// values match in text but not in kind, NULLs, repeated and changing dates, credit and debit.
TEST(ReviewFillSharing, RecordsetRowsGiveTheSameTable)
{
    namespace S = SearchField;
    QList<SearchRow> rows;
    const QList<QVariant> values = {QVariant(), QVariant(QString()), QVariant(QStringLiteral("")), QVariant(qlonglong(0)),
                                    QVariant(QStringLiteral("0")), QVariant(0.0), QVariant(qlonglong(1)),
                                    QVariant(QStringLiteral("1"))};
    const char *dates[] = {"2026-03-01", "2026-03-01", "2026-03-02", "2026-03-01"};
    int n = 0;
    for (const QVariant &v : values) {
        for (int k = 0; k < 3; ++k, ++n) {
            // Over n = 0 to 23 the branch alternates between 1 and 2, every third row is a credit,
            // the dates cycle 01, 01, 02, 01 and every fifth value is 2.25, so runs begin and end
            // at varied rows.
            TestRow r = entry(1 + n % 2, n % 3 ? "D" : "C", dates[n % 4], n % 5 ? "10.5" : "2.25");
            for (int f : {int(S::RATEIO_CENTRO_CUSTO), int(S::VLR_CENTRO_CUSTO), int(S::CNT_REDUZIDA),
                          int(S::CD_FILIAL_CONTAB), int(S::DT_GERACAO), int(S::HIST)})
                r.set(f, v);
            // Neighbours can share a document: n = 2 and n = 3 both get "NF 1" across a change of
            // value, while each group's middle row is null.
            r.set(S::NR_DOC, k == 1 ? QVariant() : QVariant(QStringLiteral("NF %1").arg(n / 2)));
            rows << r;
        }
    }
    QList<DbColumn> columns;
    // Columns follow the SearchField order, so a field's index is its column index; only VLR_LANC
    // is declared Decimal.
    for (int f = 0; f < S::Count; ++f)
        columns << DbColumn{searchFieldName(f), f == S::VLR_LANC ? DbType::Decimal : DbType::Unknown};
    RecordsetValues fieldValues;
    // Values go in row by row, with each row's fields in order.
    for (const SearchRow &row : std::as_const(rows))
        for (const QVariant &v : row)
            fieldValues.push(QVariant(v));
    const Recordset rs(columns, std::move(fieldValues));
    ASSERT_EQ(rs.recordCount(), rows.size());

    ReviewTable fromRows = buildReviewTable(rows);
    ReviewTableBuilder builder;
    for (int r = 0; r < rs.recordCount(); ++r)
        builder.addRow(rs, r);
    const ReviewTable fromRecordset = builder.finish();
    ASSERT_EQ(fromRecordset.rows.size(), fromRows.rows.size());
    for (int i = 0; i < fromRows.rows.size(); ++i) {
        EXPECT_EQ(fromRecordset.rows[i].cells, fromRows.rows[i].cells) << i;
        EXPECT_EQ(fromRecordset.rows[i].kind, fromRows.rows[i].kind) << i;
        EXPECT_EQ(fromRecordset.rows[i].creditHighlight, fromRows.rows[i].creditHighlight) << i;
    }
    EXPECT_EQ(fromRecordset.totalCredito, fromRows.totalCredito);
    EXPECT_EQ(fromRecordset.totalDebito, fromRows.totalDebito);
    EXPECT_EQ(fromRecordset.diferencaText, fromRows.diferencaText);
}

} // namespace

namespace {
// Every test of this program runs under the Brazilian regional settings.
class BrazilianRegionalSettings : public ::testing::Environment {
public:
    // gtest calls SetUp before the first test; the expected texts, with comma decimals, dot
    // grouping and dd/MM/yyyy dates, are written for these settings.
    void SetUp() override { Regional::setCurrent(RegionalSettings::brazilian()); }
};
// The namespace-scope initializer registers the environment before the tests run, and gtest takes
// ownership of the object.
const auto *const kRegional = ::testing::AddGlobalTestEnvironment(new BrazilianRegionalSettings);
} // namespace
