#include "shell/mdi_menu.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {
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
    mdiArea->viewport()->installEventFilter(this);
    splitter->addWidget(mdiArea);
    setCentralWidget(splitter);

    buildToolbars();
    buildShortcutMenu();
    buildSidePanel();
    buildStatusBar();
}

QIcon MDI_MENU::menuImage(int index)
{
    QStyle::StandardPixmap pixmap;
    switch (index) {
    case kImageSearch: pixmap = QStyle::SP_FileDialogContentsView; break;
    case kImageInclude: pixmap = QStyle::SP_FileIcon; break;
    case kImageClear: pixmap = QStyle::SP_DialogResetButton; break;
    case 9: pixmap = QStyle::SP_DialogSaveButton; break;
    case kImageBranches: pixmap = QStyle::SP_DirHomeIcon; break;
    case kImageClose: pixmap = QStyle::SP_DialogCloseButton; break;
    case kImagePrint: pixmap = QStyle::SP_FileDialogDetailedView; break;
    case kImageDelete: pixmap = QStyle::SP_TrashIcon; break;
    default: return {};
    }
    return QApplication::style()->standardIcon(pixmap);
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
    auto *print = new QAction(menuImage(kImagePrint), QStringLiteral("IMPRESSAO"), Toolbar2);
    print->setObjectName(QStringLiteral("IMPRESSAO"));
    print->setToolTip(QStringLiteral("Opções de Impressão"));
    print->setProperty("Image", kImagePrint);
    auto *printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("Vídeo"));
    printMenu->addAction(QStringLiteral("Impressora"));
    printMenu->addAction(QStringLiteral("Conf. Impressora"));
    print->setMenu(printMenu);
    Toolbar2->addAction(print);
    if (auto *button = qobject_cast<QToolButton *>(Toolbar2->widgetForAction(print)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    auto *branches = new QAction(menuImage(kImageBranches), QStringLiteral("FILIAIS"), Toolbar2);
    branches->setObjectName(QStringLiteral("FILIAIS"));
    branches->setToolTip(QStringLiteral("Filiais da Empresa"));
    branches->setProperty("Image", kImageBranches);
    Toolbar2->addAction(branches);
    for (const char *name : {"LBL_UND", "LBL_UND_EST"}) {
        auto *label = new QLabel(Toolbar2);
        label->setObjectName(QString::fromLatin1(name));
        label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        Toolbar2->addWidget(label);
    }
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
    LstFormAberto = new QTreeWidget(sidePanel);
    LstFormAberto->setObjectName(QStringLiteral("LstFormAberto"));
    LstFormAberto->setRootIsDecorated(false);
    LstFormAberto->setHeaderLabels({QStringLiteral("Form Name"), QStringLiteral("ID")});
    sidePanel->addTab(LstFormAberto, QStringLiteral("Telas abertas"));
    splitter->addWidget(sidePanel);
    // The work area takes what the frame gains; the panel collapses, the work area never does.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, true);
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

QAction *MDI_MENU::toolbarButton(int index) const
{
    const QList<QAction *> actions = Toolbar1->actions();
    return index >= 1 && index <= actions.size() ? actions.at(index - 1) : nullptr;
}

QAction *MDI_MENU::printButton() const
{
    return Toolbar2->actions().value(0);
}

bool MDI_MENU::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mdiArea->viewport() && event->type() == QEvent::ChildAdded) {
        // Every sub-window is created on the viewport; watch it for its first showing.
        static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
    } else if (event->type() == QEvent::ShowToParent && qobject_cast<QMdiSubWindow *>(watched)) {
        if (!isVisible())
            showMaximized();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDI_MENU::closeEvent(QCloseEvent *event)
{
    // The frame stays loaded: closing it closes its child windows and hides it.
    mdiArea->closeAllSubWindows();
    for (QMdiSubWindow *window : mdiArea->subWindowList())
        if (window->isVisible()) {
            event->ignore();
            return;
        }
    event->accept();
}
