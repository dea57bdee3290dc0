/*
 * Builds two cash pages of the parameters window and connects their controls to the widget-free
 * routines of cash_accounts. On the accounts page, leaving a code box looks its code up, and a
 * double click on the list fills both boxes. Its buttons only raise saveRequested or
 * writeRequested; the window then calls saveRoutine, deleteRoutine and savedRows, which read the
 * box texts, and after a save resetAfterSave refills the list. On the closing page, clicking a
 * group refills the branch list, and clicking a branch loads that branch's items into items. The
 * same click records the rows it read in loadedRows and sets loaded and loadFailed to show how the
 * load went.
 */
#include "parameters/cash_pages.h"

#include "common/widgets/user_action.h"
#include "parameters/code_box_refusal.h"
#include "parameters/ctb_conf_widgets.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "common/widgets/text_routines.h"
#include "lookup/lookup_setups.h"
#include "parameters/account_combos.h"
#include "parameters/cash_accounts.h"
#include "parameters/window_work.h"
#include "platform/core/window_thread.h"
#include "platform/core/run_time_error.h"
#include "platform/ui/column_fit.h"
#include "platform/ui/data_combo.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/list_box.h"
#include "platform/ui/text_input.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the widget it was given, so a widget can be created, named and stored in one expression.
template <typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// Code boxes of page 8: digits, comma and point, typed or pasted.
QLineEdit *codeBox(QWidget *parent, const QString &name, int maxLength)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setMaxLength(maxLength);
    box->setAlignment(Qt::AlignRight);
    // The validator is parented to the box, so it is destroyed with it.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,.]*")), box));
    return box;
}

} // namespace

// ---- page "Contas contábeis" ------------------------------------------------------------------------

CashAccountsPage::CashAccountsPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Conta contábil que representa a conta caixa."), this), 0, 0, 1, 4);
    // The branch box takes up to 11 characters and the item box up to 10.
    TXT_FILIAL = codeBox(this, QStringLiteral("TXT_FILIAL"), 11);
    QFont bold = TXT_FILIAL->font();
    bold.setBold(true);
    TXT_FILIAL->setFont(bold);
    LBL_FILIAL = named(new QLabel(this), QStringLiteral("LBL_FILIAL"));
    LBL_FILIAL->setFont(bold);
    // The names take the room their columns have: a name filled in never widens a column, which
    // would move the controls beside and under it sideways.
    LBL_FILIAL->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Rows 1 and 2 hold the branch; rows 3 and 4 hold the item with its search button; row 5 holds
    // the list.
    layout->addWidget(new QLabel(QStringLiteral("Codigo"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Filial"), this), 1, 1);
    layout->addWidget(TXT_FILIAL, 2, 0);
    layout->addWidget(LBL_FILIAL, 2, 1, 1, 3);
    TXT_CD_CNT = codeBox(this, QStringLiteral("TXT_CD_CNT"), 10);
    Cmd_Pesq_cnt_contab = named(new QPushButton(QStringLiteral("..."), this), QStringLiteral("Cmd_Pesq_cnt_contab"));
    Cmd_Pesq_cnt_contab->setToolTip(QStringLiteral("Pesquisa Contas"));
    LBL_CNT_HIST = named(new QLabel(this), QStringLiteral("LBL_CNT_HIST"));
    LBL_CNT_HIST->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(new QLabel(QStringLiteral("Código"), this), 3, 0);
    layout->addWidget(TXT_CD_CNT, 4, 0);
    layout->addWidget(Cmd_Pesq_cnt_contab, 4, 1);
    layout->addWidget(LBL_CNT_HIST, 4, 2, 1, 2);
    MSHCNTPARAM = named(new FlexGrid(this), QStringLiteral("MSHCNTPARAM"));
    MSHCNTPARAM->setToolTip(QStringLiteral("Parametrização de contas contábeis"));
    // The layout has four columns, the same number of values CarregaContasCaixaFiliais puts in
    // each row.
    MSHCNTPARAM->setFormatString(cashListLayout());
    LimpaGrid(*MSHCNTPARAM, 0);
    // Branch names and accounts whole; the account column takes the room left.
    keepColumnsFitted(MSHCNTPARAM, 2);
    layout->addWidget(MSHCNTPARAM, 5, 0, 1, 4);
    cmd_Gravar_param_contas = named(new QPushButton(QStringLiteral("&Gravar"), this), QStringLiteral("cmd_Gravar_param_contas"));
    cmd_Gravar_param_contas->setToolTip(QStringLiteral("Salva os Dados Atuais de parametrização de contas contabeis"));
    cmd_excluir_param_contas = named(new QPushButton(QStringLiteral("&Excluir"), this), QStringLiteral("cmd_excluir_param_contas"));
    CmdCopiarCtb = named(new QPushButton(QStringLiteral("Cop&iar"), this), QStringLiteral("CmdCopiarCtb"));
    // The buttons stand at the right under the list, whatever width the columns above take.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {cmd_Gravar_param_contas, cmd_excluir_param_contas, CmdCopiarCtb})
        buttons->addWidget(button);
    layout->addLayout(buttons, 6, 0, 1, 4);
    // The code boxes hold a few digits; the names beside them take the room the page has.
    for (QLineEdit *box : {TXT_FILIAL, TXT_CD_CNT})
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->setColumnStretch(3, 1);

    // Focus changes on both boxes are handled in eventFilter.
    TXT_FILIAL->installEventFilter(this);
    TXT_CD_CNT->installEventFilter(this);
    selectTextOnEntry(TXT_FILIAL);
    selectTextOnEntry(TXT_CD_CNT);
    // itemSearch is a replaceable member. Cmd_Pesq_cnt_contab_Click reads the chosen code from
    // gPesqRetorno1 after calling it.
    itemSearch = [] { PesquisaDespesaReceita(0, 1); };
    // The line double-clicked is the line under the pointer, whatever the grid's current row.
    connect(MSHCNTPARAM, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { MSHCNTPARAM_DblClick(index.row() + 1); });
    connectAction(Cmd_Pesq_cnt_contab, this, [this] { Cmd_Pesq_cnt_contab_Click(); });
    connectAction(cmd_excluir_param_contas, this, [this] { cmd_excluir_param_contas_Click(); });
    // The page writes nothing itself. If saveRequested is not set, the button does nothing.
    connectAction(cmd_Gravar_param_contas, this, [this] {
        if (saveRequested)
            saveRequested();
    });
    connectAction(CmdCopiarCtb, this, [this] { CopiaGridParaMemoria(*MSHCNTPARAM, false); });
}

bool CashAccountsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (gotFocusFromControl(event) && (watched == TXT_FILIAL || watched == TXT_CD_CNT))
        SelecionaTexto(static_cast<QWidget *>(watched));
    // Leaving a box for another control looks its code up; a message box taking the focus does not.
    if (watched == TXT_FILIAL && lostFocusToControl(event))
        TXT_FILIAL_LostFocus();
    // Leaving it again with the code it refused looks nothing up.
    if (watched == TXT_CD_CNT && lostFocusToControl(event) && !refusedCodeUnchanged(TXT_CD_CNT))
        TXT_CD_CNT_LostFocus();
    // The base class result is returned, so the event still reaches the box.
    return QWidget::eventFilter(watched, event);
}

void CashAccountsPage::emptyBoxes()
{
    TXT_FILIAL->clear();
    TXT_CD_CNT->clear();
    LBL_FILIAL->clear();
    LBL_CNT_HIST->clear();
}

void CashAccountsPage::reset()
{
    emptyBoxes();
    // Width 0 hides the item code column, which linhaContaCaixa still reads.
    MSHCNTPARAM->grid()->setColWidth(3, 0);
}

void CashAccountsPage::enterPage()
{
    // The page stays busy for as long as the list is loading.
    const PageBusy busy(this);
    CarregaContasCaixaFiliais(*MSHCNTPARAM->grid());
    TXT_FILIAL->setFocus();
}

void CashAccountsPage::TXT_FILIAL_LostFocus()
{
    // The current label is passed in, so when the look-up stops on 0 the label is kept.
    const BranchBox box = consultaFilialCaixa({TXT_FILIAL->text(), LBL_FILIAL->text()});
    TXT_FILIAL->setText(box.text);
    LBL_FILIAL->setText(box.label);
}

void CashAccountsPage::TXT_CD_CNT_LostFocus()
{
    ItemBox box{TXT_CD_CNT->text(), LBL_CNT_HIST->text()};
    const bool found = consultaItemCaixa(box);
    // On a not-found result the box and label come back unchanged. A non-numeric text comes back
    // as "0" with success.
    TXT_CD_CNT->setText(box.text);
    LBL_CNT_HIST->setText(box.label);
    if (!found) {
        // A read that failed refused nothing: leaving the box reads again.
        if (!lastRecordsetOpenFailed())
            noteCodeRefused(TXT_CD_CNT);
        // After a not-found result or a failed read, the focus returns to the box. noteCodeRefused
        // works with refusedCodeUnchanged in eventFilter, so leaving again with the same text
        // looks nothing up.
        TXT_CD_CNT->setFocus();
    }
}

void CashAccountsPage::MSHCNTPARAM_DblClick(int row)
{
    const auto pair = linhaContaCaixa(*MSHCNTPARAM->grid(), row);
    if (!pair)
        return;
    // The branch is looked up first, then the item, each as if the user had left its box.
    TXT_FILIAL->setText(pair->first);
    TXT_FILIAL_LostFocus();
    TXT_CD_CNT->setText(pair->second);
    TXT_CD_CNT_LostFocus();
}

void CashAccountsPage::Cmd_Pesq_cnt_contab_Click()
{
    // gPesqRetorno1 is reset to 0 first, so a search that sets nothing changes nothing.
    gPesqRetorno1 = 0;
    if (itemSearch)
        itemSearch();
    bool ok = false;
    const qlonglong code = gPesqRetorno1.toString().trimmed().toLongLong(&ok);
    // A result that is not a positive number leaves the box alone.
    if (!ok || code <= 0)
        return;
    // The look-up then pads the code to six digits and fills the label.
    TXT_CD_CNT->setText(QString::number(code));
    TXT_CD_CNT_LostFocus();
}

void CashAccountsPage::cmd_excluir_param_contas_Click()
{
    // A delete goes through the window's write path like a save; the page only names which write
    // to run.
    if (writeRequested)
        writeRequested(ParameterWrite::CashPairDelete);
}

bool CashAccountsPage::deleteRoutine()
{
    QString branch, account;
    // The box texts are read on the window's thread, while the routine itself may run elsewhere.
    onWindowThread([&] {
        branch = TXT_FILIAL->text();
        account = TXT_CD_CNT->text();
    });
    // A bad box throws inside ExcluiContaCaixaFilial before any statement runs.
    return ExcluiContaCaixaFilial(branch, account);
}

bool CashAccountsPage::saveRoutine()
{
    QString branch, account;
    onWindowThread([&] {
        branch = TXT_FILIAL->text();
        account = TXT_CD_CNT->text();
    });
    // GravaContaCaixaFilial returns -1 on success, which becomes true here.
    return GravaContaCaixaFilial(branch, account) != 0;
}

LoadedRows CashAccountsPage::savedRows() const
{
    // cashPairRow accepts any text, so building the rows never throws.
    return cashPairRow(TXT_FILIAL->text(), TXT_CD_CNT->text());
}

void CashAccountsPage::resetAfterSave()
{
    emptyBoxes();
    // The list is reloaded, so the pair just saved or deleted shows at once.
    CarregaContasCaixaFiliais(*MSHCNTPARAM->grid());
}

// ---- page "Fechamento de caixa\Centro de custo" -------------------------------------------------------

CashClosingPage::CashClosingPage(QWidget *parent, GridArray *array) : QWidget(parent), items(array ? *array : mOwnItems)
{
    // Two columns: the group and branch lists on the left; on the right the cost centre, then
    // the grid of items, which takes every pixel the other controls leave, then the note.
    auto *layout = new QGridLayout(this);
    auto *lists = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    // The group list has check boxes; the branch list is a standard list.
    LST_GRP_ECON_FECHA = named(new ListBox(this, ListBox::Style::CheckBox), QStringLiteral("LST_GRP_ECON_FECHA"));
    LST_GRP_ECON_FECHA->setToolTip(QStringLiteral("Grupos econômicos cadastrados"));
    LST_FILIAIS_FECH_CAIXA = named(new ListBox(this, ListBox::Style::Standard), QStringLiteral("LST_FILIAIS_FECH_CAIXA"));
    lists->addWidget(new QLabel(QStringLiteral("Grupo econômico"), this));
    lists->addWidget(LST_GRP_ECON_FECHA);
    lists->addWidget(new QLabel(QStringLiteral("Filiais"), this));
    lists->addWidget(LST_FILIAIS_FECH_CAIXA, 1);
    CBO_CENTRO_CUSTO = named(new DataCombo(this), QStringLiteral("CBO_CENTRO_CUSTO"));
    // The combo shows descriptions but is bound to codes. CmdDescAplicar_Click reads the code
    // through boundCode.
    CBO_CENTRO_CUSTO->setListField(QStringLiteral("DS_CENTRO_CTB"));
    CBO_CENTRO_CUSTO->setBoundColumn(QStringLiteral("CD_CENTRO_CTB"));
    CmdDescAplicar = named(new QToolButton(this), QStringLiteral("CmdDescAplicar"));
    CmdDescAplicar->setText(QStringLiteral("»"));
    CmdDescAplicar->setToolTip(QStringLiteral("Replicar centro de custo em todas as contas"));
    right->addWidget(new QLabel(QStringLiteral("Centro de custo"), this));
    auto *centre = new QHBoxLayout;
    centre->addWidget(CBO_CENTRO_CUSTO);
    centre->addWidget(CmdDescAplicar);
    centre->addStretch(1);
    right->addLayout(centre);
    TdbgCntCx = named(new EditableArrayGrid(this), QStringLiteral("TdbgCntCx"));
    TdbgCntCx->setToolTip(QStringLiteral("Centro de Custo Vinculados a Filial Selecionada"));
    // Grid column 4 ("Centro de Custo") shows array column 5, because the array counts its columns
    // from 1.
    TdbgCntCx->grid()->setColumns({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Reduzida"),
                                   QStringLiteral("Conta contabil"), QStringLiteral("Centro de Custo"),
                                   QStringLiteral("Cd_Filial")});
    ctbconf::limitAccountColumns(*TdbgCntCx->grid(), {QStringLiteral("Centro de Custo")});
    // "Cd_Filial" is read by nothing; Tab (which Enter becomes) leaves the grid for the next control.
    TdbgCntCx->grid()->setColumnVisible(5, false);
    TdbgCntCx->setTabKeyNavigation(false);
    right->addWidget(new QLabel(QStringLiteral("Contas"), this));
    right->addWidget(TdbgCntCx, 1);
    auto *note = new QLabel(QStringLiteral("Após a configuração do centro de custo com a despesa liberada em movimentos de caixa"
                                           " anteriores o usuário devera refazer o movimento de caixa para que a informação"
                                           " possa ser direcionada para a exportação contábil."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    right->addWidget(note);
    CMD_GRAVAR_CENTRO_CUSTO = named(new QPushButton(QStringLiteral("&Gravar"), this), QStringLiteral("CMD_GRAVAR_CENTRO_CUSTO"));
    CMD_GRAVAR_CENTRO_CUSTO->setToolTip(QStringLiteral("Salva os Dados Atuais"));
    CmdCopiarFechamento = named(new QPushButton(QStringLiteral("Cop&iar"), this), QStringLiteral("CmdCopiarFechamento"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CMD_GRAVAR_CENTRO_CUSTO);
    buttons->addWidget(CmdCopiarFechamento);
    buttons->addStretch(1);
    right->addLayout(buttons);
    layout->addLayout(lists, 0, 0);
    layout->addLayout(right, 0, 1);
    // The grid of items takes most of the page; the lists keep a column of their own width.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 3);
    CBO_CENTRO_CUSTO->setMinimumWidth(320);
    qint16 columns = 0;
    // Binds the grid to items; reset repeats this same call.
    InicializaArrayGrid(*TdbgCntCx, items, 25, columns, -1);

    // The line edit is filtered too, because on an editable combo a press on the text part goes to
    // the line edit and not to the combo.
    CBO_CENTRO_CUSTO->installEventFilter(this);
    if (QWidget *edit = CBO_CENTRO_CUSTO->lineEdit())
        edit->installEventFilter(this);
    // By default only the cost-centre combo is reloaded; the other four combo slots are passed as
    // null.
    combosReloadRequested = [this] { CarregaCombosContas(CBO_CENTRO_CUSTO, nullptr, nullptr, nullptr, nullptr); };
    connect(LST_GRP_ECON_FECHA, &ListBox::listClicked, this, [this] { LST_GRP_ECON_FECHA_Click(); });
    connect(LST_FILIAIS_FECH_CAIXA, &ListBox::listClicked, this, [this] { LST_FILIAIS_FECH_CAIXA_Click(); });
    connectAction(CmdDescAplicar, this, [this] { CmdDescAplicar_Click(); });
    connectAction(CMD_GRAVAR_CENTRO_CUSTO, this, [this] {
        if (saveRequested)
            saveRequested();
    });
    connectAction(CmdCopiarFechamento, this,
            [this] { CopiaTDBGridParaMemoria(*TdbgCntCx, items, false); });
}

bool CashClosingPage::eventFilter(QObject *watched, QEvent *event)
{
    // The drop-down is about to open: the account combos are reloaded, each keeping its choice.
    if (event->type() == QEvent::MouseButtonPress && combosReloadRequested
        && (watched == CBO_CENTRO_CUSTO || watched == CBO_CENTRO_CUSTO->lineEdit()))
        combosReloadRequested();
    return QWidget::eventFilter(watched, event);
}

void CashClosingPage::reset()
{
    loadFailed = false;
    loaded = false;
    qint16 columns = 0;
    InicializaArrayGrid(*TdbgCntCx, items, 25, columns, -1);
}

void CashClosingPage::CarregaCentrosCustoFechamento()
{
    const CentreListQuery query = centreListQuery();
    // Fills the value list of grid column 4 with the company's cost centres that take entries.
    CarregaValoresColunaGrid(*TdbgCntCx, 4, query.tables, query.condition, query.valueField, query.textField, true);
}

void CashClosingPage::LST_GRP_ECON_FECHA_Click()
{
    const PageBusy busy(this);
    const int current = LST_GRP_ECON_FECHA->listIndex();
    // Only the clicked group stays ticked.
    if (current >= 0)
        DesmarcaOutrosItensLista(*LST_GRP_ECON_FECHA, current);
    FiltrosListaFiliais filters;
    // The branch list is rebuilt from the ticked groups.
    filters.listaGrpEcon = MontaListaSelecionados(*LST_GRP_ECON_FECHA, true);
    filters.selecionado = true;
    CarregaListaFiliais(*LST_FILIAIS_FECH_CAIXA, filters);
}

void CashClosingPage::LST_FILIAIS_FECH_CAIXA_Click()
{
    const PageBusy busy(this);
    // One branch at a time: the filler ticks every branch it lists, the current one stays.
    const int current = LST_FILIAIS_FECH_CAIXA->listIndex();
    if (current >= 0) {
        // Signals are blocked while the selection is rewritten, so the rewrite itself emits
        // nothing.
        const QSignalBlocker quiet(LST_FILIAIS_FECH_CAIXA);
        for (int i = 0; i < LST_FILIAIS_FECH_CAIXA->listCount(); ++i)
            LST_FILIAIS_FECH_CAIXA->setSelected(i, i == current);
    }
    MostraAmpulheta();
    // The grid is emptied, and loadFailed is set before loading. If the load throws, the page is
    // left showing a failed, empty load.
    items.clear();
    TdbgCntCx->grid()->refresh();
    loadFailed = true;
    loaded = false;
    loadedRows = LoadedRows();
    try {
        if (limpaGrades)
            limpaGrades();
        CarregaCentrosCustoFechamento();
        const QString branch = MontaListaSelecionados(*LST_FILIAIS_FECH_CAIXA, true);
        // With no branch selected, nothing is read, and loaded stays false.
        if (!branch.isEmpty())
            CarregaDespesasCaixa(items, branch, &loadedRows);
        loadFailed = false;
        loaded = !branch.isEmpty();
        TdbgCntCx->grid()->rebind();
    } catch (const RunTimeError &error) {
        bool chosen = false;
        // The error is reported here, and the flags keep marking the load as failed.
        TrataErro(error, true, true, false, chosen, false, QString());
    }
    // The grid is refreshed on both paths, successful or failed.
    TdbgCntCx->grid()->refresh();
    RetiraAmpulheta();
}

void CashClosingPage::CmdDescAplicar_Click()
{
    // On the window's road: it takes no click, key or close while the rows are written, without
    // being greyed for it.
    const PageBusy busy(this);
    // The grid edit is confirmed before items is written, the same step saveRoutine takes before
    // saving.
    ConfirmaEdicaoGrid(*TdbgCntCx);
    // With no cost centre chosen the code is empty, so column 5 of every item is cleared.
    aplicaCentroCustoDespesas(items, boundCode(*CBO_CENTRO_CUSTO));
    TdbgCntCx->grid()->refresh();
}

bool CashClosingPage::saveRoutine()
{
    ConfirmaEdicaoGrid(*TdbgCntCx);
    QString branches;
    // The selected branch is read on the window's thread. With none selected,
    // GravaCentroCustoDespesas throws before writing.
    onWindowThread([&] { branches = MontaListaSelecionados(*LST_FILIAIS_FECH_CAIXA, true); });
    return GravaCentroCustoDespesas(items, branches) != 0;
}

void CashClosingPage::resetAfterSave()
{
    loadFailed = false;
    loaded = false;
    // The items are cleared, so the saved rows only show after a branch is chosen again.
    items.clear();
    TdbgCntCx->grid()->refresh();
}
