#pragma once
// The page "Bloqueios" of the parameters window and its floating panel "Controle de datas": the
// widgets and their handlers over the plain routines of export_locks.h. The window places the
// page on its tab widget and the panel over it; the page tells the window when the tab pages are
// to be disabled (the panel is shown) and whether it may close (no run going on).
#include <QFrame>
#include <QHash>
#include <QWidget>

class DataCombo;
class FlexGrid;
class ListBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The four masked date boxes of the page and the panel: "##/##/####", day/month/year.
QLineEdit *makeLockDateBox(QWidget *parent, const QString &name, bool reformatOnLeave);

class LockPanel : public QFrame {
    Q_OBJECT
public:
    explicit LockPanel(QWidget *parent = nullptr);

    QComboBox *CboTipoBloqueio;
    ListBox *LST_GRP_ECO_BLQ;
    QCheckBox *CHK_TODAS;
    ListBox *LST_FILIAIS_BLOQ;
    QLineEdit *MSK_DATA_BLOQ_INI;
    QLineEdit *MSK_DATA_BLOQ_FIM;
    QLabel *Label7;
    QLabel *Label31;
    QPushButton *CMD_EFETUAR_BLOQUEIO;
    QProgressBar *ProgressBar1;
    QLabel *LblFiial;
    QToolButton *Image1;

    // The second on/off setting of the floating panel: while on, the panel stays above the tab
    // pages.
    bool keepsOnTop() const { return mOnTop; }
    void setKeepsOnTop(bool on);

    // Opens the panel in block mode (true) or release mode.
    void open(bool block);
    void Image1_Click();
    void LST_GRP_ECO_BLQ_Click();
    void CHK_TODAS_Click();
    void CMD_EFETUAR_BLOQUEIO_Click();

Q_SIGNALS:
    // The panel was shown (true) or closed (false).
    void shownChanged(bool shown);

private:
    bool mOnTop = false;
};

class ExportLocksPage : public QWidget {
    Q_OBJECT
public:
    explicit ExportLocksPage(QWidget *parent = nullptr);

    QComboBox *CboTipoBlqConta;
    QLineEdit *MSK_DT_INI;
    QLineEdit *MSK_DT_FIM;
    ListBox *LST_GRP_ECO;
    QTreeWidget *trvParametroCont;
    FlexGrid *flxDatasBloqueio;
    QPushButton *Cmd_Eft_Bloq;
    QPushButton *Cmd_Eft_Desb;
    QPushButton *CmdCopiarBloqueios;
    LockPanel *PFDataControle;

    // The window's reset of this page and the panel (kind 0 chosen as a change, panel hidden).
    void reset();
    // The groups the user may see, in both group lists (when the window loads).
    void loadGroups();

    void CboTipoBlqConta_Click();
    void LST_GRP_ECO_Click();
    void trvParametroCont_NodeClick(QTreeWidgetItem *node);

    int tipoBloqueioAnterior() const { return mTipoBloqueioAnterior; }
    // The node of a key, as the tree holds it (none for an unknown key).
    QTreeWidgetItem *nodeOf(const QString &key) const { return mNodes.value(key); }
    // Whether the window may close now.
    bool mayClose() const;

private:
    void showTree(const class LockTree &tree);

    int mTipoBloqueioAnterior = -1;
    QHash<QString, QTreeWidgetItem *> mNodes;
};
