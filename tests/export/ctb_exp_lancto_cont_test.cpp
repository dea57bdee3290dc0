// The export window headless on the embedded demo suite: its state after loading, the group
// click and its branches, "Layout Simplificado" and the saved reduced-account choice, the
// filter boxes of each comparison, the key filters, the end date taking the start date; then the
// main road (export_road_cases.h) on SQLite.
#include "common/message_boxes.h"
#include "common/settings.h"
#include "export_road_cases.h"
#include "platform/system/paths.h"
#include "platform/core/message_box.h"
#include "platform/ui/message_box_dialog.h"
#include "shell/export_window_placeholder.h"
#include "window_system_input.h"

#include <QComboBox>
#include <QLabel>
#include <functional>
#include <vector>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScrollBar>
#include <tuple>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

const QString kForm = QStringLiteral("CTB_EXP_LANCTO_CONT");
const QString kReduced = QStringLiteral("CHK_CNT_REDUZIDA");

using ExportWindow = ExportWindowOnDatabase;

TEST_P(ExportWindow, LoadsWithTheFixedKindsAndTheUsersGroups)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Contabilidade - Exportar movimento contábil - Zembravel"));
    EXPECT_EQ(CTB_EXP_LANCTO_CONT::current(), w);

    // The 28 kinds in table order, none ticked; "Pesquisar" waits for a click on a kind.
    ASSERT_EQ(w->LstMovimento->listCount(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(w->LstMovimento->itemData(i), i + 1);
    EXPECT_EQ(w->LstMovimento->entryText(1), QStringLiteral("MOVIMENTO DE VENDAS"));
    EXPECT_TRUE(ticked(w->LstMovimento).isEmpty());
    EXPECT_FALSE(w->CmdRealizarPesquisa->isEnabled());
    clickListItem(w->LstMovimento, 3);
    EXPECT_TRUE(w->CmdRealizarPesquisa->isEnabled());

    // The user's active groups, none ticked; no branch yet.
    QStringList groups;
    for (int i = 0; i < w->LST_GRP_ECO->listCount(); ++i)
        groups << w->LST_GRP_ECO->entryText(i);
    EXPECT_TRUE(groups.contains(QStringLiteral("GRUPO SUL")));
    EXPECT_FALSE(groups.contains(QStringLiteral("GRUPO EXTINTO")));
    EXPECT_TRUE(ticked(w->LST_GRP_ECO).isEmpty());
    EXPECT_EQ(w->LST_FILIAL->listCount(), 0);
    EXPECT_EQ(w->mCdGrpEcon, 0);

    EXPECT_EQ(w->CboTipoPesq->count(), 6);
    EXPECT_EQ(w->CboTipoPesq->currentText(), QStringLiteral("<Não definido>"));
    for (QWidget *box : {static_cast<QWidget *>(w->TxtVlrIni), static_cast<QWidget *>(w->TxtVlrFim),
                         static_cast<QWidget *>(w->TxtCtrDupl), static_cast<QWidget *>(w->TxtDocto),
                         static_cast<QWidget *>(w->CMD_IMPRIMIR), static_cast<QWidget *>(w->CMDEXPORTAR),
                         static_cast<QWidget *>(w->CmdCopiar), static_cast<QWidget *>(w->TXT_EMPRESA)})
        EXPECT_FALSE(box->isEnabled()) << qPrintable(box->objectName());
    EXPECT_TRUE(w->CMD_GERAR->isEnabled());
    EXPECT_EQ(w->LBL_CAMINHO->text(), QStringLiteral("C:\\ExportacaoContabil\\"));
    EXPECT_TRUE(QDir(Paths::localPath(QStringLiteral("c:\\ExportacaoContabil"))).exists());
    for (QCheckBox *hidden : {w->CHK_MOV_FINAN, w->CHK_FECH_CX, w->CHK_GRUPOS_ECON, w->CHK_TIPO_PESQ_DT,
                              w->CHK_BLOQUEAR_DATAS})
        EXPECT_TRUE(hidden->isHidden()) << qPrintable(hidden->objectName());
    EXPECT_TRUE(w->CHK_BLOQUEAR_DATAS->isChecked());
    EXPECT_FALSE(w->TXT_LOTE_EBS->isVisibleTo(w));
    EXPECT_TRUE(w->Flex_Mov_Geral->isVisibleTo(w));
    EXPECT_FALSE(w->Flex_Mov_Dominio->isVisibleTo(w));
    // Technical columns hidden, the others shown.
    EXPECT_TRUE(w->reviewGrid().isColumnHidden(ReviewCol::CdLanc));
    EXPECT_FALSE(w->reviewGrid().isColumnHidden(ReviewCol::Historico));
    EXPECT_EQ(w->reviewGrid().cols(), 31);
    EXPECT_EQ(w->mModoAcao, 0);
    EXPECT_FALSE(w->mRsMovimento);

    // A second opening activates the same window.
    EXPECT_EQ(CTB_EXP_LANCTO_CONT::showWindow(), w);
}

TEST_P(ExportWindow, GroupClickLoadsAndTicksItsBranches)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    // A mouse click on the group's check box: the list moves its current item on the press and
    // ticks on the release; the branches follow the tick.
    int south = -1;
    for (int i = 0; i < w->LST_GRP_ECO->listCount(); ++i)
        if (w->LST_GRP_ECO->entryText(i) == QLatin1String("GRUPO SUL"))
            south = i;
    ASSERT_GE(south, 0);
    const QRect rect = w->LST_GRP_ECO->visualItemRect(w->LST_GRP_ECO->item(south));
    QStyleOptionViewItem option;
    option.initFrom(w->LST_GRP_ECO);
    option.rect = rect;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = static_cast<QWidget *>(w->LST_GRP_ECO)->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option,
                                                                w->LST_GRP_ECO);
    QTest::mouseClick(w->LST_GRP_ECO->viewport(), Qt::LeftButton, {}, check.center());
    EXPECT_TRUE(w->LST_GRP_ECO->selected(south));
    EXPECT_EQ(w->LST_GRP_ECO->listIndex(), south);
    EXPECT_EQ(w->mCdGrpEcon, 1);
    EXPECT_EQ(items(w->LST_FILIAL), (QList<qint32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ticked(w->LST_FILIAL), (QList<qint32>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(w->CHK_TODAS->isChecked());

    // "Marcar todas as filiais" unticks and ticks every branch.
    w->CHK_TODAS->setChecked(false);
    EXPECT_TRUE(ticked(w->LST_FILIAL).isEmpty());
    w->CHK_TODAS->setChecked(true);
    EXPECT_EQ(ticked(w->LST_FILIAL).size(), 5);

    // Clicking the chosen group again empties the grid and totals but keeps the branches.
    clickListItem(w->LST_FILIAL, 0, ListSpot::CheckBox);
    w->reviewGrid().setTextMatrix(1, 0, QStringLiteral("001"));
    w->LBL_TOTAL_CRED->setText(QStringLiteral("1,00"));
    clickListItem(w->LST_GRP_ECO, w->LST_GRP_ECO->listIndex());
    EXPECT_EQ(ticked(w->LST_GRP_ECO).size(), 1);
    EXPECT_TRUE(w->reviewGrid().textMatrix(1, 0).isEmpty());
    EXPECT_TRUE(w->LBL_TOTAL_CRED->text().isEmpty());
    EXPECT_EQ(ticked(w->LST_FILIAL), (QList<qint32>{2, 3, 4, 5}));

    // Another group replaces the first: a single choice.
    chooseGroup(w, QStringLiteral("GRUPO NORTE"));
    EXPECT_EQ(w->mCdGrpEcon, 2);
    EXPECT_EQ(ticked(w->LST_GRP_ECO), QList<qint32>{2});
    EXPECT_EQ(ticked(w->LST_FILIAL), (QList<qint32>{5, 6, 7, 8}));

    // Unticking the only group empties the branches and unticks "Marcar todas".
    chooseGroup(w, QStringLiteral("GRUPO NORTE"), false);
    EXPECT_EQ(w->mCdGrpEcon, 0);
    EXPECT_EQ(w->LST_FILIAL->listCount(), 0);
    EXPECT_FALSE(w->CHK_TODAS->isChecked());
}

TEST_P(ExportWindow, SimplifiedLayoutUnticksTheReducedAccountAndStoresIt)
{
    ASSERT_TRUE(GravaConfiguracaoUsuario(1, kForm, kReduced, QStringLiteral("1")));
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->CHK_CNT_REDUZIDA->isChecked());
    w->CHK_CARREGA_MOV->setChecked(true);

    w->CHK_LAYOUT_SIMPL->setChecked(true);
    for (QCheckBox *box : {w->CHK_CARREGA_MOV, w->CHK_CNT_REDUZIDA, w->CHK_MOV_FINAN, w->CHK_FECH_CX}) {
        EXPECT_FALSE(box->isChecked()) << qPrintable(box->objectName());
        EXPECT_FALSE(box->isEnabled()) << qPrintable(box->objectName());
    }
    EXPECT_EQ(BuscaConfiguracaoUsuario(1, kForm, kReduced), QStringLiteral("0"));

    w->CHK_LAYOUT_SIMPL->setChecked(false);
    for (QCheckBox *box : {w->CHK_CARREGA_MOV, w->CHK_CNT_REDUZIDA, w->CHK_MOV_FINAN, w->CHK_FECH_CX}) {
        EXPECT_TRUE(box->isEnabled()) << qPrintable(box->objectName());
        EXPECT_FALSE(box->isChecked()) << qPrintable(box->objectName());
    }
    w->CHK_CNT_REDUZIDA->setChecked(true);
    EXPECT_EQ(BuscaConfiguracaoUsuario(1, kForm, kReduced), QStringLiteral("1"));
}

// Which filter boxes each comparison enables: value, final value, title, document.
struct ComboCase {
    const char *name;
    int position;
    bool vlrIni, vlrFim, ctrDupl, docto;
};

TEST_P(ExportWindow, FilterComboEnablesTheBoxesOfEachComparison)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    const ComboCase cases[] = {
        {"Igual", 0, true, false, true, true},     {"Diferente", 1, true, false, true, true},
        {"Maior que", 2, true, false, true, true}, {"Menor que", 3, true, false, true, true},
        {"Entre", 4, true, true, false, false},    {"Não definido", 5, false, false, false, false},
    };
    // From every other comparison, so that no state is carried over unseen.
    for (const ComboCase &from : cases) {
        for (const ComboCase &c : cases) {
            w->CboTipoPesq->setCurrentIndex(from.position);
            w->CboTipoPesq->setCurrentIndex(c.position);
            EXPECT_EQ(w->TxtVlrIni->isEnabled(), c.vlrIni) << c.name << " after " << from.name;
            EXPECT_EQ(w->TxtVlrFim->isEnabled(), c.vlrFim) << c.name << " after " << from.name;
            EXPECT_EQ(w->TxtCtrDupl->isEnabled(), c.ctrDupl) << c.name << " after " << from.name;
            EXPECT_EQ(w->TxtDocto->isEnabled(), c.docto) << c.name << " after " << from.name;
        }
    }
}

TEST_P(ExportWindow, KeyFiltersAndDateBoxes)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    w->CboTipoPesq->setCurrentIndex(TipoPesquisaValor::Igual);
    // The keys reach the control that has the focus, through the window's key preview: the
    // numeric boxes take digits, comma and point; Tab and Enter move on from every box.
    showActive(w);
    QTest::mouseClick(w->TxtVlrIni, Qt::LeftButton);
    ASSERT_TRUE(w->TxtVlrIni->hasFocus());
    typeText(QStringLiteral("1a.2x34,5-"));
    EXPECT_EQ(w->TxtVlrIni->text(), QStringLiteral("1.234,5"));
    pressKey(Qt::Key_Tab);
    EXPECT_FALSE(w->TxtVlrIni->hasFocus());
    QTest::mouseClick(w->TxtCtrDupl, Qt::LeftButton);
    typeText(QStringLiteral("12b3"));
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(w->TxtCtrDupl->hasFocus());
    ASSERT_EQ(focusedWidget(), w->TxtDocto);
    typeText(QStringLiteral("9"));
    EXPECT_EQ(w->TxtCtrDupl->text(), QStringLiteral("123"));
    EXPECT_EQ(w->TxtDocto->text(), QStringLiteral("9"));
    w->TxtDocto->clear();
    typeText(QStringLiteral("nf-12"));
    EXPECT_EQ(w->TxtDocto->text(), QStringLiteral("NF-12"));

    // A pasted title number that is not made of digits never reaches a statement.
    w->TxtVlrIni->clear();
    w->TxtCtrDupl->setText(QStringLiteral("1 OR 1=1"));
    clickListItem(w->LstMovimento, 0, ListSpot::CheckBox);
    chooseGroup(w, QStringLiteral("GRUPO SUL"));
    setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    gSQL.clear();
    w->CmdRealizarPesquisa->setEnabled(true);
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Controle da duplicata deve conter somente números.")});
    EXPECT_TRUE(gSQL.isEmpty());
    EXPECT_FALSE(w->lastSearch().done);
    EXPECT_TRUE(w->isEnabled());

    // The end date takes the start date each time it gets the focus while the start is valid.
    QTest::mouseClick(w->MskDtInicial, Qt::LeftButton);
    w->MskFim->setText(QStringLiteral("15/03/2026"));
    QTest::mouseClick(w->MskFim, Qt::LeftButton);
    EXPECT_EQ(w->MskFim->text(), QStringLiteral("01/03/2026"));
    QTest::mouseClick(w->MskDtInicial, Qt::LeftButton);
    w->MskDtInicial->setText(QStringLiteral("31/02/2026"));
    w->MskFim->setText(QStringLiteral("15/03/2026"));
    QTest::mouseClick(w->MskFim, Qt::LeftButton);
    EXPECT_EQ(w->MskFim->text(), QStringLiteral("15/03/2026"));
}

// A click anywhere in a date box, then eight digits, gives that date (the click selects the
// whole text); Tab and Shift+Tab leave the review grid as they leave any other control.
TEST_P(ExportWindow, ClickedDateBoxTakesTheTypedDateAndTabLeavesTheReviewGrid)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    showActive(w);
    for (const auto &[box, digits, date] : {std::tuple{w->MskDtInicial, "01092026", "01/09/2026"},
                                            std::tuple{w->MskFim, "30092026", "30/09/2026"}}) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        ASSERT_EQ(focusedWidget(), box);
        typeText(QString::fromLatin1(digits));
        EXPECT_EQ(box->text(), QString::fromLatin1(date)) << qPrintable(box->objectName());
    }
    // A date typed in part is no date (not one of the year 202): the generation says so.
    chooseGroup(w, QStringLiteral("GRUPO SUL"));
    QTest::mouseClick(w->MskFim, Qt::LeftButton);
    typeText(QStringLiteral("3009202"));
    boxes.clear();
    QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().value(0).contains(QStringLiteral("Data final inválida.")))
        << qPrintable(boxes.texts().value(0));

    FlexGrid *grid = w->Flex_Mov_Geral;
    ASSERT_TRUE(grid->isVisible());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(focusedWidget(), grid);
    pressKey(Qt::Key_Tab);
    EXPECT_NE(focusedWidget(), grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(focusedWidget(), grid);
}

// The end date takes the start date when the clerk moves into it (a click, Tab), not when the
// window merely gets the focus back: after another program's window was brought to the front and
// the frame again through the window system, after another window of the frame was clicked and
// then the export window's title, after a message box was answered. The end date typed stays.
// The same test runs under a window manager too (WindowManager.* in CMakeLists.txt).
TEST_P(ExportWindow, TheEndDateKeepsItsTextWhenTheWindowGetsTheFocusBack)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    MDI_MENU &frame = MDI_MENU::instance();
    frame.showNormal();
    showOnClerksScreen(w);
    showActive(w);
    const QString start = QStringLiteral("01/11/2026");
    const QString end = QStringLiteral("30/11/2026");
    QTest::mouseClick(w->MskDtInicial, Qt::LeftButton);
    typeText(QStringLiteral("01112026"));
    QTest::mouseClick(w->MskFim, Qt::LeftButton);
    EXPECT_EQ(w->MskFim->text(), start) << "a click into the end date";
    typeText(QStringLiteral("30112026"));
    ASSERT_EQ(w->MskFim->text(), end);

    // Another program's window, then the frame again.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Outro programa"));
    other.resize(320, 200);
    other.show();
    ASSERT_TRUE(activateThroughWindowSystem(&other));
    ASSERT_TRUE(activateThroughWindowSystem(w));
    EXPECT_EQ(focusedWidget(), w->MskFim);
    EXPECT_EQ(w->MskFim->text(), end) << "after another program's window";

    // Another window of the frame, entered by a click into its box; then a click on the export
    // window's title.
    auto *otherBox = new QLineEdit;
    QMdiSubWindow *otherSub = frame.mdiArea->addSubWindow(otherBox);
    otherSub->setGeometry(sub->width() / 2, sub->height() / 2, 260, 90);
    otherSub->show();
    QCoreApplication::processEvents();
    queueWindowClick(otherBox);
    QCoreApplication::processEvents();
    ASSERT_EQ(focusedWidget(), otherBox);
    const int titleHeight = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    queueWindowClick(sub, QPoint(40, titleHeight / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.mdiArea->activeSubWindow(), sub);
    EXPECT_EQ(focusedWidget(), w->MskFim);
    EXPECT_EQ(w->MskFim->text(), end) << "after another window of the frame";
    otherSub->close();
    QCoreApplication::processEvents();
    showActive(w);

    // A message box the program shows while the end date has the focus, answered with Enter.
    QStringList shown;
    const MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest &request) {
        shown << request.text;
        QTimer::singleShot(0, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                queueWindowKeys(box, QStringLiteral(" "));
        });
        return showMessageBoxDialog(request);
    });
    ASSERT_EQ(focusedWidget(), w->MskFim);
    QTimer::singleShot(0, w, [] { MsgInformacao(QStringLiteral("Aviso")); });
    QTest::qWait(50);
    QTRY_COMPARE(shown.size(), 1);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    setMessageBoxHandler(previous);
    showActive(w);
    EXPECT_EQ(focusedWidget(), w->MskFim);
    EXPECT_EQ(w->MskFim->text(), end) << "after a message box";

    // Moving into the box still takes the start date: Tab from the start date, a click.
    QTest::mouseClick(w->MskDtInicial, Qt::LeftButton);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focusedWidget(), w->MskFim);
    EXPECT_EQ(w->MskFim->text(), start) << "Tab into the end date";
}

// The window at a clerk's size and active, the focus brought into "Data Inicial" by a click
// through the window system.
void clickIntoTheStartDate(CTB_EXP_LANCTO_CONT *w)
{
    MDI_MENU::instance().showNormal();
    showOnClerksScreen(w);
    showActive(w);
    queueWindowClick(w->MskDtInicial);
    QTest::qWait(20);
    ASSERT_EQ(focusedWidget(), w->MskDtInicial);
}

// "Data Inicial" selects its whole date when the clerk moves into it (a click, Shift+Tab back
// from "Data Final"), not when the program comes back from another program: the date typed stays
// unselected then, and the end date takes it when Tab leaves for it. Through the window system;
// the same test runs under a window manager (WindowManager.* in CMakeLists.txt).
TEST_P(ExportWindow, TheStartDateIsSelectedWhenEnteredFromAnotherControlOnly)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIntoTheStartDate(w));
    queueWindowKeys(w, QStringLiteral("01112026"));
    QTest::qWait(20);
    ASSERT_EQ(w->MskDtInicial->text(), QStringLiteral("01/11/2026"));
    EXPECT_TRUE(w->MskDtInicial->selectedText().isEmpty());

    ASSERT_TRUE(leaveForAnotherProgram(w));
    ASSERT_TRUE(activateThroughWindowSystem(w));
    QTest::qWait(20);
    EXPECT_EQ(focusedWidget(), w->MskDtInicial);
    EXPECT_TRUE(w->MskDtInicial->selectedText().isEmpty()) << "back from another program";

    queueWindowKey(w, Qt::Key_Tab);
    QTest::qWait(20);
    ASSERT_EQ(focusedWidget(), w->MskFim);
    EXPECT_EQ(w->MskFim->text(), QStringLiteral("01/11/2026"));
    queueWindowKey(w, Qt::Key_Backtab);
    QTest::qWait(20);
    ASSERT_EQ(focusedWidget(), w->MskDtInicial);
    EXPECT_EQ(w->MskDtInicial->selectedText(), QStringLiteral("01/11/2026"));
}

// A notch of the wheel over "Tipo pesquisa" while the clerk types a date changes neither the
// kind nor the filter boxes it opens, and the date keeps the focus.
TEST_P(ExportWindow, TheWheelOverTheSearchKindWithoutTheFocusChangesNothing)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickIntoTheStartDate(w));
    const int kind = w->CboTipoPesq->currentIndex();
    queueWindowWheel(w->CboTipoPesq, -1);
    QTest::qWait(20);
    EXPECT_EQ(w->CboTipoPesq->currentIndex(), kind);
    EXPECT_FALSE(w->TxtVlrIni->isEnabled());
    EXPECT_EQ(focusedWidget(), w->MskDtInicial);
}

// A point of the window's background: no control under it, only the window or a frame of it.
QPoint backgroundPoint(QWidget *window)
{
    for (int y = window->height() - 8; y > 8; y -= 12)
        for (int x = 8; x < window->width() - 8; x += 12) {
            QWidget *under = window->childAt(x, y);
            if (!under || (under->focusPolicy() == Qt::NoFocus && under->metaObject()->className() == QByteArray("QFrame")))
                return QPoint(x, y);
        }
    return QPoint();
}

// "Data Final" keeps what was typed when the clerk clicks a part of the window that takes no
// input: its caption, another caption, the window's background, its title, or drags the window
// by its title. The same test runs under a window manager too (WindowManager.* in CMakeLists.txt).
TEST_P(ExportWindow, TheEndDateKeepsItsTextAfterAClickOnAPartThatTakesNoInput)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    MDI_MENU::instance().showNormal();
    showOnClerksScreen(w);
    showActive(w);
    const int titleMiddle = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) / 2;
    auto *pathCaption = w->findChild<QLabel *>(QStringLiteral("LblCaminho"));
    auto *endCaption = w->findChild<QLabel *>(QStringLiteral("LblDtFinal"));
    ASSERT_NE(pathCaption, nullptr);
    ASSERT_NE(endCaption, nullptr);
    const QPoint background = backgroundPoint(w);
    ASSERT_FALSE(background.isNull());
    const std::vector<std::pair<const char *, std::function<void()>>> parts = {
        {"the caption \"Caminho do arquivo gerado\"", [&] { queueWindowClick(pathCaption); }},
        {"the caption \"Data Final\"", [&] { queueWindowClick(endCaption); }},
        {"the window's background", [&] { queueWindowClick(w, background); }},
        {"the window's title", [&] { queueWindowClick(sub, QPoint(80, titleMiddle)); }},
        {"a drag of the window's title",
         [&] { queueWindowDrag(sub, QPoint(80, titleMiddle), QPoint(110, titleMiddle + 20)); }},
    };
    const QString start = QStringLiteral("01/11/2026");
    const QString end = QStringLiteral("30/11/2026");
    for (const auto &[part, click] : parts) {
        SCOPED_TRACE(part);
        QTest::mouseClick(w->MskDtInicial, Qt::LeftButton);
        typeText(QStringLiteral("01112026"));
        pressKey(Qt::Key_Tab);
        ASSERT_EQ(focusedWidget(), w->MskFim);
        ASSERT_EQ(w->MskFim->text(), start);
        typeText(QStringLiteral("30112026"));
        ASSERT_EQ(w->MskFim->text(), end);
        click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(focusedWidget(), w->MskFim);
        EXPECT_EQ(w->MskFim->text(), end);
        EXPECT_EQ(w->MskDtInicial->text(), start);
    }
}

// The search disables the window while it runs: the focus is back on the button afterwards. Tab
// leaves the review grid filled with the month's rows, both ways.
TEST_P(ExportRoad, SearchKeepsTheFocusAndTabLeavesTheFilledReviewGrid)
{
    CTB_EXP_LANCTO_CONT *w = openAndGenerate();
    ASSERT_NE(w, nullptr);
    showActive(w);
    for (int i = 0; i < w->LstMovimento->count(); ++i)
        clickListItem(w->LstMovimento, i, ListSpot::CheckBox);
    boxes.clear();
    QTest::mouseClick(w->CmdRealizarPesquisa, Qt::LeftButton);
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    FlexGrid *grid = w->Flex_Mov_Geral;
    ASSERT_GT(grid->grid()->rows(), 3);
    EXPECT_EQ(focusedWidget(), w->CmdRealizarPesquisa);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->grid()->index(1, 1)).center());
    ASSERT_EQ(focusedWidget(), grid);
    pressKey(Qt::Key_Tab);
    EXPECT_NE(focusedWidget(), grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->grid()->index(2, 1)).center());
    ASSERT_EQ(focusedWidget(), grid);
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(focusedWidget(), grid);
}

// The search leaves the current cell on the last column of the last credit row: the grid does
// not scroll to it. A second search and a search after "Gerar" show the grid as the first one did,
// from its first column; a column the clerk scrolled to stays in view through the next search.
TEST_P(ExportRoad, TheReviewGridKeepsTheColumnsItShowsThroughASearch)
{
    CTB_EXP_LANCTO_CONT *w = openAndGenerate();
    ASSERT_NE(w, nullptr);
    MDI_MENU::instance().showNormal();
    showOnClerksScreen(w);
    showActive(w);
    FlexGrid *grid = w->Flex_Mov_Geral;
    QScrollBar *across = grid->horizontalScrollBar();
    auto search = [&] {
        // "Gerar" lists the kinds again, none ticked.
        if (ticked(w->LstMovimento).isEmpty())
            for (int i = 0; i < w->LstMovimento->count(); ++i)
                clickListItem(w->LstMovimento, i, ListSpot::CheckBox);
        clickButton(w->CmdRealizarPesquisa);
        QCoreApplication::processEvents();
    };
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"the first search", search},
        {"a second search", search},
        {"a search after \"Gerar\"",
         [&] {
             clickButton(w->CMD_GERAR);
             search();
         }},
    };
    for (const auto &[step, run] : steps) {
        SCOPED_TRACE(step);
        run();
        ASSERT_GT(grid->grid()->rows(), 3);
        ASSERT_GT(across->maximum(), 0);
        EXPECT_EQ(across->value(), 0);
        EXPECT_EQ(grid->currentIndex().column(), grid->grid()->cols() - 1);
    }

    // The clerk's own scroll to the right, by clicks on the bar's right end.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(across, Qt::LeftButton, {}, QPoint(across->width() - 4, across->height() / 2));
    const int shown = across->value();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, across->maximum());
    search();
    EXPECT_EQ(across->value(), shown);
}

TEST_P(ExportWindow, StartWindowOpensTheRealWindowAndShowsItsModeOnActivation)
{
    const ExportWindowOpener previous = setExportWindowOpener({});
    installExportWindow();
    showExportWindow();
    CTB_EXP_LANCTO_CONT *w = CTB_EXP_LANCTO_CONT::current();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), MDI_MENU::instance().mdiArea);
    EXPECT_EQ(sub->pos(), QPoint(0, 0));

    // Closing releases the single instance; the next opening builds a new window.
    w->Fechar();
    QCoreApplication::processEvents();
    EXPECT_EQ(CTB_EXP_LANCTO_CONT::current(), nullptr);
    setExportWindowOpener(previous);
}

// On a 1366 x 768 screen the window takes the frame's work area: each of its buttons, the
// boxes, the lists and the progress bar are in view without scrolling, with the side panel open
// or collapsed, and the window follows the area when the panel collapses.
TEST_P(ExportWindow, EveryControlIsInViewAt1366By768)
{
    CTB_EXP_LANCTO_CONT *w = open();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    MDI_MENU &frame = MDI_MENU::instance();
    frame.showNormal();
    frame.resize(1366, 768);
    QCoreApplication::processEvents();
    QMdiArea *area = frame.mdiArea;

    for (const bool panelCollapsed : {false, true}) {
        frame.splitter->setSizes(panelCollapsed ? QList<int>{frame.splitter->width(), 0} : QList<int>{1000, 240});
        QCoreApplication::processEvents();
        QWidget *viewport = area->viewport();
        EXPECT_EQ(sub->size(), viewport->size()) << (panelCollapsed ? "panel collapsed" : "panel open");
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        const QList<QWidget *> controls{w->CMDEXPORTAR, w->CMD_GERAR, w->MskFim,        w->CMD_IMPRIMIR, w->CmdCopiar,
                                        w->ProgressBar1, w->LST_GRP_ECO, w->LBL_TOTAL_DEB, w->TXT_EMPRESA};
        for (QWidget *control : controls) {
            const QRect rect(control->mapTo(viewport, QPoint(0, 0)), control->size());
            EXPECT_TRUE(viewport->rect().contains(rect))
                << qPrintable(control->objectName()) << (panelCollapsed ? " (panel collapsed)" : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ExportWindow, ::testing::Values(TestBackend::Sqlite), testBackendName);
INSTANTIATE_TEST_SUITE_P(Sqlite, ExportRoad, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace
