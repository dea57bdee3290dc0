/*
 * Tests the grid routines on two kinds of grid. One is FlexGridModel, whose rows are tab-separated
 * text with row 0 as the header and zero-width columns hidden. The other is an EditableArrayGrid
 * bound to an ArrayGrid whose rows and columns count from 1. The tests cover clearing, filtered
 * column sums, alternating row colours, copying to the clipboard and committing pending edits.
 * They also cover copies that run out of memory and input that arrives while a copy runs. Message
 * boxes are answered by ScriptedMessageBoxes or a handler set with setMessageBoxHandler, and the
 * hourglass state is read through hourglassShown.
 */
#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "platform/core/run_time_error.h"
#include "test_support.h"
#include "user_input.h"
#include "window_system_input.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <new>

namespace {
// Reads the system clipboard's text.
QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Puts known text on the clipboard so a test can tell whether a routine replaced or emptied it.
void fillClipboard()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("previous contents"));
}

// A small review grid: 5 columns, column 2 hidden, a header, two entry rows and a subtotal row.
void fillReviewGrid(FlexGridModel &grid)
{
    // setRows(1) leaves only the header; each addItem appends a row whose cells come from the
    // tab-separated text. Width 0 hides column 2. The last row is a subtotal with empty leading
    // cells.
    grid.setCols(5);
    grid.setRows(1);
    const QStringList header = {QStringLiteral("Filial"), QStringLiteral("Transa"), QStringLiteral("Oculta"),
                                QStringLiteral("Data"), QStringLiteral("Valor")};
    for (int c = 0; c < 5; ++c)
        grid.setTextMatrix(0, c, header[c]);
    grid.setColWidth(2, 0);
    grid.addItem(QStringLiteral("1\tC\tx\t01/02/2024\t1.234,56"));
    grid.addItem(QStringLiteral("1\tD\ty\t01/02/2024\t"));
    grid.addItem(QStringLiteral("\t\t\t Valor total do dia: 01/02/2024\t1.234,56"));
}
} // namespace

// ---- LimpaGrid -------------------------------------------------------------------------------

TEST(LimpaGrid, ZeroKeepsTheHeaderAndOneEmptyRow)
{
    // A fresh grid has two rows (header and one data row), so 49 adds make 51. LimpaGrid with 0
    // keeps the header text and leaves one blank data row.
    FlexGridModel grid;
    grid.setCols(3);
    grid.setTextMatrix(0, 1, QStringLiteral("Conta"));
    for (int i = 0; i < 49; ++i)
        grid.addItem(QStringLiteral("a\tb\tc"));
    grid.setTextMatrix(1, 2, QStringLiteral("first row"));
    ASSERT_EQ(grid.rows(), 51);
    LimpaGrid(grid, 0);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("Conta"));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid.textMatrix(1, c), QString());
}

// The count includes the header: 5 gives the header plus four blank rows.
TEST(LimpaGrid, AGivenCountLeavesThatManyEmptyRows)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.addItem(QStringLiteral("a\tb"));
    LimpaGrid(grid, 5);
    EXPECT_EQ(grid.rows(), 5);
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(grid.textMatrix(r, 0) + grid.textMatrix(r, 1), QString());
}

// ---- SomaColunaGrid --------------------------------------------------------------------------

struct SumCase {
    // Mode 0 keeps rows whose trimmed column-0 text equals valorFiltro, and a blank filter keeps
    // every row. Mode -1 keeps rows whose row data is 1.
    const char *name;
    qint16 modoFiltro;
    const char *valorFiltro;
    double expected;
};

class SomaColunaGridTest : public ::testing::TestWithParam<SumCase> {};

// Column 4 values are parsed in the regional format ("1.234,56" gives 1234.56). The header, the
// text subtotal and the empty cell add nothing. Filter "3" matches row 1 and row 2 (" 3 " after
// trimming) but not "33", giving 1234.56 + 10. Rows 2 and 3 carry row data 1, so mode -1 gives 10
// + 100.5.
TEST_P(SomaColunaGridTest, CountsRegionalNumbersOfTheRowsThatPassTheFilter)
{
    FlexGridModel grid;
    grid.setCols(5);
    grid.setRows(1);
    grid.setTextMatrix(0, 4, QStringLiteral("123"));   // the header never counts
    grid.addItem(QStringLiteral("3\t\t\t\t1.234,56"));
    grid.addItem(QStringLiteral(" 3 \t\t\t\t10"));
    grid.addItem(QStringLiteral("33\t\t\t\t100,5"));
    grid.addItem(QStringLiteral("\t\t\t\t Valor total do dia: 01/02/2024"));
    grid.addItem(QStringLiteral("3\t\t\t\t"));
    grid.addItem(QStringLiteral("4\t\t\t\t-0,06"));
    grid.setRowData(2, 1);
    grid.setRowData(3, 1);
    const SumCase &c = GetParam();
    // EXPECT_NEAR is used because decimal fractions such as 1234.56 and -0.06 do not add up
    // exactly in double.
    EXPECT_NEAR(SomaColunaGrid(grid, 4, c.modoFiltro, QString::fromUtf8(c.valorFiltro), 0), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SomaColunaGridTest,
    ::testing::Values(SumCase{"NoFilter", 0, "", 1234.56 + 10 + 100.5 - 0.06},
                      SumCase{"BlankFilterIsNoFilter", 0, "   ", 1234.56 + 10 + 100.5 - 0.06},
                      SumCase{"FilterMatchesTrimmedCellExactly", 0, "3", 1234.56 + 10},
                      SumCase{"FilterWithoutMatch", 0, "9", 0},
                      SumCase{"RowDataMode", -1, "", 10 + 100.5}),
    [](const ::testing::TestParamInfo<SumCase> &info) { return std::string(info.param.name); });

// ---- ColoreLinhasGrid ------------------------------------------------------------------------

namespace {
// Collects the background of column 0 from row 1 down, skipping the header.
QList<QColor> firstColumnColours(const FlexGridModel &grid)
{
    QList<QColor> colours;
    for (int r = 1; r < grid.rows(); ++r)
        colours.append(grid.backColor(r, 0));
    return colours;
}
} // namespace

// Starting at row 1, rows 1 to 5 alternate white and light blue across every column, with no bold
// and no hourglass left shown. Running the routine again on the coloured grid turns every row
// white.
TEST(ColoreLinhasGrid, AlternatesWhiteAndBlueFromTheFirstRowAndUndoesOnASecondRun)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setRows(6);
    const QColor w = GridColors::white(), b = GridColors::lightBlue();
    ColoreLinhasGrid(grid, 0, 1, false);
    EXPECT_EQ(firstColumnColours(grid), (QList<QColor>{w, b, w, b, w}));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid.backColor(4, c), b);
    EXPECT_FALSE(grid.fontBold(5, 0));
    EXPECT_FALSE(hourglassShown());

    ColoreLinhasGrid(grid, 0, 1, false);
    EXPECT_EQ(firstColumnColours(grid), (QList<QColor>{w, w, w, w, w}));
}

// With the highlight flag, the last row (5) becomes light yellow and bold, while row 4 stays blue
// and plain. Cells already in the kept green are not recoloured. Text on every row is set to
// black, replacing the red on row 3.
TEST(ColoreLinhasGrid, HighlightsTheLastRowKeepsGreenCellsAndBlackensText)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setRows(6);
    grid.setBackColor(2, 1, GridColors::keptGreen());
    grid.setBackColor(5, 2, GridColors::keptGreen());
    for (int c = 0; c < 3; ++c)
        grid.setForeColor(3, c, Qt::red);
    ColoreLinhasGrid(grid, 1, 1, true);
    const QColor w = GridColors::white(), b = GridColors::lightBlue(), y = GridColors::lightYellow();
    EXPECT_EQ(firstColumnColours(grid), (QList<QColor>{w, b, w, b, y}));
    EXPECT_EQ(grid.backColor(2, 1), GridColors::keptGreen());
    EXPECT_EQ(grid.backColor(5, 2), GridColors::keptGreen());
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(grid.fontBold(5, c));
        EXPECT_EQ(grid.foreColor(3, c), QColor(0, 0, 0));
        EXPECT_EQ(grid.foreColor(2, c), QColor(0, 0, 0));
    }
    EXPECT_FALSE(grid.fontBold(4, 0));
}

// Colouring starts at row 3, with white again first, so rows 1 and 2 keep their red.
TEST(ColoreLinhasGrid, StartsAtTheGivenRowAndLeavesEarlierOnesAlone)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.setRows(5);
    grid.setBackColor(1, 0, Qt::red);
    grid.setBackColor(2, 0, Qt::red);
    ColoreLinhasGrid(grid, 0, 3, false);
    EXPECT_EQ(firstColumnColours(grid),
              (QList<QColor>{QColor(Qt::red), QColor(Qt::red), GridColors::white(), GridColors::lightBlue()}));
}

// ---- CopiaGridParaMemoria ----------------------------------------------------------------------

TEST(CopiaGridParaMemoria, CopiesVisibleColumnsWithTabsAndCrLfByteForByte)
{
    // Hidden columns are left out unless the second argument is true. Cells are joined by tabs and
    // every row, the header included, ends in CR LF.
    FlexGridModel grid;
    fillReviewGrid(grid);
    const QString expected = QStringLiteral("Filial\tTransa\tData\tValor\r\n"
                                            "1\tC\t01/02/2024\t1.234,56\r\n"
                                            "1\tD\t01/02/2024\t\r\n"
                                            "\t\t Valor total do dia: 01/02/2024\t1.234,56\r\n");
    EXPECT_EQ(flexGridCopyText(grid, false).value(), expected);

    const QString withHidden = QStringLiteral("Filial\tTransa\tOculta\tData\tValor\r\n"
                                              "1\tC\tx\t01/02/2024\t1.234,56\r\n"
                                              "1\tD\ty\t01/02/2024\t\r\n"
                                              "\t\t\t Valor total do dia: 01/02/2024\t1.234,56\r\n");
    EXPECT_EQ(flexGridCopyText(grid, true).value(), withHidden);

    // ScriptedMessageBoxes records each box shown; a successful copy shows exactly one, an
    // information box.
    ScriptedMessageBoxes boxes;
    fillClipboard();
    CopiaGridParaMemoria(grid, false);
    EXPECT_EQ(clipboardText(), expected);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Os dados foram copiados para memória."));
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Information);
}

// Column 2 is hidden, yet each line still ends with a tab after column 1's cell before the CR LF:
// "A\tB\t\r\n".
TEST(CopiaGridParaMemoria, AHiddenLastColumnLeavesTheTabAfterTheCellBeforeIt)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setColWidth(2, 0);
    grid.setTextMatrix(0, 0, QStringLiteral("A"));
    grid.setTextMatrix(0, 1, QStringLiteral("B"));
    grid.setTextMatrix(1, 1, QStringLiteral("b"));
    EXPECT_EQ(flexGridCopyText(grid, false).value(), QStringLiteral("A\tB\t\r\n\tb\t\r\n"));
}

// The only text is column 0's "1" and blanks in column 2, so there is nothing to copy. The copy
// shows a warning, empties the clipboard and removes the hourglass the caller had shown.
TEST(CopiaGridParaMemoria, TextOnlyInColumnZeroWarnsAndEmptiesTheClipboard)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setTextMatrix(0, 0, QStringLiteral("Filial"));
    grid.setTextMatrix(1, 0, QStringLiteral("1"));
    grid.setTextMatrix(1, 2, QStringLiteral("   "));
    EXPECT_FALSE(flexGridCopyText(grid, false).has_value());

    ScriptedMessageBoxes boxes;
    fillClipboard();
    MostraAmpulheta();
    CopiaGridParaMemoria(grid, false);
    EXPECT_EQ(clipboardText(), QString());
    EXPECT_FALSE(hourglassShown());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Grid não possui registros para serem copiados para a memória."));
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Warning);

    // A text in a hidden column still counts as something to copy.
    grid.setColWidth(2, 0);
    grid.setTextMatrix(1, 2, QStringLiteral("hidden"));
    EXPECT_EQ(flexGridCopyText(grid, false).value(), QStringLiteral("Filial\t\t\r\n1\t\t\r\n"));
}

// On success the hourglass is left as the caller set it, unlike the failure paths. It is removed
// afterwards so it does not carry into later tests.
TEST(CopiaGridParaMemoria, LeavesTheHourglassAsTheCallerSetIt)
{
    FlexGridModel grid;
    fillReviewGrid(grid);
    ScriptedMessageBoxes boxes;
    MostraAmpulheta();
    CopiaGridParaMemoria(grid, false);
    EXPECT_TRUE(hourglassShown());
    RetiraAmpulheta();
}

// ---- editable grid arrays ----------------------------------------------------------------------

namespace {
// The captions fix the grid's column count, which InicializaArrayGrid then reads.
struct ArrayGridFixture {
    EditableArrayGrid view;
    ArrayGrid array;
    explicit ArrayGridFixture(const QStringList &captions) { view.grid()->setColumns(captions); }
};
} // namespace

// With 4 captions and 10 rows, colunas becomes 4 and the array is resized to 10 by 4 with its old
// contents cleared. The array is bound to the grid, which shows 10 rows with appearance 2. Array
// row 2, column 1 appears at model index (1, 0), since the array counts from 1 and the model from
// 0.
TEST(InicializaArrayGrid, SizesTheArrayToTheGridsColumnsAndBindsIt)
{
    ArrayGridFixture f({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    f.array.redim(2, 2);
    f.array.setValue(1, 1, QStringLiteral("old"));
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 10, colunas, -1);
    EXPECT_EQ(colunas, 4);
    EXPECT_EQ(f.array.upperBound(1), 10);
    EXPECT_EQ(f.array.upperBound(2), 4);
    EXPECT_TRUE(f.array.isEmpty(1, 1));
    EXPECT_EQ(f.view.grid()->array(), &f.array);
    EXPECT_EQ(f.view.grid()->appearance(), 2);
    EXPECT_EQ(f.view.grid()->rowCount(), 10);

    f.array.setValue(2, 1, QStringLiteral("row 2, column 1"));
    f.view.grid()->refresh();
    EXPECT_EQ(f.view.grid()->index(1, 0).data().toString(), QStringLiteral("row 2, column 1"));
}

// Array column 2 shows in view column 1, so its stored 20 displays as LOJA while translation is
// on. The requested 3 combo items become 5. An empty list leaves the former list and its
// validation in place. A new list without translation shows the raw "20" and takes the requested
// 12.
TEST(CarregaValoresColunaGrid, ValueListReplacesTheFormerOneUnlessThereAreNoRows)
{
    ArrayGridFixture f({QStringLiteral("Código"), QStringLiteral("Centro de Custo")});
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 2, colunas, 0);
    f.array.setValue(1, 2, 20);
    applyColumnValueList(*f.view.grid(), 1, {{10, QStringLiteral("ADM")}, {20, QStringLiteral("LOJA")}}, true, 3);
    const GridValueList &list = f.view.grid()->valueList(1);
    EXPECT_EQ(list.items.size(), 2);
    EXPECT_EQ(list.presentation, 2);
    EXPECT_TRUE(list.translate);
    EXPECT_TRUE(list.validate);
    EXPECT_EQ(list.maxComboItems, 5);   // 5 or less keeps the control's own count
    EXPECT_EQ(f.view.grid()->cellText(1, 1), QStringLiteral("LOJA"));

    applyColumnValueList(*f.view.grid(), 1, {}, false, 12);
    EXPECT_EQ(f.view.grid()->valueList(1).items.size(), 2);
    EXPECT_TRUE(f.view.grid()->valueList(1).validate);

    applyColumnValueList(*f.view.grid(), 1, {{30, QStringLiteral("FABRICA")}}, false, 12);
    EXPECT_EQ(f.view.grid()->valueList(1).items.size(), 1);
    EXPECT_EQ(f.view.grid()->valueList(1).maxComboItems, 12);
    EXPECT_EQ(f.view.grid()->cellText(1, 1), QStringLiteral("20"));
}

// The text is in the open editor but not yet committed. ConfirmaEdicaoGrid writes it to model cell
// (2, 0), which is array row 3, column 1.
TEST(ConfirmaEdicaoGrid, APendingEditReachesTheArray)
{
    ArrayGridFixture f({QStringLiteral("A"), QStringLiteral("B")});
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 3, colunas, 0);
    f.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    const QModelIndex cell = f.view.grid()->index(2, 0);
    f.view.setCurrentIndex(cell);
    f.view.edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(f.view.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed, not committed"));
    ConfirmaEdicaoGrid(f.view);
    EXPECT_EQ(f.array.value(3, 1).toString(), QStringLiteral("typed, not committed"));
    ConfirmaEdicaoGrid(f.view);   // no edit open: nothing happens
}

// ---- CopiaTDBGridParaMemoria -------------------------------------------------------------------

TEST(CopiaTDBGridParaMemoria, ThreeRowsWithAHiddenColumnByteForByte)
{
    // The line break in a caption is replaced by a space, and column 2 is hidden. The number 2.5
    // is written regionally as "2,5". The empty third row is still copied, and the text ends with
    // an extra LF after its CR LF.
    ArrayGridFixture f({QStringLiteral("Código"), QStringLiteral("Nome\r\ncliente"), QStringLiteral("Oculta"),
                        QStringLiteral("Reduzida")});
    f.view.grid()->setColumnVisible(2, false);
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 3, colunas, 0);
    f.array.setValue(1, 1, QStringLiteral("000001"));
    f.array.setValue(1, 2, QStringLiteral("ANA"));
    f.array.setValue(1, 3, QStringLiteral("secret"));
    f.array.setValue(1, 4, 1234);
    f.array.setValue(2, 1, QStringLiteral("000002"));
    f.array.setValue(2, 4, 2.5);

    const QString expected = QStringLiteral("Código\tNome cliente\tReduzida\r\n"
                                            "000001\tANA\t1234\r\n"
                                            "000002\t\t2,5\r\n"
                                            "\t\t\r\n\n");
    EXPECT_EQ(arrayGridCopyText(*f.view.grid(), f.array, false).value(), expected);
    EXPECT_EQ(arrayGridCopyText(*f.view.grid(), f.array, true).value(),
              QStringLiteral("Código\tNome cliente\tOculta\tReduzida\r\n"
                             "000001\tANA\tsecret\t1234\r\n"
                             "000002\t\t\t2,5\r\n"
                             "\t\t\t\r\n\n"));

    // The clipboard receives the text only after the confirmation was closed.
    fillClipboard();
    QStringList seen;
    QString clipboardWhileShown = QStringLiteral("unset");
    const MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest &request) {
        seen.append(request.text);
        clipboardWhileShown = clipboardText();
        return MessageBoxAnswer::Ok;
    });
    CopiaTDBGridParaMemoria(f.view, f.array, false);
    setMessageBoxHandler(previous);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Os dados foram copiados para memória.")});
    EXPECT_EQ(clipboardWhileShown, QString());
    EXPECT_EQ(clipboardText(), expected);
    EXPECT_FALSE(hourglassShown());
}

// With a single data row, both the header and that row end in CR LF followed by an extra LF. A
// stored 0 counts as data.
TEST(CopiaTDBGridParaMemoria, ASingleRowGetsTheExtraLineFeedOnTheHeaderToo)
{
    ArrayGridFixture f({QStringLiteral("A"), QStringLiteral("B")});
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 1, colunas, 0);
    f.array.setValue(1, 1, 0);   // an assigned number counts, even 0
    EXPECT_EQ(arrayGridCopyText(*f.view.grid(), f.array, false).value(), QStringLiteral("A\tB\r\n\n0\t\r\n\n"));
}

// The value list's display text "07 - ENVIO" is copied instead of the stored "7".
TEST(CopiaTDBGridParaMemoria, DisplayTextsOfValueListsAreCopied)
{
    ArrayGridFixture f({QStringLiteral("Tipo"), QStringLiteral("Reduzida")});
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 2, colunas, 0);
    applyColumnValueList(*f.view.grid(), 0, {{QStringLiteral("7"), QStringLiteral("07 - ENVIO")}}, true, 0);
    f.array.setValue(1, 1, QStringLiteral("7"));
    f.array.setValue(1, 2, QStringLiteral("55"));
    EXPECT_EQ(arrayGridCopyText(*f.view.grid(), f.array, false).value(),
              QStringLiteral("Tipo\tReduzida\r\n07 - ENVIO\t55\r\n\t\r\n\n"));
}

// The first array column holds only blanks, so text in column 2 alone is not enough to copy.
TEST(CopiaTDBGridParaMemoria, NothingInTheFirstArrayColumnWarnsAndEmptiesTheClipboard)
{
    ArrayGridFixture f({QStringLiteral("A"), QStringLiteral("B")});
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 3, colunas, 0);
    f.array.setValue(1, 1, QStringLiteral("   "));
    f.array.setValue(2, 2, QStringLiteral("only column 2"));
    EXPECT_FALSE(arrayGridCopyText(*f.view.grid(), f.array, false).has_value());

    ScriptedMessageBoxes boxes;
    fillClipboard();
    CopiaTDBGridParaMemoria(f.view, f.array, false);
    EXPECT_EQ(clipboardText(), QString());
    EXPECT_FALSE(hourglassShown());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Grid não possui registros para serem copiados para a memória."));
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Warning);
}

// The editor's uncommitted text is committed to the array before the copy reads it, so "typed"
// reaches the clipboard.
TEST(CopiaTDBGridParaMemoria, CommitsThePendingEditBeforeCopying)
{
    ArrayGridFixture f({QStringLiteral("A")});
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 1, colunas, 0);
    f.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    const QModelIndex cell = f.view.grid()->index(0, 0);
    f.view.setCurrentIndex(cell);
    f.view.edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(f.view.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    ScriptedMessageBoxes boxes;
    CopiaTDBGridParaMemoria(f.view, f.array, false);
    EXPECT_EQ(clipboardText(), QStringLiteral("A\r\n\ntyped\r\n\n"));
}

// ---- a copy that runs out of memory ------------------------------------------------------------

namespace {
// A pause between rows that fails to allocate on its second call, as a copy of a huge grid would
// fail half-way.
std::function<void()> allocationFailsOnSecondRow()
{
    // The shared counter makes every copy of the returned function count the same calls.
    auto calls = std::make_shared<int>(0);
    return [calls] {
        if (++*calls == 2)
            throw std::bad_alloc();
    };
}

// The copy must fail with RunTimeError number 7. It must leave the clipboard empty and the
// hourglass removed, and show no message box.
void expectOutOfMemory(const std::function<void()> &copy)
{
    ScriptedMessageBoxes boxes;
    fillClipboard();
    MostraAmpulheta();
    try {
        copy();
        ADD_FAILURE() << "the copy ended as if it had succeeded";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), 7);
    }
    EXPECT_EQ(clipboardText(), QString()) << "no partial text on the clipboard";
    EXPECT_FALSE(hourglassShown());
    EXPECT_TRUE(boxes.shown().isEmpty()) << "neither the copied nor the no-rows message";
}
} // namespace

TEST(GridCopyOutOfMemory, FlexGridCopyRaisesAndLeavesTheClipboardEmpty)
{
    FlexGridModel grid;
    fillReviewGrid(grid);
    // The third argument is the pause run between rows, which here throws on the second row.
    expectOutOfMemory([&] { CopiaGridParaMemoria(grid, false, allocationFailsOnSecondRow()); });
}

TEST(GridCopyOutOfMemory, ArrayGridCopyRaisesAndLeavesTheClipboardEmpty)
{
    ArrayGridFixture f({QStringLiteral("Código"), QStringLiteral("Nome")});
    qint16 colunas = 0;
    InicializaArrayGrid(f.view, f.array, 3, colunas, 0);
    f.array.setValue(1, 1, QStringLiteral("000001"));
    f.array.setValue(2, 1, QStringLiteral("000002"));
    expectOutOfMemory([&] { CopiaTDBGridParaMemoria(f.view, f.array, false, allocationFailsOnSecondRow()); });
}

// ---- input during a copy -----------------------------------------------------------------------

namespace {
// A window holding a grid beside a text box (with the focus), another text box and a button.
struct CopyWindow {
    // The array an array grid of the window shows; it outlives the grid.
    ArrayGrid array;
    // The window owns the child widgets and layout created with it as parent.
    QWidget window;
    QLineEdit *typed = new QLineEdit(&window);
    QLineEdit *other = new QLineEdit(&window);
    QPushButton *button = new QPushButton(QStringLiteral("Outro"), &window);
    // Counts the button's clicked signals; the test expects it to stay 0 while a copy runs.
    int buttonClicks = 0;
    CopyWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(typed);
        layout->addWidget(other);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &window, [this] { ++buttonClicks; });
    }
};

struct CopyRoad {
    const char *name;
    // Puts a filled grid into the window and returns the copy, the way its window's button runs it.
    std::function<std::function<void()>(CopyWindow &)> setUp;
};

// A flex grid in the window, filled with the review rows.
FlexGrid *addFlexGrid(CopyWindow &w)
{
    // Parented to the window, so the window deletes it.
    auto *grid = new FlexGrid(&w.window);
    w.window.layout()->addWidget(grid);
    fillReviewGrid(*grid->grid());
    return grid;
}

// The same copy is run through the flex grid widget, through its model, and through an array grid
// bound to the window's array.
const CopyRoad kCopyRoads[] = {
    {"FlexGrid",
     [](CopyWindow &w) -> std::function<void()> {
         FlexGrid *grid = addFlexGrid(w);
         return [grid] { CopiaGridParaMemoria(*grid, false); };
     }},
    {"ModelOfAFlexGrid",
     [](CopyWindow &w) -> std::function<void()> {
         FlexGrid *grid = addFlexGrid(w);
         return [grid] { CopiaGridParaMemoria(*grid->grid(), false); };
     }},
    {"ArrayGrid",
     [](CopyWindow &w) -> std::function<void()> {
         auto *grid = new EditableArrayGrid(&w.window);
         w.window.layout()->addWidget(grid);
         grid->grid()->setColumns({QStringLiteral("Código"), QStringLiteral("Nome")});
         qint16 colunas = 0;
         InicializaArrayGrid(*grid, w.array, 3, colunas, 0);
         w.array.setValue(1, 1, QStringLiteral("000001"));
         w.array.setValue(2, 1, QStringLiteral("000002"));
         // The returned copy keeps plain pointers to the grid and the array, so it is valid only
         // while w lives.
         ArrayGrid *array = &w.array;
         return [grid, array] { CopiaTDBGridParaMemoria(*grid, *array, false); };
     }},
};

class InputDuringACopy : public ::testing::TestWithParam<CopyRoad> {};
} // namespace

// The clicks and keys the window system holds for the grid's window while a copy runs (queued as
// the copy lets the screen paint, and as its closing message is answered) are dropped: the button
// is not pressed, nothing is typed, the focus stays in its box. The window is never greyed, and
// takes input again once the copy has ended.
TEST_P(InputDuringACopy, IsDroppedWithoutGreyingTheWindow)
{
    // The zero-delay timer fires only when the copy lets events run, so queuedWhileCopying records
    // whether that happened during the copy. The message handler queues the same input again and
    // records whether the window was disabled at that point.
    CopyWindow w;
    const std::function<void()> copy = GetParam().setUp(w);
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.typed->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(focusedWidget(), w.typed);

    const auto queueInput = [&w] {
        queueWindowClick(w.button);
        queueWindowClick(w.other);
        queueWindowKeys(w.typed, QStringLiteral("12"));
    };
    bool copying = false;
    bool queuedWhileCopying = false;
    bool greyed = false;
    QTimer::singleShot(0, &w.window, [&] {
        queuedWhileCopying = copying;
        queueInput();
    });
    QStringList shown;
    const MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest &request) {
        shown << request.text;
        greyed = !w.window.isEnabled();
        queueInput();
        return MessageBoxAnswer::Ok;
    });
    // The flag is true only around the call, so the timer can tell whether it fired inside the
    // copy.
    copying = true;
    copy();
    copying = false;
    // Whatever the window system still holds reaches the window now.
    QCoreApplication::processEvents();
    setMessageBoxHandler(previous);

    EXPECT_TRUE(queuedWhileCopying) << "no paint turn ran during the copy";
    EXPECT_EQ(shown, QStringList{QStringLiteral("Os dados foram copiados para memória.")});
    EXPECT_FALSE(greyed);
    EXPECT_EQ(w.buttonClicks, 0);
    EXPECT_EQ(w.typed->text(), QString());
    EXPECT_EQ(focusedWidget(), w.typed);
    EXPECT_TRUE(w.window.isEnabled());

    // The same input once the copy has ended reaches the window (the keys before the click that
    // takes the focus to the button).
    queueWindowKeys(w.typed, QStringLiteral("12"));
    queueWindowClick(w.button);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.buttonClicks, 1);
    EXPECT_EQ(w.typed->text(), QStringLiteral("12"));
}

INSTANTIATE_TEST_SUITE_P(Roads, InputDuringACopy, ::testing::ValuesIn(kCopyRoads),
                         [](const auto &info) { return std::string(info.param.name); });
