// The stored layout: what it keeps restores the same grid over the same data, its document opens
// with the format name and version, and every document it cannot take raises before a cube is
// touched.
#include "pivot_fixture.h"
#include "platform/core/run_time_error.h"
#include "platform/pivot/pivot_layout_json.h"

#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

using Pivot::Axis;
using Pivot::Placement;

// Builds a text picture of the whole grid. The first line joins, per column, its column-member
// captions with '/', then ':' and the fact's caption (empty when the column has no fact). Each
// following line holds one row's captions at every row level, then its cell texts, all joined with
// '|'. Two equal lists mean equal captions, order and formatted cells.
QStringList allCells(const Pivot::Cube &cube)
{
    QStringList out;
    for (int r = 0; r < cube.rowCount(); ++r) {
        QStringList line;
        for (int level = 0; level < int(cube.axisDimensions(Axis::Rows).size()); ++level)
            line << cube.caption(Axis::Rows, r, level);
        for (int c = 0; c < cube.columnCount(); ++c)
            line << cube.cellText(r, c);
        out << line.join(QLatin1Char('|'));
    }
    QStringList header;
    for (int c = 0; c < cube.columnCount(); ++c) {
        QStringList path;
        for (int level = 0; level < int(cube.axisDimensions(Axis::Columns).size()); ++level)
            path << cube.caption(Axis::Columns, c, level);
        const int fact = cube.columnPosition(c).fact;
        header << path.join(QLatin1Char('/')) + QLatin1Char(':') + (fact >= 0 ? cube.fact(fact).caption : QString());
    }
    out.prepend(header.join(QLatin1Char('|')));
    return out;
}

// Each test starts from the fixture's declaration plus a MesData date part over the Data
// dimension, opened on the movement rows. The rows are kept in `source` so a second cube can be
// opened over the very same data.
class StoredLayoutTest : public PivotTest {
protected:
    void SetUp() override
    {
        PivotTest::SetUp();
        declare(cube);
        cube.addDatePart("MesData", "Data", 3, 3);
        cube.open(source);
    }

    // A layout the user changed every way the layout keeps.
    void rearrange()
    {
        // Every change below is something the stored layout keeps, so a round trip that drops any
        // of them shows up in the comparisons.
        cube.setPlacement(cube.dimensionIndex("Tipo"), Placement::Rows, 0);
        cube.setPlacement(cube.dimensionIndex("MesData"), Placement::Columns);
        // Each exchange swaps the axes, so three calls leave them exchanged; the round trip test
        // checks axesExchanged() on the reopened cube.
        cube.exchangeAxes();
        cube.exchangeAxes();
        cube.exchangeAxes(); // odd: exchanged
        cube.setTreeDisplay(true);
        cube.expandToDepth(Axis::Columns, 1);
        // The Venda column must exist once the columns are open to depth 1; the assert keeps
        // setExpanded from being given a negative position.
        ASSERT_GE(cube.findColumn({"Venda"}, "Valor"), 0);
        cube.setExpanded(Axis::Columns, cube.findColumn({"Venda"}, "Valor"), true);
        // Keep mode with branches 1 and 2 leaves branch 3 and the row without a branch out;
        // applyFilters makes the filter take effect.
        cube.setFilterMode(cube.dimensionIndex("Filial"), Pivot::MemberFilterKeep);
        cube.addFilterValue(cube.dimensionIndex("Filial"), QVariant(1LL));
        cube.addFilterValue(cube.dimensionIndex("Filial"), QVariant(2LL));
        cube.applyFilters();
        // Caption, format, colour and bold are all fact attributes the layout writes; the
        // one-decimal format also changes the cell texts that allCells compares.
        Pivot::Fact &value = cube.factByName("Valor");
        value.caption = "Valor do movimento";
        value.format = "#,##0.0";
        value.colour = 0xFF0000;
        value.hasColour = true;
        value.bold = true;
        cube.factByName("Maior").visible = false;
        // The formula names Valor in braces; the bad-document cases rename it or break its syntax.
        // recompute brings the cells up to date with all the changes above.
        cube.addCalculatedFact("Dobro", "{Valor} * 2");
        cube.recompute();
    }

    Pivot::TableSource source = movementRows();
    Pivot::Cube cube;
};

// Writes the rearranged layout, lays it over a fresh cube holding the same data, and expects the
// same cells, flags and depth, and a byte-identical document when the result is written again.
TEST_F(StoredLayoutTest, ReopensTheSameGridOverTheSameDataAndWritesTheSameBytes)
{
    rearrange();
    const QByteArray bytes = Pivot::writeLayout(cube);
    ASSERT_GT(cube.columnCount(), 0);

    Pivot::Cube data;
    declare(data); // the data as a fresh load holds it, in the load's own arrangement
    data.addDatePart("MesData", "Data", 3, 3);
    data.open(source);
    const Pivot::Cube reopened = Pivot::cubeWithLayout(Pivot::readLayout(bytes), data);

    EXPECT_EQ(allCells(reopened), allCells(cube));
    EXPECT_TRUE(reopened.axesExchanged());
    EXPECT_TRUE(reopened.treeDisplay());
    EXPECT_EQ(reopened.openDepth(Axis::Columns), 1);
    // Writing the reopened cube must give the same bytes, so writing is deterministic and nothing
    // is lost or reordered.
    EXPECT_EQ(Pivot::writeLayout(reopened), bytes);
}

TEST_F(StoredLayoutTest, DocumentStartsWithItsFormatNameAndVersion)
{
    const QByteArray bytes = Pivot::writeLayout(cube);
    // The prefix fixes the member order and the four-space indentation as well as the format name
    // and version.
    EXPECT_TRUE(bytes.startsWith("{\n    \"format\": \"quendral-pivot-layout\",\n    \"version\": 1,\n")) << bytes.left(80).toStdString();
    // "100,05" is the first row's value in Brazilian notation; it must not appear because the
    // layout stores no cell texts.
    EXPECT_FALSE(bytes.contains("100,05")); // no data
    QJsonParseError error;
    QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
}

// One way to spoil a good document; `name` also becomes the test's name.
struct BadLayoutCase {
    const char *name;
    std::function<QByteArray(const QByteArray &good)> spoil;
};

class BadLayoutTest : public StoredLayoutTest, public ::testing::WithParamInterface<BadLayoutCase> {
protected:
    void SetUp() override { StoredLayoutTest::SetUp(); }
};

// Replaces only the first occurrence of `from`. If `from` is absent, the EXPECT fails the case,
// since an unspoiled document would load without an error.
QByteArray replaced(QByteArray bytes, const char *from, const char *to)
{
    const qsizetype at = bytes.indexOf(from);
    EXPECT_GE(at, 0) << from;
    return bytes.replace(at, qsizetype(strlen(from)), to);
}

// Every spoiled document must raise a RunTimeError with a description, and the cube given as data
// must keep every cell it had.
TEST_P(BadLayoutTest, RaisesBeforeAnyCubeIsTouched)
{
    rearrange();
    const QStringList before = allCells(cube);
    const QByteArray bad = GetParam().spoil(Pivot::writeLayout(cube));
    try {
        // The cube itself serves as the data, so any part of the layout applied before the error
        // would show in the comparison below.
        const Pivot::Cube reopened = Pivot::cubeWithLayout(Pivot::readLayout(bad), cube);
        FAIL() << "no error for " << GetParam().name;
    } catch (const RunTimeError &error) {
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_EQ(allCells(cube), before);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, BadLayoutTest,
    ::testing::Values(
        BadLayoutCase{"RandomBytes",
                      [](const QByteArray &) {
                          // The fixed seed gives the same 512 bytes on every run, so the case is
                          // repeatable.
                          QByteArray b(512, '\0');
                          QRandomGenerator gen(7);
                          for (char &c : b)
                              c = char(gen.bounded(256));
                          return b;
                      }},
        BadLayoutCase{"Truncated", [](const QByteArray &good) { return good.left(good.size() / 2); }},
        BadLayoutCase{"Empty", [](const QByteArray &) { return QByteArray(); }},
        BadLayoutCase{"AnArray", [](const QByteArray &) { return QByteArray("[1, 2]"); }},
        BadLayoutCase{"AnotherFormat",
                      [](const QByteArray &good) { return replaced(good, "quendral-pivot-layout", "another-layout"); }},
        BadLayoutCase{"NewerVersion",
                      [](const QByteArray &good) { return replaced(good, "\"version\": 1", "\"version\": 2"); }},
        BadLayoutCase{"VersionAsText",
                      [](const QByteArray &good) { return replaced(good, "\"version\": 1", "\"version\": \"1\""); }},
        BadLayoutCase{"UnknownFactKind",
                      [](const QByteArray &good) { return replaced(good, "\"kind\": \"stored\"", "\"kind\": \"guessed\""); }},
        BadLayoutCase{"UnknownDimensionKind",
                      [](const QByteArray &good) { return replaced(good, "\"kind\": \"plain\"", "\"kind\": \"round\""); }},
        BadLayoutCase{"UnknownValueKind",
                      [](const QByteArray &good) {
                          // Puts an object with an unknown member first in the first "values"
                          // array.
                          return replaced(good, "\"values\": [\n", "\"values\": [\n{\"money\": 1},\n");
                      }},
        BadLayoutCase{"MissingMember",
                      [](const QByteArray &good) { return replaced(good, "\"treeDisplay\"", "\"treeDisplayed\""); }},
        BadLayoutCase{"PlacementOutOfRange",
                      [](const QByteArray &good) { return replaced(good, "\"placement\": 0", "\"placement\": 7"); }},
        BadLayoutCase{"AreaOrderNamesNoDimension",
                      [](const QByteArray &good) { return replaced(good, "\"areaOrder\": [\n        \"", "\"areaOrder\": [\n        \"X"); }},
        BadLayoutCase{"ColumnTheDataLacks",
                      [](const QByteArray &good) { return replaced(good, "\"column\": \"DS_TIPO\"", "\"column\": \"DS_OUTRO\""); }},
        BadLayoutCase{"FieldColumnTheDataLacks",
                      [](const QByteArray &good) { return replaced(good, "\"column\": \"VL_MOV\"", "\"column\": \"VL_OUTRO\""); }},
        BadLayoutCase{"FormulaNoLongerResolves",
                      [](const QByteArray &good) { return replaced(good, "{Valor} * 2", "{Valor antigo} * 2"); }},
        BadLayoutCase{"FormulaSyntax",
                      [](const QByteArray &good) { return replaced(good, "{Valor} * 2", "{Valor} * * 2"); }}),
    [](const ::testing::TestParamInfo<BadLayoutCase> &info) { return std::string(info.param.name); });

// Open members are stored by value, not by member code, so a layout applied to different data
// still opens the same member.
TEST_F(StoredLayoutTest, OpenMembersAreKeptByValueSoOtherDataStillOpensThem)
{
    // Rows are closed to depth 0 first, so only the setExpanded below opens a member; Tipo becomes
    // a second row level.
    cube.expandToDepth(Axis::Rows, 0);
    cube.setPlacement(cube.dimensionIndex("Tipo"), Placement::Rows);
    cube.setExpanded(Axis::Rows, cube.findRow({"2"}), true);
    const QByteArray bytes = Pivot::writeLayout(cube);

    // Other data: branch 1 is gone, so every member code moves.
    Pivot::TableSource fewer({{"CD_FILIAL", Pivot::SourceKind::Integer}, {"DS_TIPO", Pivot::SourceKind::Text},
                              {"TP_TRANSA", Pivot::SourceKind::Text}, {"DT_MOV", Pivot::SourceKind::Date},
                              {"VL_MOV", Pivot::SourceKind::Money}, {"QT_MOV", Pivot::SourceKind::Double}},
                             {{2LL, "Venda", "D", QDate(2026, 1, 1), 5.0, 1.0}, {3LL, "Compra", "D", QDate(2026, 1, 1), 7.0, 1.0}});
    Pivot::Cube data;
    declare(data);
    data.addDatePart("MesData", "Data", 3, 3);
    data.open(fewer);
    const Pivot::Cube reopened = Pivot::cubeWithLayout(Pivot::readLayout(bytes), data);
    // Branch 2 was open, so its Venda child shows; branch 3 was not, so its Compra row is absent.
    EXPECT_GE(reopened.findRow({"2", "Venda"}), 0);
    EXPECT_LT(reopened.findRow({"3", "Compra"}), 0);
}

} // namespace
