/*
 * Builds the "Bloqueios" page and its floating "Controle de datas" panel, and routes their clicks
 * to the routines of export_locks.h. On the page, choosing a lock kind clears the view, clicking a
 * group validates the period and fills the tree, and clicking a tree node fills the grid of lock
 * dates. The page's two buttons open the panel in block or release mode. The panel's run button
 * hands a LockRunRequest and a PanelHost to EfetuaBloqueioDatas, which drives the label, the bar
 * and the input gate through the host. The panel announces each show and hide through
 * shownChanged, which the page and the window both listen to.
 */
#include "parameters/export_locks_page.h"

#include "common/date_validation.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "common/widgets/text_routines.h"
#include "common/widgets/user_action.h"
#include "parameters/export_locks.h"
#include "parameters/window_work.h"
#include "platform/text/regional.h"
#include "platform/ui/column_fit.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/input_gate.h"
#include "platform/ui/list_box.h"
#include "platform/ui/paint_pump.h"
#include "platform/ui/text_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// CMD_EFETUAR_BLOQUEIO_Click reads the mode back from the button's text, so these two captions
// must differ and open() must set exactly one of them.
const QString kBlockCaption = QStringLiteral("E&fetuar bloqueio");
const QString kReleaseCaption = QStringLiteral("E&fetuar desbloqueio");
// The text that leaves every digit place of the date mask blank; open() puts it into both panel
// date boxes.
const QString kEmptyDate = QStringLiteral("  /  /    ");
// Roles on column 0 of the tree items: showTree stores each node's branch and date there, and
// trvParametroCont_NodeClick reads them back.
constexpr int kBranchRole = Qt::UserRole;
constexpr int kDateRole = Qt::UserRole + 1;

// Selects the whole text on entry; the boxes that re-format do so on leaving.
class DateBoxFilter : public QObject {
public:
    // The filter is parented to its box, so it is destroyed with the box; mReformat stays fixed
    // for the box's life.
    DateBoxFilter(QLineEdit *box, bool reformat) : QObject(box), mBox(box), mReformat(reformat) {}

protected:
    // Focus arriving selects the whole text. Focus leaving a reformatting box rewrites the text as
    // dd/MM/yyyy only when Regional::parseDateTime accepts it; otherwise the typed text stays. The
    // base filter's result is returned, so the box still receives the event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mBox && gotFocusFromControl(event))
            SelecionaTexto(mBox);
        if (watched == mBox && lostFocusToControl(event) && mReformat) {
            bool ok = false;
            const QDateTime value = Regional::parseDateTime(maskedText(mBox), &ok);
            if (ok)
                mBox->setText(value.date().toString(QStringLiteral("dd/MM/yyyy")));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *mBox;
    bool mReformat;
};

// The two lock kinds in combo order. Both the page's and the panel's combos are filled from here,
// so a kind's index means the same in both.
QStringList lockKinds()
{
    return {QStringLiteral("0 - Movimento contábil"), QStringLiteral("1 - Escrita fiscal")};
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The panel's side of a run: the label, the bar and the screen's paints. The run keeps the whole
// window from input without greying it (the panel keeps its look, the focus its place): clicks,
// keys and the window manager's close that arrive meanwhile are dropped, and nothing but paints
// and timers runs inside the transaction.
class PanelHost : public LockRunHost {
public:
    // Holds a reference to the panel, so the host must not outlive it; CMD_EFETUAR_BLOQUEIO_Click
    // keeps it on the stack for one run only.
    explicit PanelHost(LockPanel &panel) : mPanel(panel) {}
    void setBranchLabel(const QString &text) override { mPanel.LblFiial->setText(text); }
    void setProgressMaximum(int maximum) override { mPanel.ProgressBar1->setRange(0, maximum); }
    void setProgressValue(int value) override { mPanel.ProgressBar1->setValue(value); }
    void focusBranchList() override { mPanel.LST_FILIAIS_BLOQ->setFocus(); }
    // The gate exists exactly while a run is marked running: emplace builds it over the panel's
    // top-level window, and reset removes it. If a run ends without setRunning(false), the
    // optional still destroys the gate when the host goes out of scope.
    void setRunning(bool running) override
    {
        if (running)
            mGate.emplace(mPanel.window());
        else
            mGate.reset();
    }
    void processEvents() override { mPump.step(); }

private:
    LockPanel &mPanel;
    std::optional<GatedWork> mGate;
    PaintPump mPump;
};

} // namespace

// Builds one masked date box. Each '9' of the mask requires a digit, and '_' shows the blank
// places. reformatOnLeave decides whether leaving the box rewrites a parsed date; in this file
// only the panel's end box is built without it.
QLineEdit *makeLockDateBox(QWidget *parent, const QString &name, bool reformatOnLeave)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setInputMask(QStringLiteral("99/99/9999;_"));
    box->setMaximumWidth(110);
    box->installEventFilter(new DateBoxFilter(box, reformatOnLeave));
    selectTextOnEntry(box);
    return box;
}

// ---- the panel -------------------------------------------------------------------------------------

LockPanel::LockPanel(QWidget *parent) : QFrame(parent)
{
    // The panel starts hidden (hide() at the end of this constructor) and is shown only through
    // open().
    setObjectName(QStringLiteral("PFDataControle"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *layout = new QGridLayout(this);
    auto *caption = new QLabel(QStringLiteral("Controle de datas"), this);
    caption->setStyleSheet(QStringLiteral("font-weight: bold"));
    Image1 = named(new QToolButton(this), QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("×"));
    Image1->setAutoRaise(true);
    layout->addWidget(caption, 0, 0, 1, 2);
    layout->addWidget(Image1, 0, 2, Qt::AlignRight);

    CboTipoBloqueio = named(new QComboBox(this), QStringLiteral("CboTipoBloqueio"));
    layout->addWidget(new QLabel(QStringLiteral("Tipo de bloqueio"), this), 1, 0);
    layout->addWidget(CboTipoBloqueio, 1, 1, 1, 2);
    LST_GRP_ECO_BLQ = named(new ListBox(this, ListBox::Style::CheckBox), QStringLiteral("LST_GRP_ECO_BLQ"));
    layout->addWidget(new QLabel(QStringLiteral("Grupo econômico"), this), 2, 0);
    layout->addWidget(LST_GRP_ECO_BLQ, 3, 0);
    CHK_TODAS = named(new QCheckBox(QStringLiteral("Marcar Todas"), this), QStringLiteral("CHK_TODAS"));
    LST_FILIAIS_BLOQ = named(new ListBox(this, ListBox::Style::CheckBox), QStringLiteral("LST_FILIAIS_BLOQ"));
    layout->addWidget(CHK_TODAS, 2, 1, 1, 2);
    layout->addWidget(LST_FILIAIS_BLOQ, 3, 1, 1, 2);
    Label7 = named(new QLabel(QStringLiteral("Data inicial p/ bloqueio"), this), QStringLiteral("Label7"));
    Label31 = named(new QLabel(QStringLiteral("Data final p/ bloqueio"), this), QStringLiteral("Label31"));
    MSK_DATA_BLOQ_INI = makeLockDateBox(this, QStringLiteral("MSK_DATA_BLOQ_INI"), true);
    MSK_DATA_BLOQ_FIM = makeLockDateBox(this, QStringLiteral("MSK_DATA_BLOQ_FIM"), false);
    layout->addWidget(Label7, 4, 0);
    layout->addWidget(Label31, 4, 1);
    layout->addWidget(MSK_DATA_BLOQ_INI, 5, 0);
    layout->addWidget(MSK_DATA_BLOQ_FIM, 5, 1);
    CMD_EFETUAR_BLOQUEIO = named(new QPushButton(QStringLiteral("E&fetuar Bloqueio"), this), QStringLiteral("CMD_EFETUAR_BLOQUEIO"));
    layout->addWidget(CMD_EFETUAR_BLOQUEIO, 5, 2);
    ProgressBar1 = named(new QProgressBar(this), QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    LblFiial = named(new QLabel(this), QStringLiteral("LblFiial"));
    layout->addWidget(LblFiial, 6, 0, 1, 3);
    layout->addWidget(ProgressBar1, 7, 0, 1, 3);

    connectAction(Image1, this, [this] { Image1_Click(); });
    connect(LST_GRP_ECO_BLQ, &ListBox::listClicked, this, [this] { LST_GRP_ECO_BLQ_Click(); });
    // toggled also fires on programmatic changes, so every setChecked(false) that actually
    // unchecks the box also unmarks all listed branches through CHK_TODAS_Click.
    connect(CHK_TODAS, &QCheckBox::toggled, this, [this] { CHK_TODAS_Click(); });
    connectAction(CMD_EFETUAR_BLOQUEIO, this, [this] { CMD_EFETUAR_BLOQUEIO_Click(); });
    hide();
}

// Raises the panel only when turning on; turning off just records it. The window's shownChanged
// handler reads keepsOnTop() to enable or disable its tab strip.
void LockPanel::setKeepsOnTop(bool on)
{
    mOnTop = on;
    if (on)
        raise();
}

// Resets the panel for a new run. It sets the mode's caption and labels, empties both dates,
// unmarks every group and empties the branch list until a group is clicked.
void LockPanel::open(bool block)
{
    CHK_TODAS->setChecked(false);
    MSK_DATA_BLOQ_INI->setText(kEmptyDate);
    MSK_DATA_BLOQ_FIM->setText(kEmptyDate);
    MarcaTodosLista(*LST_GRP_ECO_BLQ, false);
    // The caption set here is the only record of the mode; CMD_EFETUAR_BLOQUEIO_Click compares it
    // with kBlockCaption.
    CMD_EFETUAR_BLOQUEIO->setText(block ? kBlockCaption : kReleaseCaption);
    Label7->setText(block ? QStringLiteral("Data inicial p/ bloqueio") : QStringLiteral("Data inicial p/ desbloqueio"));
    Label31->setText(block ? QStringLiteral("Data final p/ bloqueio") : QStringLiteral("Data final p/ desbloqueio"));
    LST_FILIAIS_BLOQ->clearList();
    show();
    raise();
    // keepsOnTop must already be true when shownChanged is emitted, since the window's handler
    // reads it to disable the tab strip.
    setKeepsOnTop(true);
    Q_EMIT shownChanged(true);
}

// The reverse of open(). keepsOnTop is cleared before shownChanged(false), so the handlers see the
// panel off top and re-enable the page and the tab strip. The lists and dates stay as they are
// until the next open().
void LockPanel::Image1_Click()
{
    hide();
    setKeepsOnTop(false);
    Q_EMIT shownChanged(false);
}

void LockPanel::LST_GRP_ECO_BLQ_Click()
{
    // Unchecking "Marcar Todas" first makes its toggled handler unmark the old branch list, if the
    // box was checked.
    CHK_TODAS->setChecked(false);
    // The current row is handed to DesmarcaOutrosItensLista before the marked entries are read.
    // Their text becomes a group code through toInt: for example, "12" loads the branches of group
    // 12, all unmarked. A text that is not a positive number empties the branch list, and an empty
    // text leaves the list as it is.
    const int current = LST_GRP_ECO_BLQ->listIndex();
    if (current >= 0)
        DesmarcaOutrosItensLista(*LST_GRP_ECO_BLQ, current);
    const QString selected = MontaListaSelecionados(*LST_GRP_ECO_BLQ, true);
    if (selected.isEmpty())
        return;
    const qint32 group = selected.toInt();
    if (group <= 0) {
        LST_FILIAIS_BLOQ->clearList();
        return;
    }
    CarregaListaFiliais(*LST_FILIAIS_BLOQ, qint16(group));
    MarcaTodosLista(*LST_FILIAIS_BLOQ, false);
}

// Marks or unmarks every listed branch to match the box.
void LockPanel::CHK_TODAS_Click()
{
    MarcaTodosLista(*LST_FILIAIS_BLOQ, CHK_TODAS->isChecked());
}

// Builds the run's request from the panel as it stands: the mode from the caption, the kind by
// combo index, both dates through maskedText, and the item data of every marked branch in list
// order. For example, with rows 0 and 2 of three marked, branches holds those two rows' data.
void LockPanel::CMD_EFETUAR_BLOQUEIO_Click()
{
    LockRunRequest request;
    request.block = CMD_EFETUAR_BLOQUEIO->text() == kBlockCaption;
    request.kindIndex = CboTipoBloqueio->currentIndex();
    request.start = maskedText(MSK_DATA_BLOQ_INI);
    request.end = maskedText(MSK_DATA_BLOQ_FIM);
    for (int i = 0; i < LST_FILIAIS_BLOQ->listCount(); ++i)
        if (LST_FILIAIS_BLOQ->selected(i))
            request.branches << LST_FILIAIS_BLOQ->itemData(i);
    // The host lives only for this call, so any gate it raised is gone once EfetuaBloqueioDatas
    // returns.
    PanelHost host(*this);
    EfetuaBloqueioDatas(request, host);
}

// ---- the page --------------------------------------------------------------------------------------

ExportLocksPage::ExportLocksPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    CboTipoBlqConta = named(new QComboBox(this), QStringLiteral("CboTipoBlqConta"));
    layout->addWidget(new QLabel(QStringLiteral("Tipo de bloqueio"), this), 0, 0);
    layout->addWidget(CboTipoBlqConta, 1, 0);
    auto *period = new QGroupBox(QStringLiteral("Periodo da Consulta: "), this);
    auto *periodLayout = new QHBoxLayout(period);
    MSK_DT_INI = makeLockDateBox(period, QStringLiteral("MSK_DT_INI"), true);
    MSK_DT_FIM = makeLockDateBox(period, QStringLiteral("MSK_DT_FIM"), true);
    periodLayout->addWidget(new QLabel(QStringLiteral("Início: "), period));
    periodLayout->addWidget(MSK_DT_INI);
    periodLayout->addWidget(new QLabel(QStringLiteral("Fim: "), period));
    periodLayout->addWidget(MSK_DT_FIM);
    layout->addWidget(period, 2, 0);
    LST_GRP_ECO = named(new ListBox(this, ListBox::Style::Standard), QStringLiteral("LST_GRP_ECO"));
    LST_GRP_ECO->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(LST_GRP_ECO, 3, 0);
    trvParametroCont = named(new QTreeWidget(this), QStringLiteral("trvParametroCont"));
    trvParametroCont->setHeaderHidden(true);
    layout->addWidget(trvParametroCont, 0, 1, 4, 1);
    flxDatasBloqueio = named(new FlexGrid(this), QStringLiteral("flxDatasBloqueio"));
    flxDatasBloqueio->setFormatString(lockGridLayout());
    LimpaGrid(*flxDatasBloqueio, 0);
    // The padded captions' widths, measured in this font, run past the page: the columns fit
    // their dates and names and the page's width instead, the names of the closing user taking
    // what is left, so that no column is cut and a listed branch keeps its dates in view.
    keepColumnsFitted(flxDatasBloqueio, 3);
    layout->addWidget(flxDatasBloqueio, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    Cmd_Eft_Bloq = named(new QPushButton(QStringLiteral("Efetuar blo&queio"), this), QStringLiteral("Cmd_Eft_Bloq"));
    Cmd_Eft_Desb = named(new QPushButton(QStringLiteral("Efetuar de&sbloqueio"), this), QStringLiteral("Cmd_Eft_Desb"));
    CmdCopiarBloqueios = named(new QPushButton(QStringLiteral("Cop&iar"), this), QStringLiteral("CmdCopiarBloqueios"));
    for (QPushButton *button : {Cmd_Eft_Bloq, Cmd_Eft_Desb, CmdCopiarBloqueios})
        buttons->addWidget(button);
    layout->addLayout(buttons, 5, 0, 1, 2);
    // The panel is created as a direct child of the page, which is why the shownChanged handler
    // below must skip it when disabling the children.
    PFDataControle = new LockPanel(this);

    connect(CboTipoBlqConta, &QComboBox::currentIndexChanged, this, [this] { CboTipoBlqConta_Click(); });
    connect(LST_GRP_ECO, &ListBox::listClicked, this, [this] { LST_GRP_ECO_Click(); });
    connect(trvParametroCont, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { trvParametroCont_NodeClick(node); });
    connectAction(Cmd_Eft_Bloq, this, [this] { PFDataControle->open(true); });
    connectAction(Cmd_Eft_Desb, this, [this] { PFDataControle->open(false); });
    // The window's connectLockCashNaturePages disconnects this button and reconnects it to run the
    // same copy inside whileBusy.
    connectAction(CmdCopiarBloqueios, this,
            [this] { CopiaGridParaMemoria(*flxDatasBloqueio, false); });
    // While the panel is shown the page's own controls take no click, and its opening buttons
    // are hidden.
    connect(PFDataControle, &LockPanel::shownChanged, this, [this](bool shown) {
        // Only direct children are touched; the date boxes inside the period group box follow
        // their box's enabled state.
        for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child != PFDataControle)
                child->setEnabled(!shown);
        Cmd_Eft_Bloq->setVisible(!shown);
        Cmd_Eft_Desb->setVisible(!shown);
    });
}

// mTipoBloqueioAnterior is set to -1 and the combo is refilled at index -1 with its signals
// blocked. The unblocked setCurrentIndex(0) is therefore a real change: currentIndexChanged runs
// CboTipoBlqConta_Click, which sees 0 differ from -1 and clears the grid, the tree and mNodes.
void ExportLocksPage::reset()
{
    mTipoBloqueioAnterior = -1;
    {
        const QSignalBlocker quiet(CboTipoBlqConta);
        CboTipoBlqConta->clear();
        CboTipoBlqConta->addItems(lockKinds());
        CboTipoBlqConta->setCurrentIndex(-1);
    }
    CboTipoBlqConta->setCurrentIndex(0);
    {
        const QSignalBlocker quiet(PFDataControle->CboTipoBloqueio);
        PFDataControle->CboTipoBloqueio->clear();
        PFDataControle->CboTipoBloqueio->addItems(lockKinds());
    }
    PFDataControle->CboTipoBloqueio->setCurrentIndex(0);
    // A visible panel is closed through Image1_Click, which also emits shownChanged(false), so the
    // page and the tab strip are re-enabled.
    if (PFDataControle->isVisible())
        PFDataControle->Image1_Click();
}

// Fills both group lists for gCdUsuario. The page's list then has its current row and every
// selection cleared with signals blocked, so no click handler runs and no tree loads. The panel's
// list is filled under a blocker that lasts to the end of the function.
void ExportLocksPage::loadGroups()
{
    CarregaGruposEconomicos(*LST_GRP_ECO, gCdUsuario);
    {
        // The selection set by the filler is no user's click.
        const QSignalBlocker quiet(LST_GRP_ECO);
        LST_GRP_ECO->setCurrentRow(-1);
        for (int i = 0; i < LST_GRP_ECO->listCount(); ++i)
            LST_GRP_ECO->setSelected(i, false);
    }
    const QSignalBlocker quiet(PFDataControle->LST_GRP_ECO_BLQ);
    CarregaGruposEconomicos(*PFDataControle->LST_GRP_ECO_BLQ, gCdUsuario);
}

// Acts only on a real change of kind; choosing the same index again leaves the tree and grid as
// they are. A change empties the grid, the tree and mNodes, so no node of the old kind stays
// clickable.
void ExportLocksPage::CboTipoBlqConta_Click()
{
    const int index = CboTipoBlqConta->currentIndex();
    if (index == mTipoBloqueioAnterior)
        return;
    mTipoBloqueioAnterior = index;
    LimpaGrid(*flxDatasBloqueio, 0);
    trvParametroCont->clear();
    mNodes.clear();
}

void ExportLocksPage::LST_GRP_ECO_Click()
{
    // Runs only for a row that is both current and selected, so a click that deselects the group
    // loads nothing.
    const int current = LST_GRP_ECO->listIndex();
    if (current < 0 || !LST_GRP_ECO->selected(current))
        return;
    // A period that is no period is told, not passed over: the tree would go on showing another
    // group's dates under the group just clicked.
    QString message;
    // On failure the message is shown, focus goes to the start date, and the grid and tree stay
    // untouched.
    if (!ValidaData(qint16(gCdFilial), maskedText(MSK_DT_INI), maskedText(MSK_DT_FIM), message, FlagsValidaData())) {
        MsgInconsistencia(message);
        SetaFoco(MSK_DT_INI);
        return;
    }
    const PageBusy busy(this);
    // The grid is emptied before the tree is rebuilt, so no dates from a node of the old tree
    // remain beside the new one.
    LimpaGrid(*flxDatasBloqueio, 0);
    LockTree tree;
    CarregaArvoreExportacoes(tree, CboTipoBlqConta->currentIndex(), LST_GRP_ECO->entryText(current), MSK_DT_INI->text(),
                             MSK_DT_FIM->text());
    showTree(tree);
}

// Builds the tree from the nodes in their listed order. A node goes under the item already stored
// for its parentKey, so parents must come before their children; a node whose parentKey is not yet
// stored, the empty key included, becomes a top-level item. With a duplicate key, the later item
// replaces the earlier one in mNodes, and children listed after it attach there.
void ExportLocksPage::showTree(const LockTree &tree)
{
    trvParametroCont->clear();
    mNodes.clear();
    for (const LockTreeNode &node : tree.nodes()) {
        QTreeWidgetItem *parent = mNodes.value(node.parentKey);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvParametroCont);
        item->setText(0, node.text);
        item->setData(0, kBranchRole, node.branch);
        item->setData(0, kDateRole, node.date);
        mNodes.insert(node.key, item);
    }
    trvParametroCont->expandAll();
}

// Loads into the grid the lock dates for the clicked node's branch and date. A node whose branch
// role holds a negative number loads nothing, while a node with no branch data reads as 0 and does
// load. The group passed is the page list's current entry, or an empty string when no row is
// current.
void ExportLocksPage::trvParametroCont_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const qint32 branch = node->data(0, kBranchRole).toInt();
    if (branch < 0)
        return;
    const PageBusy busy(this);
    const int current = LST_GRP_ECO->listIndex();
    const QString group = current >= 0 ? LST_GRP_ECO->entryText(current) : QString();
    CarregaDatasBloqueio(*flxDatasBloqueio->grid(), CboTipoBlqConta->currentIndex(), branch, group,
                         node->data(0, kDateRole).toString());
}

// False while a lock run is in progress, so the window stays open until the run ends.
bool ExportLocksPage::mayClose() const
{
    return !lockRunInProgress();
}
