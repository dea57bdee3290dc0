// The dynamic-report window headless: its state after a load, the formula bar, the value box's
// keys, the context menu with sort and value filter, the member filter, the drill-through
// answer, moving dimensions, opening members, and the facts of the user through the editor.
#include "dynamic_report_fixture.h"

#include "platform/pivot/grid/frozen_header_table.h"
#include "platform/pivot/grid/pivot_grid.h"
#include "user_input.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

namespace {

TEST_F(DynamicReportWindow, StateAfterLoad)
{
    for (const char *name : {"CoolBar1", "GridToolBar", "ChartToolBar", "TxtDsRelatorio", "Frame1", "Toolbar1",
                             "FormulaText", "LBL_CENARIO", "ContourCubeX1", "infoBox", "Chart1", "Chart2",
                             "FRM_CENARIOS", "Grid_Cenarios", "CMD_FECHA_PFORM", "Label1", "FRM_FILTRO",
                             "CBO_FILTROS", "TXT_VALOR_FILTRO", "CMD_APLICA_FILTRO", "CMD_FECHA_FILTRO"})
        EXPECT_NE(w->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    for (const char *key : {"tbSwap", "tbCollapse", "tbExpand", "tbPercentRows", "tbSortRows", "tbSortCols", "tbScale",
                            "tbHTML", "tbExcel", "tbCSV", "tbPDF", "tbPrint", "tbHFilter", "tbFilterClk", "tbWrap",
                            "tbTreeMode", "cmd_salva", "cmd_abre", "cmd_salva_cenario", "cmd_abre_cenario", "tbLegend",
                            "tbMarks", "tbAxis", "tb3D", "tbStyle", "tbNew", "tbDelete"})
        EXPECT_NE(w->button(QString::fromLatin1(key)), nullptr) << key;
    EXPECT_EQ(w->LBL_CENARIO->text(), QStringLiteral("Cenário: PADRÃO"));
    EXPECT_TRUE(w->FormulaText->text().isEmpty()); // until a cell of a fact is chosen
    EXPECT_TRUE(w->TxtDsRelatorio->text().isEmpty());
    EXPECT_FALSE(w->Chart1->isVisibleTo(w));
    EXPECT_FALSE(w->FRM_FILTRO->isVisibleTo(w));
    EXPECT_FALSE(w->FRM_CENARIOS->isVisibleTo(w));
    EXPECT_TRUE(w->infoBox->toPlainText().isEmpty());
    EXPECT_FALSE(w->button("tbHFilter")->isEnabled());
    EXPECT_TRUE(w->button("tbFilterClk")->isEnabled());
    EXPECT_FALSE(w->button("tbFilterClk")->isChecked());
    EXPECT_EQ(gGrafico, w->Chart1);
    EXPECT_EQ(gGraficoAtual, 1);
    EXPECT_TRUE(gCamposCubo.isEmpty());
    EXPECT_TRUE(errors.isEmpty());

    // Branch and movement kind on rows, the side on columns, account and date in the filter area.
    EXPECT_EQ(cube().dimensionsIn(Pivot::Placement::Rows).size(), 2);
    EXPECT_EQ(shown({}, "VLR_LANC", {"D"}), "5.560,64");
    EXPECT_EQ(shown({}, "VLR_LANC", {"C"}), "5.560,64");
    EXPECT_EQ(cube().cellText(cube().findRow({"2"}, true), cube().findColumn({}, "VLR_LANC")), "6.201,08");
    EXPECT_EQ(shown({}, "Cbqtde_count", {}), "12");
    EXPECT_EQ(shown({}, "Vlr_centro_custo", {}), "5,00"); // 60 over 12 entries' sides
    EXPECT_EQ(w->ContourCubeX1->titleLabel()->text(), "Movimento");

    // The hidden percent twin, once shown, gives each cell's share of its column's total.
    cube().factByName("PERCENTTOTOTALVLR_LANC").visible = true;
    cube().recompute();
    EXPECT_EQ(shown({}, "PERCENTTOTOTALVLR_LANC", {"D"}), "100,00%");
    EXPECT_EQ(cube().cellText(cube().findRow({"2"}, true), cube().findColumn({"D"}, "PERCENTTOTOTALVLR_LANC")), "55,76%");
}

TEST_F(DynamicReportWindow, FormulaBarShowsRefusesAndDeletes)
{
    activate({}, "VLR_LANC");
    EXPECT_EQ(w->FormulaText->text(), "");
    EXPECT_FALSE(w->button("tbDelete")->isEnabled());

    // A fact of the user: enabled for deletion, its formula in the bar.
    cube().addCalculatedFact("Dobro", "VLR_LANC * 2");
    grid().refresh();
    activate({}, "Dobro");
    EXPECT_EQ(w->FormulaText->text(), "VLR_LANC * 2");
    EXPECT_TRUE(w->button("tbDelete")->isEnabled());

    // A refused formula comes back as it was; an accepted one changes the cells.
    w->FormulaText->setText("VLR_LANC *");
    QTest::keyClick(w->FormulaText, Qt::Key_Return);
    EXPECT_EQ(w->FormulaText->text(), "VLR_LANC * 2");
    w->FormulaText->setText("VLR_LANC * 3");
    QTest::keyClick(w->FormulaText, Qt::Key_Return);
    EXPECT_EQ(shown({}, "Dobro"), "33.363,84");
    EXPECT_TRUE(boxes.shown().isEmpty());

    clickToolAction(w->button("tbDelete"));
    EXPECT_EQ(cube().factIndex("Dobro"), -1);
    // A static fact is never deleted.
    activate({}, "VLR_LANC");
    clickToolAction(w->button("tbDelete"));
    EXPECT_GE(cube().factIndex("VLR_LANC"), 0);
}

TEST_F(DynamicReportWindow, ValueBoxKeepsDigitsAndComma)
{
    w->FRM_FILTRO->show();
    w->TXT_VALOR_FILTRO->setFocus();
    QTest::keyClicks(w->TXT_VALOR_FILTRO, "1a2,.-5");
    QTest::keyClick(w->TXT_VALOR_FILTRO, Qt::Key_Return);
    EXPECT_EQ(w->TXT_VALOR_FILTRO->text(), "12,5");
    EXPECT_EQ(w->CBO_FILTROS->count(), 3);
    EXPECT_EQ(w->CBO_FILTROS->itemText(0), "=");
}

TEST_F(DynamicReportWindow, MenuSortsAndValueFilterKeepsTheSort)
{
    cube().expandToDepth(Pivot::Axis::Rows, 1);
    grid().refresh();
    activate({}, "VLR_LANC");
    menuAnswer = 3;
    rightClickCell(grid().table(), grid().table()->currentIndex());
    ASSERT_EQ(menus.size(), 1);
    const QList<PopupMenuItem> &items = menus.first();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].text, "Filtros: VLR_LANC");
    EXPECT_EQ(items[1].text, "Ordernar (Crescente) valores pela coluna VLR_LANC");
    EXPECT_EQ(items[2].text, "Ordernar (Decrescente) valores pela coluna VLR_LANC");
    EXPECT_EQ(items[3].text, QStringLiteral("Remover Ordenação"));
    EXPECT_EQ((QList<int>{items[0].command, items[1].command, items[2].command, items[3].command}), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(w->mOrdenacaoAtual, 2);
    EXPECT_EQ(outerRows(), (QStringList{"2", "1", "3", "Total"}));
    EXPECT_TRUE(w->isEnabled());

    // The panel: captioned with the fact, everything else disabled until it closes.
    menuAnswer = 1;
    rightClickCell(grid().table(), grid().table()->currentIndex());
    EXPECT_TRUE(w->FRM_FILTRO->isVisibleTo(w));
    EXPECT_EQ(w->FRM_FILTRO->title(), "Filtros: VLR_LANC");
    EXPECT_FALSE(w->ContourCubeX1->isEnabled());
    EXPECT_FALSE(w->Frame1->isEnabled());
    chooseComboItem(w->CBO_FILTROS, 1); // ">"
    w->TXT_VALOR_FILTRO->setText("3000");
    QTest::mouseClick(w->CMD_APLICA_FILTRO, Qt::LeftButton);
    EXPECT_EQ(outerRows(), (QStringList{"2", "1", "Total"}));
    EXPECT_EQ(shown({}, "VLR_LANC"), "9.601,28");

    // Two commas: nothing changes.
    w->TXT_VALOR_FILTRO->setText("1,2,3");
    QTest::mouseClick(w->CMD_APLICA_FILTRO, Qt::LeftButton);
    EXPECT_EQ(outerRows(), (QStringList{"2", "1", "Total"}));
    QTest::mouseClick(w->CMD_FECHA_FILTRO, Qt::LeftButton);
    EXPECT_FALSE(w->FRM_FILTRO->isVisibleTo(w));
    EXPECT_TRUE(w->ContourCubeX1->isEnabled());
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_EQ(outerRows(), (QStringList{"2", "1", "Total"})); // the filter stays

    // "Remover Ordenação", then a new filter through the panel again: member order, no sort.
    menuAnswer = 4;
    rightClickCell(grid().table(), grid().table()->currentIndex());
    EXPECT_EQ(w->mOrdenacaoAtual, 0);
    menuAnswer = 1;
    rightClickCell(grid().table(), grid().table()->currentIndex());
    chooseComboItem(w->CBO_FILTROS, 2); // "<"
    w->TXT_VALOR_FILTRO->setText("5000");
    clickButton(w->CMD_APLICA_FILTRO);
    EXPECT_EQ(outerRows(), (QStringList{"1", "3", "Total"}));
    clickButton(w->CMD_FECHA_FILTRO);
    EXPECT_EQ(outerRows(), (QStringList{"1", "3", "Total"}));
    EXPECT_TRUE(errors.isEmpty());

    // No active cell: the menu's error goes to the error dialog, the grid stays as it is.
    // (a right click on the blank below the rows).
    QTableView *table = grid().table();
    table->setCurrentIndex(QModelIndex());  // set-up: the state no click leaves behind
    const int lastRow = table->model()->rowCount() - 1;
    const QPoint blank(table->viewport()->width() / 2, table->rowViewportPosition(lastRow) + table->rowHeight(lastRow) + 4);
    ASSERT_LT(blank.y(), table->viewport()->height()) << "no blank below the rows";
    rightClickAt(table, blank);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().screenName, "CUBOAPRESENTACAO");
    EXPECT_EQ(outerRows(), (QStringList{"1", "3", "Total"}));
}

TEST_F(DynamicReportWindow, ValueFilterHoldsWithTheAxesExchangedAndSaysWhenItIsOff)
{
    cube().expandToDepth(Pivot::Axis::Rows, 1);
    grid().refresh();
    // "D VLR_LANC > 1000": branches 1 and 2 (debits 1.700,10 and 3.100,54; branch 3 has 760,00).
    activate({}, "VLR_LANC", {"D"});
    filterActiveColumn(1, "1000"); // ">"
    const QString filtered = "9.601,28", unfiltered = "11.121,28";
    ASSERT_EQ(shown({}, "VLR_LANC"), filtered);
    EXPECT_EQ(outerRows(), (QStringList{"1", "2", "Total"}));
    EXPECT_TRUE(w->infoBox->toPlainText().isEmpty());

    // Exchanged and back: the same branches, the same total.
    clickToolAction(w->button("tbSwap"));
    ASSERT_TRUE(cube().axesExchanged());
    EXPECT_EQ(shown({}, "VLR_LANC"), filtered);
    EXPECT_EQ(shown({"D"}, "VLR_LANC"), "4.800,64");
    EXPECT_EQ(cube().findColumn({"3"}, "VLR_LANC"), -1);
    EXPECT_TRUE(w->infoBox->toPlainText().isEmpty());
    clickToolAction(w->button("tbSwap"));
    EXPECT_EQ(shown({}, "VLR_LANC"), filtered);

    // The side moved to the filter area: the filtered column is gone from the layout; the
    // window says the filter is off while the grid shows every row.
    dragCaption("TP_TRANSA", Pivot::Placement::Filter);
    EXPECT_EQ(shown({}, "VLR_LANC"), unfiltered);
    EXPECT_EQ(w->infoBox->toPlainText(),
              QStringLiteral("Filtro de valores desligado: a coluna filtrada não está nesta disposição da grade."));
    dragCaption("TP_TRANSA", Pivot::Placement::Columns);
    EXPECT_EQ(shown({}, "VLR_LANC"), filtered);
    EXPECT_TRUE(w->infoBox->toPlainText().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// A value sort holds across the exchange button, as the value filter does: the branches sorted by
// their total stand in the same order on the columns, and again on the rows once exchanged back.
TEST_F(DynamicReportWindow, ValueSortHoldsWithTheAxesExchanged)
{
    cube().expandToDepth(Pivot::Axis::Rows, 1);
    grid().refresh();
    activate({}, "VLR_LANC");
    menuAnswer = 3; // "Ordernar (Decrescente) valores pela coluna VLR_LANC"
    rightClickCell(grid().table(), grid().table()->currentIndex());
    const QStringList sorted{"2", "1", "3", "Total"};
    ASSERT_EQ(outerRows(), sorted);
    const auto outerColumns = [this] {
        QStringList out;
        for (int c = 0; c < cube().columnCount(); ++c) {
            const QString caption = cube().caption(Pivot::Axis::Columns, c, 0);
            if (out.isEmpty() || out.last() != caption)
                out << caption;
        }
        return out;
    };

    clickToolAction(w->button("tbSwap"));
    ASSERT_TRUE(cube().axesExchanged());
    EXPECT_EQ(outerColumns(), sorted);
    clickToolAction(w->button("tbSwap"));
    ASSERT_FALSE(cube().axesExchanged());
    EXPECT_EQ(outerRows(), sorted);
    EXPECT_TRUE(errors.isEmpty());
}

// A sort set by the toolbar holds while the columns are regrouped and its column still stands;
// where the layout lacks that column the window says the sort is off. Exchanged, the button that
// set the sort removes it.
TEST_F(DynamicReportWindow, ToolbarSortHoldsWhileItsColumnStandsAndItsButtonRemovesIt)
{
    cube().expandToDepth(Pivot::Axis::Rows, 1);
    grid().refresh();
    // Debits by branch: 1: 1.700,10; 2: 3.100,54; 3: 760,00.
    activate({}, "VLR_LANC", {"D"});
    clickToolAction(w->button("tbSortRows"));
    ASSERT_TRUE(w->button("tbSortRows")->isChecked());
    const QStringList byDebit{"3", "1", "2", "Total"}, memberOrder{"1", "2", "3", "Total"};
    ASSERT_EQ(outerRows(), byDebit);

    // The movement kind below the side: the column of debits still stands.
    dragCaption("CD_MOVIMENTO", Pivot::Placement::Columns);
    EXPECT_EQ(outerRows(), byDebit);
    EXPECT_TRUE(w->infoBox->toPlainText().isEmpty());
    // The side in the filter area: no column of debits.
    dragCaption("TP_TRANSA", Pivot::Placement::Filter);
    EXPECT_EQ(outerRows(), memberOrder);
    EXPECT_EQ(w->infoBox->toPlainText(),
              QStringLiteral("Ordenação por valores desligada: a coluna da ordenação não está nesta disposição da grade."));
    dragCaption("TP_TRANSA", Pivot::Placement::Columns, 0);
    EXPECT_EQ(outerRows(), byDebit);
    EXPECT_TRUE(w->infoBox->toPlainText().isEmpty());

    clickToolAction(w->button("tbSwap"));
    ASSERT_TRUE(cube().axesExchanged());
    clickToolAction(w->button("tbSortRows"));
    EXPECT_FALSE(w->button("tbSortRows")->isChecked());
    EXPECT_FALSE(cube().rowsSorted());
    EXPECT_FALSE(cube().columnsSorted());
    clickToolAction(w->button("tbSwap"));
    EXPECT_EQ(outerRows(), memberOrder);
    EXPECT_TRUE(errors.isEmpty());
}

// With the value filter and a value sort both off (the side moved to the filter area), the box
// under the grid shows both notices whole, one a line; with the side back it is one line high again.
TEST_F(DynamicReportWindow, BoxUnderTheGridShowsBothNotices)
{
    const int oneLine = w->infoBox->height();
    cube().expandToDepth(Pivot::Axis::Rows, 1);
    grid().refresh();
    activate({}, "VLR_LANC", {"D"});
    filterActiveColumn(1, "1000"); // ">"
    activate({}, "VLR_LANC", {"D"});
    clickToolAction(w->button("tbSortRows"));
    ASSERT_TRUE(cube().rowsSorted());

    dragCaption("TP_TRANSA", Pivot::Placement::Filter);
    QCoreApplication::processEvents();
    const QStringList notices = w->infoBox->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(notices.size(), 2) << w->infoBox->toPlainText().toStdString();
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Filtro de valores desligado")));
    EXPECT_TRUE(notices[1].startsWith(QStringLiteral("Ordenação por valores desligada")));
    // Each line within the box's visible part, from its first character to its last.
    const QTextDocument *document = w->infoBox->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextCursor start(block), end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        const QRect shown = w->infoBox->viewport()->rect();
        EXPECT_TRUE(shown.contains(w->infoBox->cursorRect(start)) && shown.contains(w->infoBox->cursorRect(end)))
            << "cut: " << block.text().toStdString();
    }

    dragCaption("TP_TRANSA", Pivot::Placement::Columns);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->infoBox->toPlainText().isEmpty());
    EXPECT_EQ(w->infoBox->height(), oneLine);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DynamicReportWindow, MemberFilterActsOnlyWithTheButtonDown)
{
    cube().expandToDepth(Pivot::Axis::Rows, 1);
    grid().refresh();
    // The branches are in the row headers, frozen to the left of the cells.
    QTableView *heads = grid().frozenTable()->rowHeads();
    auto clickBranch = [&](int row) {
        const QModelIndex header = grid().model()->index(grid().model()->headerRows() + row, 0);
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, heads->visualRect(header).center());
    };
    clickBranch(1);
    EXPECT_EQ(outerRows(), (QStringList{"1", "2", "3", "Total"}));
    clickToolAction(w->button("tbFilterClk"));
    ASSERT_TRUE(w->button("tbFilterClk")->isChecked());
    clickBranch(1);
    EXPECT_EQ(outerRows(), (QStringList{"2", "Total"}));
    clickBranch(0);
    EXPECT_EQ(outerRows(), (QStringList{"1", "2", "3", "Total"}));
}

TEST_F(DynamicReportWindow, DrillThroughListsTheViews)
{
    cube().expandToDepth(Pivot::Axis::Rows, 1);
    grid().refresh();
    activate({"1"}, "VLR_LANC");
    QTableView *table = grid().table();
    const QPoint cell = table->visualRect(table->currentIndex()).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().first().text.startsWith(QStringLiteral("Visualizações disponíveis: \r\nDuplicata:")));
}

TEST_F(DynamicReportWindow, DimensionsMoveOpenAndFilterByTicks)
{
    // Dropping the movement kind on the filter area leaves the branches alone on rows.
    QListWidget *filterArea = grid().area(Pivot::Placement::Filter);
    QMimeData mime;
    mime.setData(Pivot::DimensionArea::mimeType(), "CD_MOVIMENTO");
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(filterArea->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(filterArea->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(cube().dimensionsIn(Pivot::Placement::Rows).size(), 1);
    EXPECT_EQ(outerRows(), (QStringList{"1", "2", "3", "Total"}));
    QStringList filterNames;
    for (int i = 0; i < filterArea->count(); ++i)
        filterNames << filterArea->item(i)->text();
    EXPECT_TRUE(filterNames.contains("CD_MOVIMENTO"));

    // Back on rows after the branch; then branch 2 closed and opened again.
    grid().dropDimension("CD_MOVIMENTO", Pivot::Placement::Rows, -1);
    const int before = cube().rowCount();
    grid().toggleMember(Pivot::Axis::Rows, cube().findRow({"2"}, true));
    EXPECT_EQ(cube().rowCount(), before - 2);
    EXPECT_EQ(shown({"2"}, "VLR_LANC"), "6.201,08");
    grid().toggleMember(Pivot::Axis::Rows, cube().findRow({"2"}));
    EXPECT_EQ(cube().rowCount(), before);

    // Ticking members of a dimension in the filter area filters by them.
    grid().dropDimension("CD_MOVIMENTO", Pivot::Placement::Filter, 0);
    grid().showMemberList("CD_MOVIMENTO");
    QListWidget *members = grid().memberList();
    ASSERT_EQ(members->count(), 2);
    members->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(shown({}, "VLR_LANC"), "9.021,30");
    grid().memberList()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(shown({}, "VLR_LANC"), "11.121,28");
}

// ---- the formula editor through tbNew -----------------------------------------------------------------------

TEST_F(DynamicReportWindow, EditorDefaultsListsAndCancel)
{
    int runs = 0;
    CUBOFORMULA::setModalRunner([&](CUBOFORMULA &e) {
        ++runs;
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Editor de fórmulas"));
        EXPECT_EQ(e.eFieldName->text(), "NovoFato");
        EXPECT_EQ(e.eCaption->text(), QStringLiteral("NovoFatoDescrição"));
        EXPECT_EQ(e.mFormula->text(), "");
        EXPECT_FALSE(e.bbOK->isEnabled());
        EXPECT_FALSE(e.bbCheck->isEnabled());
        EXPECT_FALSE(e.btnInsMathSymbol[4]->isEnabled());
        EXPECT_EQ(e.findChildren<QPushButton *>("btnInsMathSymbol").size(), 6);
        // The summed facts to insert; the twins among the formulas.
        ASSERT_EQ(e.lstAvailFields->count(), 1);
        EXPECT_EQ(e.lstAvailFields->item(0)->text(), "VLR_LANC");
        QStringList formulas;
        for (int i = 0; i < e.lstCalcFields->count(); ++i)
            formulas << e.lstCalcFields->item(i)->text();
        EXPECT_TRUE(formulas.contains("% VLR_LANC"));
        EXPECT_TRUE(gCamposCubo.isEmpty());
        e.mFormula->setText("VLR_LANC");
        EXPECT_TRUE(e.bbOK->isEnabled());
        e.eCaption->setText("   ");
        EXPECT_FALSE(e.bbOK->isEnabled());
        EXPECT_FALSE(e.bbCheck->isEnabled());
        QTest::mouseClick(e.bbCancel, Qt::LeftButton);
    });
    const int facts = cube().factCount();
    clickToolAction(w->button("tbNew"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(cube().factCount(), facts);
}

TEST_F(DynamicReportWindow, EditorSymbolsAndChecks)
{
    CUBOFORMULA::setModalRunner([&](CUBOFORMULA &e) {
        // The user selects in the formula box with the keys, then clicks the symbols.
        showActive(&e);
        e.mFormula->setText("VLR_LANC");
        QTest::mouseClick(e.mFormula, Qt::LeftButton);
        QTest::keyClick(e.mFormula, Qt::Key_Home);
        QTest::keyClick(e.mFormula, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_TRUE(e.btnInsMathSymbol[4]->isEnabled());
        clickButton(e.btnInsMathSymbol[4]); // one character: left as it is
        EXPECT_EQ(e.mFormula->text(), "VLR_LANC");
        QTest::keyClick(e.mFormula, Qt::Key_End);
        QTest::keyClick(e.mFormula, Qt::Key_Home, Qt::ShiftModifier);
        clickButton(e.btnInsMathSymbol[4]);
        EXPECT_EQ(e.mFormula->text(), "(VLR_LANC)");
        QTest::keyClick(e.mFormula, Qt::Key_End);
        clickButton(e.btnInsMathSymbol[1]);
        doubleClickCell(e.lstAvailFields, 0, 0);
        clickButton(e.btnInsMathSymbol[5]);
        EXPECT_EQ(e.mFormula->text(), "(VLR_LANC)/VLR_LANC^");

        QStringList messages;
        boxes.clear();
        clickButton(e.bbCheck);
        e.mFormula->setText("Desconhecido * 2");
        clickButton(e.bbCheck);
        EXPECT_FALSE(e.bbOK->isEnabled());
        e.mFormula->setText("VLR_LANC * 2");
        EXPECT_TRUE(e.bbOK->isEnabled());
        clickButton(e.bbCheck);
        for (const MessageBoxRequest &box : boxes.shown())
            messages << box.text;
        EXPECT_EQ(messages, (QStringList{"Syntax error", "Invalid fields used in formula", "Formula is OK"}));
        clickButton(e.bbCancel);
    });
    clickToolAction(w->button("tbNew"));
}

TEST_F(DynamicReportWindow, EditorOkAddsTheFactAndATakenNameChangesNothing)
{
    CUBOFORMULA::setModalRunner([&](CUBOFORMULA &e) {
        e.mFormula->setText("VLR_LANC / 2");
        clickButton(e.bbOK);
    });
    clickToolAction(w->button("tbNew"));
    const int added = cube().factIndex("NovoFato");
    ASSERT_GE(added, 0);
    const Pivot::Fact &f = cube().fact(added);
    EXPECT_EQ(f.caption, QStringLiteral("NovoFatoDescrição"));
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(f.hasColour);
    EXPECT_EQ(f.colour, 255u);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(shown({}, "NovoFato"), "5.560,64");

    // The same name again, and the name of a static fact: the editor stays open with the
    // inconsistency box, and no fact changes.
    const auto before = [&] {
        QStringList out;
        for (int i = 0; i < cube().factCount(); ++i) {
            const Pivot::Fact &x = cube().fact(i);
            out << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(x.name, x.caption, x.formula.text()).arg(x.visible).arg(x.colour).arg(x.bold);
        }
        return out;
    };
    const QStringList facts = before();
    for (const QString &taken : {QStringLiteral("NovoFato"), QStringLiteral("VLR_LANC")}) {
        boxes.clear();
        bool stayedOpen = false;
        CUBOFORMULA::setModalRunner([&](CUBOFORMULA &e) {
            e.eFieldName->setText(taken);
            e.mFormula->setText("VLR_LANC * 4");
            clickButton(e.bbOK);
            stayedOpen = e.ModalResult == 0 && e.mFormula->text() == "VLR_LANC * 4";
            clickButton(e.bbCancel);
        });
        clickToolAction(w->button("tbNew"));
        EXPECT_TRUE(stayedOpen) << qPrintable(taken);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().icon, MessageBoxIcon::Critical);
        EXPECT_EQ(before(), facts);
    }

    // A formula that fails the checks keeps the editor open with the check's message.
    boxes.clear();
    CUBOFORMULA::setModalRunner([&](CUBOFORMULA &e) {
        e.eFieldName->setText("Outro");
        e.mFormula->setText("VLR_LANC *");
        clickButton(e.bbOK);
        EXPECT_EQ(e.ModalResult, 0);
        clickButton(e.bbCancel);
    });
    clickToolAction(w->button("tbNew"));
    EXPECT_EQ(boxes.texts(), QStringList{"Syntax error"});
    EXPECT_EQ(cube().factIndex("Outro"), -1);
}

} // namespace
