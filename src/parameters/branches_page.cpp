// Page 1 "Filiais" of CTB_CONF: the branch account kinds of the grid TDBGCnt, the cost-centre
// boxes and their apply, the page's save routines, and the copy panel pformReplica.
#include "common/error_road.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "common/text_routines.h"
#include "common/widgets/text_routines.h"
#include "common/widgets/user_action.h"
#include "lookup/lookup_setups.h"
#include "parameters/branch_accounts.h"
#include "parameters/code_box_refusal.h"
#include "parameters/ctb_conf.h"
#include "parameters/ctb_conf_widgets.h"
#include "parameters/party_lists.h"
#include "platform/ui/text_input.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ctbconf;

namespace {

// Grid columns of TDBGCnt (array column k is grid column k - 1).
constexpr int kColReduzida = 1;
// Grid column 3 is array column 4, the cost centre's reduced code; kColReduzida (grid 1) is array
// column 2, the reduced account.
constexpr int kColCodigo = 3;
// Six characters, the width sixDigitCode pads to, so the header box and the grid cell take no
// longer code than they show.
constexpr int kCostCentreCodeLength = 6;

// The refusal shown by the apply and the copy when the code box holds no code that a look-up has
// accepted.
QString informeCentroCusto()
{
    return QStringLiteral("Informe o centro de custo corretamente.");
}

} // namespace

// The page has two columns. The left one spans grid rows 0 to 2 and holds the group list, the
// branch list and the filter box. The right one holds the cost-centre boxes in row 1 and the
// accounts grid in row 2. The buttons take row 3 across both columns, and the stretch of column 1
// and row 2 lets the grid take the spare room.
QWidget *CTB_CONF::buildBranchPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);

    auto *left = new QVBoxLayout;
    left->addWidget(label(page, QString(), QStringLiteral("Grupo econômico")));
    // A check-box list, but LST_GRP_ECON_Click unticks every other item, so at most one group
    // stays ticked.
    LST_GRP_ECON = listBox(page, QStringLiteral("LST_GRP_ECON"), ListBox::Style::CheckBox);
    left->addWidget(LST_GRP_ECON);
    left->addWidget(label(page, QString(), QStringLiteral("Filiais")));
    LST_FILIAIS = listBox(page, QStringLiteral("LST_FILIAIS"), ListBox::Style::Standard);
    LST_FILIAIS->setToolTip(QStringLiteral("Os dados serão gravados em todas as filiais selecionadas."));
    left->addWidget(LST_FILIAIS, 1);
    // Read only when a branch is loaded (into mContasFilialFiltradas), so ticking it changes
    // nothing until the next load.
    CHK_FiliaisSemConta = checkBox(page, QStringLiteral("CHK_FiliaisSemConta"), QStringLiteral("Somente filiais sem conta contábil"));
    left->addWidget(CHK_FiliaisSemConta);
    layout->addLayout(left, 0, 0, 3, 1);

    layout->addWidget(label(page, QString(), QStringLiteral("Código             Descrição do centro de custo")), 0, 1);
    auto *centre = new QHBoxLayout;
    TXT_CdCentroCusto = textBox(page, QStringLiteral("TXT_CdCentroCusto"), kCostCentreCodeLength);
    CmdPesqCentroCusto1 = button(page, QStringLiteral("CmdPesqCentroCusto1"), QStringLiteral("..."));
    TXT_DsCentroCusto = textBox(page, QStringLiteral("TXT_DsCentroCusto"));
    // Filled only by the look-up in ValidaCentroCusto, never typed.
    TXT_DsCentroCusto->setReadOnly(true);
    CMD_AplicaCentroCusto = button(page, QStringLiteral("CMD_AplicaCentroCusto"), QStringLiteral("Aplicar"));
    centre->addWidget(TXT_CdCentroCusto);
    centre->addWidget(CmdPesqCentroCusto1);
    centre->addWidget(TXT_DsCentroCusto, 1);
    centre->addWidget(CMD_AplicaCentroCusto);
    layout->addLayout(centre, 1, 1);

    auto *grid = new QVBoxLayout;
    grid->addWidget(label(page, QString(), QStringLiteral("Contas")));
    // Each row's kind is the one the load gave it: the column shows it by its text and takes no
    // edit (a kind typed over another would drop that one from the branch's mapping).
    TDBGCnt = arrayGrid(page, QStringLiteral("TDBGCnt"),
                        {QStringLiteral("Tipo"), QStringLiteral("Reduzida"), QStringLiteral("Conta Analitica"),
                         QStringLiteral("Código"), QStringLiteral("Centro de custo"), QStringLiteral("Cd_Filial"),
                         QStringLiteral("CdCentroCusto")},
                        {5, 6}, {QStringLiteral("Código")});
    // The cost centre's reduced code, as its box takes it.
    TDBGCnt->grid()->setMaxLength(kColCodigo, kCostCentreCodeLength);
    grid->addWidget(TDBGCnt, 1);
    layout->addLayout(grid, 2, 1);

    auto *buttons = new QHBoxLayout;
    CMD_GRAVAR_FILIAIS = button(page, QStringLiteral("CMD_GRAVAR_FILIAIS"), QStringLiteral("&Gravar"),
                                QStringLiteral("Salva os Dados Atuais"));
    CMD_LIMPAR_FILIAIS = button(page, QStringLiteral("CMD_LIMPAR_FILIAIS"), QStringLiteral("&Limpar"), QStringLiteral("Limpa a Tela"));
    CmdCopiarFiliais = button(page, QStringLiteral("CmdCopiarFiliais"), QStringLiteral("Cop&iar"));
    CMD_Replica = button(page, QStringLiteral("CMD_Replica"), QStringLiteral("Replicar contas"));
    for (QPushButton *b : {CMD_GRAVAR_FILIAIS, CMD_LIMPAR_FILIAIS, CmdCopiarFiliais, CMD_Replica})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // Row 3, columns 0 and 1: the buttons sit under both the lists and the grid.
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

// A raised panel laid over the window at a fixed place, outside the pages' layouts. It stays
// hidden until CMD_Replica_Click shows it and CMD_Fecha_Click hides it again.
void CTB_CONF::buildCopyPanel()
{
    pformReplica = new QFrame(this);
    pformReplica->setObjectName(QStringLiteral("pformReplica"));
    pformReplica->setFrameShape(QFrame::Panel);
    pformReplica->setFrameShadow(QFrame::Raised);
    pformReplica->setAutoFillBackground(true);
    auto *layout = new QGridLayout(pformReplica);
    auto *title = label(pformReplica, QString(), QStringLiteral("Replicação de contas contábeis entre filiais"));
    CMD_Fecha = button(pformReplica, QStringLiteral("CMD_Fecha"), QStringLiteral("X"),
                       QStringLiteral("Fecha a tela de replicação de contas contábeis"));
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(CMD_Fecha, 0, 2, Qt::AlignRight);
    layout->addWidget(label(pformReplica, QString(), QStringLiteral("Filial de origem")), 1, 0);
    layout->addWidget(label(pformReplica, QString(), QStringLiteral("Filial de destino")), 1, 1);
    LST_FILIAIS_ORIGEM = listBox(pformReplica, QStringLiteral("LST_FILIAIS_ORIGEM"), ListBox::Style::Standard);
    // A copy has exactly one origin, so only one branch can be picked here; the destinations allow
    // several.
    LST_FILIAIS_ORIGEM->setSelectionMode(QAbstractItemView::SingleSelection);
    LST_FILIAIS_ORIGEM->setToolTip(QStringLiteral("Filial de origem de onde as contas contábeis serão importadas"));
    LST_FILIAIS_DESTINO = listBox(pformReplica, QStringLiteral("LST_FILIAIS_DESTINO"), ListBox::Style::Standard);
    LST_FILIAIS_DESTINO->setToolTip(QStringLiteral("Filial de destino para onde as contas contábeis serão importadas"));
    layout->addWidget(LST_FILIAIS_ORIGEM, 2, 0);
    layout->addWidget(LST_FILIAIS_DESTINO, 2, 1, 1, 2);
    layout->addWidget(label(pformReplica, QString(), QStringLiteral("Código reduzido")), 3, 0);
    layout->addWidget(label(pformReplica, QString(), QStringLiteral("Descrição do centro de custo")), 3, 1);
    auto *centre = new QHBoxLayout;
    TXT_CdCentroCustoFiliais = textBox(pformReplica, QStringLiteral("TXT_CdCentroCustoFiliais"), 50);
    CmdPesqCentroCusto = button(pformReplica, QStringLiteral("CmdPesqCentroCusto"), QStringLiteral("..."));
    centre->addWidget(TXT_CdCentroCustoFiliais);
    centre->addWidget(CmdPesqCentroCusto);
    layout->addLayout(centre, 4, 0);
    TXT_DsCentroCustoFiliais = textBox(pformReplica, QStringLiteral("TXT_DsCentroCustoFiliais"));
    TXT_DsCentroCustoFiliais->setReadOnly(true);
    layout->addWidget(TXT_DsCentroCustoFiliais, 4, 1, 1, 2);
    CMD_GravaReplicacao = button(pformReplica, QStringLiteral("CMD_GravaReplicacao"), QStringLiteral("Gravar"));
    layout->addWidget(CMD_GravaReplicacao, 5, 2);
    // Absolute coordinates in the window, because the panel is a child of the window and belongs
    // to no layout.
    pformReplica->setGeometry(180, 60, 560, 360);
    pformReplica->hide();
}

// Wires the page's lists and buttons, and the grid's check of each cell edit. Both code boxes also
// get the window's event filter and select their text on entry.
void CTB_CONF::connectBranchPage()
{
    connect(LST_GRP_ECON, &ListBox::listClicked, this, [this] { LST_GRP_ECON_Click(); });
    connect(LST_FILIAIS, &ListBox::listClicked, this, [this] { LST_FILIAIS_Click(); });
    connectAction(CmdPesqCentroCusto1, this, [this] { CmdPesqCentroCusto1_Click(); });
    connectAction(CMD_AplicaCentroCusto, this, [this] { CMD_AplicaCentroCusto_Click(); });
    connectAction(CMD_LIMPAR_FILIAIS, this, [this] { LimpaGrades(); });
    connectAction(CMD_Replica, this, [this] { CMD_Replica_Click(); });
    connect(LST_FILIAIS_ORIGEM, &ListBox::listClicked, this, [this] { LST_FILIAIS_ORIGEM_Click(); });
    connectAction(CmdPesqCentroCusto, this, [this] { CmdPesqCentroCusto_Click(); });
    connectAction(CMD_GravaReplicacao, this, [this] { CMD_GravaReplicacao_Click(); });
    connectAction(CMD_Fecha, this, [this] { CMD_Fecha_Click(); });
    for (QLineEdit *box : {TXT_CdCentroCusto, TXT_CdCentroCustoFiliais}) {
        box->installEventFilter(this);
        selectTextOnEntry(box);
    }

    // Runs before a cell takes an edit; setting cancel leaves the cell as it was. Only the reduced
    // column and the code column are checked. A code of 0 or less is shown as 000000 and its
    // description is blanked. A found code writes the description (array column 5) and the
    // internal code (column 7) and is padded, e.g. 12 becomes 000012.
    TDBGCnt->grid()->setBeforeColUpdate([this](int row, int col, const QVariant &, QVariant &newValue, bool &cancel) {
        if (col == kColReduzida && !reducedCellAccepted(row, TDBGCnt->grid()->caption(col), newValue)) {
            cancel = true;
            return;
        }
        if (col != kColCodigo)
            return;
        const qint64 code = leadingNumber(newValue.toString());
        if (code <= 0) {
            newValue = sixDigitCode(0);
            mArrContasFilial.setValue(row, 5, QString());
            return;
        }
        const CostCentre centre = findCostCentre(code);
        if (!centre.found) {
            // A failed read is reported apart from a code that does not exist, since with a failed
            // read nothing is known about the code.
            if (centre.readFailed)
                reportFailedRead(msgLeituraCentroCustoFalhou());
            else
                MsgRegistroNaoLocalizado();
            cancel = true;
            return;
        }
        mArrContasFilial.setValue(row, 5, centre.description);
        mArrContasFilial.setValue(row, 7, QString::number(centre.internalCode));
        newValue = sixDigitCode(code);
    });
}

// Builds the kind column's value list: stored number k is shown as branchAccountKindTexts()[k],
// e.g. kind 0 with the first text. This covers kinds 0 to 61, the same range the load keeps.
void CTB_CONF::CarregaTiposContaFilial()
{
    QList<GridValueRow> kinds;
    const QStringList &texts = branchAccountKindTexts();
    for (int kind = 0; kind < texts.size(); ++kind)
        kinds.append({QString::number(kind), texts.at(kind)});
    applyColumnValueList(*TDBGCnt->grid(), 0, kinds, false, 0);
}

// Keeps only the clicked group ticked, refills the branch list with that group's branches, and
// then makes sure the branch under the cursor is both selected and loaded.
void CTB_CONF::LST_GRP_ECON_Click()
{
    const int index = LST_GRP_ECON->listIndex();
    if (index < 0)
        return;
    const PageBusy busy(this);
    DesmarcaOutrosItensLista(*LST_GRP_ECON, index);
    FiltrosListaFiliais filters;
    filters.listaGrpEcon = MontaListaSelecionados(*LST_GRP_ECON, true);
    CarregaListaFiliais(*LST_FILIAIS, filters);
    highlightLoadedBranch();
}

// After the branch list is refilled, the current row may have lost its selection. Selecting it
// again and reloading keeps the grid's branch and the selection that a save replaces in step.
void CTB_CONF::highlightLoadedBranch()
{
    const int index = LST_FILIAIS->listIndex();
    if (index >= 0 && !LST_FILIAIS->selected(index)) {
        LST_FILIAIS->setSelected(index, true);
        // The branch a save replaces is now the highlighted one: its rows read with the grid's.
        CarregaContasFilial(LST_FILIAIS->itemData(index));
    }
}

void CTB_CONF::LST_FILIAIS_Click()
{
    const int index = LST_FILIAIS->listIndex();
    if (index < 0)
        return;
    const PageBusy busy(this);
    CarregaContasFilial(LST_FILIAIS->itemData(index));
}

// The array is emptied and the grid repainted before the read, so a failed or raised read leaves
// an empty grid rather than the previous branch's rows. Both flags are set to "not loaded" first
// and are switched only after a read that succeeded. After a raised error they stay unloaded,
// which keeps the save from running.
void CTB_CONF::CarregaContasFilial(int branch)
{
    MostraAmpulheta();
    mArrContasFilial.clear();
    TDBGCnt->grid()->refresh();
    // Until the rows are read the grid shows nothing of the branch, and its save must not run.
    mContasFilialNaoCarregadas = true;
    mContasFilialCarregadas = false;
    try {
        // Recorded at the load, not at the save, so deleteBranchAccounts knows whether this grid
        // holds only the kinds the filter listed.
        mContasFilialFiltradas = CHK_FiliaisSemConta->isChecked();
        // The rows a save replaces are those of every branch selected, read with the grid's.
        mContasFilialNaoCarregadas = !::CarregaContasFilial(mArrContasFilial, branch, mContasFilialFiltradas,
                                                            &mContasFilialLidas, selectedBranchCodes());
        mContasFilialCarregadas = !mContasFilialNaoCarregadas;
    } catch (const RunTimeError &error) {
        bool connection = false;
        TrataErro(error, true, true, false, connection, false, QString());
    }
    TDBGCnt->grid()->refresh();
    RetiraAmpulheta();
}

// Looks up the typed code. A code of 0 or less shows 000000 and blanks the description, leaving
// the internal code and mCentroCustoEncontrado untouched. A found code shows its stored reduced
// code and description and writes its internal code into `internalCode`. A code that is missing or
// takes no entries leaves the box for another try, with focus back on it.
void CTB_CONF::ValidaCentroCusto(QLineEdit *code, QLineEdit *description, qint32 &internalCode)
{
    try {
        const qint64 typed = leadingNumber(code->text());
        if (typed <= 0) {
            code->setText(sixDigitCode(0));
            description->clear();
            return;
        }
        const CostCentre centre = findCostCentre(typed);
        if (!centre.found) {
            if (centre.readFailed) {
                reportFailedRead(msgLeituraCentroCustoFalhou());
            } else {
                MsgInformacao(QStringLiteral("Centro de custo não encontrado ou não recebe lançamentos."));
                noteCodeRefused(code);
            }
            SetaFoco(code);
            return;
        }
        description->setText(centre.description);
        code->setText(centre.reducedCode);
        internalCode = centre.internalCode;
        // Apply and copy accept the box only while its leading number equals this one, so editing
        // the box after the look-up makes them refuse it.
        mCentroCustoEncontrado = typed;
    } catch (const RunTimeError &error) {
        bool connection = false;
        TrataErro(error, true, false, false, connection, false, QString());
    }
}

void CTB_CONF::CmdPesqCentroCusto1_Click()
{
    searchCostCentre(TXT_CdCentroCusto, TXT_DsCentroCusto);
}

// The search returns an internal code in gPesqRetorno1; a blank result means nothing was picked,
// and nothing changes. Both panels' searches pass mCdCentroCusto, so a search in one box also
// changes the internal code and found number the other box's apply or copy relies on.
void CTB_CONF::searchCostCentre(QLineEdit *code, QLineEdit *description)
{
    // Every cost centre of the company is offered; one that takes no entries is then refused by
    // the look-up of its code.
    PesquisaCentroCusto(0);
    const QString picked = gPesqRetorno1.toString();
    if (picked.trimmed().isEmpty())
        return;
    try {
        // Converted to the reduced code because ValidaCentroCusto looks up by reduced code.
        code->setText(costCentreReducedCode(picked));
    } catch (const RunTimeError &error) {
        bool connection = false;
        TrataErro(error, true, false, false, connection, false, QString());
        return;
    }
    ValidaCentroCusto(code, description, mCdCentroCusto);
}

// Writes the looked-up cost centre into every row that has a kind: the code padded to six digits
// (array column 4), the description (5) and the internal code (7). For example, code 12 becomes
// 000012 on each listed kind.
void CTB_CONF::CMD_AplicaCentroCusto_Click()
{
    const qint64 code = leadingNumber(TXT_CdCentroCusto->text());
    // The internal code serves only the code it was found for: after a failed look-up of another
    // code it would store a cost centre other than the one on screen.
    if (code == 0 || code != mCentroCustoEncontrado) {
        MsgInformacao(informeCentroCusto());
        SetaFoco(TXT_CdCentroCusto);
        return;
    }
    MostraAmpulheta();
    whileBusy([&] {
        // Commits a cell still being edited first, so its pending value cannot later overwrite the
        // cost centre written below.
        ConfirmaEdicaoGrid(*TDBGCnt);
        for (int r = 1; r <= mArrContasFilial.rowCount(); ++r) {
            // Rows without a kind are empty grid lines; writing a cost centre there would give
            // them a code and no kind.
            if (mArrContasFilial.value(r, 1).toString().isEmpty())
                continue;
            mArrContasFilial.setValue(r, 4, sixDigitCode(code));
            mArrContasFilial.setValue(r, 5, TXT_DsCentroCusto->text());
            mArrContasFilial.setValue(r, 7, QString::number(mCdCentroCusto));
        }
        TDBGCnt->grid()->refresh();
    });
    RetiraAmpulheta();
}

// False only when ExcluiContasFiliais returns 0, which it does when mCodigosFiliais names no
// branch. Statement errors are raised to the caller.
bool CTB_CONF::deleteBranchAccounts()
{
    // A grid loaded with the "without account" filter names only its kinds, so that the kinds it
    // did not show keep their rows.
    std::optional<QStringList> kinds;
    if (mContasFilialFiltradas)
        kinds = branchAccountKinds(mArrContasFilial);
    return ExcluiContasFiliais(mCodigosFiliais, kinds) != 0;
}

// Commits the open cell before the array is read, so the cell's latest value is saved. Errors of
// the inserts are raised, not turned into false.
bool CTB_CONF::saveBranchAccounts()
{
    ConfirmaEdicaoGrid(*TDBGCnt);
    return GravaContasFiliais(mCodigosFiliais, branchAccountRows(mArrContasFilial)) != 0;
}

// ---- the copy panel ----------------------------------------------------------------------------

void CTB_CONF::CMD_Replica_Click()
{
    // Disables the page's own widgets so that only the panel acts while it is open. It then fills
    // the origin list from the same group filter as the branch list and carries the current branch
    // over by its position in the list.
    const PageBusy busy(this);
    for (QWidget *w : std::initializer_list<QWidget *>{LST_GRP_ECON, LST_FILIAIS, TDBGCnt, CMD_GRAVAR_FILIAIS,
                                                       CMD_LIMPAR_FILIAIS, CMD_Replica, TXT_CdCentroCusto, TXT_DsCentroCusto})
        w->setEnabled(false);
    FiltrosListaFiliais filters;
    filters.listaGrpEcon = MontaListaSelecionados(*LST_GRP_ECON, true);
    CarregaListaFiliais(*LST_FILIAIS_ORIGEM, filters);
    const int current = LST_FILIAIS->listIndex();
    if (current >= 0 && current < LST_FILIAIS_ORIGEM->listCount())
        LST_FILIAIS_ORIGEM->setListIndex(current);
    // Raised before it is shown, so it is drawn above the page widgets it overlaps.
    pformReplica->raise();
    pformReplica->show();
}

// Refills the destination list with the group's branches minus the origin, e.g. origin 7 adds "
// AND PRC_FILIAL.CD_FILIAL <> 7". Each origin click therefore drops any destinations already
// picked.
void CTB_CONF::LST_FILIAIS_ORIGEM_Click()
{
    const int origin = LST_FILIAIS_ORIGEM->listIndex();
    if (origin < 0)
        return;
    const PageBusy busy(this);
    LST_FILIAIS_ORIGEM->setSelected(origin, true);
    FiltrosListaFiliais filters;
    filters.listaGrpEcon = MontaListaSelecionados(*LST_GRP_ECON, true);
    filters.condicaoExtra = QStringLiteral(" AND PRC_FILIAL.CD_FILIAL <> ") + QString::number(LST_FILIAIS_ORIGEM->itemData(origin));
    CarregaListaFiliais(*LST_FILIAIS_DESTINO, filters);
}

void CTB_CONF::CmdPesqCentroCusto_Click()
{
    searchCostCentre(TXT_CdCentroCustoFiliais, TXT_DsCentroCustoFiliais);
}

// Refuses a code that was not looked up, no destination or no origin, in that order, and only then
// copies.
void CTB_CONF::CMD_GravaReplicacao_Click()
{
    const qint64 code = leadingNumber(TXT_CdCentroCustoFiliais->text());
    if (code == 0 || code != mCentroCustoEncontrado) {
        MsgInformacao(informeCentroCusto());
        SetaFoco(TXT_CdCentroCustoFiliais);
        return;
    }
    const QString joined = MontaListaSelecionados(*LST_FILIAIS_DESTINO, true);
    if (joined.isEmpty()) {
        SetaFoco(LST_FILIAIS_DESTINO);
        return;
    }
    const int origin = LST_FILIAIS_ORIGEM->listIndex();
    if (origin < 0)
        return;
    // Overwrites mCodigosFiliais, the same list the page's delete and insert routines use.
    mCodigosFiliais = joined.split(QLatin1Char(','));
    // Only two or more destinations are confirmed: "3,5" asks first, while a single destination is
    // replaced without a question.
    if (mCodigosFiliais.size() >= 2
        && MsgPergunta(QStringLiteral("Os dados das filiais ") + joined
                       + QStringLiteral(" serão substituídos pelas novas informações.\r\nDeseja prosseguir?"))
               != vbYes)
        return;
    MostraAmpulheta();
    bool copied = false;
    whileBusy([&] {
        copied = ReplicaContasFiliais(LST_FILIAIS_ORIGEM->itemData(origin), mCodigosFiliais, mCdCentroCusto,
                                      [this](const QString &text) { showLockWait(text); });
    });
    RetiraAmpulheta();
    // Only a commit is announced; a failed copy has already shown its error inside
    // ReplicaContasFiliais.
    if (copied)
        MsgTransacaoEfetuada();
}

// Turns back on the page widgets the panel's opening disabled, then hides the panel.
void CTB_CONF::CMD_Fecha_Click()
{
    for (QWidget *w : std::initializer_list<QWidget *>{LST_GRP_ECON, LST_FILIAIS, TDBGCnt, CMD_GRAVAR_FILIAIS,
                                                       CMD_LIMPAR_FILIAIS, CMD_Replica, TXT_CdCentroCusto})
        w->setEnabled(true);
    pformReplica->hide();
}
