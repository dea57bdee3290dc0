/*
 * Builds the "Natureza de movimentação" page and wires its widgets to routines that work on two
 * state objects, mPage (a NaturePage) and mLink (a NatureLinkFrame). Most handlers follow one
 * pattern: pull copies the editable controls into that state, a routine changes it, and push or
 * pushLink write the results back to the controls. mPushing is true while push runs, so the
 * cost-centre boxes do not react to the ticks push itself sets. "Gravar" checks the page and then
 * calls saveRequested. The window's save road then calls saveRoutine(false) for the nature's
 * accounts and saveRoutine(true) for the branch link. Link-box writes go through writeRequested,
 * runLinkWrite and afterLinkWrite in the same way.
 */
#include "parameters/nature_accounts_page.h"

#include "common/widgets/user_action.h"
#include "platform/core/window_thread.h"
#include "platform/ui/text_input.h"
#include "common/error_road.h"
#include "common/lists.h"
#include "common/sql_routines.h"
#include "common/widgets/lists.h"
#include "parameters/account_combos.h"
#include "parameters/window_work.h"
#include "platform/core/run_time_error.h"
#include "platform/ui/data_combo.h"
#include "platform/ui/list_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in a member in one expression.
template <typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The routines get the account type as CboTipoConta's current index, so the order here matters:
// each entry's leading number equals its index, e.g. "3 - Pis a recuperar" is index 3.
QStringList natureAccountTypes()
{
    return {QStringLiteral("0 - Estoque"),           QStringLiteral("1 - Icms a pagar"),
            QStringLiteral("2 - Icms a recuperar"),  QStringLiteral("3 - Pis a recuperar"),
            QStringLiteral("4 - Pis a recolher"),    QStringLiteral("5 - Cofins a recuperar"),
            QStringLiteral("6 - Cofins a recolher"), QStringLiteral("7 - Icms Substituicao a pagar")};
}

// Both the debit/credit plan combos and the two per-branch replacement combos are built here, all
// listing DS_DESP_REC with CD_DESP_REC as the bound column.
DataCombo *planCombo(QWidget *parent, const QString &name)
{
    auto *combo = named(new DataCombo(parent), name);
    combo->setListField(QStringLiteral("DS_DESP_REC"));
    combo->setBoundColumn(QStringLiteral("CD_DESP_REC"));
    return combo;
}

// A mouse press on a combo (its button or its text) counts as its click.
class PressFilter : public QObject {
public:
    // The filter is parented to the combo it watches, so it is deleted together with that combo.
    PressFilter(QObject *parent, std::function<void()> onPress) : QObject(parent), mOnPress(std::move(onPress)) {}

protected:
    // The callback runs before the widget handles the press, and the base result is returned, so
    // the press is not consumed and the combo still opens or edits as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            mOnPress();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mOnPress;
};

// An editable combo's line edit gets presses on its text itself, so the one filter is installed on
// both the combo and, if there is one, its line edit.
void onPress(DataCombo *combo, const std::function<void()> &action)
{
    auto *filter = new PressFilter(combo, action);
    combo->installEventFilter(filter);
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

} // namespace

NatureAccountsPage::NatureAccountsPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Naturezas de Movimentação "), this), 0, 0);
    // The natures list fills column 0 from row 1 down over six rows. The two filter boxes sit
    // below it in rows 7 and 8.
    LstGlbMovOp = named(new ListBox(this, ListBox::Style::Standard), QStringLiteral("LstGlbMovOp"));
    layout->addWidget(LstGlbMovOp, 1, 0, 6, 1);
    Chk_NaturezaSemConta = named(new QCheckBox(QStringLiteral("Pesquisar Somente Naturezas de movimentação ativas sem conta contábil"), this),
                                 QStringLiteral("Chk_NaturezaSemConta"));
    Chk_NaturezaVincPlanoContas = named(new QCheckBox(QStringLiteral("Pesquisar somente naturezas ativas com vinculo com plano de contas"), this),
                                        QStringLiteral("Chk_NaturezaVincPlanoContas"));
    // The filters' captions are longer than the list is wide: they run on under the next column.
    layout->addWidget(Chk_NaturezaSemConta, 7, 0, 1, 2);
    layout->addWidget(Chk_NaturezaVincPlanoContas, 8, 0, 1, 2);
    ChkUtilizarCentroCustoVinculadoFilial = named(new QCheckBox(QStringLiteral("Utilizar centro de custo vinculado a filial"), this),
                                                  QStringLiteral("ChkUtilizarCentroCustoVinculadoFilial"));
    layout->addWidget(ChkUtilizarCentroCustoVinculadoFilial, 0, 1, 1, 2);
    // Filled only by push from mPage.natureLabel. It is never read back by pull.
    LBL_DS_MOV_OP = named(new QLabel(this), QStringLiteral("LBL_DS_MOV_OP"));
    LBL_DS_MOV_OP->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(LBL_DS_MOV_OP, 1, 1, 1, 2);
    CboTipoConta = named(new QComboBox(this), QStringLiteral("CboTipoConta"));
    layout->addWidget(new QLabel(QStringLiteral("Tipo de conta"), this), 2, 1);
    layout->addWidget(CboTipoConta, 2, 2);
    TxtDsMovimentacaoContabil = named(new QLineEdit(this), QStringLiteral("TxtDsMovimentacaoContabil"));
    limitTextInput(TxtDsMovimentacaoContabil, 50);
    layout->addWidget(new QLabel(QStringLiteral("Descrição da movimentação para a contabilidade"), this), 3, 1);
    layout->addWidget(TxtDsMovimentacaoContabil, 3, 2);

    // Builds the debit or the credit group box with the same layout. Object names get the suffix
    // DEB or CRED, e.g. TXT_NR_CONTA_MOV_OP_DEB, and each widget is stored in the matching member.
    // Both frames go in row 4 of the page grid, at columns 1 and 2.
    auto side = [this](bool debit, QGridLayout *grid, int column) {
        auto *frame = new QGroupBox(debit ? QStringLiteral("Contas Débito") : QStringLiteral("Contas Crédito"), this);
        auto *inner = new QGridLayout(frame);
        const QString suffix = debit ? QStringLiteral("DEB") : QStringLiteral("CRED");
        inner->addWidget(new QLabel(debit ? QStringLiteral("Contas contábeis a Dédito/ Despesas")
                                          : QStringLiteral("Contas contábeis a Crédito/Receitas"), frame), 0, 0, 1, 3);
        DataCombo *combo = planCombo(frame, debit ? QStringLiteral("CboPlanoContasDeb") : QStringLiteral("CboPlanoContasCred"));
        auto *apply = named(new QToolButton(frame), debit ? QStringLiteral("CmdCntDebAplicar") : QStringLiteral("CmdCntCredAplicar"));
        apply->setText(QStringLiteral("»"));
        apply->setToolTip(debit ? QStringLiteral("Aplicar conta contabil e conta reduzida a Débito")
                                : QStringLiteral("Aplicar conta contabil e conta reduzida a Crédito"));
        auto *account = named(new QLineEdit(frame), QStringLiteral("TXT_NR_CONTA_MOV_OP_") + suffix);
        limitTextInput(account, 10);
        auto *reduced = named(new QLineEdit(frame), QStringLiteral("TXT_NR_CONTA_RED_MOV_OP_") + suffix);
        // Together with the validator below, the reduced account holds from zero to six digits.
        reduced->setMaxLength(6);
        // Digits only, typed or pasted.
        reduced->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), reduced));
        auto *item = named(new QLabel(QStringLiteral("Cod.Conta:"), frame), QStringLiteral("LBL_CNT_") + suffix);
        auto *centre = named(new QCheckBox(QStringLiteral("Aplicar lançamento de centro de custo"), frame),
                             debit ? QStringLiteral("ChkAplicarCentroCustoDebito") : QStringLiteral("ChkAplicarCentroCustoCredito"));
        auto *warning = named(new QLabel(QStringLiteral("Conta sem vinculo com Plano de Contas"), frame),
                              QStringLiteral("LBL_VINC_PLANO_") + suffix);
        warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
        // Stays hidden until push shows it from mPage.debitWarning or mPage.creditWarning.
        warning->hide();
        inner->addWidget(combo, 1, 0, 1, 2);
        inner->addWidget(apply, 1, 2);
        inner->addWidget(new QLabel(QStringLiteral("Contábil:"), frame), 2, 0);
        inner->addWidget(account, 2, 1);
        inner->addWidget(new QLabel(QStringLiteral("Reduzida:"), frame), 3, 0);
        inner->addWidget(reduced, 3, 1);
        inner->addWidget(item, 4, 0, 1, 3);
        inner->addWidget(centre, 5, 0, 1, 3);
        inner->addWidget(warning, 6, 0, 1, 3);
        grid->addWidget(frame, 4, column);
        if (debit) {
            CboPlanoContasDeb = combo;
            CmdCntDebAplicar = apply;
            TXT_NR_CONTA_MOV_OP_DEB = account;
            TXT_NR_CONTA_RED_MOV_OP_DEB = reduced;
            LBL_CNT_DEB = item;
            ChkAplicarCentroCustoDebito = centre;
            LBL_VINC_PLANO_DEB = warning;
        } else {
            CboPlanoContasCred = combo;
            CmdCntCredAplicar = apply;
            TXT_NR_CONTA_MOV_OP_CRED = account;
            TXT_NR_CONTA_RED_MOV_OP_CRED = reduced;
            LBL_CNT_CRED = item;
            ChkAplicarCentroCustoCredito = centre;
            LBL_VINC_PLANO_CRED = warning;
        }
    };
    side(true, layout, 1);
    side(false, layout, 2);
    ChkCodTerceiroArqTexto = named(new QCheckBox(QStringLiteral("Não enviar Codigo de Terceiro arquivo texto"), this),
                                   QStringLiteral("ChkCodTerceiroArqTexto"));
    // Hidden, but pull still reads it into mPage.noCounterpartCode and push still sets it, so its
    // value takes part in every save.
    ChkCodTerceiroArqTexto->hide();
    layout->addWidget(ChkCodTerceiroArqTexto, 5, 1);

    FrameProsoft = named(new QGroupBox(QStringLiteral("De Para de contas Contábeis por Filial"), this), QStringLiteral("FrameProsoft"));
    auto *link = new QGridLayout(FrameProsoft);
    CBO_FILIAL = named(new DataCombo(FrameProsoft), QStringLiteral("CBO_FILIAL"));
    ChkVincFilial = named(new QCheckBox(QStringLiteral("Gravar Vínculo"), FrameProsoft), QStringLiteral("ChkVincFilial"));
    CboContasDebDePara = planCombo(FrameProsoft, QStringLiteral("CboContasDebDePara"));
    CboContasCredDePara = planCombo(FrameProsoft, QStringLiteral("CboContasCredDePara"));
    LBL_DEPARA_DEB_CTB = named(new QLabel(FrameProsoft), QStringLiteral("LBL_DEPARA_DEB_CTB"));
    LBL_DEPARA_DEB_RED = named(new QLabel(FrameProsoft), QStringLiteral("LBL_DEPARA_DEB_RED"));
    LBL_DEPARA_DEB_CNT = named(new QLabel(FrameProsoft), QStringLiteral("LBL_DEPARA_DEB_CNT"));
    LBL_DEPARA_CRED_CTB = named(new QLabel(FrameProsoft), QStringLiteral("LBL_DEPARA_CRED_CTB"));
    LBL_DEPARA_CRED_RED = named(new QLabel(FrameProsoft), QStringLiteral("LBL_DEPARA_CRED_RED"));
    LBL_DEPARA_CRED_CNT = named(new QLabel(FrameProsoft), QStringLiteral("LBL_DEPARA_CRED_CNT"));
    CMD_LIMPAR = named(new QPushButton(QStringLiteral("Limpar Dados"), FrameProsoft), QStringLiteral("CMD_LIMPAR"));
    link->addWidget(new QLabel(QStringLiteral("Filial:"), FrameProsoft), 0, 0);
    link->addWidget(CBO_FILIAL, 1, 0);
    link->addWidget(ChkVincFilial, 1, 1);
    link->addWidget(new QLabel(QStringLiteral("Dédito/ Despesas"), FrameProsoft), 2, 0);
    link->addWidget(new QLabel(QStringLiteral("Crédito/Receitas"), FrameProsoft), 2, 1);
    link->addWidget(CboContasDebDePara, 3, 0);
    link->addWidget(CboContasCredDePara, 3, 1);
    // The three label pairs take rows 4, 5 and 6. row ends at 7, where the clear button goes.
    int row = 4;
    for (auto [debitLabel, creditLabel] : {std::pair{LBL_DEPARA_DEB_CTB, LBL_DEPARA_CRED_CTB},
                                           std::pair{LBL_DEPARA_DEB_RED, LBL_DEPARA_CRED_RED},
                                           std::pair{LBL_DEPARA_DEB_CNT, LBL_DEPARA_CRED_CNT}}) {
        link->addWidget(debitLabel, row, 0);
        link->addWidget(creditLabel, row++, 1);
    }
    link->addWidget(CMD_LIMPAR, row, 1);
    // Hidden at construction. reset hides it again.
    FrameProsoft->hide();
    layout->addWidget(FrameProsoft, 6, 1, 1, 2);
    CmdGravarMovOpContas = named(new QPushButton(QStringLiteral("&Gravar"), this), QStringLiteral("CmdGravarMovOpContas"));
    CmdGravarMovOpContas->setToolTip(QStringLiteral("Salva os dados atuais"));
    layout->addWidget(CmdGravarMovOpContas, 8, 2);
    // Needs every widget built first. It fills the frame's labels, combos and link box from the
    // default mLink.
    pushLink();

    connect(LstGlbMovOp, &ListBox::listClicked, this, [this] { LstGlbMovOp_Click(); });
    connect(CboTipoConta, &QComboBox::currentIndexChanged, this, [this] { CboTipoConta_Click(); });
    // Each filter box passes its own filter and new state. natureFilterAfterClick decides which
    // filter the list reloads with.
    connect(Chk_NaturezaSemConta, &QCheckBox::toggled, this,
            [this](bool on) { fillNatures(natureFilterAfterClick(NatureFilter::ActiveWithoutRow, on)); });
    connect(Chk_NaturezaVincPlanoContas, &QCheckBox::toggled, this,
            [this](bool on) { fillNatures(natureFilterAfterClick(NatureFilter::ActiveLinkedToPlan, on)); });
    connect(ChkAplicarCentroCustoCredito, &QCheckBox::toggled, this,
            [this](bool on) { centreFlagChanged(NatureSide::Credit, on); });
    connect(ChkAplicarCentroCustoDebito, &QCheckBox::toggled, this,
            [this](bool on) { centreFlagChanged(NatureSide::Debit, on); });
    // sideOf is copied into s because a C++17 lambda cannot capture a structured binding. The same
    // click runs on a press and again on activation, so picking an item by mouse runs it twice.
    for (auto [combo, sideOf] : {std::pair{CboPlanoContasDeb, NatureSide::Debit}, std::pair{CboPlanoContasCred, NatureSide::Credit}}) {
        const NatureSide s = sideOf;
        auto click = [this, s] {
            pull();
            clicaComboPlano(mPage, s);
            push();
        };
        onPress(combo, click);
        connect(combo, &QComboBox::activated, this, click);
    }
    // The apply buttons take the controls in, let aplicaContaPlano change the model for their
    // side, and write the model back.
    connectAction(CmdCntDebAplicar, this, [this] {
        pull();
        aplicaContaPlano(mPage, NatureSide::Debit);
        push();
    });
    connectAction(CmdCntCredAplicar, this, [this] {
        pull();
        aplicaContaPlano(mPage, NatureSide::Credit);
        push();
    });
    connectAction(CmdGravarMovOpContas, this, [this] { CmdGravarMovOpContas_Click(); });
    connect(ChkVincFilial, &QCheckBox::clicked, this, [this] { ChkVincFilial_UserClick(); });
    // mLink.branch always takes the combo's code. linkBranch changes only when that code converts
    // to a nonzero number: "12" sets 12, while "" or a non-number gives 0 and keeps the previous
    // branch.
    connect(CBO_FILIAL, &QComboBox::activated, this, [this] {
        const QString branch = boundCode(*CBO_FILIAL);
        mLink.branch = branch;
        if (branch.toInt() != 0)
            mLink.linkBranch = qint16(branch.toInt());
        // The link belongs to a nature and account type, so without a selected nature there is
        // nothing to load.
        if (natureSelected()) {
            pull();
            CarregaVinculoFilialNatureza(mLink, selectedNature(), CboTipoConta->currentIndex());
            pushLink();
        }
    });
    // The same copy of the structured binding as above, for the per-branch replacement combos.
    for (auto [combo, sideOf] : {std::pair{CboContasDebDePara, NatureSide::Debit}, std::pair{CboContasCredDePara, NatureSide::Credit}}) {
        const NatureSide s = sideOf;
        connect(combo, &QComboBox::activated, this, [this, s] {
            pull();
            mostraItemVinculo(mLink, s);
            pushLink();
        });
    }
    // There is no pull before the clear, so the combos' current picks are dropped; pushLink then
    // overwrites them from the cleared link.
    connectAction(CMD_LIMPAR, this, [this] {
        ::LimpaVinculoFilialNatureza(mLink);
        mLink.ticked = false;
        mLink.deleteMode = false;
        pushLink();
    });
}

// listIndex is negative when there is no current row. Both a current row and its selection are
// needed, since a row can be current without being selected.
bool NatureAccountsPage::natureSelected() const
{
    const int current = LstGlbMovOp->listIndex();
    return current >= 0 && LstGlbMovOp->selected(current);
}

// Returns the item data of the current row. Callers such as LstGlbMovOp_Click check natureSelected
// first.
qint32 NatureAccountsPage::selectedNature() const
{
    return LstGlbMovOp->itemData(LstGlbMovOp->listIndex());
}

// Only the user-editable controls are read. Labels, warnings and the cost-centre flags are written
// by push alone, so for those the model is the only source.
void NatureAccountsPage::pull()
{
    mPage.description = TxtDsMovimentacaoContabil->text();
    mPage.debitAccount = TXT_NR_CONTA_MOV_OP_DEB->text();
    mPage.creditAccount = TXT_NR_CONTA_MOV_OP_CRED->text();
    mPage.debitReduced = TXT_NR_CONTA_RED_MOV_OP_DEB->text();
    mPage.creditReduced = TXT_NR_CONTA_RED_MOV_OP_CRED->text();
    mPage.debitItem = boundCode(*CboPlanoContasDeb);
    mPage.creditItem = boundCode(*CboPlanoContasCred);
    mPage.useBranchCentre = ChkUtilizarCentroCustoVinculadoFilial->isChecked();
    mPage.noCounterpartCode = ChkCodTerceiroArqTexto->isChecked();
    mLink.debitReplacement = boundCode(*CboContasDebDePara);
    mLink.creditReplacement = boundCode(*CboContasCredDePara);
    mLink.ticked = ChkVincFilial->isChecked();
}

void NatureAccountsPage::push()
{
    // Stays true for the whole write. The setChecked calls on the cost-centre boxes raise toggled,
    // and centreFlagChanged returns at once while this is set.
    mPushing = true;
    TxtDsMovimentacaoContabil->setText(mPage.description);
    TXT_NR_CONTA_MOV_OP_DEB->setText(mPage.debitAccount);
    TXT_NR_CONTA_MOV_OP_CRED->setText(mPage.creditAccount);
    TXT_NR_CONTA_RED_MOV_OP_DEB->setText(mPage.debitReduced);
    TXT_NR_CONTA_RED_MOV_OP_CRED->setText(mPage.creditReduced);
    LBL_DS_MOV_OP->setText(mPage.natureLabel);
    LBL_CNT_DEB->setText(mPage.debitItemLabel);
    LBL_CNT_CRED->setText(mPage.creditItemLabel);
    LBL_VINC_PLANO_DEB->setVisible(mPage.debitWarning);
    LBL_VINC_PLANO_CRED->setVisible(mPage.creditWarning);
    // A plan combo is chosen again only when its bound code differs from the model, so an
    // unchanged pick is left as it is.
    if (boundCode(*CboPlanoContasDeb) != mPage.debitItem)
        chooseBound(*CboPlanoContasDeb, mPage.debitItem);
    if (boundCode(*CboPlanoContasCred) != mPage.creditItem)
        chooseBound(*CboPlanoContasCred, mPage.creditItem);
    ChkUtilizarCentroCustoVinculadoFilial->setChecked(mPage.useBranchCentre);
    ChkAplicarCentroCustoCredito->setChecked(mPage.creditCentre);
    ChkAplicarCentroCustoDebito->setChecked(mPage.debitCentre);
    ChkAplicarCentroCustoCredito->setEnabled(mPage.creditCentreEnabled);
    ChkAplicarCentroCustoDebito->setEnabled(mPage.debitCentreEnabled);
    ChkCodTerceiroArqTexto->setChecked(mPage.noCounterpartCode);
    mPushing = false;
}

// Writes mLink's labels, replacement combos and link box. The signal blocker covers only the
// caption and tick of the link box, from its declaration to the end of the function.
void NatureAccountsPage::pushLink()
{
    LBL_DEPARA_DEB_CTB->setText(mLink.debitAccountLabel);
    LBL_DEPARA_DEB_RED->setText(mLink.debitReducedLabel);
    LBL_DEPARA_DEB_CNT->setText(mLink.debitCodeLabel);
    LBL_DEPARA_CRED_CTB->setText(mLink.creditAccountLabel);
    LBL_DEPARA_CRED_RED->setText(mLink.creditReducedLabel);
    LBL_DEPARA_CRED_CNT->setText(mLink.creditCodeLabel);
    chooseBound(*CboContasDebDePara, mLink.debitReplacement);
    chooseBound(*CboContasCredDePara, mLink.creditReplacement);
    const QSignalBlocker quiet(ChkVincFilial);
    ChkVincFilial->setText(linkBoxCaption(mLink));
    ChkVincFilial->setChecked(mLink.ticked);
}

// Example: the user ticks the debit box, so toggled(true) arrives. pull runs, then debitCentre is
// set back to false, and setCentreFlag(Debit, true) decides from there. push then shows whatever
// it left, which may differ from the user's tick.
void NatureAccountsPage::centreFlagChanged(NatureSide side, bool ticked)
{
    if (mPushing)
        return;
    pull();
    // The model still holds the state before this change: its reaction runs from there.
    (side == NatureSide::Credit ? mPage.creditCentre : mPage.debitCentre) = !ticked;
    setCentreFlag(mPage, side, ticked);
    push();
}

// Clears the load state and the model. The item labels are then taken from what LBL_CNT_DEB and
// LBL_CNT_CRED show now ("Cod.Conta:" after construction), so push keeps those captions.
void NatureAccountsPage::reset()
{
    loadFailed = false;
    loadedRows = LoadedRows();
    mPage = NaturePage();
    mPage.debitItemLabel = LBL_CNT_DEB->text();
    mPage.creditItemLabel = LBL_CNT_CRED->text();
    push();
    LBL_DS_MOV_OP->clear();
    // This loads the active natures and makes the first row current and selected, which the type
    // change below relies on.
    fillNatures(NatureFilter::Active);
    {
        // The type combo is refilled with signals blocked and left at -1. Setting index 0 after
        // the block then raises exactly one currentIndexChanged. CboTipoConta_Click then loads the
        // first nature with type 0, if the list had any row.
        const QSignalBlocker quiet(CboTipoConta);
        CboTipoConta->clear();
        CboTipoConta->addItems(natureAccountTypes());
        CboTipoConta->setCurrentIndex(-1);
    }
    CboTipoConta->setCurrentIndex(0);
    ChkCodTerceiroArqTexto->hide();
    ::LimpaVinculoFilialNatureza(mLink);
    mLink.deleteMode = false;
    mLink.ticked = false;
    pushLink();
    FrameProsoft->hide();
    vinculoPorFilial = 0;
}

// The list is loaded with DS_MOV_OP as the text and CD_MOV_OP as the value. The table and the
// condition come from the chosen filter.
void NatureAccountsPage::fillNatures(NatureFilter filter)
{
    const NatureListQuery query = natureListQuery(filter);
    CarregaListaSQL(*LstGlbMovOp, query.tables, QStringLiteral("DS_MOV_OP"), QStringLiteral("CD_MOV_OP"), query.condition,
                    QString());
    // The filler makes the first nature current; it must also be the selected one.
    if (LstGlbMovOp->listCount() > 0 && !LstGlbMovOp->selected(0)) {
        LstGlbMovOp->setSelected(0, true);
        LstGlbMovOp->setListIndex(0);
    }
}

// Returns without doing anything when no row is both current and selected.
void NatureAccountsPage::LstGlbMovOp_Click()
{
    if (!natureSelected())
        return;
    // Held until the handler returns. pull runs before the load, so any field the load does not
    // set keeps what the controls showed.
    const PageBusy busy(this);
    pull();
    // A read that lost the link (and opened it again without a word) goes to the error dialog,
    // whose "Repetir" loads the nature again; cancelled, the page stays empty and is not saved.
    do
        loadFailed = !CarregaContasNatureza(mPage, selectedNature(), CboTipoConta->currentIndex(), &loadedRows);
    while (loadFailed && repeatUntoldFailedRead());
    // push runs even after a cancelled failed load, so the page shows what the failed load left in
    // mPage. loadFailed stays true.
    push();
    // The branch link is reloaded only while a branch is shown in the combo.
    if (!CBO_FILIAL->currentText().isEmpty()) {
        CarregaVinculoFilialNatureza(mLink, selectedNature(), CboTipoConta->currentIndex());
        pushLink();
    }
}

// The link depends on nature and type, so it is emptied before the nature reloads under the new
// type.
void NatureAccountsPage::CboTipoConta_Click()
{
    if (!natureSelected())
        return;
    ::LimpaVinculoFilialNatureza(mLink);
    pushLink();
    LstGlbMovOp_Click();
}

// validaNaturezaMov needs the latest control values, so pull runs first.
void NatureAccountsPage::CmdGravarMovOpContas_Click()
{
    pull();
    try {
        // A ticked link box counts only outside delete mode. savedRows uses the same condition.
        const bool linkToSave = ChkVincFilial->isChecked() && !mLink.deleteMode;
        if (validaNaturezaMov(mPage, natureSelected(), vinculoPorFilial, linkToSave, !CBO_FILIAL->currentText().isEmpty())
            != NatureCheck::Passed) {
            // When validation fails, focus moves only if the description is filled. It goes to the
            // debit plan combo when both items are empty, else to the branch combo.
            if (mPage.description.trimmed().isEmpty())
                return;
            if (mPage.debitItem.isEmpty() && mPage.creditItem.isEmpty())
                CboPlanoContasDeb->setFocus();
            else
                CBO_FILIAL->setFocus();
            return;
        }
    } catch (const RunTimeError &error) {
        bool chosen = false;
        TrataErro(error, true, false, false, chosen, false, QString());
        return;
    }
    if (saveRequested)
        saveRequested();
}

// The lambda captures nature and type by reference. onWindowThread must therefore finish running
// it before it returns, or the results would not be in the out parameters.
void NatureAccountsPage::pullNatureAndType(qint32 &nature, int &type)
{
    onWindowThread([&] {
        pull();
        nature = selectedNature();
        type = CboTipoConta->currentIndex();
    });
}

// With second false it runs the nature save. With second true it runs the branch link save. In
// both cases a nonzero routine result means success.
bool NatureAccountsPage::saveRoutine(bool second)
{
    // The page's controls are read and focused on the window's thread; the statements run where the
    // save runs.
    qint32 nature = 0;
    int type = 0;
    pullNatureAndType(nature, type);
    if (!second)
        return GravaContasNaturezaMov(mPage, nature, type, vinculoPorFilial) != 0;
    // When the link save returns 0, focus goes to the debit plan combo if the debit item is blank,
    // else to the credit one. This happens on the window's thread.
    const qint16 result = GravaVinculoFilialNatureza(mLink, mPage, nature, type);
    if (result == 0)
        onWindowThread([&] {
            (mPage.debitItem.trimmed().isEmpty() ? static_cast<QWidget *>(CboPlanoContasDeb) : CboPlanoContasCred)
                ->setFocus();
        });
    return result != 0;
}

// The model is synced, emptied by limpaContasNaturezaAposGravar and shown again.
void NatureAccountsPage::afterNatureSaved()
{
    pull();
    limpaContasNaturezaAposGravar(mPage);
    push();
}

// Unlike the clear button's handler, this one pulls first and keeps mLink's tick and delete mode
// as they are.
void NatureAccountsPage::LimpaVinculoFilialNatureza()
{
    pull();
    ::LimpaVinculoFilialNatureza(mLink);
    pushLink();
}

// Connected to clicked rather than toggled, so the setChecked in pushLink never reaches it.
// linkClickWrite decides whether a click saves, deletes or does nothing, and writeRequested is
// called only when it is set.
void NatureAccountsPage::ChkVincFilial_UserClick()
{
    pull();
    const LinkClick click = linkClickWrite(mLink);
    if (click != LinkClick::Nothing && writeRequested)
        writeRequested(click == LinkClick::Save ? ParameterWrite::NatureLinkSave : ParameterWrite::NatureLinkDelete);
    pushLink();
}

LoadedRows NatureAccountsPage::savedRows() const
{
    LoadedRows rows = loadedRows;
    // The link's row is added to the locked rows only when the nature's rows were kept and the
    // link will be written, the same condition "Gravar" checks.
    if (rows.kept() && ChkVincFilial->isChecked() && !mLink.deleteMode) {
        const LoadedRows link = linkRows();
        rows.alsoLocked << LoadedRows::Also{link.lockTable, link.lockCondition, link.lockOrder};
    }
    return rows;
}

LoadedRows NatureAccountsPage::linkRows() const
{
    // Uses mLink.linkBranch, the last nonzero branch chosen, not the branch combo's current text.
    return natureLinkRows(selectedNature(), CboTipoConta->currentIndex(), mLink.linkBranch);
}

bool NatureAccountsPage::runLinkWrite(ParameterWrite write)
{
    qint32 nature = 0;
    int type = 0;
    pullNatureAndType(nature, type);
    // A delete returns the routine's own result. A save counts as done when its result is nonzero.
    if (write == ParameterWrite::NatureLinkDelete)
        return ExcluiVinculoFilialNatureza(mLink, nature, type);
    return GravaVinculoFilialNatureza(mLink, mPage, nature, type) != 0;
}

void NatureAccountsPage::afterLinkWrite(ParameterWrite write)
{
    // Only a delete changes the frame after its commit. A save leaves the frame as it is.
    if (write == ParameterWrite::NatureLinkDelete) {
        vinculoExcluido(mLink);
        pushLink();
    }
}
