// The search dialog's window headless: panels, keys, sorting, copy, red marking and picking.
#include "lookup_fixture.h"
#include "lookup/search_rules.h"
#include "platform/core/message_box.h"
#include "user_input.h"
#include "window_system_input.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Builds the criteria table the dialog reads: one row per inner list, filled left to right. Each
// test gives a caption, a column name and an operator.
ValueTable criteriaOf(const QList<QStringList> &rows)
{
    // The width is fixed at three columns, whatever the row lengths.
    ValueTable table(int(rows.size()), 3);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            table.set(r, c, rows[r][c]);
    return table;
}

// Fills the grid with `cols` columns and the given rows (cells separated by "|").
void fillGrid(GLB_CONSULTA &d, int cols, const QStringList &rows)
{
    // Rows go straight into the grid model, so no search runs. setRows(1) keeps just the first
    // row, the one the searches also keep above their hits. The added rows therefore start at
    // index 1, which is why the tests pick and colour rows from 1.
    FlexGridModel &g = *d.Grid1->grid();
    g.setCols(cols);
    g.setRows(1);
    for (const QString &row : rows)
        g.addRow(row.split(QLatin1Char('|')));
}

// Reads back the multi-pick list: the first-column text of each top-level item, in list order.
QStringList listTexts(GLB_CONSULTA &d)
{
    QStringList out;
    for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i)
        out << d.ListView1->topLevelItem(i)->text(0);
    return out;
}

} // namespace

// Parameterised over the database backend by the INSTANTIATE_TEST_SUITE_P below. GoogleTest
// registers every TEST_P of the suite, including those written after that line.
class SearchDialog : public LookupOnSuite {};

TEST_P(SearchDialog, PanelsFollowTheOperatorAndTheCombinedRangeMovesBeside)
{
    SearchRequest r = centroCustoRequest(0, 1);
    // Each operator chooses a panel. LIKE shows the text box (Frame5), BETWEEN shows the two dates
    // (Frame2), and BETWEEN N shows the value range (Frame4).
    r.criteria = criteriaOf({{QStringLiteral("Descrição"), QStringLiteral("DS_CENTRO_CTB"), QStringLiteral("LIKE")},
                             {QStringLiteral("Cadastro"), QStringLiteral("DT_CAD"), QStringLiteral("BETWEEN")},
                             {QStringLiteral("Reduzido"), QStringLiteral("CD_CENTRO_CTB_REDU"), QStringLiteral("BETWEEN N")}});
    // The first lambda opens the search and the second acts on the open dialog.
    drive([&] { openSearch(r); },
          [&](GLB_CONSULTA &d) {
              // isVisibleTo asks whether the widget would show with the dialog shown. It does not
              // depend on whether the dialog itself is on screen.
              auto shown = [&](QWidget *w) { return w->isVisibleTo(&d); };
              EXPECT_TRUE(shown(d.Frame5));
              EXPECT_FALSE(shown(d.Frame2));
              EXPECT_FALSE(shown(d.Frame4));
              EXPECT_TRUE(shown(d.chkCombinar));
              EXPECT_TRUE(shown(d.CHE_INICIADO));
              EXPECT_FALSE(d.CHE_INICIADO->isChecked());
              // No caption switches an option box on.
              for (QCheckBox *box : {d.chkSomenteAtivos, d.chkconcorrentes, d.chkListarCPFsDuplicados, d.chkSomenteProdutos})
                  EXPECT_FALSE(shown(box)) << qPrintable(box->objectName());

              // Switching "combine" on narrows the text box from 9225 to 7125 twips, 2100 less.
              // The value range then moves from left 2520 to 6120, beside the box. Switching it
              // off restores both values and hides the range again.
              clickButton(d.chkCombinar);
              EXPECT_EQ(d.txtProcuraWidthTwips(), 7125);
              EXPECT_EQ(d.frame4LeftTwips(), 6120);
              EXPECT_TRUE(shown(d.Frame4));
              clickButton(d.chkCombinar);
              EXPECT_EQ(d.txtProcuraWidthTwips(), 9225);
              EXPECT_EQ(d.frame4LeftTwips(), 2520);
              EXPECT_FALSE(shown(d.Frame4));

              // Index 1 is "Cadastro" (BETWEEN). Both date boxes start at today's date in
              // dd/MM/yyyy.
              chooseComboItem(d.CBO_CAMPOS, 1);
              EXPECT_FALSE(shown(d.Frame5));
              EXPECT_TRUE(shown(d.Frame2));
              EXPECT_EQ(d.MSK_DT1->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
              EXPECT_EQ(d.MSK_DT2->text(), d.MSK_DT1->text());

              // Index 2 is "Reduzido" (BETWEEN N). It shows only the value range, and the combine
              // box goes away.
              chooseComboItem(d.CBO_CAMPOS, 2);
              EXPECT_FALSE(shown(d.Frame5));
              EXPECT_FALSE(shown(d.Frame2));
              EXPECT_TRUE(shown(d.Frame4));
              EXPECT_FALSE(shown(d.chkCombinar));
              // A value range searched: its column is right-aligned.
              typeInto(d.txtProcura2, QStringLiteral("503"));
              // The upper bound is typed with a decimal comma. The statement below shows it
              // reaching the SQL as 505.
              typeInto(d.txtProcura3, QStringLiteral("505,0"));
              clickButton(d.CMD_PESQ);
              // Both bounds are inclusive, so 503 to 505 gives three hits.
              EXPECT_EQ(column(d, 1), (QStringList{QStringLiteral("503"), QStringLiteral("504"), QStringLiteral("505")}));
              EXPECT_EQ(d.Grid1->grid()->colAlignment(2), FlexGridModel::ColumnAlignment::Right);
          });
    // The statement caps the result at TOP 1000, filters by company and orders by the searched
    // column. Note the double space before the upper bound.
    EXPECT_EQ(gSQL, QStringLiteral("Select TOP 1000 CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB"
                                   " From CTB_CENTRO_CUSTO Where CD_EMP=1 And CD_CENTRO_CTB_REDU BETWEEN 503 AND  505"
                                   " Order By CD_CENTRO_CTB_REDU"));
}

TEST_P(SearchDialog, SameFieldAgainKeepsTheResultsAnotherClearsThem)
{
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              // Field 0 and "MARIA DA SILVA" give two hits. The three grid rows are the kept first
              // row plus those two.
              search(d, 0, QStringLiteral("MARIA DA SILVA"));
              ASSERT_EQ(d.Grid1->grid()->rows(), 3);
              // Re-choosing the field already in use keeps the results.
              chooseComboItem(d.CBO_CAMPOS, 0);
              EXPECT_EQ(d.Grid1->grid()->rows(), 3);
              // Choosing another field clears the grid down to the first row and one blank row.
              // The label then takes the new field's caption.
              chooseComboItem(d.CBO_CAMPOS, 1);
              EXPECT_EQ(d.Grid1->grid()->rows(), 2);
              EXPECT_TRUE(d.Grid1->grid()->textMatrix(1, 0).isEmpty());
              EXPECT_EQ(d.LBL_CAMPO_PESQ->text(), QStringLiteral("Nome fantasia"));
          });
}

// Text dropped on the search box (from another program) takes the box's rules as typing does:
// upper case, and "%" for "*".
TEST_P(SearchDialog, ADroppedTextTakesTheSearchBoxRules)
{
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              d.txt_Procura->clear();
              // The drop goes through the window system, as a drop from another program would.
              dropTextOnWindow(d.txt_Procura, QStringLiteral("maria*"));
              EXPECT_EQ(d.txt_Procura->text(), QStringLiteral("MARIA%"));
          });
}

TEST_P(SearchDialog, KeysOfTheSearchBoxAndTheEscapeChain)
{
    bool closedByEsc = false;
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              // Activating the dialog first lets QTest's key events reach the focused widget.
              d.activateWindow();
              QApplication::setActiveWindow(&d);
              d.txt_Procura->setFocus();
              // Typed text is upper-cased, and "*" becomes "%".
              QTest::keyClicks(d.txt_Procura, QStringLiteral("maria*"));
              EXPECT_EQ(d.txt_Procura->text(), QStringLiteral("MARIA%"));
              d.txt_Procura->setText(QStringLiteral("MARIA DA SILVA"));
              // Return in the search box runs the search.
              QTest::keyClick(d.txt_Procura, Qt::Key_Return);
              EXPECT_EQ(column(d, 0), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
              d.txt_Procura->setFocus();
              // Esc steps back from the search box to the field list. A second Esc, in the list,
              // closes the dialog.
              QTest::keyClick(d.txt_Procura, Qt::Key_Escape);
              EXPECT_EQ(QApplication::focusWidget(), d.CBO_CAMPOS);
              QTest::keyClick(d.CBO_CAMPOS, Qt::Key_Escape);
              // Visibility is read inside the dialog lambda, right after the second Esc.
              closedByEsc = !d.isVisible();
          });
    EXPECT_TRUE(closedByEsc);
    // Closing by Esc answers nothing. No return value is set, and the selection table holds one
    // row whose first cell is 0, the same answer the close box gives in the multi-pick test.
    EXPECT_EQ(gPesqRetorno1.toString(), QString());
    ASSERT_EQ(gPesqSelecionados.rows, 1);
    EXPECT_EQ(gPesqSelecionados.at(0, 0), QVariant(0));
}

// Too few letters: the real message box says so, the user closes it with Esc, and the keys typed
// next go into the search box again, without a click first.
TEST_P(SearchDialog, AfterTheTooFewLettersBoxIsClosedWithEscTheSearchBoxTakesTheKeys)
{
    // The empty handler lets the real QMessageBox appear. The scripted handler it returns is put
    // back at the end of the test.
    const MessageBoxHandler scripted = setMessageBoxHandler({});
    QString shown;
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              showActive(&d);
              // Field 0 uses LIKE, and two letters fall short of the three the search needs.
              chooseComboItem(d.CBO_CAMPOS, 0);
              typeInto(d.txt_Procura, QStringLiteral("ma"));
              // The box is shown inside the click; once it is up, the user reads it and presses Esc.
              QTimer reader;
              QElapsedTimer waited;
              waited.start();
              QObject::connect(&reader, &QTimer::timeout, [&] {
                  auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                  // The box is not up yet, so the timer keeps polling.
                  if (!box)
                      return;
                  // Esc is held back until the box is the active window and has a focus widget;
                  // earlier it could land elsewhere. After 30 seconds the box is rejected, so the
                  // blocked click can return.
                  if (QApplication::activeWindow() != box || !QApplication::focusWidget()) {
                      if (waited.elapsed() > 30000) {
                          reader.stop();
                          ADD_FAILURE() << "the message box never took the keyboard";
                          box->reject();
                      }
                      return;
                  }
                  // The timer stops before the key is sent, so the handler does not run a second
                  // time.
                  reader.stop();
                  shown = box->text();
                  pressKey(Qt::Key_Escape);
              });
              reader.start(10);
              clickButton(d.CMD_PESQ);
              // Stopping here also covers the case where no box ever appeared.
              reader.stop();
              EXPECT_EQ(shown, SearchRules::msgNeedThreeChars());
              // The focus has to come back through the window system, so the check waits up to 10
              // seconds.
              EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }, 10000))
                  << "the dialog is not the active window again";
              // Back in the search box, its text selected as on every entry.
              EXPECT_TRUE(QTest::qWaitFor(
                  [&] { return d.txt_Procura->hasFocus() && d.txt_Procura->selectedText() == QStringLiteral("MA"); },
                  10000));
              EXPECT_EQ(QApplication::focusWidget(), d.txt_Procura);
              // The typed letters replace the selected "MA" and are upper-cased, which proves the
              // box took the keys without a click.
              typeText(QStringLiteral("maria"));
              EXPECT_EQ(d.txt_Procura->text(), QStringLiteral("MARIA"));
          });
    setMessageBoxHandler(scripted);
}

TEST_P(SearchDialog, ValueBoxesTakeNumbersTabAndEnterMoveOnEscMovesBack)
{
    SearchRequest r = centroCustoRequest(0, 1);
    r.criteria = criteriaOf({{QStringLiteral("Descrição"), QStringLiteral("DS_CENTRO_CTB"), QStringLiteral("LIKE")},
                             {QStringLiteral("Cadastro"), QStringLiteral("DT_CAD"), QStringLiteral("BETWEEN")},
                             {QStringLiteral("Reduzido"), QStringLiteral("CD_CENTRO_CTB_REDU"), QStringLiteral("BETWEEN N")}});
    bool openAtTheEnd = false;
    drive([&] { openSearch(r); },
          [&](GLB_CONSULTA &d) {
              showActive(&d);
              // The user picks "Reduzido" in the field list with the arrow keys (Esc in the
              // search box leads back to the list).
              QTest::mouseClick(d.txt_Procura, Qt::LeftButton);
              pressKey(Qt::Key_Escape);
              ASSERT_TRUE(d.CBO_CAMPOS->hasFocus());
              // Two Down keys move from index 0 to index 2. The label then shows "Reduzido".
              pressKey(Qt::Key_Down);
              pressKey(Qt::Key_Down);
              ASSERT_EQ(d.LBL_CAMPO_PESQ->text(), QStringLiteral("Reduzido"));
              // Only digits, comma and point reach the value boxes; Tab and Enter leave them,
              // and a box left blank holds "0".
              QTest::mouseClick(d.txtProcura2, Qt::LeftButton);
              ASSERT_TRUE(d.txtProcura2->hasFocus());
              // Only the digits and the point pass, so "5a0.x3" becomes "50.3".
              typeText(QStringLiteral("5a0.x3"));
              EXPECT_EQ(d.txtProcura2->text(), QStringLiteral("50.3"));
              // Tab moves on to the upper bound. The next check shows the typing landed there,
              // leaving box 2 as it was.
              pressKey(Qt::Key_Tab);
              EXPECT_TRUE(d.txtProcura3->hasFocus());
              typeText(QStringLiteral("7,5"));
              EXPECT_EQ(d.txtProcura2->text(), QStringLiteral("50.3"));
              EXPECT_EQ(d.txtProcura3->text(), QStringLiteral("7,5"));
              QTest::mouseClick(d.txtProcura2, Qt::LeftButton);
              // Box 2 is emptied. Return then moves the focus on, and the blank box is given "0".
              d.txtProcura2->selectAll();
              pressKey(Qt::Key_Backspace);
              pressKey(Qt::Key_Return);
              EXPECT_FALSE(d.txtProcura2->hasFocus());
              EXPECT_EQ(d.txtProcura2->text(), QStringLiteral("0"));

              // The date boxes: Esc steps back towards the field list and closes nothing.
              d.CBO_CAMPOS->setFocus();
              // Up goes from index 2 back to index 1, "Cadastro", which shows the date panel.
              pressKey(Qt::Key_Up);
              ASSERT_EQ(d.LBL_CAMPO_PESQ->text(), QStringLiteral("Cadastro"));
              QTest::mouseClick(d.MSK_DT2, Qt::LeftButton);
              // Esc in the second date moves to the first date. Esc there moves to the field list,
              // and the dialog stays open.
              pressKey(Qt::Key_Escape);
              EXPECT_TRUE(d.MSK_DT1->hasFocus());
              pressKey(Qt::Key_Escape);
              EXPECT_TRUE(d.CBO_CAMPOS->hasFocus());
              openAtTheEnd = d.isVisible();
          });
    EXPECT_TRUE(openAtTheEnd);
}

// Waits until the window system has made the dialog the active window.
void waitActive(GLB_CONSULTA &d)
{
    QDeadlineTimer shown(3000);
    while (QApplication::activeWindow() != &d && !shown.hasExpired())
        QTest::qWait(20);
    ASSERT_EQ(QApplication::activeWindow(), &d);
}

// The dialog opens with the focus in the box of its first field, its text selected: what the
// clerk types at once goes there.
TEST_P(SearchDialog, OpensWithTheFocusInTheBoxOfItsField)
{
    // One opening case: the first criterion's operator, the object name of the box that must hold
    // the focus, the keys sent and the text expected.
    struct Opening {
        const char *firstOperator;
        const char *box;
        const char *typed;
        const char *shown;
    };
    for (const Opening &c : {Opening{"LIKE", "txt_Procura", "maria", "MARIA"},
                             Opening{"BETWEEN", "MSK_DT1", "01032026", "01/03/2026"}}) {
        // Failures are labelled with the operator of the case that produced them.
        SCOPED_TRACE(c.firstOperator);
        SearchRequest r = centroCustoRequest(0, 1);
        r.criteria = criteriaOf({{QStringLiteral("Campo"), QStringLiteral("DS_CENTRO_CTB"), QString::fromLatin1(c.firstOperator)},
                                 {QStringLiteral("Reduzido"), QStringLiteral("CD_CENTRO_CTB_REDU"), QStringLiteral("BETWEEN N")}});
        drive([&] { openSearch(r); },
              [&](GLB_CONSULTA &d) {
                  waitActive(d);
                  auto *box = d.findChild<QLineEdit *>(QString::fromLatin1(c.box));
                  ASSERT_NE(box, nullptr);
                  EXPECT_EQ(QApplication::focusWidget(), box);
                  // Keys go through the window system, not straight to the widget. The 50 ms wait
                  // lets them arrive.
                  queueWindowKeys(&d, QString::fromLatin1(c.typed));
                  QTest::qWait(50);
                  EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
              });
    }
}

// A notch of the wheel over the field list while the clerk types the search text changes neither
// the field nor the results.
TEST_P(SearchDialog, TheWheelOverTheFieldListWithoutTheFocusChangesNothing)
{
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              waitActive(d);
              search(d, 0, QStringLiteral("MARIA DA SILVA"));
              ASSERT_EQ(d.Grid1->grid()->rows(), 3);
              // The real click gives the search box the focus, as if the clerk were typing there.
              queueWindowClick(d.txt_Procura);
              QTest::qWait(20);
              ASSERT_EQ(QApplication::focusWidget(), d.txt_Procura);
              const QString field = d.LBL_CAMPO_PESQ->text();
              // One notch towards the bottom, over a combo box that lacks the focus. The field
              // index, the label, the results and the focus must all stay as they were.
              queueWindowWheel(d.CBO_CAMPOS, -1);
              QTest::qWait(20);
              EXPECT_EQ(d.CBO_CAMPOS->currentIndex(), 0);
              EXPECT_EQ(d.LBL_CAMPO_PESQ->text(), field);
              EXPECT_EQ(d.Grid1->grid()->rows(), 3);
              EXPECT_EQ(QApplication::focusWidget(), d.txt_Procura);
          });
}

// A value box left blank holds "0" once the clerk leaves it for another control, "Pesquisa" by its
// access key included, before the search reads it; not when the clerk goes to another program
// and back.
TEST_P(SearchDialog, ABlankValueBoxHoldsZeroWhenLeftForTheSearchByItsAccessKey)
{
    SearchRequest r = centroCustoRequest(0, 1);
    // BETWEEN N comes first, so the value range is what shows when the dialog opens.
    r.criteria = criteriaOf({{QStringLiteral("Reduzido"), QStringLiteral("CD_CENTRO_CTB_REDU"), QStringLiteral("BETWEEN N")},
                             {QStringLiteral("Descrição"), QStringLiteral("DS_CENTRO_CTB"), QStringLiteral("LIKE")}});
    // Cleared so that the final check sees only this search's statement.
    gSQL.clear();
    drive([&] { openSearch(r); },
          [&](GLB_CONSULTA &d) {
              waitActive(d);
              ASSERT_TRUE(d.Frame4->isVisibleTo(&d));
              queueWindowClick(d.txtProcura2);
              queueWindowKeys(&d, QStringLiteral("503"));
              // Clicking the upper bound leaves it blank, with the focus in it.
              queueWindowClick(d.txtProcura3);
              QTest::qWait(50);
              ASSERT_EQ(QApplication::focusWidget(), d.txtProcura3);
              ASSERT_EQ(d.txtProcura2->text(), QStringLiteral("503"));
              ASSERT_TRUE(d.txtProcura3->text().isEmpty());
              // Deactivating the dialog and bringing it back moves the focus out and in again. The
              // blank box must not get "0" from that.
              ASSERT_TRUE(leaveForAnotherProgram(&d));
              ASSERT_TRUE(activateThroughWindowSystem(&d));
              EXPECT_TRUE(d.txtProcura3->text().isEmpty()) << "back from another program";
              // The access key of "Pesquisa" takes the focus from the box, which fills in "0"
              // before the search reads the bound.
              queueWindowAccessKey(&d, QLatin1Char('p'));
              QTest::qWait(250);
              EXPECT_EQ(d.txtProcura3->text(), QStringLiteral("0"));
          });
    // The filled-in 0 reaches the statement as the upper bound. It has the same double space seen
    // in the first test.
    EXPECT_TRUE(gSQL.contains(QStringLiteral("CD_CENTRO_CTB_REDU BETWEEN 503 AND  0 "))) << qPrintable(gSQL);
}

TEST_P(SearchDialog, HeaderClicksSortDescendingFirstThenAlternate)
{
    // Clicks the given section of the grid's header.
    auto headerClick = [](GLB_CONSULTA &d, int col) { clickHeaderSection(d.Grid1->horizontalHeader(), col); };
    drive([] { PesquisaCentroCusto(0); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("%%%"));
              // The first order is the query's own, by the searched column, not by the code in
              // column 0.
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("1,9,2,3,4,6,5,8,7"));
              // On a fresh state the first click sorts descending, and the second sorts ascending.
              headerClick(d, 0);
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("9,8,7,6,5,4,3,2,1"));
              headerClick(d, 0);
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6,7,8,9"));
              // A click on a data cell never sorts.
              clickGridCell(d.Grid1, 1, 0);
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6,7,8,9"));
              // Scrolled away from the first row, a header click does not sort.
              d.Grid1->setFixedHeight(60);
              QApplication::processEvents();
              ASSERT_GT(d.Grid1->verticalScrollBar()->maximum(), 0);
              d.Grid1->verticalScrollBar()->setValue(d.Grid1->verticalScrollBar()->maximum());
              // With the view scrolled off the first row, the header click leaves the order alone.
              headerClick(d, 0);
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6,7,8,9"));
          });
    // The same instance goes on alternating at its next opening.
    drive([] { PesquisaCentroCusto(0); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("%%%"));
              // The instance is reused, and its last sort was ascending, so this first click sorts
              // descending.
              headerClick(d, 0);
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("9,8,7,6,5,4,3,2,1"));
          });
    // A confirmed multi pick discards the instance: the next opening sorts descending first.
    drive([] { PesquisaCentroCusto(1); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("%%%"));
              // The instance is still the same: after the previous opening's descending sort, this
              // first click sorts ascending.
              headerClick(d, 0);
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6,9"));
              headerClick(d, 0);
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("9,6,5,4,3,2,1"));
              // Confirm-all followed by confirm discards the instance, as the hasInstance check
              // below shows.
              clickButton(d.CMD_CONFIRMA_TODOS);
              clickButton(d.CMD_CONFIRMA);
          });
    EXPECT_FALSE(GLB_CONSULTA::hasInstance());
    drive([] { PesquisaCentroCusto(1); },
          [&](GLB_CONSULTA &d) {
              // A new instance starts with OrdemGrid 0, so its first click sorts descending.
              EXPECT_EQ(d.state().OrdemGrid, 0);
              search(d, 0, QStringLiteral("%%%"));
              headerClick(d, 0);
              EXPECT_EQ(column(d, 0).join(QLatin1Char(',')), QStringLiteral("9,6,5,4,3,2,1"));
          });
}

TEST_P(SearchDialog, CopyLeavesTheGridAsItWas)
{
    drive([] { PesquisaCentroCusto(0); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("%%%"));
              // Column 3 is compared before and after, to show the copy does not rewrite cells.
              const QStringList before = column(d, 3);
              clickButton(d.cmdCopiar);
              EXPECT_EQ(column(d, 3), before);
              // Ten rows: the first row plus nine hits.
              EXPECT_EQ(d.Grid1->grid()->rows(), 10);
              EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("LOJAS - OPERACAO")));
          });
    // Message boxes are recorded by the fixture. The copy raises exactly one, this one.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Os dados foram copiados para memória.")});
}

TEST_P(SearchDialog, HighlightColumnMarksValuesOfZeroOrLessRed)
{
    // Column 1 is the column to mark.
    gPesqColunaDestaque = 1;
    drive([] { PesquisaCentroCusto(0); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("PROJETOS"));
              const QColor red(255, 0, 0);
              // The search's own hit has an empty reduced code, and empty counts as no value.
              EXPECT_EQ(d.Grid1->grid()->foreColor(1, 1), red); // no reduced code: empty cell
              // The cases cover zero, a negative with a decimal comma, empty, text, and positives
              // written "0,50", "12" and ",50".
              fillGrid(d, 2, {QStringLiteral("A|0"), QStringLiteral("B|-3,5"), QStringLiteral("C|"), QStringLiteral("D|ABC"),
                              QStringLiteral("E|0,50"), QStringLiteral("F|12"), QStringLiteral("G|,50")});
              // Called directly, so only the filled rows are coloured.
              d.DestacaLinhasSemValor(1);
              QStringList colours;
              for (int r = 1; r <= 7; ++r)
                  colours << (d.Grid1->grid()->foreColor(r, 1) == red ? QStringLiteral("red") : QStringLiteral("black"));
              // Zero, the negative, empty and text turn red. The three positives stay black, which
              // shows the decimal comma is read, since ",50" counts as 0.5.
              EXPECT_EQ(colours.join(QLatin1Char(' ')), QStringLiteral("red red red red black black black"));
              // Only the marked column is coloured; column 0 keeps black.
              EXPECT_EQ(d.Grid1->grid()->foreColor(1, 0), QColor(Qt::black));
          });
}

// One single-pick case: the grid width, the value of Col2 and the five expected answers.
struct SinglePickCase {
    const char *name;
    int cols;
    const char *col2;
    const char *expected; // the five answers joined by "|"
};

// Builds the dialog directly, without drive, and traces the answers through the cases. Empty Col2
// returns column 0 trimmed and nothing else. Col2 "3" on seven columns returns columns 0, 3, 4, 5
// and 6 untrimmed. Answers falling outside the grid come back empty.
TEST(SearchDialogPick, SingleReturnsTheCellsOfTheReturnColumns)
{
    const SinglePickCase cases[] = {
        {"Col2EmptyTrimsTheFirst", 7, "", "C0||||"},
        {"Col2ThreeOnSevenColumns", 7, "3", " C0 | C3 | C4 | C5 | C6 "},
        {"Col2OneOnFourColumns", 4, "1", " C0 | C1 | C2 ||"},
        {"Col2OneOnTwoColumns", 2, "1", " C0 | C1 |||"},
        {"Col2ThreeOnFourColumnsOutsideIsEmpty", 4, "3", " C0 | C3 |||"},
    };
    for (const SinglePickCase &c : cases) {
        // An empty criteria table, so the cases do not depend on the suites' criteria.
        gPesqCriterios = ValueTable();
        auto state = std::make_shared<GlbConsultaState>();
        GLB_CONSULTA d(state);
        state->Col1 = QStringLiteral("0");
        state->Col2 = QString::fromUtf8(c.col2);
        // Type 0 is the single pick: a double-click answers and accepts.
        state->TipoConsulta = 0;
        QStringList cells;
        for (int i = 0; i < c.cols; ++i)
            cells << QStringLiteral(" C%1 ").arg(i);
        // This showing empties the grid, so the grid has to be filled after it.
        showActive(&d); // its first showing empties the grid
        fillGrid(d, c.cols, {cells.join(QLatin1Char('|'))});
        // Row 1 is the only data row.
        doubleClickGridCell(d.Grid1, 1);
        const QStringList got{gPesqRetorno1.toString(), gPesqRetorno2.toString(), gPesqRetorno3.toString(),
                              gPesqRetorno4.toString(), gPesqRetorno5.toString()};
        EXPECT_EQ(got.join(QLatin1Char('|')), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.name;
    }
}

TEST_P(SearchDialog, MultiPickListAndItsAnswer)
{
    drive([] { PesquisaCentroCusto(1); },
          [&](GLB_CONSULTA &d) {
              // "A " differs from "A" only by a trailing space. The fourth row has a blank first
              // cell.
              fillGrid(d, 4, {QStringLiteral("A|a1|a2|a3"), QStringLiteral("A |b1|b2|b3"), QStringLiteral("B|c1|c2|c3"),
                              QStringLiteral(" |d1|d2|d3")});
              // The second pick of row 1 is refused as already listed. Row 2 is accepted, so the
              // duplicate check does not trim. Row 4 is refused as a row without a record.
              pick(d, 1);
              pick(d, 1);
              pick(d, 2);
              pick(d, 4);
              EXPECT_EQ(listTexts(d), (QStringList{QStringLiteral("A"), QStringLiteral("A ")}));
              // Confirm-all adds just "B". The second click adds nothing, and no message appears.
              clickButton(d.CMD_CONFIRMA_TODOS);
              clickButton(d.CMD_CONFIRMA_TODOS);
              EXPECT_EQ(listTexts(d), (QStringList{QStringLiteral("A"), QStringLiteral("A "), QStringLiteral("B")}));
              // With no item selected, remove only shows a message. After "A " is selected, one
              // remove takes it out. The third remove finds no selection and shows the message
              // again.
              clickButton(d.CMD_DESMARCAITEM);
              clickTreeItem(d.ListView1, d.ListView1->topLevelItem(1));
              clickButton(d.CMD_DESMARCAITEM);
              clickButton(d.CMD_DESMARCAITEM);
              EXPECT_EQ(listTexts(d), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
              clickButton(d.CMD_CONFIRMA);
          });
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Item já informado na lista!"),
                                          QStringLiteral("Linha do grid selecionada não possui registro."),
                                          QStringLiteral("Escolha um item para ser removido!"),
                                          QStringLiteral("Escolha um item para ser removido!")}));
    // Three rows: a row 0 with nothing set, then "A" and "B". Answer column 2 holds the grid's
    // column 3 ("a3"). Answer column 3 is unset, since the grid has only four columns.
    ASSERT_EQ(gPesqSelecionados.rows, 3);
    ASSERT_EQ(gPesqSelecionados.cols, 7);
    EXPECT_FALSE(gPesqSelecionados.at(0, 0).isValid());
    EXPECT_EQ(gPesqSelecionados.at(1, 0).toString(), QStringLiteral("A"));
    EXPECT_EQ(gPesqSelecionados.at(1, 1).toString(), QStringLiteral("a1"));
    EXPECT_EQ(gPesqSelecionados.at(1, 2).toString(), QStringLiteral("a3"));
    EXPECT_EQ(gPesqSelecionados.at(2, 2).toString(), QStringLiteral("c3"));
    EXPECT_FALSE(gPesqSelecionados.at(2, 3).isValid());
}

TEST_P(SearchDialog, MultiPickAnswersOnNarrowGridsAndEmptyCloses)
{
    struct Shape {
        int cols;
        QVariant column2;
    };
    // Two columns leave answer column 2 unset. Three columns give it an empty string.
    for (const Shape &shape : {Shape{2, QVariant()}, Shape{3, QVariant(QString())}}) {
        drive([] { PesquisaCentroCusto(1); },
              [&](GLB_CONSULTA &d) {
                  fillGrid(d, shape.cols, {QStringLiteral("X|x1|x2")});
                  clickButton(d.CMD_CONFIRMA_TODOS);
                  clickButton(d.CMD_CONFIRMA);
              });
        ASSERT_EQ(gPesqSelecionados.rows, 2);
        EXPECT_EQ(gPesqSelecionados.at(1, 2), shape.column2) << shape.cols;
        // Checked separately because it is validity that separates an unset QVariant from an empty
        // string.
        EXPECT_EQ(gPesqSelecionados.at(1, 2).isValid(), shape.column2.isValid()) << shape.cols;
    }
    // Confirming an empty list keeps the dialog open; its close box then answers nothing chosen,
    // as it does after items were listed.
    bool stayedOpen = false;
    drive([] { PesquisaCentroCusto(1); },
          [&](GLB_CONSULTA &d) {
              // On an empty grid, confirm-all reports that there is nothing to add. Confirm on an
              // empty list reports that nothing is selected, and the dialog stays open.
              clickButton(d.CMD_CONFIRMA_TODOS);
              clickButton(d.CMD_CONFIRMA);
              stayedOpen = d.isVisible();
              fillGrid(d, 2, {QStringLiteral("X|x1")});
              // An item is listed, but the dialog closes without a confirm. The answer is one row
              // with 0, and the instance is kept, unlike after a confirmed multi pick.
              clickButton(d.CMD_CONFIRMA_TODOS);
          });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Não existe registro para adicionar na lista de pesquisa."),
                                          QStringLiteral("Não existe registro selecionado.")}));
    ASSERT_EQ(gPesqSelecionados.rows, 1);
    EXPECT_EQ(gPesqSelecionados.at(0, 0), QVariant(0));
    EXPECT_TRUE(GLB_CONSULTA::hasInstance());
}

TEST_P(SearchDialog, PreExpiredModeRefusesExpiredAndUnreadableDates)
{
    SearchRequest r = centroCustoRequest(1, 1);
    // This caption turns on the pre-expired mode.
    r.caption = QStringLiteral("Consulta de produtos pre vencidos");
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    drive([&] { openSearch(r); },
          [&](GLB_CONSULTA &d) {
              // The third column holds the date: yesterday, today, a date not in dd/MM/yyyy, and
              // empty.
              fillGrid(d, 3, {QStringLiteral("P1|x|") + yesterday, QStringLiteral("P2|x|") + today,
                              QStringLiteral("P3|x|2026-12-31"), QStringLiteral("P4|x|")});
              pick(d, 1);
              pick(d, 2);
              // In this mode the same row is listed twice, without the duplicate message.
              pick(d, 2);
              pick(d, 3);
              pick(d, 4);
              EXPECT_EQ(listTexts(d), (QStringList{QStringLiteral("P2"), QStringLiteral("P2")}));
          });
    const QString refused = QStringLiteral("Não Permitido. Item com prazo de validade vencido");
    // Yesterday, the unreadable date and the empty date are refused; today is accepted.
    EXPECT_EQ(boxes.texts(), (QStringList{refused, refused, refused}));
}

TEST(SearchDialogHandOver, EmptyFieldListEndsTheHandOverAndInformationLine)
{
    // Two criteria rows left blank, which gives an empty field list.
    gPesqCriterios = ValueTable(2, 3);
    auto state = std::make_shared<GlbConsultaState>();
    GLB_CONSULTA d(state);
    // Set beforehand, so the check below can show the hand-over left it untouched.
    gPesqSelecionados = ValueTable::nothingChosen();
    // Passed by reference; the call puts "TOP 1000 " in front of it.
    QString campos = QStringLiteral("A, B");
    d.InicializaVariaveis_Pesq(QStringLiteral("Consulta funcionários"), QStringLiteral(">A(5),B(5)"), QStringLiteral("0"),
                               QString(), campos, QString(), 1, QStringLiteral("T"));
    EXPECT_EQ(campos, QStringLiteral("TOP 1000 A, B"));
    EXPECT_EQ(d.CBO_CAMPOS->count(), 0);
    // The caption "Consulta funcionários" shows the duplicate-CPF option even though the hand-over
    // stops early.
    EXPECT_TRUE(d.chkListarCPFsDuplicados->isVisibleTo(&d));
    // Steps after the failed selection did not run: the pick mode's layout stays single pick.
    EXPECT_EQ(d.grid1HeightTwips(), 5625);
    EXPECT_FALSE(d.Frame3->isVisibleTo(&d));
    EXPECT_EQ(gPesqSelecionados.rows, 1);

    // Text made only of spaces hides the information line. Any other text shows it, as written.
    d.IniciaLabelInformacao(QStringLiteral("   "));
    EXPECT_FALSE(d.LBL_INFO_ADICIONAIS->isVisibleTo(&d));
    d.IniciaLabelInformacao(QStringLiteral("Somente ativos"));
    EXPECT_TRUE(d.LBL_INFO_ADICIONAIS->isVisibleTo(&d));
    EXPECT_EQ(d.LBL_INFO_ADICIONAIS->text(), QStringLiteral("Somente ativos"));
    // Called here because this test has no fixture to restore the globals.
    resetGlobals();
}

// Runs the SearchDialog suite on the SQLite backend alone. testBackendName names each instance.
INSTANTIATE_TEST_SUITE_P(Sqlite, SearchDialog, ::testing::Values(TestBackend::Sqlite), testBackendName);

TEST_P(SearchDialog, FailedStatementEndsTheSearchWithoutTheNotFoundRoad)
{
    SearchRequest r = centroCustoRequest(0, 1);
    // A column the table lacks makes the statement fail.
    r.campos = QStringLiteral("CD_CENTRO_CTB, COLUNA_QUE_NAO_EXISTE");
    drive([&] { openSearch(r); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("OPERACAO"));
              // After the failure the search panel is enabled again, the hourglass is off and the
              // timing label is blank.
              EXPECT_TRUE(d.Frame1->isEnabled());
              EXPECT_FALSE(hourglassShown());
              EXPECT_TRUE(d.LBL_TMP->text().isEmpty());
          });
    // The failure is recorded as exactly one error, and the "not found" message box never appears.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
}

TEST_P(SearchDialog, EnterInTheGridPicksTheCurrentRow)
{
    drive([] { PesquisaDespesaReceita(0, 0); },
          [&](GLB_CONSULTA &d) {
              d.activateWindow();
              QApplication::setActiveWindow(&d);
              search(d, 0, QStringLiteral("ENERGIA"));
              d.Grid1->setFocus();
              // A letter key in the grid leaves the single hit in place.
              QTest::keyClick(d.Grid1, Qt::Key_X);
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("2")});
              // Return picks the current row and closes the dialog. The answer is that row's code,
              // "2".
              QTest::keyClick(d.Grid1, Qt::Key_Return);
              EXPECT_FALSE(d.isVisible());
          });
    EXPECT_EQ(gPesqRetorno1.toString(), QStringLiteral("2"));
}
