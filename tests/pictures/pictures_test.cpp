// Every window and page of the program offscreen, the main frame at 1366 x 768: a picture of each
// into the build tree (pictures/), and what can be checked by measure: no caption, label,
// button, tab, header, combo box or text box text wider than its control, no control lower than
// its text, no toolbar button behind a "»", nothing out of reach of a scroll bar, no grid column
// cut or scrolled away while its grid has room, no control outside a window of fixed size (the
// export window: outside the frame's work area), every window at the size it is meant to have.
#include "window_measures.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "analysis/cubo_apresentacao.h"
#include "analysis/cubo_formula.h"
#include "platform/pivot/grid/frozen_header_table.h"
#include "common/authorisation_dialogs.h"
#include "common/widgets/authorisation_dialogs.h"
#include "common/widgets/connection_dialogs.h"
#include "export/ctb_exp_lancto_cont.h"
#include "export/export_dispatch.h"
#include "components/glb_comum.h"
#include "lookup/glb_consulta.h"
#include "components/glb_email.h"
#include "lookup/lookup_setups.h"
#include "parameters/ctb_conf.h"
#include "parameters/loaded_rows.h"
#include "parameters/export_locks_page.h"
#include "parameters/client_accounts_page.h"
#include "parameters/supplier_accounts_page.h"
#include "platform/ui/column_fit.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/icon_theme.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/qt_translations.h"
#include "export/apportionment.h"
#include "export/review_columns.h"
#include "shell/glb_email_enviar.h"
#include "shell/glb_err_sist.h"
#include "shell/glb_imp_ctb.h"
#include "shell/glb_relaprev.h"
#include "shell/mdi_menu.h"
#include "suite/demo_generator.h"
#include "database_fixture.h"
#include "demo_pivot_definitions.h"
#include "demo_suites.h"
#include "user_input.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QLabel>
#include <QLegend>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QListWidget>
#include <QChartView>
#include <QStandardItemModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

using namespace pictures;

namespace {

constexpr QSize kScreen(1366, 768);

class WindowPictures : public SuiteDatabaseFixture {
protected:
    void SetUp() override
    {
        SuiteDatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useIconTheme(QStringLiteral("breeze"));
        // Qt's own texts as the program shows them.
        static QTranslator *const qtTexts = installQtTranslations(*QCoreApplication::instance());
        Q_UNUSED(qtTexts);
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        DemoOptions options = DemoOptions::forTests();
        options.workRows = 400;
        connectSuite(sqliteCopy(demoSuiteTemplate(QStringLiteral("pictures"), options)));
    }

    void TearDown() override
    {
        MDI_MENU::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SuiteDatabaseFixture::TearDown();
    }

    // The main frame as the screen shows it maximised, at the screen's size.
    static MDI_MENU &frame()
    {
        MDI_MENU &f = MDI_MENU::instance();
        f.setGeometry(QRect(QPoint(0, 0), kScreen));
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.size(), kScreen);
        return f;
    }

    // Every fault the measures find in `window` but the controls outside it.
    static QStringList faultsIn(QWidget *window)
    {
        return textsCut(window) + controlsTooLow(window) + toolbarsHidingButtons(window) + contentsOutOfReach(window)
               + columnsCut(window);
    }

    // The window's picture, then its measures and, for a window of fixed size, its controls; the
    // size it is pictured at is the one given (when given).
    static void check(QWidget *window, const QString &picture, bool fixedSize = true, QSize size = QSize())
    {
        savePicture(window, picture);
        if (size.isValid()) {
            EXPECT_EQ(window->size(), size) << qPrintable(picture);
        }
        for (const QString &fault : faultsIn(window))
            ADD_FAILURE() << qPrintable(picture) << ": " << qPrintable(fault);
        if (fixedSize)
            for (const QString &fault : controlsOutside(window, window->rect()))
                ADD_FAILURE() << qPrintable(picture) << ": " << qPrintable(fault);
    }

    // The export window opened in the frame, its review grid filled with the demo month of the
    // southern branches.
    static CTB_EXP_LANCTO_CONT *exportWindowWithAMonth()
    {
        CTB_EXP_LANCTO_CONT *w = CTB_EXP_LANCTO_CONT::showWindow();
        if (!w)
            return nullptr;
        for (int i = 0; i < w->LST_GRP_ECO->listCount(); ++i) {
            if (w->LST_GRP_ECO->entryText(i) == QStringLiteral("GRUPO SUL"))
                clickListItem(w->LST_GRP_ECO, i, ListSpot::Text);
        }
        w->MskDtInicial->setText(QStringLiteral("01/03/2026"));
        w->MskFim->setText(QStringLiteral("31/03/2026"));
        QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
        if (!w->ChkTodosMovimentos->isChecked())
            QTest::mouseClick(w->ChkTodosMovimentos, Qt::LeftButton);
        QTest::mouseClick(w->CmdRealizarPesquisa, Qt::LeftButton);
        QApplication::processEvents();
        return w;
    }
};

TEST_P(WindowPictures, StartWindowAndMainFrame)
{
    GLB_IMP_CTB start;
    start.Form_Load();
    start.show();
    check(&start, QStringLiteral("start_window"));

    MDI_MENU &f = frame();
    check(&f, QStringLiteral("main_frame"), false);
    // The twelve top menus, "Relatórios" hidden; the side panel's lists and pages.
    QStringList menus;
    for (QAction *menu : f.menuBar()->actions())
        menus << menu->text() + (menu->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    EXPECT_EQ(menus, (QStringList{"&Arquivo", "&Cadastro", "E&ntradas", "&Saídas", "NFe - Nota fiscal ele&trônica",
                                  "Almo&xarifado", "PBM", "Relatórios (hidden)", "Apuração de Impostos", "A&talhos",
                                  "&Janela", "Utilitá&rios"}));
    QStringList pages;
    for (int i = 0; i < f.sidePanel->count(); ++i)
        pages << f.sidePanel->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Telas abertas", "Telas favoritas", "Cronograma de balanço", "Consolidação de filiais"}));
    EXPECT_EQ(f.LstBalanco->headerItem()->text(1), QStringLiteral("Data balanço"));
    EXPECT_EQ(f.lvWin->headerItem()->text(1), QStringLiteral("Data/Hora"));
    for (int i = 1; i < f.sidePanel->count(); ++i) {
        f.sidePanel->setCurrentIndex(i);
        check(f.sidePanel, QStringLiteral("main_frame_side_panel_%1").arg(i), false);
    }
    // Pictures on every button, and no key for a label.
    for (QToolBar *bar : {f.Toolbar1, f.Toolbar2})
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || !bar->widgetForAction(action) || !qobject_cast<QToolButton *>(bar->widgetForAction(action)))
                continue;
            EXPECT_FALSE(action->icon().isNull()) << qPrintable(action->toolTip());
            EXPECT_NE(action->text(), QStringLiteral("IMPRESSAO"));
            EXPECT_NE(action->text(), QStringLiteral("FILIAIS"));
        }
    // From the icon theme named at start.
    EXPECT_EQ(f.printButton()->icon().name(), QStringLiteral("document-print"));
    EXPECT_EQ(f.toolbarButton(7)->icon().name(), QStringLiteral("edit-find"));
    QStringList printChoices;
    for (QAction *choice : f.printButton()->menu()->actions())
        printChoices << choice->text();
    EXPECT_EQ(printChoices, (QStringList{"Vídeo", "Impressora", "Conf. Impressora"}));
}

TEST_P(WindowPictures, ExportWindowFitsTheFrameAndTabKeepsTheFocusInView)
{
    MDI_MENU &f = frame();
    CTB_EXP_LANCTO_CONT *window = CTB_EXP_LANCTO_CONT::showWindow();
    ASSERT_NE(window, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    ASSERT_NE(sub, nullptr);
    check(&f, QStringLiteral("export_window"), false, kScreen);
    for (const QString &fault : faultsIn(window))
        ADD_FAILURE() << "export window: " << qPrintable(fault);
    // Every control, the totals and the progress bar in the work area, nothing to scroll.
    QWidget *viewport = f.mdiArea->viewport();
    for (const QString &fault : controlsOutside(window, QRect(window->mapFrom(viewport, QPoint(0, 0)), viewport->size())))
        ADD_FAILURE() << "export window: " << qPrintable(fault);
    EXPECT_FALSE(f.mdiArea->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(f.mdiArea->verticalScrollBar()->isVisible());
    EXPECT_GT(f.splitter->sizes().value(1), 0) << "room for the side panel at this width";
    // The shortcut menu's entries stand as their buttons do ("Fechar Tela" as "Fecha Tela").
    const std::pair<int, int> pairs[] = {{1, 0}, {3, 1}, {5, 2}, {7, 3}, {9, 6}};
    for (const auto &[button, item] : pairs)
        EXPECT_EQ(f.toolbarButton(button)->isEnabled(), f.MNU_ATALHOS.at(item)->isEnabled()) << item;
    EXPECT_EQ(f.printButton()->isEnabled(), f.MNU_ATALHOS.at(4)->isEnabled());

    // A frame too small for the window: the side panel gives way; what is still out of view comes
    // into view when Tab gives it the focus.
    f.setGeometry(0, 0, 900, 560);
    QApplication::processEvents();
    EXPECT_EQ(f.splitter->sizes().value(1), 0) << "the side panel collapsed";
    savePicture(&f, QStringLiteral("export_window_small_frame"));
    window->LST_GRP_ECO->setFocus();
    QApplication::processEvents();
    QSet<QWidget *> seen;
    for (int i = 0; i < 60; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (seen.contains(focused))
            break;
        seen << focused;
        const QRect rect(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
        // In view: whole, or filling the view when it is larger than the view.
        const bool fits = rect.width() <= viewport->width() && rect.height() <= viewport->height();
        EXPECT_TRUE(fits ? viewport->rect().contains(rect) : viewport->rect().intersects(rect)) << qPrintable(nameOf(focused));
        QTest::keyClick(focused, Qt::Key_Tab);
        QApplication::processEvents();
    }
    EXPECT_GT(seen.size(), 8);
}

TEST_P(WindowPictures, ParametersWindowEveryPage)
{
    frame();
    auto *w = new CTB_CONF;
    std::unique_ptr<CTB_CONF> owner(w);
    ASSERT_TRUE(w->Form_Load());
    w->show();
    // All twelve captions whole, reached by the strip's arrows.
    w->SSTab1->tabBar()->setCurrentIndex(0);
    for (int page = 0; page < w->SSTab1->count(); ++page) {
        w->SSTab1->setCurrentIndex(page);
        if (page == ParameterPage::Clientes || page == ParameterPage::Fornecedores) {
            QTabWidget *inner = page == ParameterPage::Clientes ? w->pageClientes->SSTabCliente : w->pageFornecedores->SSTab_forn;
            for (int sub = 0; sub < inner->count(); ++sub) {
                inner->setCurrentIndex(sub);
                check(w, QStringLiteral("parameters_page_%1_%2").arg(page, 2, 10, QLatin1Char('0')).arg(sub));
            }
            continue;
        }
        check(w, QStringLiteral("parameters_page_%1").arg(page, 2, 10, QLatin1Char('0')));
        // The page's tab in view.
        const QRect tab = w->SSTab1->tabBar()->tabRect(page);
        EXPECT_TRUE(w->SSTab1->tabBar()->rect().contains(tab)) << page;
    }

    // Page 1 after a group click: the first branch's accounts, their descriptions and cost
    // centres in view.
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    for (int i = 0; i < w->LST_GRP_ECON->listCount(); ++i) {
        if (w->LST_GRP_ECON->entryText(i) == QStringLiteral("GRUPO SUL"))
            clickListItem(w->LST_GRP_ECON, i, ListSpot::Text);
    }
    QApplication::processEvents();
    ASSERT_GT(w->TDBGCnt->model()->rowCount(), 1);
    EXPECT_FALSE(w->TDBGCnt->model()->index(0, 0).data().toString().isEmpty());
    check(w, QStringLiteral("parameters_page_01_group"));

    // Page 7 after a click on a branch node: its lock rows listed, the date column in view.
    for (const char *sql : {"INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2026-03-10', 'N', 1, '2026-03-11', NULL, NULL)",
                            "INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2026-03-12', 'S', 1, '2026-03-13', 1, '2026-03-14')"})
        gConexao->execute(QString::fromLatin1(sql));
    w->SSTab1->setCurrentIndex(ParameterPage::Bloqueios);
    ExportLocksPage *locks = w->pageBloqueios;
    locks->MSK_DT_INI->setText(QStringLiteral("01/03/2026"));
    locks->MSK_DT_FIM->setText(QStringLiteral("31/03/2026"));
    for (int i = 0; i < locks->LST_GRP_ECO->listCount(); ++i) {
        if (locks->LST_GRP_ECO->entryText(i) == QStringLiteral("GRUPO SUL"))
            clickListItem(locks->LST_GRP_ECO, i, ListSpot::Text);
    }
    ASSERT_EQ(locks->trvParametroCont->topLevelItemCount(), 1);
    locks->trvParametroCont->expandAll();
    QTreeWidgetItem *branch = locks->trvParametroCont->topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(branch, nullptr);
    QApplication::processEvents();
    QTest::mouseClick(locks->trvParametroCont->viewport(), Qt::LeftButton, {},
                      locks->trvParametroCont->visualItemRect(branch).center());
    ASSERT_GT(locks->flxDatasBloqueio->grid()->rows(), 1);
    EXPECT_FALSE(locks->flxDatasBloqueio->grid()->textMatrix(1, 0).isEmpty());
    check(w, QStringLiteral("parameters_page_07_branch"));

    // Page 8 with a branch and an account looked up: their names whole beside the boxes.
    w->SSTab1->setCurrentIndex(ParameterPage::ContasCaixa);
    showActive(w);
    QTest::mouseClick(w->TXT_FILIAL, Qt::LeftButton);
    QTest::keyClicks(w->TXT_FILIAL, QStringLiteral("5"));
    QTest::keyClick(w->TXT_FILIAL, Qt::Key_Tab);
    QTest::mouseClick(w->TXT_CD_CNT, Qt::LeftButton);
    QTest::keyClicks(w->TXT_CD_CNT, QStringLiteral("12"));
    QTest::keyClick(w->TXT_CD_CNT, Qt::Key_Tab);
    EXPECT_FALSE(w->LBL_CNT_HIST->text().isEmpty());
    check(w, QStringLiteral("parameters_page_08_names"));

    // A save waiting for rows another clerk holds: the notice under the pages, read whole.
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    w->showLockWait(msgAguardandoOutroUsuario(15000));
    check(w, QStringLiteral("parameters_waiting"));
    w->showLockWait(QString());

    // The floating panels over their pages: the copy of a branch's accounts, the lock panel.
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    QTest::mouseClick(w->CMD_Replica, Qt::LeftButton);
    ASSERT_TRUE(w->pformReplica->isVisible());
    check(w, QStringLiteral("parameters_copy_panel"));
    w->pformReplica->hide();
    w->SSTab1->setCurrentIndex(ParameterPage::Bloqueios);
    QTest::mouseClick(w->Cmd_Eft_Bloq, Qt::LeftButton);
    ASSERT_TRUE(w->PFDataControle->isVisible());
    check(w, QStringLiteral("parameters_lock_panel"));
}

TEST_P(WindowPictures, SearchDialogWithClients)
{
    const SearchRequest request = clienteRequest(0, 0, QString(), false, gCdEmp);
    gStrCampos = request.campos;
    gStrTabelas = request.tabelas;
    gStrCriterio = request.criterio;
    gPesqCriterios = request.criteria;
    GLB_CONSULTA dialog(GLB_CONSULTA::instance());
    dialog.InicializaVariaveis_Pesq(request.caption, request.header, request.col1, request.col2, gStrCampos,
                                    gStrCriterio, request.tpCons, QString(gStrTabelas));
    dialog.show();
    QApplication::processEvents();
    // The clients whose name starts as the first client's does.
    for (int i = 0; i < dialog.CBO_CAMPOS->count(); ++i)
        if (dialog.CBO_CAMPOS->itemText(i).contains(QStringLiteral("Raz"), Qt::CaseInsensitive)
            || dialog.CBO_CAMPOS->itemText(i).contains(QStringLiteral("Nome"), Qt::CaseInsensitive)) {
            dialog.CBO_CAMPOS->setCurrentIndex(i);
            break;
        }
    dialog.txt_Procura->setText(rowsOf(QStringLiteral("SELECT MIN(RZ_CLI) FROM RC_CLI WHERE CD_EMP = 1")).left(3));
    QTest::mouseClick(dialog.CMD_PESQ, Qt::LeftButton);
    ASSERT_GT(dialog.Grid1->grid()->rows(), 2) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    check(&dialog, QStringLiteral("search_dialog_clients"));
    // Each column as wide as the widest value it shows (a CPF or CNPJ whole).
    const FlexGridModel &grid = *dialog.Grid1->grid();
    const QFontMetrics metrics(dialog.Grid1->font());
    for (int c = 0; c < grid.cols(); ++c) {
        if (dialog.Grid1->isColumnHidden(c))
            continue;
        for (int r = 1; r < std::min(grid.rows(), 100); ++r)
            EXPECT_LE(metrics.horizontalAdvance(grid.textMatrix(r, c)), dialog.Grid1->columnWidth(c))
                << qPrintable(grid.textMatrix(0, c)) << " row " << r;
    }
    GLB_CONSULTA::discardInstance();
}

TEST_P(WindowPictures, RegistrationWindowListsBanks)
{
    frame();
    GLB_COMUM *w = GLB_COMUM::abre(QStringLiteral("banco,Cadastro de Bancos,o,BC_BANCO,CD_BANCO,####,DS_BANCO,60,0,1"));
    ASSERT_NE(w, nullptr);
    QWidget *window = w->parentWidget() && qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w;
    check(window, QStringLiteral("registration_window_banks"));
    // The codes whole: the code column as wide as its values.
    const FlexGridModel &grid = *w->MSHFlexGridRegistros->grid();
    const QFontMetrics metrics(w->MSHFlexGridRegistros->font());
    for (int r = 1; r < grid.rows(); ++r)
        EXPECT_LE(metrics.horizontalAdvance(grid.textMatrix(r, 0)), w->MSHFlexGridRegistros->columnWidth(0)) << r;
}

TEST_P(WindowPictures, ConnectionWindowShowsTheDataFileWhole)
{
    ConnectionParametersDialog dialog(env.iniPath());
    dialog.show();
    check(&dialog, QStringLiteral("connection_window"));
    QTableWidget *grid = dialog.GRD_ENTRADAS;
    ASSERT_GT(grid->rowCount(), 0);
    const QFontMetrics metrics(grid->font());
    EXPECT_LE(metrics.horizontalAdvance(grid->item(0, 1)->text()), grid->columnWidth(1));
}

TEST_P(WindowPictures, ErrorDialogPreviewAndMailWindows)
{
    GLB_ERR_SIST error;
    error.Form_Load();
    ErrorDialogContent content;
    content.number = 13;
    content.caption = QStringLiteral("CTB_CONF");
    content.explanation = QStringLiteral("Erro não interpretado");
    content.details = QStringLiteral("13 - Type mismatch");
    error.applyContent(content);
    error.show();
    check(&error, QStringLiteral("error_dialog"));
    error.btnDetalhes->click();
    check(&error, QStringLiteral("error_dialog_details"));

    // The preview opens maximised: on the 1366 x 768 screen, not the test screen's 800 x 800.
    GLB_RELAPREV preview;
    preview.show();
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(kScreen);
    check(&preview, QStringLiteral("report_preview"), false, kScreen);

    GLB_EMAIL_ENVIAR mail;
    mail.show();
    check(&mail, QStringLiteral("mail_window"));

    auto *message = new GLB_EMAIL;
    std::unique_ptr<GLB_EMAIL> owner(message);
    message->show();
    check(message, QStringLiteral("internal_message"));
}

TEST_P(WindowPictures, MessageBoxTitlesShowWhole)
{
    // The system's boxes as they ask for themselves, shown by the real message box.
    boxes.clear();
    MsgInformacao(QStringLiteral("Ok"));
    MsgInconsistencia(QString());
    MsgPergunta(QStringLiteral("Sim?"), false);
    ASSERT_EQ(boxes.shown().size(), 3);
    int shown = 0;
    for (const MessageBoxRequest &request : boxes.shown()) {
        const QString picture = QStringLiteral("message_box_%1").arg(++shown);
        QTimer::singleShot(0, [picture] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            savePicture(box, picture);
            QFont title = box->font();
            title.setBold(true);
            // The title bar holds the title, the window's icon and its buttons.
            const int need = QFontMetrics(title).horizontalAdvance(box->windowTitle()) + 100;
            EXPECT_GE(box->width(), need) << qPrintable(box->windowTitle());
            // A Yes/No box takes no Esc: it is answered "Não".
            for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
                if (button->text() == QStringLiteral("&Não")) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
            QTest::keyClick(box, Qt::Key_Escape);
        });
        showMessageBoxDialog(request);
    }
}

TEST_P(WindowPictures, ReviewGridWithAMonthAndTheExportWindowsPanels)
{
    MDI_MENU &f = frame();
    CTB_EXP_LANCTO_CONT *w = exportWindowWithAMonth();
    ASSERT_NE(w, nullptr);
    const FlexGridModel &grid = w->reviewGrid();
    ASSERT_GT(grid.rows(), 20) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    check(&f, QStringLiteral("export_window_month"), false, kScreen);
    for (const QString &fault : faultsIn(w))
        ADD_FAILURE() << "export window with a month: " << qPrintable(fault);
    // Branch codes, accounts, dates and amounts whole in their columns.
    const QFontMetrics metrics(w->Flex_Mov_Geral->font());
    const QRegularExpression figure(QStringLiteral("^[0-9./,-]+$"));
    for (int c = 0; c < grid.cols(); ++c) {
        if (w->Flex_Mov_Geral->isColumnHidden(c) || w->Flex_Mov_Geral->columnWidth(c) == 0)
            continue;
        for (int r = 1; r < std::min(grid.rows(), 60); ++r) {
            const QString text = grid.textMatrix(r, c).trimmed();
            if (figure.match(text).hasMatch()) {
                EXPECT_LE(metrics.horizontalAdvance(text), w->Flex_Mov_Geral->columnWidth(c))
                    << qPrintable(grid.textMatrix(0, c)) << " row " << r;
            }
        }
    }

    // The columns up to the amount read whole without scrolling, beside the rows' scroll bar.
    QHeaderView *header = w->Flex_Mov_Geral->horizontalHeader();
    ASSERT_TRUE(w->Flex_Mov_Geral->verticalScrollBar()->isVisible());
    EXPECT_EQ(w->Flex_Mov_Geral->horizontalScrollBar()->value(), 0);
    for (int c = 0; c <= ReviewCol::Valor; ++c)
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), w->Flex_Mov_Geral->viewport()->width())
            << qPrintable(grid.textMatrix(0, c).trimmed()) << " out of view";
    EXPECT_GE(header->sectionSize(ReviewCol::Historico), headerSectionWidth(w->Flex_Mov_Geral->font(), QStringLiteral("Historico")));

    // The apportionment of an apportioned entry, from the grid's context menu.
    int apportioned = -1;
    for (int r = 1; r < grid.rows() && apportioned < 0; ++r)
        if (grid.cellByteLength(r, ReviewCol::Filial) > 0 && grid.textMatrix(r, ReviewCol::CentroCusto) == QStringLiteral("Sim"))
            apportioned = r;
    ASSERT_GT(apportioned, 0) << "the demo month has no apportioned entry";
    const PopupMenuHandler previous = setPopupMenuHandler(
        [](QWidget *, const QPoint &, const QList<PopupMenuItem> &) { return kMenuVisualisarCentroCusto; });
    // The view's rows are the grid's below its fixed header row.
    const QModelIndex entry = w->Flex_Mov_Geral->model()->index(apportioned - 1, ReviewCol::Filial);
    w->Flex_Mov_Geral->scrollTo(entry);
    const QRect cell = w->Flex_Mov_Geral->visualRect(entry);
    QTest::mouseClick(w->Flex_Mov_Geral->viewport(), Qt::LeftButton, {}, cell.center());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), w->Flex_Mov_Geral->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(w->Flex_Mov_Geral->viewport(), &menu);
    setPopupMenuHandler(previous);
    ASSERT_TRUE(w->PF_RateioCentroCusto->isVisible());
    check(w->PF_RateioCentroCusto, QStringLiteral("export_window_apportionment"));
    QTest::mouseClick(w->CMD_FecharConfigPont, Qt::LeftButton);

    // The print panel.
    QTest::mouseClick(w->CMD_IMPRIMIR, Qt::LeftButton);
    ASSERT_TRUE(w->PFormImprimir->isVisible());
    check(w->PFormImprimir, QStringLiteral("export_window_print_panel"));
    check(&f, QStringLiteral("export_window_print_panel_in_frame"), false, kScreen);
    QTest::mouseClick(w->cmdFecharImprimir, Qt::LeftButton);
}

// The export window while "Gerar arquivo de exportação" runs, pictured when the closing message
// is asked for: its controls look as they do before and after (none is greyed).
TEST_P(WindowPictures, ExportWindowDuringAnExport)
{
    MDI_MENU &f = frame();
    CTB_EXP_LANCTO_CONT *w = exportWindowWithAMonth();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->CMDEXPORTAR->isEnabled()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    if (!w->CHK_MSG->isChecked())
        QTest::mouseClick(w->CHK_MSG, Qt::LeftButton);
    int pictured = 0;
    const MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest &request) {
        if (request.text == msgIniciarExportacao())
            return MessageBoxAnswer::Yes;
        if (pictured++ == 0) {
            check(&f, QStringLiteral("export_window_during_export"), false, kScreen);
            EXPECT_TRUE(w->isEnabled() && w->Frame1->isEnabled() && w->CMD_GERAR->isEnabled());
        }
        return MessageBoxAnswer::Ok;
    });
    QTest::mouseClick(w->CMDEXPORTAR, Qt::LeftButton);
    setMessageBoxHandler(previous);
    EXPECT_EQ(pictured, 1);
}

// The dynamic report opened in the frame over the demo month's rows (kept in `rows`).
CUBOAPRESENTACAO *dynamicReportOfAMonth(Recordset &rows)
{
    // The work table of the demo month, as the export window's "Gerar" leaves it.
    gConexao->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                      {qint32(1), QStringLiteral("1,2,3,4,5"), QDate(2026, 3, 1), QDate(2026, 3, 31)});
    if (!DemoPivot::openRows(rows, DemoPivot::criterion({1, 2, 3, 4, 5}, QStringLiteral("'2026-03-01'"),
                                                        QStringLiteral("'2026-03-31'"))))
        return nullptr;
    gCamposCubo = DemoPivot::definitions();
    CUBOAPRESENTACAO *w = CUBOAPRESENTACAO::showWindow();
    if (!w)
        return nullptr;
    w->CarregaApresentacao(DemoPivot::callingWindow(), &rows, QStringLiteral("Movimento de março"),
                           QStringLiteral("LOJAS QUENDRAL DO SUL\r\nMarço de 2026"));
    QApplication::processEvents();
    return w;
}

TEST_P(WindowPictures, DynamicReportWindowAndFormulaEditor)
{
    MDI_MENU &f = frame();
    Recordset rows;
    CUBOAPRESENTACAO *w = dynamicReportOfAMonth(rows);
    ASSERT_NE(w, nullptr);
    check(&f, QStringLiteral("dynamic_report"), false, kScreen);
    for (const QString &fault : faultsIn(w))
        ADD_FAILURE() << "dynamic report: " << qPrintable(fault);

    // The member list of a filter caption, then closed by its button: the cells get the room back.
    Pivot::PivotGrid &grid = *w->ContourCubeX1;
    QListWidget *filters = grid.area(Pivot::Placement::Filter);
    ASSERT_GT(filters->count(), 0);
    const int cells = grid.frozenTable()->height();
    QTest::mouseClick(filters->viewport(), Qt::LeftButton, {}, filters->visualItemRect(filters->item(0)).center());
    QApplication::processEvents();
    ASSERT_TRUE(grid.memberListFrame()->isVisible());
    check(&f, QStringLiteral("dynamic_report_member_list"), false, kScreen);
    QTest::mouseClick(grid.memberListCloseButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(grid.memberListFrame()->isVisible());
    EXPECT_EQ(grid.frozenTable()->height(), cells);

    // The scenario list opened by its button: its three columns whole inside the panel.
    const qint32 user = gConexao->openRecordset(QStringLiteral("SELECT MIN(CD_USU) FROM GLB_USU")).value(0).toInt();
    insertScenario(*gConexao, DemoPivot::callingWindow(), QStringLiteral("FECHAMENTO MENSAL DAS FILIAIS DO SUL"), user,
                   w->layoutBytes());
    w->ListaCenarios();
    clickToolAction(w->button(QStringLiteral("cmd_abre_cenario")));
    QApplication::processEvents();
    ASSERT_TRUE(w->FRM_CENARIOS->isVisible());
    ASSERT_EQ(w->Grid_Cenarios->grid()->rows(), 2);
    check(&f, QStringLiteral("dynamic_report_scenarios"), false, kScreen);
    for (const QString &fault : faultsIn(w->FRM_CENARIOS) + controlsOutside(w->FRM_CENARIOS, w->FRM_CENARIOS->rect()))
        ADD_FAILURE() << "scenario list: " << qPrintable(fault);
    const QHeaderView *header = w->Grid_Cenarios->horizontalHeader();
    EXPECT_LE(header->sectionPosition(2) + header->sectionSize(2), w->Grid_Cenarios->viewport()->width())
        << "\"Data hora\" runs past the panel";
    QTest::mouseClick(w->CMD_FECHA_PFORM, Qt::LeftButton);
    EXPECT_FALSE(w->FRM_CENARIOS->isVisible());

    // The chart with its legend down.
    for (QAction *button : w->ChartToolBar->actions())
        if (button->objectName() == QStringLiteral("tbLegend"))
            QTest::mouseClick(w->ChartToolBar->widgetForAction(button), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(w->Chart1->isVisible());
    EXPECT_FALSE(w->Chart1->chart()->legend()->isVisible()) << "the list stands for it";
    check(&f, QStringLiteral("dynamic_report_chart"), false, kScreen);
    // Many series: their names in a list beside the plot, with its scroll bar, inside the chart.
    ASSERT_GT(w->chartGrid.rows, 12);
    EXPECT_TRUE(w->chartLegend->isVisible());
    EXPECT_EQ(w->chartLegend->count(), w->chartGrid.rows);
    for (const QString &fault : faultsIn(w->Chart1) + controlsOutside(w->Chart1, w->Chart1->rect()))
        ADD_FAILURE() << "chart: " << qPrintable(fault);
    // In 3D: the bars with their depth.
    clickToolAction(w->button(QStringLiteral("tb3D")));
    QApplication::processEvents();
    EXPECT_EQ(w->chartState.type, 0);
    check(&f, QStringLiteral("dynamic_report_chart_3d"), false, kScreen);
    clickToolAction(w->button(QStringLiteral("tb3D")));

    // The formula editor over the report's facts.
    CUBOFORMULA editor;
    editor.CarregaFatos(&w->cube());
    editor.show();
    check(&editor, QStringLiteral("formula_editor"));
    gCamposCubo.clear();
}

// The filter panel over the report, opened from a fact cell's shortcut menu, measured with the
// frame.
TEST_P(WindowPictures, DynamicReportFilterPanel)
{
    MDI_MENU &f = frame();
    Recordset rows;
    CUBOAPRESENTACAO *w = dynamicReportOfAMonth(rows);
    ASSERT_NE(w, nullptr);
    // The lowest, rightmost fact cell in view as the report opens.
    QTableView *cells = w->ContourCubeX1->table();
    QModelIndex fact;
    for (int r = std::min(cells->model()->rowCount(), 100) - 1; r >= 0 && !fact.isValid(); --r)
        for (int c = cells->model()->columnCount() - 1; c >= 0 && !fact.isValid(); --c)
            if (cells->viewport()->rect().contains(cells->visualRect(cells->model()->index(r, c))))
                fact = cells->model()->index(r, c);
    ASSERT_TRUE(fact.isValid());
    const QRect cell = cells->visualRect(fact);
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, cell.center());
    const PopupMenuHandler previous = setPopupMenuHandler([](QWidget *, const QPoint &, const QList<PopupMenuItem> &items) {
        for (const PopupMenuItem &item : items)
            if (item.text.startsWith(QStringLiteral("Filtros: ")))
                return item.command;
        return 0;
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), cells->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(cells->viewport(), &menu);
    setPopupMenuHandler(previous);
    ASSERT_TRUE(w->FRM_FILTRO->isVisible()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    check(&f, QStringLiteral("dynamic_report_filter_panel"), false, kScreen);
    QTest::mouseClick(w->CMD_FECHA_FILTRO, Qt::LeftButton);
    EXPECT_FALSE(w->FRM_FILTRO->isVisible());
    gCamposCubo.clear();
}

// The report while its HTML export works: the rows done and "Parar" beside the formula box, taken
// at a paint turn of the work. Then, with the value filter and a value sort both off (the side
// moved to the filter area), the box under the grid with both notices.
TEST_P(WindowPictures, DynamicReportExportingAndItsNotices)
{
    MDI_MENU &f = frame();
    Recordset rows;
    CUBOAPRESENTACAO *w = dynamicReportOfAMonth(rows);
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    const SaveFileChooser previousChooser =
        setSaveFileChooser([&](QWidget *, const SaveFileRequest &) { return dir.filePath(QStringLiteral("grade.html")); });
    w->setWorkTurnInterval(0);
    bool pictured = false;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, &f, [&] {
        if (pictured || !w->stopButton->isVisible() || w->workDone->text().startsWith(QLatin1Char('0')))
            return;
        pictured = true;
        check(&f, QStringLiteral("dynamic_report_exporting"), false, kScreen);
    });
    turns.start(0);
    clickToolAction(w->button(QStringLiteral("tbHTML")));
    turns.stop();
    setSaveFileChooser(previousChooser);
    EXPECT_TRUE(pictured) << "no paint turn of the export showed what was done";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("grade.html"))));

    Pivot::Cube &c = w->cube();
    const int debits = c.findColumn({QStringLiteral("D")}, QStringLiteral("VLR_LANC"));
    ASSERT_GE(debits, 0);
    c.sortByValues(Pivot::SortCode::RowsByColumn, debits, 0);
    c.setValueFilter(debits, 1000, 1);
    c.setPlacement(c.dimensionIndex(QStringLiteral("TP_TRANSA")), Pivot::Placement::Filter);
    w->ContourCubeX1->refresh();
    QApplication::processEvents();
    ASSERT_EQ(w->infoBox->toPlainText().count(QLatin1Char('\n')), 1) << qPrintable(w->infoBox->toPlainText());
    check(&f, QStringLiteral("dynamic_report_two_notices"), false, kScreen);
    gCamposCubo.clear();
}

TEST_P(WindowPictures, AuthorisationDatabaseChooserAndFileDialogs)
{
    ProcedureAuthorisationRequest request;
    request.cdProcOutro = 12;
    request.dsProcedimento = QStringLiteral("Exportação contábil com datas bloqueadas");
    request.nomeForm = QStringLiteral("CTB_EXP_LANCTO_CONT");
    AuthorisationDialog authorisation(QStringLiteral("Autorização de procedimento"), textoPedidoProcedimento(request), 12);
    authorisation.show();
    check(&authorisation, QStringLiteral("authorisation_dialog"));

    const QList<DatabaseChooserRow> rows{
        {QStringLiteral("SRV-MATRIZ"), QStringLiteral("QUENDRAL_PRODUCAO"), QStringLiteral("contabil"),
         QStringLiteral("Provider=SQLOLEDB.1;Data Source=SRV-MATRIZ;Initial Catalog=QUENDRAL_PRODUCAO"), QStringLiteral("0")},
        {QStringLiteral("SRV-FILIAL-SUL"), QStringLiteral("QUENDRAL_HOMOLOGACAO"), QStringLiteral("contabil"),
         QStringLiteral("Provider=SQLOLEDB.1;Data Source=SRV-FILIAL-SUL;Initial Catalog=QUENDRAL_HOMOLOGACAO"), QStringLiteral("0")}};
    DatabaseChooserDialog chooser(rows);
    chooser.show();
    check(&chooser, QStringLiteral("database_chooser"));
    // Servers and databases whole.
    const QFontMetrics metrics(chooser.Grid_Bancos->font());
    for (int r = 0; r < chooser.Grid_Bancos->rowCount(); ++r)
        for (int c : {0, 1, 2})
            EXPECT_LE(metrics.horizontalAdvance(chooser.Grid_Bancos->item(r, c)->text()), chooser.Grid_Bancos->columnWidth(c))
                << r << "," << c;

    // The program's save dialog (Qt's own): folders and dates in Portuguese, over a folder of
    // known names and dates (the dialog's settings are the test program's own).
    QTemporaryDir listed;
    ASSERT_TRUE(listed.isValid());
    ASSERT_TRUE(QDir(listed.path()).mkdir(QStringLiteral("Exportação contábil")));
    for (const auto &[name, modified] : {std::pair{"Balancete de agosto.pdf", QDateTime(QDate(2026, 8, 28), QTime(23, 58))},
                                         std::pair{"Razão analítico do grupo sul.pdf", QDateTime(QDate(2026, 12, 31), QTime(8, 0))}}) {
        QFile file(listed.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(180000, 'x'));
        file.flush();
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QTimer::singleShot(0, [folder = listed.path()] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Closed also when a check below stops the case.
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        dialog->setDirectory(folder);
        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        // The list fills from a thread of its own.
        for (int i = 0; i < 200 && list->model()->rowCount(list->rootIndex()) < 3; ++i)
            QTest::qWait(20);
        ASSERT_EQ(list->model()->rowCount(list->rootIndex()), 3);
        for (int i = 0; i < 5; ++i)
            QTest::qWait(10);
        savePicture(dialog, QStringLiteral("save_file_dialog"));
        for (const QString &fault : textsCut(dialog) + columnsCut(dialog))
            ADD_FAILURE() << "save file dialog: " << qPrintable(fault);
        // The dates whole in their column.
        EXPECT_GE(list->columnWidth(3), list->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00")));
        const QStringList english{QStringLiteral("Folder"), QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Apr"),
                                  QStringLiteral("May"), QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Oct"),
                                  QStringLiteral("Dec")};
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            for (int r = 0; r < std::min(view->model()->rowCount(view->rootIndex()), 50); ++r)
                for (int c = 0; c < view->model()->columnCount(view->rootIndex()); ++c) {
                    const QString text = view->model()->index(r, c, view->rootIndex()).data().toString();
                    for (const QString &word : english)
                        EXPECT_FALSE(text.contains(word)) << qPrintable(text);
                }
    });
    SaveFileRequest save;
    save.title = QStringLiteral("Salvar relatório");
    save.filter = QStringLiteral("Arquivos PDF|*.pdf");
    save.defaultSuffix = QStringLiteral("pdf");
    EXPECT_TRUE(chooseSaveFileName(nullptr, save).isEmpty());
}

// The measures themselves: each sees its fault on a control narrowed on purpose, and none on
// the same controls at their natural size.
TEST(WindowMeasures, SeeNarrowedControls)
{
    QWidget window;
    window.resize(600, 400);
    auto *combo = new QComboBox(&window);
    combo->setObjectName(QStringLiteral("campos"));
    combo->addItem(QStringLiteral("Razão social"));
    auto *edit = new QLineEdit(QStringLiteral("Lojas Quendral do Sul"), &window);
    edit->setObjectName(QStringLiteral("nome"));
    auto *code = new QLineEdit(&window);
    code->setObjectName(QStringLiteral("codigo"));
    code->setMaxLength(9);
    auto *button = new QPushButton(QStringLiteral("Gravar"), &window);
    button->setObjectName(QStringLiteral("gravar"));
    auto *bar = new QToolBar(&window);
    bar->setObjectName(QStringLiteral("barra"));
    for (int i = 0; i < 6; ++i)
        bar->addAction(QStringLiteral("Ação %1").arg(i));
    auto *list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("lista"));
    list->setFlow(QListView::LeftToRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const char *caption : {"CD_FILIAL", "CD_MOVIMENTO", "TP_TRANSA", "DT_MOV"})
        list->addItem(QString::fromLatin1(caption));
    auto *table = new QTableView(&window);
    table->setObjectName(QStringLiteral("grade"));
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Conta"), QStringLiteral("Data")});
    table->setModel(&model);
    auto place = [&](bool narrow) {
        combo->setGeometry(0, 0, narrow ? 30 : 200, combo->sizeHint().height());
        edit->setGeometry(0, 40, narrow ? 60 : 300, edit->sizeHint().height());
        code->setGeometry(0, 80, narrow ? 30 : 150, code->sizeHint().height());
        button->setGeometry(0, 120, 120, narrow ? 10 : button->sizeHint().height());
        bar->setGeometry(0, 160, narrow ? 120 : 590, bar->sizeHint().height());
        list->setGeometry(0, 220, narrow ? 120 : 590, 40);
        table->setGeometry(0, 270, narrow ? 200 : 590, 120);
        for (int c = 0; c < 3; ++c)
            table->setColumnWidth(c, 150);
        table->horizontalScrollBar()->setValue(narrow ? table->horizontalScrollBar()->maximum() : 0);
        window.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return textsCut(&window) + controlsTooLow(&window) + toolbarsHidingButtons(&window) + contentsOutOfReach(&window)
               + columnsCut(&window);
    };
    const QString faults = place(true).join(QLatin1Char('\n'));
    for (const char *seen : {"QComboBox campos: \"Razão social\"", "QLineEdit nome: \"Lojas Quendral do Sul\"",
                             "QLineEdit codigo: \"000000000\"", "QPushButton gravar is 10 px high", "QToolBar barra",
                             "QListWidget lista:", "QTableView grade: scrolled", "QTableView grade: columns cut"})
        EXPECT_TRUE(faults.contains(QString::fromUtf8(seen))) << seen << "\nfaults:\n" << qPrintable(faults);
    EXPECT_EQ(place(false), QStringList());
}

// A frame's measures reach the controls of the windows in its work area, at any depth (a panel
// inside a window), but not a control laid into a grid's cell, which scrolls with its grid.
TEST(WindowMeasures, SeeTheWindowsInsideAFrame)
{
    QWidget frame;
    frame.resize(700, 500);
    auto *area = new QMdiArea(&frame);
    area->setGeometry(0, 0, 700, 500);
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("janela"));
    auto *combo = new QComboBox(window);
    combo->setObjectName(QStringLiteral("tipo"));
    combo->addItem(QStringLiteral("<Não definido>"));
    combo->setGeometry(10, 10, 40, combo->sizeHint().height());
    auto *panel = new QGroupBox(QStringLiteral("Filtros"), window);
    panel->setGeometry(10, 60, 300, 120);
    auto *close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("fechar"));
    close->setText(QStringLiteral("X"));
    close->setGeometry(20, 30, 3, 20);
    auto *grid = new QTableWidget(3, 2, window);
    grid->setObjectName(QStringLiteral("grade"));
    grid->setGeometry(10, 200, 400, 150);
    auto *cell = new QComboBox;
    cell->setObjectName(QStringLiteral("celula"));
    cell->addItem(QStringLiteral("Conta contábil de resultado"));
    grid->setCellWidget(0, 0, cell);
    QMdiSubWindow *sub = area->addSubWindow(window);
    sub->resize(500, 400);
    frame.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(combo->isVisible() && close->isVisible() && cell->isVisible());
    const QString faults = textsCut(&frame).join(QLatin1Char('\n'));
    for (const char *seen : {"QComboBox tipo: \"<Não definido>\"", "QToolButton fechar: \"X\""})
        EXPECT_TRUE(faults.contains(QString::fromUtf8(seen))) << seen << "\nfaults:\n" << qPrintable(faults);
    EXPECT_FALSE(faults.contains(QStringLiteral("celula"))) << qPrintable(faults);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, WindowPictures, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace
