// The cube on a dozen rows: aggregations, totals and subtotals, opening and closing, tree
// display, the exchange of axes, sorting, value and member filters, date parts, NULL members and
// empty cells.
#include "pivot_fixture.h"

#include "platform/core/run_time_error.h"

#include <map>

using Pivot::Axis;
using Pivot::Cube;
using Pivot::Placement;

namespace {

// One cell lookup: the row and column members level by level, where an empty list means the total
// on that axis and an empty string means the NULL member, then the fact name and the text the cube
// shows, with a decimal comma.
struct CellCase {
    const char *name;
    QStringList row;
    QStringList column;
    const char *fact;
    const char *expected;
};

// Joins the shared fixture's helpers (declare, movementRows, text, rowCaptions) with gtest's
// parameter interface, so each CellCase runs as its own named test.
class PivotCells : public PivotTest, public ::testing::WithParamInterface<CellCase> {};

// Each case starts from a fresh cube on the dozen movement rows in the default layout, with branch
// on rows and side on columns, and reads the text of a single cell.
TEST_P(PivotCells, BranchAgainstSide)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    const CellCase &c = GetParam();
    EXPECT_EQ(text(cube, c.row, c.column, c.fact), QString::fromUtf8(c.expected));
}

// Worked numbers: the two sides hold 381,27 each, so the grand total is 762,54. Branch 1 totals
// 300,30, twice its 150,15 debit. Branch 3 and the NULL branch together hold 62,22 and the NULL
// branch holds 1,11, which leaves 61,11 for branch 3; its average of 20,37 means three rows. An
// empty cell shows blank for sum, count and average alike, never 0.
INSTANTIATE_TEST_SUITE_P(
    Aggregations, PivotCells,
    ::testing::Values(
        CellCase{"SumOfMember", {"1"}, {"D"}, "Valor", "150,15"},
        CellCase{"SumRowTotal", {"1"}, {}, "Valor", "300,30"},
        CellCase{"SumColumnTotal", {}, {"C"}, "Valor", "381,27"},
        CellCase{"GrandTotalExact", {}, {}, "Valor", "762,54"},
        CellCase{"NullBranchIsItsOwnMember", {""}, {"D"}, "Valor", "1,11"},
        CellCase{"CellWithoutRowsIsBlank", {""}, {"C"}, "Valor", ""},
        CellCase{"CountOfMember", {"1"}, {}, "Cbqtde_count", "4"},
        CellCase{"CountGrandTotal", {}, {}, "Cbqtde_count", "12"},
        CellCase{"CountOfEmptyCellIsBlank", {""}, {"C"}, "Cbqtde_count", ""},
        CellCase{"MinimumOfMember", {"1"}, {}, "Menor", "50,10"},
        CellCase{"MinimumRollsUp", {}, {}, "Menor", "0,01"},
        CellCase{"MaximumRollsUp", {}, {"D"}, "Maior", "200,00"},
        CellCase{"AverageOfMember", {"3"}, {}, "Media", "20,37"},
        CellCase{"AverageOfOneRow", {""}, {"D"}, "Media", "1,11"},
        CellCase{"AverageOfEmptyCellIsBlank", {""}, {"C"}, "Media", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Money is held as integer units at four decimals, so each 0,01 is 100 units and the total of
// 100,00 is 1 000 000 units.
TEST_F(PivotTest, MoneyStaysExactAndCodesAreNarrow)
{
    Cube cube;
    declare(cube);
    // 0.01 summed ten thousand times is 100 exactly, which a double does not give.
    QList<QVariantList> rows;
    for (int i = 0; i < 10000; ++i)
        rows << QVariantList{qlonglong(i % 300), QStringLiteral("x"), QStringLiteral("D"), QDate(2026, 1, 1), 0.01};
    // The money column is declared Money, not Double, which is what routes it to the exact integer
    // sum.
    Pivot::TableSource source({{"CD_FILIAL", Pivot::SourceKind::Integer}, {"DS_TIPO", Pivot::SourceKind::Text},
                               {"TP_TRANSA", Pivot::SourceKind::Text}, {"DT_MOV", Pivot::SourceKind::Date},
                               {"VL_MOV", Pivot::SourceKind::Money}},
                              rows);
    cube.open(source);
    // findRow({}) and findColumn({}, "Valor") address the grand-total row and the Valor
    // grand-total column.
    const Pivot::CellValue total = cube.cell(cube.findRow({}), cube.findColumn({}, "Valor"));
    // present means the cell has rows behind it; exact means the value is held in units rather
    // than as a double.
    ASSERT_TRUE(total.present && total.exact);
    EXPECT_EQ(total.units, 100 * 10000);
    // The branch codes run from 0 to 299, and 300 members need code width 2, while the two sides
    // fit in width 1.
    EXPECT_EQ(cube.dimension(cube.dimensionIndex("Filial")).codes.width(), 2); // 300 members
    EXPECT_EQ(cube.dimension(cube.dimensionIndex("Lado")).codes.width(), 1);
}

TEST_F(PivotTest, MembersInOrderNullLast)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    // Level 0 of the rows holds the branches in member order, then the NULL branch as an empty
    // caption, then the grand total.
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{"1", "2", "3", "", "Total"}));
    // With branch in the filter area and kind placed on rows, kind becomes the only row dimension.
    cube.setPlacement(cube.dimensionIndex("Filial"), Placement::Filter);
    cube.setPlacement(cube.dimensionIndex("Tipo"), Placement::Rows);
    // Regional collation: the accented "Ágio" sorts with the a's; NULL last.
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{QStringLiteral("Ágio"), "Compra", "Venda", "", "Total"}));
}

TEST_F(PivotTest, DatePartsInCalendarOrderWithRegionalNames)
{
    Cube cube;
    declare(cube);
    cube.addDatePart("DiaSemanaData", "Data", 6, 2);
    cube.addDatePart("MesData", "Data", 3, 2);
    cube.addDatePart("AnoData", "Data", 1, 2);
    cube.addDatePart("TrimestreData", "Data", 2, 2);
    cube.open(movementRows());
    cube.setPlacement(cube.dimensionIndex("Filial"), Placement::Filter);
    cube.setPlacement(cube.dimensionIndex("DiaSemanaData"), Placement::Rows);
    const QStringList days = RegionalSettings::brazilian().dayNames;
    // Only weekdays that occur in the rows appear, in calendar order, followed by the NULL member
    // for rows without a date and then the total.
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{days[0], days[1], days[2], days[4], days[6], "", "Total"}));
    EXPECT_EQ(text(cube, {days[0]}, {}, "Valor"), "230,10"); // one Sunday pair and one credit

    cube.setPlacement(cube.dimensionIndex("DiaSemanaData"), Placement::Filter);
    cube.setPlacement(cube.dimensionIndex("MesData"), Placement::Rows);
    const QStringList months = RegionalSettings::brazilian().monthNames;
    // The dated movements fall in months[9] to months[11] only.
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{months[9], months[10], months[11], "", "Total"}));
    EXPECT_EQ(text(cube, {months[11]}, {}, "Valor"), "400,00");

    cube.setPlacement(cube.dimensionIndex("MesData"), Placement::Filter);
    cube.setPlacement(cube.dimensionIndex("AnoData"), Placement::Rows);
    cube.setPlacement(cube.dimensionIndex("TrimestreData"), Placement::Rows);
    // With year above quarter, the fourth quarter of 2026 holds 732,54 and the undated rows hold
    // 30,00 at both levels; together they make the 762,54 grand total.
    EXPECT_EQ(text(cube, {"2026", "4"}, {}, "Valor"), "732,54");
    EXPECT_EQ(text(cube, {"", ""}, {}, "Valor"), "30,00");
    // The first cell's drill path names the source column behind each dimension on the layout:
    // both date parts read DT_MOV, and the side on columns reads TP_TRANSA.
    EXPECT_EQ(cube.drillPath(0, 0), (QStringList{"DT_MOV", "DT_MOV", "TP_TRANSA"}));
}

TEST_F(PivotTest, SubtotalsTotalsDepthTreeAndExchange)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    cube.setPlacement(cube.dimensionIndex("Tipo"), Placement::Rows);
    // Branch 1 holds Compra and Venda, then its subtotal.
    EXPECT_EQ(rowCaptions(cube, 0).mid(0, 3), (QStringList{"1", "1", "Total 1"}));
    // At level 1 the subtotal row has an empty caption.
    EXPECT_EQ(rowCaptions(cube, 1).mid(0, 3), (QStringList{"Compra", "Venda", ""}));
    EXPECT_EQ(text(cube, {"1"}, {}, "Valor", true), "300,30");
    EXPECT_EQ(text(cube, {"1", "Venda"}, {"D"}, "Valor"), "100,05");
    // Branch 3 has rows with no kind; the NULL kind holds 1,11 on the credit side.
    EXPECT_EQ(text(cube, {"3", ""}, {"C"}, "Valor"), "1,11");

    // Closed at the first level: the branches alone, with their totals.
    cube.expandToDepth(Axis::Rows, 1);
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{"1", "2", "3", "", "Total"}));
    EXPECT_EQ(text(cube, {"2"}, {}, "Valor"), "400,02");
    // Opening one branch shows its kinds and its subtotal.
    cube.setExpanded(Axis::Rows, 1, true);
    EXPECT_EQ(rowCaptions(cube, 1), (QStringList{"", QStringLiteral("Ágio"), "Venda", "", "", "", ""}));
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{"1", "2", "2", "Total 2", "3", "", "Total"}));
    // Row 3 is the subtotal of the open branch 2. Closed branch 1 is not expanded, yet hasChildren
    // still sees its kinds beneath it.
    EXPECT_TRUE(cube.isExpanded(Axis::Rows, 3));
    EXPECT_FALSE(cube.isExpanded(Axis::Rows, 0));
    EXPECT_TRUE(cube.hasChildren(Axis::Rows, 0));

    // Tree display: the parent row carries its subtotal above its children.
    cube.expandToDepth(Axis::Rows, 99);
    cube.setTreeDisplay(true);
    const int branch1 = cube.findRow({"1"});
    EXPECT_EQ(cube.findRow({"1", "Compra"}), branch1 + 1);
    EXPECT_EQ(cube.cellText(branch1, cube.findColumn({}, "Valor")), "300,30");
    // In tree display the branch row itself carries 300,30 and its first kind follows at once;
    // with no separate subtotal row, the lookup with true for the subtotal finds nothing.
    EXPECT_EQ(cube.findRow({"1"}, true), -1);
    cube.setTreeDisplay(false);

    // Without subtotals and totals only the members remain.
    cube.setSubtotals(Axis::Rows, false);
    cube.setTotals(Axis::Rows, false);
    // Seven rows, one per kind found under each branch: two under branch 1, two under branch 2,
    // two under branch 3 (NULL and Compra), and one under the NULL branch.
    EXPECT_EQ(cube.rowCount(), 7);
    cube.setSubtotals(Axis::Rows, true);
    cube.setTotals(Axis::Rows, true);

    // The exchange puts the side on rows and branch and kind on columns, with the same totals.
    cube.exchangeAxes();
    // After the exchange the side alone stands on rows, and branch and kind move to the columns.
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{"C", "D", "Total"}));
    EXPECT_EQ(text(cube, {"C"}, {"1", "Venda"}, "Valor"), "100,05");
    EXPECT_EQ(text(cube, {}, {}, "Valor"), "762,54");
}

TEST_F(PivotTest, SortWithinParentsBothWays)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    cube.setPlacement(cube.dimensionIndex("Tipo"), Placement::Rows);
    cube.setSubtotals(Axis::Rows, false);
    const int totalColumn = cube.findColumn({}, "Valor");

    cube.setSortDescending(true);
    cube.sortByValues(Pivot::SortCode::RowsByColumn, totalColumn, 0);
    // Descending: branch 2 (400,02) comes before branch 1 (300,30), and within each branch its
    // kinds are ordered by their own totals, so children stay under their parent and Total stays
    // last.
    EXPECT_EQ(rowCaptions(cube, 0).mid(0, 4), (QStringList{"2", "2", "1", "1"}));
    EXPECT_EQ(rowCaptions(cube, 1).mid(0, 4), (QStringList{"Venda", QStringLiteral("Ágio"), "Venda", "Compra"}));
    EXPECT_EQ(rowCaptions(cube, 0).last(), "Total");

    cube.setSortDescending(false);
    cube.sortByValues(Pivot::SortCode::RowsByColumn, cube.findColumn({}, "Valor"), 0);
    // Ascending: NULL 1,11, then 3 at 61,11, then 1 at 300,30, then 2 at 400,02.
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{"", "3", "3", "1", "1", "2", "2", "Total"}));
    EXPECT_EQ(rowCaptions(cube, 1).mid(1, 2), (QStringList{"", "Compra"}));

    // Ties keep the member order: both sides hold 381,27.
    cube.sortByValues(Pivot::SortCode::ColumnsByRow, totalColumn, cube.findRow({}));
    EXPECT_EQ(cube.caption(Axis::Columns, 0, 0), "C");

    cube.removeSort();
    EXPECT_EQ(rowCaptions(cube, 0).mid(0, 2), (QStringList{"1", "1"}));
    // A column index past the layout is refused with RunTimeError.
    EXPECT_THROW(cube.sortByValues(Pivot::SortCode::RowsByColumn, 999, 0), RunTimeError);
}

// Rows sorted by the values of a column keep their order while the columns are regrouped and
// that column still stands (a dimension added below it); where the layout lacks it the sort is off
// and says so, and acts again once the column is back.
TEST_F(PivotTest, ValueSortHoldsWhileItsColumnStands)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    // Debits by branch: 1: 150,15; 2: 200,01; 3: 30,00; none: 1,11.
    const QStringList memberOrder = rowCaptions(cube, 0);
    const QStringList byDebit{"", "3", "1", "2", "Total"};
    ASSERT_NE(memberOrder, byDebit);
    cube.sortByValues(Pivot::SortCode::RowsByColumn, cube.findColumn({"D"}, "Valor"), 0);
    ASSERT_EQ(rowCaptions(cube, 0), byDebit);

    const int kind = cube.dimensionIndex("Tipo");
    // Kind added after the side on columns leaves a D total column above the kinds, so the sorted
    // column still exists.
    cube.setPlacement(kind, Placement::Columns);
    EXPECT_EQ(rowCaptions(cube, 0), byDebit) << "a dimension added below the sorted column";
    EXPECT_TRUE(cube.valueSortsInForce());
    // At position 0 the kind sits above the side, so there is no single D column and the rows fall
    // back to member order until the column returns.
    cube.setPlacement(kind, Placement::Columns, 0);
    EXPECT_EQ(rowCaptions(cube, 0), memberOrder) << "the kind above the side: no column of debits alone";
    EXPECT_FALSE(cube.valueSortsInForce());
    cube.setPlacement(kind, Placement::Filter);
    EXPECT_EQ(rowCaptions(cube, 0), byDebit);
    EXPECT_TRUE(cube.valueSortsInForce());
    // Moving the side itself away removes the sorted column; after removeSort no sort is held, so
    // nothing is out of force and the check reads true.
    cube.setPlacement(cube.dimensionIndex("Lado"), Placement::Filter);
    EXPECT_FALSE(cube.valueSortsInForce());
    cube.removeSort();
    EXPECT_TRUE(cube.valueSortsInForce());
}

// The code that set a sort removes it, on whichever axis the exchange of axes moved it to.
TEST_F(PivotTest, TheCodeThatSetASortRemovesItAfterTheExchange)
{
    // Each code is tried on a fresh cube. After the exchange a RowsByColumn sort lies on the
    // columns and a ColumnsByRow sort lies on the rows, yet only the code that set the sort
    // removes it.
    for (const int code : {Pivot::SortCode::RowsByColumn, Pivot::SortCode::ColumnsByRow}) {
        SCOPED_TRACE(code);
        Cube cube;
        declare(cube);
        cube.open(movementRows());
        cube.sortByValues(code, cube.findColumn({"D"}, "Valor"), cube.findRow({"1"}));
        ASSERT_TRUE(cube.rowsSorted() || cube.columnsSorted());
        cube.exchangeAxes();
        ASSERT_EQ(cube.rowsSorted(), code == Pivot::SortCode::ColumnsByRow);
        cube.removeSort(code == Pivot::SortCode::RowsByColumn ? Pivot::SortCode::ColumnsByRow
                                                              : Pivot::SortCode::RowsByColumn);
        EXPECT_TRUE(cube.rowsSorted() || cube.columnsSorted()) << "the other code removed it";
        cube.removeSort(code);
        EXPECT_FALSE(cube.rowsSorted());
        EXPECT_FALSE(cube.columnsSorted());
    }
}

// op is a Pivot::ValueOperator, and value is compared against each branch's debit column, since
// the test always filters on findColumn({"D"}, "Valor").
struct FilterCase {
    const char *name;
    int op;
    double value;
    QStringList branches; // rows kept, then "Total"
    const char *totalDebit;
    const char *grandTotal;
};

class PivotValueFilter : public PivotTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PivotValueFilter, KeepsRowsAndTotalsOfWhatIsKept)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    const FilterCase &c = GetParam();
    cube.setValueFilter(cube.findColumn({"D"}, "Valor"), c.value, c.op);
    EXPECT_EQ(rowCaptions(cube, 0), c.branches);
    EXPECT_EQ(text(cube, {}, {"D"}, "Valor"), QString::fromLatin1(c.totalDebit));
    EXPECT_EQ(text(cube, {}, {}, "Valor"), QString::fromLatin1(c.grandTotal));
    EXPECT_TRUE(cube.valueFilterInForce());

    // Rows and columns exchanged: the branches now stand on the columns, and the filter keeps
    // the same ones there, with the same totals; exchanged back, the rows as before.
    cube.exchangeAxes();
    EXPECT_TRUE(cube.valueFilterInForce());
    QStringList columns;
    // Each branch has one column per fact, so only the Valor columns are collected to compare with
    // the branch list.
    for (int p = 0; p < cube.columnCount(); ++p)
        if (cube.fact(cube.columnPosition(p).fact).name == "Valor")
            columns << cube.caption(Pivot::Axis::Columns, p, 0);
    EXPECT_EQ(columns, c.branches);
    EXPECT_EQ(text(cube, {"D"}, {}, "Valor"), QString::fromLatin1(c.totalDebit));
    EXPECT_EQ(text(cube, {}, {}, "Valor"), QString::fromLatin1(c.grandTotal));
    cube.exchangeAxes();
    EXPECT_EQ(rowCaptions(cube, 0), c.branches);
    EXPECT_EQ(text(cube, {}, {}, "Valor"), QString::fromLatin1(c.grandTotal));
}

// Greater than 100 keeps branch 1 (150,15) and branch 2 (200,01): debits 350,16, and totals 300,30
// + 400,02 = 700,32. Less than 100 keeps branch 3 (30,00) and NULL (1,11): debits 31,11, and
// totals 61,11 + 1,11 = 62,22. 150.1500001 shown at two decimals is 150,15, so only branch 1 is
// equal.
INSTANTIATE_TEST_SUITE_P(
    Operators, PivotValueFilter,
    ::testing::Values(FilterCase{"Greater", Pivot::ValueOperator::Greater, 100, {"1", "2", "Total"}, "350,16", "700,32"},
                      FilterCase{"Less", Pivot::ValueOperator::Less, 100, {"3", "", "Total"}, "31,11", "62,22"},
                      // "=" compares at the two decimals the fact shows.
                      FilterCase{"EqualAtShownDecimals", Pivot::ValueOperator::Equal, 150.1500001, {"1", "Total"}, "150,15", "300,30"},
                      FilterCase{"NothingPasses", Pivot::ValueOperator::Greater, 1e9, {"Total"}, "<none>", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PivotTest, ValueFilterAtTheShownLevelKeepsParentsAndIsReplaced)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    cube.setPlacement(cube.dimensionIndex("Tipo"), Placement::Rows);
    // Kinds are the deepest open level: Venda of branch 1 (100,05 debit) passes, so branch 1
    // stays with it alone.
    cube.setValueFilter(cube.findColumn({"D"}, "Valor"), 100, Pivot::ValueOperator::Greater);
    // Only branch 1's Venda is left: 100,05 on the debit side plus 100,05 on the credit side makes
    // 200,10.
    EXPECT_EQ(text(cube, {"1"}, {}, "Valor", true), "200,10");
    EXPECT_EQ(cube.findRow({"1", "Compra"}), -1);
    // A new filter replaces it.
    cube.setValueFilter(cube.findColumn({"D"}, "Valor"), 1, Pivot::ValueOperator::Less);
    EXPECT_EQ(text(cube, {}, {}, "Valor"), "0,02");
    cube.clearValueFilter();
    EXPECT_EQ(text(cube, {}, {}, "Valor"), "762,54");
    // A layout without the filtered column's dimension cannot carry the filter: it is off, and
    // says so, until the layout has that column again.
    cube.setPlacement(cube.dimensionIndex("Tipo"), Placement::Filter);
    cube.setValueFilter(cube.findColumn({"D"}, "Valor"), 100, Pivot::ValueOperator::Greater);
    ASSERT_TRUE(cube.valueFilterInForce());
    // Same branches as the Greater case above: 400,02 + 300,30 = 700,32.
    EXPECT_EQ(text(cube, {}, {}, "Valor"), "700,32");
    cube.setPlacement(cube.dimensionIndex("Lado"), Placement::Filter);
    EXPECT_TRUE(cube.hasValueFilter());
    EXPECT_FALSE(cube.valueFilterInForce());
    EXPECT_EQ(text(cube, {}, {}, "Valor"), "762,54");
    cube.setPlacement(cube.dimensionIndex("Lado"), Placement::Columns);
    EXPECT_TRUE(cube.valueFilterInForce());
    EXPECT_EQ(text(cube, {}, {}, "Valor"), "700,32");
    cube.clearValueFilter();
    EXPECT_FALSE(cube.valueFilterInForce());
    // No dimension on the column axis: refused.
    cube.setPlacement(cube.dimensionIndex("Lado"), Placement::Filter);
    EXPECT_THROW(cube.setValueFilter(0, 1, Pivot::ValueOperator::Greater), RunTimeError);
}

TEST_F(PivotTest, MemberFilterOnAndOff)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    const int kind = cube.dimensionIndex("Tipo"); // in the filter area
    // Keep mode with the single value Venda takes effect only when applyFilters runs, and removing
    // the filter needs applyFilters again.
    cube.setFilterMode(kind, Pivot::MemberFilterKeep);
    cube.addFilterValue(kind, QStringLiteral("Venda"));
    cube.applyFilters();
    EXPECT_TRUE(cube.dimension(kind).filtered);
    EXPECT_EQ(text(cube, {}, {}, "Valor"), "601,21");
    // Branch 3, whose kinds are only Compra and NULL, drops out entirely.
    EXPECT_EQ(rowCaptions(cube, 0), (QStringList{"1", "2", "", "Total"}));
    cube.dropFilter("Tipo");
    cube.applyFilters();
    EXPECT_FALSE(cube.dimension(kind).filtered);
    EXPECT_EQ(text(cube, {}, {}, "Valor"), "762,54");
}

// The group-by over thousands of rows (row counts past the block and bit-map word edges), each
// finest cell against a plain walk over the same rows: sums of money and of doubles, counts,
// minimums and maximums of fields with NULLs, with and without a member filter, with the keys
// dense and, when the dimensions' members multiply past the dense limit, hashed.
TEST_F(PivotTest, GroupByAgreesWithAPlainWalkOverManyRows)
{
    using Pivot::SourceKind;
    constexpr int kRows = 5003;
    QList<QVariantList> rows;
    quint32 seed = 12345;
    // A fixed linear congruential generator seeded with 12345, so every run builds the same rows;
    // the shift drops the low 8 bits before taking the remainder.
    auto next = [&seed](quint32 below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    // A null QVariant of type double stands for NULL in both the money and the double column.
    const QVariant noMoney(QMetaType::fromType<double>());
    for (int r = 0; r < kRows; ++r) {
        const qlonglong a = next(300), b = next(150), d = next(100);
        const QString side = next(2) ? QStringLiteral("D") : QStringLiteral("C");
        // Money in cents, NULL in about a third of the rows; a double NULL in most.
        const QVariant money = next(3) == 0 ? noMoney : QVariant(double(qint64(next(2000000)) - 1000000) / 100.0);
        // Only when next(10) returns 9 is a double present, so about one row in ten carries one.
        const QVariant real = next(10) < 9 ? noMoney : QVariant(double(next(100000)) / 7.0);
        rows << QVariantList{a, b, d, side, money, real};
    }
    const Pivot::TableSource source({{"A", SourceKind::Integer}, {"B", SourceKind::Integer}, {"D", SourceKind::Integer},
                                     {"S", SourceKind::Text}, {"M", SourceKind::Money}, {"R", SourceKind::Double}},
                                    rows);
    // The reference for one finest cell: the money sum in four-decimal units with its non-NULL
    // count, and the double column's sum, minimum, maximum and non-NULL count.
    struct Expected {
        qint64 sum = 0;
        int count = 0;
        double realSum = 0, low = 0, high = 0;
        int reals = 0;
    };
    for (const bool hashed : {false, true}) {
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(std::string(hashed ? "hashed" : "dense") + (filtered ? ", filtered" : ""));
            Cube cube;
            cube.addDimension("A", "A", 0);
            cube.addDimension("B", "B", 0);
            // With 0 the D dimension joins A and B on the rows, and their members multiply past
            // the dense limit. With 2, D stays off the rows, its rows merge into the A B cells,
            // and the key below leaves it out.
            cube.addDimension("D", "D", hashed ? 0 : 2);
            cube.addDimension("S", "S", 1);
            cube.addSourceField("M", "");
            cube.addFact("M", "M");
            // Contagem, Menor and Maior are extra source fields that read M or R; the checks below
            // compare them with the count, minimum and maximum.
            cube.addSourceField("Contagem", "M");
            cube.setAggregation("Contagem", 1);
            cube.addFact("Contagem", "");
            cube.addSourceField("R", "");
            cube.addFact("R", "R");
            cube.addSourceField("Menor", "R");
            cube.setAggregation("Menor", 2);
            cube.addFact("Menor", "");
            cube.addSourceField("Maior", "R");
            cube.setAggregation("Maior", 3);
            cube.addFact("Maior", "");
            cube.open(source);
            if (filtered) {
                const int b = cube.dimensionIndex("B");
                cube.setFilterMode(b, Pivot::MemberFilterKeep);
                // Keeps every third B member, 0 to 147, which matches the skip of B values not
                // divisible by 3 in the walk below.
                for (qlonglong keep = 0; keep < 150; keep += 3)
                    cube.addFilterValue(b, keep);
                cube.applyFilters();
            }

            // The finest cells by their members' values ("a b [d] side").
            std::map<QString, Expected> expected;
            for (const QVariantList &row : rows) {
                if (filtered && row[1].toLongLong() % 3 != 0)
                    continue;
                QStringList key{row[0].toString(), row[1].toString()};
                if (hashed)
                    key << row[2].toString();
                key << row[3].toString();
                Expected &e = expected[key.join(QLatin1Char(' '))];
                if (!row[4].isNull()) {
                    // Converts money to four-decimal units, so 12,34 becomes 123400; rounding
                    // absorbs the double's error.
                    e.sum += qRound64(row[4].toDouble() * 10000);
                    ++e.count;
                }
                if (!row[5].isNull()) {
                    const double v = row[5].toDouble();
                    e.realSum += v;
                    // The first non-NULL double sets both bounds; later values only widen them.
                    e.low = e.reals == 0 ? v : std::min(e.low, v);
                    e.high = e.reals == 0 ? v : std::max(e.high, v);
                    ++e.reals;
                }
            }

            // Every finest cell the cube shows, by its members' values.
            const int rowLevels = hashed ? 3 : 2;
            auto valueOf = [&](Axis axis, int position, int level) {
                const int d = cube.axisDimensions(axis)[size_t(level)];
                return cube.dimension(d).members[size_t(cube.memberAt(axis, position, level))].value;
            };
            size_t cells = 0;
            for (int r = 0; r < cube.rowCount(); ++r) {
                // Only member rows at the finest depth and member columns are compared; subtotal
                // and total rows roll these up and are covered elsewhere.
                if (cube.rowPosition(r).kind != Cube::PositionKind::Member || cube.rowPosition(r).depth != rowLevels)
                    continue;
                for (int c = 0; c < cube.columnCount(); ++c) {
                    if (cube.columnPosition(c).kind != Cube::PositionKind::Member)
                        continue;
                    QStringList key;
                    for (int level = 0; level < rowLevels; ++level)
                        key << valueOf(Axis::Rows, r, level).toString();
                    key << valueOf(Axis::Columns, c, 0).toString();
                    const Pivot::CellValue v = cube.cell(r, c);
                    const auto it = expected.find(key.join(QLatin1Char(' ')));
                    const std::string fact = cube.fact(cube.columnPosition(c).fact).name.toStdString();
                    if (it == expected.end()) {
                        // A combination with no source rows must show no value for any fact.
                        EXPECT_FALSE(v.present) << fact;
                        continue;
                    }
                    const Expected &e = it->second;
                    ++cells;
                    if (fact == "M") {
                        // A cell whose money values are all NULL must be absent, not zero.
                        EXPECT_EQ(v.present, e.count > 0);
                        EXPECT_EQ(v.present ? v.units : 0, e.sum);
                    } else if (fact == "Contagem") {
                        // The count is held in the same units as money, 10000 per row counted.
                        EXPECT_EQ(v.units, qint64(e.count) * 10000);
                    } else {
                        EXPECT_EQ(v.present, e.reals > 0) << fact;
                        const double want = fact == "R" ? e.realSum : fact == "Menor" ? e.low : e.high;
                        EXPECT_EQ(v.present ? v.real : 0.0, want) << fact;
                    }
                }
            }
            // Each expected cell is met once per fact column, five facts in all, so the visit
            // count must be exactly five times the number of expected cells.
            EXPECT_EQ(cells, expected.size() * 5);
        }
    }
}

TEST_F(PivotTest, SettingsAddressedToMissingFactsFail)
{
    Cube cube;
    declare(cube);
    EXPECT_THROW(cube.factByName("Nada"), RunTimeError);
    EXPECT_THROW(cube.addFact("Valor", "VL_MOV"), RunTimeError);
    EXPECT_THROW(cube.setAggregation("Nada", 1), RunTimeError);
    EXPECT_THROW(cube.addDatePart("AnoX", "Nada", 1, 2), RunTimeError);
    // The colour conversion swaps the lowest and highest bytes: 0x0000ff becomes 0xff0000, and
    // 0xff0000 becomes 0x0000ff.
    EXPECT_EQ(Pivot::rgbFromWindowsColour(255), 0xff0000u);
    EXPECT_EQ(Pivot::rgbFromWindowsColour(0xff0000), 0x0000ffu);
}

} // namespace
