/*
 * A single main frame holds a splitter with the multi-document work area on the left and a tabbed
 * side panel on the right, under two toolbars and a menu bar and over a status bar. The
 * constructor builds these pieces in a fixed order. A filter on the work area's viewport watches
 * each new sub-window, shows the frame maximised when the first one appears, and refits the
 * remembered children whenever the viewport is resized. Sub-windows passed to fitChildWindow are
 * remembered and sized to the work area, which can collapse the side panel. Any focus change
 * scrolls the area so the focused control is in view.
 */
#include "shell/mdi_menu.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A QPointer becomes null when the frame is deleted, whether through unload or in any other way,
// so instance() then builds a new frame and isLoaded reports false.
QPointer<MDI_MENU> sInstance;

// Design pictures of the toolbar's buttons (index in the image list).
constexpr int kImageInclude = 3;
constexpr int kImageClear = 5;
constexpr int kImageDelete = 24;
constexpr int kImageSearch = 2;
constexpr int kImageClose = 13;
constexpr int kImagePrint = 18;
constexpr int kImageBranches = 10;
} // namespace

// Creates the frame without a parent on the first call and again after each unload; the reference
// it returns is valid only until the next unload.
MDI_MENU &MDI_MENU::instance()
{
    if (!sInstance)
        sInstance = new MDI_MENU;
    return *sInstance;
}

bool MDI_MENU::isLoaded()
{
    return !sInstance.isNull();
}

// When no frame is loaded this deletes null, which does nothing; afterwards sInstance clears
// itself.
void MDI_MENU::unload()
{
    delete sInstance.data();
}

MDI_MENU::MDI_MENU(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDI_MENU"));
    setWindowTitle(QStringLiteral("Quivra  - Módulo Estoque"));

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    mdiArea = new QMdiArea(splitter);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // As a multiple-document frame does: a child window larger than the work area is reached
    // through the area's scroll bars.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // This one filter drives the fitting of children on resize and the watching of new
    // sub-windows, so it is installed before any child can be added.
    mdiArea->viewport()->installEventFilter(this);
    splitter->addWidget(mdiArea);
    setCentralWidget(splitter);

    // The splitter already holds mdiArea at index 0, so buildSidePanel adds the panel at index 1;
    // the stretch factors and sizes set there depend on that order. workAreaSize also reads both
    // toolbars, so they are built first.
    buildToolbars();
    buildMenus();
    buildSidePanel();
    buildStatusBar();
    // focusChanged fires for every widget in the application; scrollIntoView ignores any widget
    // that is not inside the work area.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { scrollIntoView(now); });
}

// Any index not listed in the switch returns a null icon; 9 (save) has no named constant but still
// gets a picture.
QIcon MDI_MENU::menuImage(int index)
{
    // The pictures come from the icon theme named at start; the style's own stand in where the
    // theme has none.
    const char *themeName = nullptr;
    QStyle::StandardPixmap pixmap;
    switch (index) {
    case kImageSearch: themeName = "edit-find"; pixmap = QStyle::SP_FileDialogContentsView; break;
    case kImageInclude: themeName = "document-new"; pixmap = QStyle::SP_FileIcon; break;
    case kImageClear: themeName = "edit-clear"; pixmap = QStyle::SP_DialogResetButton; break;
    case 9: themeName = "document-save"; pixmap = QStyle::SP_DialogSaveButton; break;
    case kImageBranches: themeName = "network-workgroup"; pixmap = QStyle::SP_DirHomeIcon; break;
    case kImageClose: themeName = "window-close"; pixmap = QStyle::SP_DialogCloseButton; break;
    case kImagePrint: themeName = "document-print"; pixmap = QStyle::SP_FileDialogDetailedView; break;
    case kImageDelete: themeName = "edit-delete"; pixmap = QStyle::SP_TrashIcon; break;
    default: return {};
    }
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(themeName));
    return themed.isNull() ? QApplication::style()->standardIcon(pixmap) : themed;
}

void MDI_MENU::buildToolbars()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button {
        const char *text;
        int image;
    };
    const Button buttons[] = {{"Incluir Registros", kImageInclude}, {"Limpar Formulário", kImageClear},
                              {"Excluir", kImageDelete},            {"Pesquisar", kImageSearch},
                              {"Fecha Tela", kImageClose}};
    // The separators are actions of Toolbar1 too, so the five buttons sit at action positions 1,
    // 3, 5, 7 and 9 (see toolbarButton). Each action keeps its picture index in the "Image"
    // property.
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            Toolbar1->addSeparator();
        const QString text = QString::fromUtf8(buttons[i].text);
        QAction *action = Toolbar1->addAction(menuImage(buttons[i].image), text);
        action->setToolTip(text);
        action->setProperty("Image", buttons[i].image);
    }

    Toolbar2 = addToolBar(QStringLiteral("Toolbar2"));
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setMovable(false);
    // Pictures only: the keys "IMPRESSAO" and "FILIAIS" name the buttons, the tips say what they are.
    Toolbar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto *print = new QAction(menuImage(kImagePrint), QStringLiteral("Opções de Impressão"), Toolbar2);
    print->setObjectName(QStringLiteral("IMPRESSAO"));
    print->setToolTip(QStringLiteral("Opções de Impressão"));
    print->setProperty("Image", kImagePrint);
    auto *printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("Vídeo"));
    printMenu->addAction(QStringLiteral("Impressora"));
    printMenu->addAction(QStringLiteral("Conf. Impressora"));
    print->setMenu(printMenu);
    Toolbar2->addAction(print);
    // widgetForAction has a button only after addAction. MenuButtonPopup makes a click on the
    // button trigger the action and a click on the arrow open the Vídeo/Impressora menu.
    if (auto *button = qobject_cast<QToolButton *>(Toolbar2->widgetForAction(print)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    auto *branches = new QAction(menuImage(kImageBranches), QStringLiteral("Filiais da Empresa"), Toolbar2);
    branches->setObjectName(QStringLiteral("FILIAIS"));
    branches->setToolTip(QStringLiteral("Filiais da Empresa"));
    branches->setProperty("Image", kImageBranches);
    Toolbar2->addAction(branches);
    // The two unit labels start empty; whatever is written into them shows as blue bold text.
    for (const char *name : {"LBL_UND", "LBL_UND_EST"}) {
        auto *label = new QLabel(Toolbar2);
        label->setObjectName(QString::fromLatin1(name));
        label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        Toolbar2->addWidget(label);
    }
}

void MDI_MENU::buildMenus()
{
    // The suite's twelve top menus; "Relatórios" is hidden. None of them does anything in this
    // program but "A&talhos", which the toolbar modes drive, and "&Janela", the list of the open
    // child windows.
    const char *const titles[] = {"&Arquivo", "&Cadastro", "E&ntradas", "&Saídas", "NFe - Nota fiscal ele&trônica",
                                  "Almo&xarifado", "PBM", "Relatórios", "Apuração de Impostos"};
    for (const char *title : titles) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(title));
        // Compares the UTF-8 bytes of the literal, so only the exact "Relatórios" entry is hidden.
        if (QByteArray(title) == "Relatórios")
            menu->menuAction()->setVisible(false);
    }
    buildShortcutMenu();
    menuJanela = menuBar()->addMenu(QStringLiteral("&Janela"));
    menuJanela->setObjectName(QStringLiteral("MNU_JANELA"));
    // The list is rebuilt each time the menu opens, so it always matches the current sub-windows.
    // Using the window as context ends an entry's connection if that window is destroyed before
    // the entry is clicked.
    connect(menuJanela, &QMenu::aboutToShow, this, [this] {
        menuJanela->clear();
        for (QMdiSubWindow *window : mdiArea->subWindowList()) {
            QAction *entry = menuJanela->addAction(window->windowTitle());
            entry->setCheckable(true);
            entry->setChecked(window == mdiArea->activeSubWindow());
            connect(entry, &QAction::triggered, window, [this, window] { mdiArea->setActiveSubWindow(window); });
        }
    });
    menuBar()->addMenu(QStringLiteral("Utilitá&rios"));
}

void MDI_MENU::buildShortcutMenu()
{
    menuAtalhos = menuBar()->addMenu(QStringLiteral("A&talhos"));
    menuAtalhos->setObjectName(QStringLiteral("MNU_ATALHO"));
    struct Item {
        const char *caption;
        QKeySequence shortcut;
    };
    const Item items[] = {{"Inc&luir", QKeySequence(Qt::Key_F2)},
                          {"Li&mpar", QKeySequence(Qt::Key_F3)},
                          {"E&xcluir", QKeySequence(Qt::Key_F5)},
                          {"Pesq&uisar", QKeySequence(Qt::Key_F6)},
                          {"I&mprimir", QKeySequence(Qt::CTRL | Qt::Key_P)},
                          {"-", QKeySequence()},
                          {"Fechar Tela", QKeySequence(Qt::Key_F7)}};
    // Position 5 becomes the separator. Every entry, the separator included, gets the same object
    // name and its position in "Index", so MNU_ATALHOS[i] corresponds to items[i] (for example, 6
    // is "Fechar Tela" on F7).
    for (int i = 0; i < 7; ++i) {
        QAction *action = i == 5 ? menuAtalhos->addSeparator()
                                 : menuAtalhos->addAction(QString::fromUtf8(items[i].caption));
        action->setObjectName(QStringLiteral("MNU_ATALHOS"));
        action->setProperty("Index", i);
        if (!items[i].shortcut.isEmpty())
            action->setShortcut(items[i].shortcut);
        MNU_ATALHOS << action;
    }
}

void MDI_MENU::buildSidePanel()
{
    sidePanel = new QTabWidget(splitter);
    sidePanel->setObjectName(QStringLiteral("PainelLateral"));
    sidePanel->setElideMode(Qt::ElideNone);
    sidePanel->setUsesScrollButtons(true);
    // A list given no columns has its header hidden; favourites is the only such list.
    auto list = [this](const char *name, const QStringList &columns) {
        auto *tree = new QTreeWidget(sidePanel);
        tree->setObjectName(QString::fromLatin1(name));
        tree->setRootIsDecorated(false);
        if (columns.isEmpty())
            tree->setHeaderHidden(true);
        else
            tree->setHeaderLabels(columns);
        return tree;
    };
    LstFormAberto = list("LstFormAberto", {QStringLiteral("Form Name"), QStringLiteral("ID")});
    sidePanel->addTab(LstFormAberto, QStringLiteral("Telas abertas"));
    LstFormFavorito = list("LstFormFavorito", {});
    sidePanel->addTab(LstFormFavorito, QStringLiteral("Telas favoritas"));

    // Tab order: 0 open windows, 1 favourites, 2 the balance schedule with its legend, 3 branches
    // with consolidation in progress.
    auto *balance = new QWidget(sidePanel);
    auto *balanceLayout = new QVBoxLayout(balance);
    LstBalanco = list("LstBalanco", {QStringLiteral("Filial"), QStringLiteral("Data balanço")});
    balanceLayout->addWidget(LstBalanco, 1);
    auto *legend = new QLabel(QStringLiteral("Contagem diária de estoque"), balance);
    legend->setObjectName(QStringLiteral("LblLegenda"));
    balanceLayout->addWidget(legend);
    sidePanel->addTab(balance, QStringLiteral("Cronograma de balanço"));

    auto *branches = new QWidget(sidePanel);
    auto *branchesLayout = new QVBoxLayout(branches);
    auto *caption = new QLabel(QStringLiteral("Filiais com balanço em andamento"), branches);
    caption->setObjectName(QStringLiteral("LblFiliaisBalanco"));
    branchesLayout->addWidget(caption);
    lvWin = list("lvWin", {QStringLiteral("Filial"), QStringLiteral("Data/Hora")});
    branchesLayout->addWidget(lvWin, 1);
    auto *refresh = new QPushButton(QStringLiteral("At&ualizar"), branches);
    refresh->setObjectName(QStringLiteral("CmdAtualizar"));
    branchesLayout->addWidget(refresh, 0, Qt::AlignRight);
    sidePanel->addTab(branches, QStringLiteral("Consolidação de filiais"));

    splitter->addWidget(sidePanel);
    // The work area takes what the frame gains; the panel collapses, the work area never does.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, true);
    // The panel opens narrow (its tabs scroll); the work area takes the rest of the frame.
    splitter->setSizes({1000, 240});
    // Only the user's drags of the handle move the splitter through this signal.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { mPanelOpenedByHand = splitter->sizes().value(1) > 0; });
}

void MDI_MENU::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (const char *panel : {"INS", "CAPS", "NUM"})
        bar->addPermanentWidget(new QLabel(QString::fromLatin1(panel), bar));
}

QMdiSubWindow *MDI_MENU::addChildWindow(QWidget *child)
{
    return mdiArea->addSubWindow(child);
}

void MDI_MENU::HabilitaMenus(bool) {}

// Example when hidden, on a 1366×768 screen with a 240-pixel panel and a 5-pixel handle: the width
// is 1366 − 8 − 245 = 1113. The height is the available height minus the menu bar, the taller
// toolbar, the status bar, a title bar and 8. The 1366×768 figure is used only when no screen is
// found.
QSize MDI_MENU::workAreaSize() const
{
    if (isVisible())
        return mdiArea->viewport()->size();
    // Not shown yet: the area the frame will have maximised on its screen, less its bars and a
    // title bar.
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = where ? where->availableGeometry().size() : QSize(1366, 768);
    const int bars = menuBar()->sizeHint().height() + std::max(Toolbar1->sizeHint().height(), Toolbar2->sizeHint().height())
                     + statusBar()->sizeHint().height() + style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    int width = screenSize.width() - 8;
    if (splitter->sizes().value(1) > 0 || !sidePanel->isHidden())
        width -= std::max(splitter->sizes().value(1), sidePanel->minimumSizeHint().width()) + splitter->handleWidth();
    return {width, screenSize.height() - bars};
}

// A null pointer is ignored. Each sub-window is remembered once and is fitted now and again on
// every viewport resize and frame show.
void MDI_MENU::fitChildWindow(QMdiSubWindow *sub)
{
    if (!sub)
        return;
    if (!mFittedChildren.contains(sub))
        mFittedChildren << sub;
    fitChild(sub);
}

// The earlier fixed size is cleared first, so that minimumSizeHint measures the content instead of
// the last fit. The child takes the larger of room and least in each direction; for example, room
// 1113×600 with least 1200×500 gives 1200×600.
void MDI_MENU::fitChild(QMdiSubWindow *sub)
{
    sub->setMinimumSize(0, 0);
    sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize least = sub->minimumSizeHint();
    QSize room = workAreaSize();
    // The panel gives way only to what the shown frame measures; a frame not shown yet sizes the
    // child again when it is.
    if (isVisible() && room.width() < least.width() && splitter->sizes().value(1) > 0 && !mPanelOpenedByHand) {
        // Too narrow for both: the side panel gives its room to the work area.
        room.rwidth() += splitter->sizes().value(1) + splitter->handleWidth();
        // The whole splitter width goes to the work area and 0 to the panel. setSizes does not
        // emit splitterMoved, so mPanelOpenedByHand keeps its value.
        splitter->setSizes({splitter->width(), 0});
    }
    sub->setFixedSize(room.expandedTo(least));
}

void MDI_MENU::fitChildren()
{
    // Sub-windows that have been destroyed leave null QPointers; dropping them keeps fitChild from
    // receiving null.
    mFittedChildren.removeAll(nullptr);
    for (const QPointer<QMdiSubWindow> &sub : mFittedChildren)
        fitChild(sub);
}

void MDI_MENU::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A child sized before the frame was shown took the room the frame would have; shown again
    // at the size it had, the work area gets no resize, so the children are fitted to it here.
    fitChildren();
}

void MDI_MENU::scrollIntoView(QWidget *focused)
{
    if (!focused || !isAncestorOf(focused) || !mdiArea->viewport()->isAncestorOf(focused))
        return;
    const QRect viewport = mdiArea->viewport()->rect();
    const QRect rect(focused->mapTo(mdiArea->viewport(), QPoint(0, 0)), focused->size());
    if (viewport.contains(rect))
        return;
    // Scrolls only as far as needed. If the right (or bottom) edge passes the viewport, the shift
    // is the overflow, capped at the left position so the left edge stays visible; if the left
    // edge is above or left of zero, the shift moves back by that amount. Example: left 50, right
    // edge 900, width 800 gives min(100, 50) = 50; left −30 gives −30.
    auto shift = [](int low, int high, int size) {
        if (high > size)
            return std::min(high - size, low);
        return low < 0 ? low : 0;
    };
    const int dx = shift(rect.left(), rect.right() + 1, viewport.width());
    const int dy = shift(rect.top(), rect.bottom() + 1, viewport.height());
    mdiArea->horizontalScrollBar()->setValue(mdiArea->horizontalScrollBar()->value() + dx);
    mdiArea->verticalScrollBar()->setValue(mdiArea->verticalScrollBar()->value() + dy);
}

QAction *MDI_MENU::toolbarButton(int index) const
{
    const QList<QAction *> actions = Toolbar1->actions();
    // The index is 1-based and counts separators, so 3 returns "Limpar Formulário"; 0 or anything
    // past the last action returns null.
    return index >= 1 && index <= actions.size() ? actions.at(index - 1) : nullptr;
}

QAction *MDI_MENU::printButton() const
{
    // The first Toolbar2 action is the print button; if the toolbar has no actions, this returns
    // null.
    return Toolbar2->actions().value(0);
}

bool MDI_MENU::eventFilter(QObject *watched, QEvent *event)
{
    // ChildAdded puts the filter on every child of the viewport, not only sub-windows; the
    // ShowToParent branch checks the type. The frame is shown maximised only when a sub-window
    // appears while the frame is hidden.
    if (watched == mdiArea->viewport() && event->type() == QEvent::Resize) {
        fitChildren();
    } else if (watched == mdiArea->viewport() && event->type() == QEvent::ChildAdded) {
        // Every sub-window is created on the viewport; watch it for its first showing.
        static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
    } else if (event->type() == QEvent::ShowToParent && qobject_cast<QMdiSubWindow *>(watched)) {
        if (!isVisible())
            showMaximized();
    }
    // No event is consumed here; each one also goes on to the base class.
    return QMainWindow::eventFilter(watched, event);
}

void MDI_MENU::closeEvent(QCloseEvent *event)
{
    // The frame stays loaded: closing it closes its child windows and hides it.
    mdiArea->closeAllSubWindows();
    // A child that refused to close is still visible; the frame then refuses its own close and
    // stays up with that child.
    for (QMdiSubWindow *window : mdiArea->subWindowList())
        if (window->isVisible()) {
            event->ignore();
            return;
        }
    event->accept();
}
