#pragma once
// The suite's main frame: the multiple-document window that hosts the export window. One
// instance for the run, loaded on first access (hidden) and kept loaded; it shows itself,
// maximised, when its first child window is shown. Its own menus, buttons and lists do nothing
// in this program: other windows drive Toolbar1, Toolbar2's print button and MNU_ATALHOS through
// the toolbar modes, and list themselves in LstFormAberto.
#include <QList>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QIcon;

class MDI_MENU : public QMainWindow {
    Q_OBJECT
public:
    // The frame, loaded (not shown) on first access.
    static MDI_MENU &instance();
    static bool isLoaded();
    // Releases the frame and its child windows (end of the run; tests between cases).
    static void unload();

    // Adds `child` as a child window of the frame and returns its sub-window (not yet shown).
    // Windows added straight to mdiArea are watched the same way.
    QMdiSubWindow *addChildWindow(QWidget *child);

    // Sizes a fixed-size child window to the work area: it takes the whole area (its stretching
    // parts take what its other controls leave), never below its least size. When
    // the area with the side panel is narrower than that, the side panel collapses. The child is
    // sized again whenever the work area changes size.
    void fitChildWindow(QMdiSubWindow *sub);

    // Public operation of the frame that does nothing; no window calls it.
    void HabilitaMenus(bool blnValor);

    // The picture of image `index` of the toolbar's image list.
    static QIcon menuImage(int index);

    QMdiArea *mdiArea = nullptr;
    QToolBar *Toolbar1 = nullptr;       // nine items: buttons 1, 3, 5, 7, 9 and four separators
    QToolBar *Toolbar2 = nullptr;       // print ("IMPRESSAO") and branches ("FILIAIS") buttons
    QMenu *menuAtalhos = nullptr;       // "A&talhos"
    QList<QAction *> MNU_ATALHOS;       // its seven items, 5 the separator
    QMenu *menuJanela = nullptr;        // "&Janela": the open child windows
    QTreeWidget *LstFormAberto = nullptr;
    QTreeWidget *LstFormFavorito = nullptr;
    QTreeWidget *LstBalanco = nullptr;
    QTreeWidget *lvWin = nullptr;       // page "Consolidação de filiais"
    // The work area on the left and the side panel on the right, with the splitter between them;
    // dragging it to the right edge collapses the panel and gives the work area the whole width.
    QSplitter *splitter = nullptr;
    QTabWidget *sidePanel = nullptr;

    // Toolbar1 button by its 1-based index (separators included), Toolbar2's print button.
    QAction *toolbarButton(int index) const;
    QAction *printButton() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    explicit MDI_MENU(QWidget *parent = nullptr);
    QSize workAreaSize() const;
    void fitChild(QMdiSubWindow *sub);
    void fitChildren();
    // A control of a child window that took the focus is scrolled into the work area's view.
    void scrollIntoView(QWidget *focused);
    QList<QPointer<QMdiSubWindow>> mFittedChildren;
    // The user dragged the side panel open: a child window too wide for the rest of the frame no
    // longer folds it away, the work area scrolls instead.
    bool mPanelOpenedByHand = false;
    void buildToolbars();
    void buildMenus();
    void buildShortcutMenu();
    void buildSidePanel();
    void buildStatusBar();
};
