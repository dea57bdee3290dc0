// Every window and page of the program offscreen, the main frame at 1366 x 768: a picture of each
// into the build tree (pictures/), and what can be checked by measure: no caption, label,
// button, tab or header text wider than its control, no control outside a window of fixed size
// (the export window: outside the frame's work area), every grid column as wide as its header.
#include "window_measures.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/widgets/connection_dialogs.h"
#include "export/ctb_exp_lancto_cont.h"
#include "components/glb_comum.h"
#include "lookup/glb_consulta.h"
#include "components/glb_email.h"
#include "lookup/lookup_setups.h"
#include "parameters/ctb_conf.h"
#include "parameters/export_locks_page.h"
#include "parameters/client_accounts_page.h"
#include "parameters/supplier_accounts_page.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/icon_theme.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box_dialog.h"
#include "shell/glb_email_enviar.h"
#include "shell/glb_err_sist.h"
#include "shell/glb_imp_ctb.h"
#include "shell/glb_relaprev.h"
#include "shell/mdi_menu.h"
#include "suite/demo_generator.h"
#include "database_fixture.h"
#include "demo_suites.h"

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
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

    // The main frame as the screen shows it maximised.
    static MDI_MENU &frame()
    {
        MDI_MENU &f = MDI_MENU::instance();
        f.setGeometry(QRect(QPoint(0, 0), kScreen));
        f.show();
        QApplication::processEvents();
        return f;
    }

    // The window's picture, then its texts and, for a window of fixed size, its controls.
    static void check(QWidget *window, const QString &picture, bool fixedSize = true)
    {
        savePicture(window, picture);
        for (const QString &fault : textsCut(window))
            ADD_FAILURE() << qPrintable(picture) << ": " << qPrintable(fault);
        if (fixedSize)
            for (const QString &fault : controlsOutside(window, window->rect()))
                ADD_FAILURE() << qPrintable(picture) << ": " << qPrintable(fault);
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
    check(&f, QStringLiteral("export_window"), false);
    for (const QString &fault : textsCut(window))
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

    GLB_RELAPREV preview;
    preview.resize(kScreen);
    preview.show();
    check(&preview, QStringLiteral("report_preview"), false);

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
            QTest::keyClick(box, Qt::Key_Escape);
        });
        showMessageBoxDialog(request);
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, WindowPictures, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace
