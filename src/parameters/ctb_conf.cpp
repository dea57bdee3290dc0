#include "parameters/ctb_conf.h"
#include "common/widgets/user_action.h"
#include "parameters/branch_accounts.h"
#include "parameters/cash_pages.h"
#include "parameters/client_accounts_page.h"
#include "parameters/code_box_refusal.h"
#include "parameters/export_locks.h"
#include "parameters/export_locks_page.h"
#include "parameters/nature_accounts_page.h"
#include "parameters/supplier_accounts_page.h"

#include "common/connection.h"
#include "common/error_road.h"
#include "common/form_registry.h"
#include "common/widgets/form_registry.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "common/message_boxes.h"
#include "common/permissions.h"
#include "common/sql_routines.h"
#include "common/text_routines.h"
#include "common/widgets/text_routines.h"
#include "parameters/ctb_conf_widgets.h"
#include "platform/ui/column_fit.h"
#include "platform/ui/data_combo.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/key_preview.h"
#include "platform/ui/list_box.h"
#include "platform/ui/paint_pump.h"
#include "shell/ctb_conf_opener.h"
#include "shell/mdi_menu.h"
#include "platform/ui/window_keys.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ctbconf;

namespace {

QString windowCaption()
{
    return QStringLiteral("Contabilidade - Parâmetros para exportação");
}

// The window is 13980 x 7905 twips; the tab strip covers it whole.
constexpr int kTwipsPerPixel = 15;
constexpr int kWidth = 13980 / kTwipsPerPixel;
constexpr int kHeight = 7905 / kTwipsPerPixel;

// Opening sizes of the arrays whose size is fixed.
constexpr int kRowsDoacao = 25;
constexpr int kRowsContasFilial = 100;
constexpr int kRowsClientes = 50;
constexpr int kRowsFornecedores = 50;
constexpr int kRowsDespesasCaixa = 25;

// An error of the opening or of the reset: the error dialog with cancel and repeat, whose answer
// is not acted on; the step that failed ends there.
void reportLoadError(const RunTimeError &error)
{
    bool connection = false;
    TrataErro(error, true, true, false, connection, false, QString());
}

} // namespace

void installParametersWindow()
{
    setParametersWindowOpener([] { CTB_CONF::showModal(); });
}

CTB_CONF::CTB_CONF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CTB_CONF"));
    keepEscapeFromClosing(this);
    setWindowTitle(windowCaption());
    // Fixed single border, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Twelve captions do not fit one row of the window's width: each shows whole and the strip
    // scrolls, with its arrows in view.
    SSTab1->setElideMode(Qt::ElideNone);
    SSTab1->setUsesScrollButtons(true);
    layout->addWidget(SSTab1);
    // The line that says, whole, that a save waits for another user (a title bar cuts it at the
    // window's width); shown only while it does.
    LBL_STATUS = new QLabel(this);
    LBL_STATUS->setObjectName(QStringLiteral("LBL_STATUS"));
    LBL_STATUS->setWordWrap(true);
    LBL_STATUS->setContentsMargins(6, 2, 6, 4);
    QFont bold = LBL_STATUS->font();
    bold.setBold(true);
    LBL_STATUS->setFont(bold);
    LBL_STATUS->hide();
    layout->addWidget(LBL_STATUS);
    buildPages();
    connectPages();
    // The grids' columns are measured in their font; the column of names (of kinds, on page 1)
    // takes the room the grid has left.
    for (const GridAndArray &g : gridArrays())
        if (g.grid)
            keepColumnsFitted(g.grid, g.grid == TDBGCnt ? 0 : 1);
    // The arrays exist and have a size before any list is filled, so that the selection handlers
    // the first reset sets off find them writable.
    sizeGridArrays();
    // Key preview: typed letters become upper case and Enter moves on; the cost-centre boxes then
    // take only digits and backspace, the branch and account code boxes of page 8 also comma and
    // point.
    mKeyPreview = new KeyPreview(this, [this](QWidget *target, qint16 &keyAscii) {
        TrataTeclaPressionada(keyAscii, 0);
        if (keyAscii == 0)
            return;
        if (target == TXT_CdCentroCusto || target == TXT_CdCentroCustoFiliais || target == TXT_NR_CONTA_RED_MOV_OP_DEB
            || target == TXT_NR_CONTA_RED_MOV_OP_CRED)
            ValidaTeclaNumerica(keyAscii, 1);
        else if (target == TXT_FILIAL || target == TXT_CD_CNT)
            ValidaTeclaNumerica(keyAscii, 0);
        pageClientes->previewKey(target, keyAscii);
        pageFornecedores->previewKey(target, keyAscii);
    });
}

CTB_CONF::~CTB_CONF()
{
    // The grids stop reading the arrays before the members go.
    for (const GridAndArray &g : gridArrays())
        if (g.grid)
            g.grid->grid()->bindArray(nullptr);
}

void CTB_CONF::buildPages()
{
    SSTab1->addTab(buildDonationPage(), QStringLiteral("Entidade para doação"));
    SSTab1->addTab(buildBranchPage(), QStringLiteral("Filiais"));
    SSTab1->addTab(buildBankPage(), QStringLiteral("Contas bancárias"));
    SSTab1->addTab(buildCardPage(), QStringLiteral("Adm. de cartão"));
    SSTab1->addTab(buildAgreementPage(false), QStringLiteral("Convênios"));
    SSTab1->addTab(buildAgreementPage(true), QStringLiteral("PBM"));
    pageClientes = new ClientAccountsPage(nullptr, false, &mArrClientes);
    pageClientes->setObjectName(QStringLiteral("pageClientes"));
    TDBGClientes = pageClientes->TDBGClientes;
    SSTab1->addTab(pageClientes, QStringLiteral("Clientes"));
    SSTab1->addTab(buildLockPage(), QStringLiteral("Bloqueios"));
    SSTab1->addTab(buildCashAccountPage(), QStringLiteral("Contas contábeis"));
    pageFornecedores = new SupplierAccountsPage(nullptr, false, &mArrFornecedores);
    pageFornecedores->setObjectName(QStringLiteral("pageFornecedores"));
    TDBGForn = pageFornecedores->TDBGForn;
    SSTab1->addTab(pageFornecedores, QStringLiteral("Fornecedores"));
    // Pages 6 and 9 save through the window's road, empty every grid of the window and keep it
    // from closing while they list.
    connect(pageClientes, &ClientAccountsPage::saveRequested, this, [this] { Valida(); });
    connect(pageFornecedores, &SupplierAccountsPage::saveRequested, this, [this] { Valida(); });
    pageClientes->clearAllGrids = pageFornecedores->clearAllGrids = [this] { LimpaGrades(); };
    pageClientes->windowBusy = pageFornecedores->windowBusy = [this](bool busy) { setBusy(busy); };
    SSTab1->addTab(buildCashClosingPage(), QStringLiteral("Fechamento de caixa\\Centro de custo"));
    SSTab1->addTab(buildNaturePage(), QStringLiteral("Natureza de movimentação"));
    // The floating panels are raised over the tab strip.
    buildCopyPanel();
    buildLockPanel();
    connectLockCashNaturePages();
}

void CTB_CONF::connectPages()
{
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
    connectBranchPage();
    connectPartyPages();

    // Copy buttons: visible columns only.
    const QList<QPair<QPushButton *, QPair<EditableArrayGrid *, GridArray *>>> arrayCopies{
        {CmdEntidade, {TDBGDoacao, &mArrEntidadesDoacao}},
        {CmdCopiarFiliais, {TDBGCnt, &mArrContasFilial}},
        {CmdCopiarCntBanc, {TDBGBancos, &mArrContasBancarias}},
        {CmdCopiarAdmCartaoAd, {TDBGCartao, &mArrAdmCartao}},
        {CmdCopiarAdmComi, {TDBGCartaoComissao, &mArrAdmComissao}},
        {CmdConv, {TDBGConvenio, &mArrConvenios}},
        {CmdCopiarPbm, {TDBGConvenioPBM, &mArrConveniosPbm}},
    };
    for (const auto &copy : arrayCopies) {
        EditableArrayGrid *grid = copy.second.first;
        GridArray *array = copy.second.second;
        connectAction(copy.first, this,
                [this, grid, array] { whileBusy([&] { CopiaTDBGridParaMemoria(*grid, *array, false); }); });
    }

    // Reduced-account cells take whole numbers only; the branch grid checks its own in its handler.
    for (const GridAndArray &g : gridArrays())
        if (g.grid && g.grid != TDBGCnt)
            checkReducedColumns(*g.grid);

    // Save buttons of the pages the frame holds.
    for (QPushButton *save : {CmdGravarDoacao, CMD_GRAVAR_FILIAIS, CMD_GRAVAR_Banco, CMD_GRAVAR_CARTAO, CMD_GRAVAR_CONV,
                              CMD_GRAVAR_PBM})
        connectAction(save, this, [this] { Valida(); });
    // The pages of clients, suppliers, locks, cash accounts and natures run their own handlers
    // (their saves through Valida).
}

// ---- opening, closing ------------------------------------------------------------------------

void CTB_CONF::showModal()
{
    QPointer<CTB_CONF> window = new CTB_CONF;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->Form_Load()) {
        if (window)
            window->close();
        return;
    }
    if (window)
        window->exec();
}

bool CTB_CONF::Form_Load()
{
    move(0, 0);
    MostraAmpulheta();
    try {
        RegistraFormulario(this, QString(), false);
        if (gConexao)
            ConectaBanco(*gConexao);
        if (!mListed) {
            AdicionaFormAberto(windowTitle(), objectName(), MDI_MENU::instance().LstFormAberto);
            mListed = true;
        }
        Limpar();
        CarregaListaFiliais(*LST_FILIAIS);
        highlightLoadedBranch();
        QList<QStringList> branches;
        for (int i = 0; i < LST_FILIAIS->listCount(); ++i)
            branches << QStringList{LST_FILIAIS->entryText(i), QString::number(LST_FILIAIS->itemData(i))};
        if (!branches.isEmpty()) {
            CarregaListaArray(*LST_FILIAIS_FECH_CAIXA, branches);
            CarregaListaArray(*LST_FILIAIS_BLOQ, branches);
        }
        SSTab1->setCurrentIndex(ParameterPage::EntidadesDoacao);
        CarregaTiposContaFilial();
        CarregaCentrosCustoFechamento();
        CMD_LISTAR_BANCOS_Click();
        CMD_LISTAR_CARTAO_Click();
        pageBloqueios->loadGroups();
        if (!VerificaPermissaoUsuario(gCdUsuario, 1, objectName())) {
            RetiraAmpulheta();
            MsgAdvertencia(QStringLiteral("Usuário não autorizado!"));
            return false;
        }
    } catch (const RunTimeError &error) {
        reportLoadError(error);
    }
    RetiraAmpulheta();
    mNovaContaCliente = false;
    return true;
}

void CTB_CONF::Form_Unload()
{
    if (mListed && MDI_MENU::isLoaded()) {
        RemoveFormAberto(windowTitle(), MDI_MENU::instance().LstFormAberto);
        mListed = false;
    }
}

void CTB_CONF::closeEvent(QCloseEvent *event)
{
    // A list, copy, save or lock run that lets window messages run may see a close arrive: the
    // window stays until the work has ended.
    if (mBusy || lockRunInProgress()) {
        event->ignore();
        return;
    }
    Form_Unload();
    QDialog::closeEvent(event);
}

void CTB_CONF::reject()
{
    if (mBusy || lockRunInProgress())
        return;
    Form_Unload();
    QDialog::reject();
}

// ---- reset -----------------------------------------------------------------------------------

QList<CTB_CONF::GridAndArray> CTB_CONF::gridArrays() const
{
    auto *self = const_cast<CTB_CONF *>(this);
    return {
        {TDBGCnt, &self->mArrContasFilial, 7, kRowsContasFilial},
        {TDBGBancos, &self->mArrContasBancarias, 4, mCountBancos + 1},
        {TDBGCartao, &self->mArrAdmCartao, 4, mCountCartoes + 1},
        {TDBGCartaoComissao, &self->mArrAdmComissao, 4, mCountCartoes + 1},
        {TDBGConvenio, &self->mArrConvenios, 4, mCountConvenios + 1},
        {TDBGConvenioPBM, &self->mArrConveniosPbm, 4, mCountPbm + 1},
        {TdbgCntCx, &self->mArrDespesasCaixa, 6, kRowsDespesasCaixa},
        {TDBGDoacao, &self->mArrEntidadesDoacao, 4, kRowsDoacao},
        {TDBGClientes, &self->mArrClientes, 4, kRowsClientes},
        {TDBGForn, &self->mArrFornecedores, 4, kRowsFornecedores},
    };
}

void CTB_CONF::sizeGridArrays()
{
    for (const GridAndArray &g : gridArrays()) {
        if (g.grid) {
            qint16 columns = 0;
            InicializaArrayGrid(*g.grid, *g.array, g.openingRows, columns, -1);
        } else {
            g.array->redim(g.openingRows, g.columns);
        }
    }
}

int CTB_CONF::countOf(const QString &field, const QString &table, const QString &condition) const
{
    const QVariant value = BuscaValorCampo(table, field, condition, false, false);
    return value.isValid() && !value.isNull() ? value.toInt() : 0;
}

void CTB_CONF::Limpar()
{
    MostraAmpulheta();
    try {
        ProgressBar1->setMinimum(0);
        ProgressBar1->setValue(0);
        resetClientPage();
        for (QLineEdit *box : {TxtNrCntRedConv, TxtNrCntConv, TxtNrCntCart, TxtNrCntRedCart, TxtNrCntCartAdm,
                               TxtNrCntRedCartAdm, TxtNrCntRedPbm, TxtNrCntPbm})
            box->clear();
        LblFiial->clear();
        SSTab1->setCurrentIndex(ParameterPage::Filiais);
        // Both lock-kind lists at "0 - Movimento contábil", which empties the page's tree and
        // grid; the lock panel hidden.
        pageBloqueios->reset();
        pageContasCaixa->reset();
        MSK_DATA_BLOQ_INI->setText(QStringLiteral("  /  /    "));

        const QString company = QString::number(gCdEmp);
        mCountConvenios = countOf(QStringLiteral("COUNT(CD_CONV)"), QStringLiteral("RC_CLI_CONV"),
                                  QStringLiteral("CD_EMP = ") + company + QStringLiteral(" AND TP_CONV <> 2"));
        mCountPbm = countOf(QStringLiteral("COUNT(CD_CONV)"), QStringLiteral("RC_CLI_CONV"),
                            QStringLiteral("CD_EMP = ") + company + QStringLiteral(" AND TP_CONV = 2"));
        mCountBancos = countOf(QStringLiteral("COUNT(CD_CNT)"), QStringLiteral("BC_CONTAS"), QStringLiteral("CD_EMP = ") + company);
        mCountCartoes = countOf(QStringLiteral("COUNT(CD_ADM_CARTAO)"), QStringLiteral("RC_ADM_CARTAO"),
                                QStringLiteral("CD_EMP = ") + company);

        CarregaGruposEconomicos(*LST_GRP_ECON, gCdUsuario);
        CarregaGruposEconomicos(*LST_GRP_ECON_FECHA, gCdUsuario);
        CarregaGruposEconomicos(*LST_GRP_ECON_CNTS_BANC, gCdUsuario);
        // Page 11 emptied, its active natures listed, "0 - Estoque" chosen and the per-branch
        // frame emptied and hidden.
        pageNaturezas->reset();
        CarregaComboFiliais(*CBO_FILIAL);

        sizeGridArrays();
        LimpaGrades();

        resetSupplierPage();
        pformReplica->hide();
        TXT_CdCentroCustoFiliais->clear();
        TXT_DsCentroCustoFiliais->clear();
        CarregaCombosContas();
        // The nature loaded above found the plan combos still empty on the first opening: it is
        // loaded again so that its stored items are the combos' choice (a save reads them there).
        LstGlbMovOp_Click();
    } catch (const RunTimeError &error) {
        reportLoadError(error);
    }
    RetiraAmpulheta();
}

void CTB_CONF::LimpaGrades()
{
    // The grids of pages 1 and 10 no longer hold the rows of the branch selected there: their
    // saves, which replace the branch's stored rows, wait for the branch to be loaded again.
    mContasFilialNaoCarregadas = false;
    mContasFilialCarregadas = false;
    mContasFilialLidas = LoadedRows();
    mContasListadas.clear();
    pageClientes->listedRows = pageFornecedores->listedRows = LoadedRows();
    if (pageFechamentoCaixa)
        pageFechamentoCaixa->loaded = false;
    for (const GridAndArray &g : gridArrays()) {
        g.array->clear();
        if (g.grid)
            g.grid->grid()->refresh();
    }
}

// ---- page change, keys, busy state ----------------------------------------------------------

void CTB_CONF::SSTab1_Click()
{
    if (SSTab1->currentIndex() != ParameterPage::ContasCaixa)
        return;
    pageContasCaixa->enterPage();
}

void CTB_CONF::setBusy(bool busy)
{
    // Nothing is greyed: the road keeps the input from the window, and the focus where it was.
    // A work that another sets off inside it (a list that fills another, whose click loads it)
    // runs on the same road, which ends with the outermost; it ends while the window still counts
    // as busy, so that the events its end runs find it so.
    if (busy) {
        if (mBusyDepth++ == 0)
            mWork.emplace(this);
    } else if (mBusyDepth > 0 && --mBusyDepth == 0) {
        mWork.reset();
    }
    mBusy = mBusyDepth > 0;
}

void CTB_CONF::processEvents()
{
    PaintPump::runOnce();
}

bool CTB_CONF::pageNotLoaded(int page) const
{
    switch (page) {
    case ParameterPage::Filiais:
        return mContasFilialNaoCarregadas;
    case ParameterPage::FechamentoCaixa:
        return pageFechamentoCaixa && pageFechamentoCaixa->loadFailed;
    case ParameterPage::NaturezasMovimentacao:
        return pageNaturezas && pageNaturezas->loadFailed;
    default:
        return false;
    }
}

bool CTB_CONF::pageCleared(int page) const
{
    switch (page) {
    case ParameterPage::Filiais:
        // Branches selected since the load without a load of their own (the list filled again)
        // were not read with it: their rows would be replaced unseen.
        return !mContasFilialCarregadas
               || mContasFilialLidas.lockCondition != branchAccountsLockCondition(selectedBranchCodes());
    case ParameterPage::FechamentoCaixa:
        return pageFechamentoCaixa && !pageFechamentoCaixa->loaded;
    default:
        return false;
    }
}

LoadedRows CTB_CONF::loadedRows(int page) const
{
    switch (page) {
    case ParameterPage::EntidadesDoacao:
    case ParameterPage::ContasBancarias:
    case ParameterPage::AdmCartao:
    case ParameterPage::Convenios:
    case ParameterPage::ConveniosPbm: {
        // A grid typed without a list writes only what was typed: its table's rows are locked.
        static const QHash<int, QString> tables{{ParameterPage::EntidadesDoacao, QStringLiteral("EST_ENTID_DOACAO")},
                                                {ParameterPage::ContasBancarias, QStringLiteral("BC_CONTAS")},
                                                {ParameterPage::AdmCartao, QStringLiteral("RC_CLI_CNT_CTB")},
                                                {ParameterPage::Convenios, QStringLiteral("RC_CLI_CONV")},
                                                {ParameterPage::ConveniosPbm, QStringLiteral("RC_CLI_CONV")}};
        const LoadedRows listed = mContasListadas.value(page);
        if (listed.kept())
            return listed;
        const QString company = QStringLiteral("CD_EMP = %1").arg(gCdEmp);
        LoadedRows typed = rowsToLock(tables.value(page), company);
        // The card administrators' accounts stand for client rows, which a list's save locks first.
        if (page == ParameterPage::AdmCartao)
            typed.alsoLocked << partyRowsLockedFirst(QStringLiteral("RC_CLI"), QStringLiteral("CD_CLI"), company);
        return typed;
    }
    case ParameterPage::Filiais:
        return mContasFilialCarregadas ? mContasFilialLidas : LoadedRows();
    case ParameterPage::Clientes:
    case ParameterPage::Fornecedores:
        return partyPage(page)->savedRows();
    case ParameterPage::Bloqueios:
        // The page's "Gravar" writes nothing: its panel saves on its own road.
        return nothingWritten();
    case ParameterPage::ContasCaixa:
        return pageContasCaixa->savedRows();
    case ParameterPage::FechamentoCaixa:
        return pageFechamentoCaixa && pageFechamentoCaixa->loaded ? pageFechamentoCaixa->loadedRows : LoadedRows();
    case ParameterPage::NaturezasMovimentacao:
        return pageNaturezas->savedRows();
    default:
        // Nothing named: the road refuses the save.
        return {};
    }
}

LoadedRows CTB_CONF::writtenRows(ParameterWrite write) const
{
    switch (write) {
    case ParameterWrite::CashPairDelete:
        return pageContasCaixa->savedRows();
    case ParameterWrite::NatureLinkSave:
    case ParameterWrite::NatureLinkDelete:
        return pageNaturezas->linkRows();
    case ParameterWrite::Save:
        break;
    }
    return {};
}

bool CTB_CONF::runWrite(ParameterWrite write)
{
    switch (write) {
    case ParameterWrite::CashPairDelete:
        return pageContasCaixa->deleteRoutine();
    case ParameterWrite::NatureLinkSave:
    case ParameterWrite::NatureLinkDelete:
        return pageNaturezas->runLinkWrite(write);
    case ParameterWrite::Save:
        break;
    }
    return false;
}

void CTB_CONF::afterWrite(ParameterWrite write)
{
    if (write == ParameterWrite::CashPairDelete)
        pageContasCaixa->resetAfterSave();
    else
        pageNaturezas->afterLinkWrite(write);
}

PartyAccountsPage *CTB_CONF::partyPage(int page) const
{
    if (page == ParameterPage::Clientes)
        return pageClientes;
    return pageFornecedores;
}

void CTB_CONF::keepLoadedRows(int page, const LoadedRows &rows)
{
    switch (page) {
    case ParameterPage::Filiais:
        if (mContasFilialCarregadas)
            mContasFilialLidas.fingerprint = rows.fingerprint;
        break;
    case ParameterPage::Clientes:
    case ParameterPage::Fornecedores:
        partyPage(page)->keepSavedRows(rows);
        break;
    case ParameterPage::FechamentoCaixa:
        if (pageFechamentoCaixa && pageFechamentoCaixa->loaded)
            pageFechamentoCaixa->loadedRows.fingerprint = rows.fingerprint;
        break;
    case ParameterPage::NaturezasMovimentacao:
        if (pageNaturezas->loadedRows.kept())
            pageNaturezas->loadedRows.fingerprint = rows.fingerprint;
        break;
    default:
        if (mContasListadas.value(page).kept())
            mContasListadas[page].fingerprint = rows.fingerprint;
        break;
    }
}

void CTB_CONF::showLockWait(const QString &text)
{
    // The window takes no input while the save runs, its controls keeping their look: the line
    // under the pages says why it waits, whole; the title bar keeps the window's name.
    LBL_STATUS->setText(text);
    LBL_STATUS->setVisible(!text.isEmpty());
}

bool CTB_CONF::eventFilter(QObject *watched, QEvent *event)
{
    // The card and agreement grids take the focus when clicked while another control has it.
    if (gotFocusFromControl(event)) {
        if (watched == TXT_CdCentroCusto || watched == TXT_CdCentroCustoFiliais)
            SelecionaTexto(static_cast<QWidget *>(watched));
    } else if (!mBusy && lostFocusToControl(event)) {
        // Leaving the box for another control of the window looks its code up; a message box
        // or a menu taking the focus does not, nor leaving it again with the code it refused.
        if (watched == TXT_CdCentroCusto && !refusedCodeUnchanged(TXT_CdCentroCusto))
            ValidaCentroCusto(TXT_CdCentroCusto, TXT_DsCentroCusto, mCdCentroCusto);
        else if (watched == TXT_CdCentroCustoFiliais && !refusedCodeUnchanged(TXT_CdCentroCustoFiliais))
            ValidaCentroCusto(TXT_CdCentroCustoFiliais, TXT_DsCentroCustoFiliais, mCdCentroCusto);
    } else if (event->type() == QEvent::MouseButtonPress) {
        for (EditableArrayGrid *grid : {TDBGCartao, TDBGCartaoComissao, TDBGConvenio, TDBGConvenioPBM})
            if (grid && watched == grid->viewport() && !grid->hasFocus())
                SetaFoco(grid);
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the save road ---------------------------------------------------------------------------

void CTB_CONF::Valida()
{
    if (mBusy)
        return;
    GravaParametrosAba(*this);
}

void CTB_CONF::runWriteOnRoad(ParameterWrite write)
{
    if (mBusy)
        return;
    GravaParametrosAba(*this, write);
}

void CTB_CONF::Desabilita_frm() {}

int CTB_CONF::currentPage() const
{
    return SSTab1->currentIndex();
}

int CTB_CONF::currentSubPage() const
{
    if (currentPage() == ParameterPage::Clientes)
        return clientSubPage();
    if (currentPage() == ParameterPage::Fornecedores)
        return supplierSubPage();
    return 0;
}

QStringList CTB_CONF::selectedBranchCodes() const
{
    const QString joined = MontaListaSelecionados(*LST_FILIAIS, true);
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char(','));
}

void CTB_CONF::setBranchCodes(const QStringList &codes)
{
    mCodigosFiliais = codes;
}

bool CTB_CONF::saveAllowed()
{
    return VerificaPermissaoUsuario(gCdUsuario, 2, objectName());
}

bool CTB_CONF::runSaveRoutine(int page, int subPage, bool second)
{
    switch (page) {
    case ParameterPage::EntidadesDoacao:
        return saveDonationPage();
    case ParameterPage::Filiais:
        return second ? saveBranchAccounts() : deleteBranchAccounts();
    case ParameterPage::ContasBancarias:
        return saveBankPage();
    case ParameterPage::AdmCartao:
        return saveCardPage();
    case ParameterPage::Convenios:
        return saveAgreementPage(false);
    case ParameterPage::ConveniosPbm:
        return saveAgreementPage(true);
    case ParameterPage::Clientes:
        return saveClientPage(subPage);
    case ParameterPage::ContasCaixa:
        return GravaContaCaixaFilial();
    case ParameterPage::Fornecedores:
        return saveSupplierPage(subPage);
    case ParameterPage::FechamentoCaixa:
        return GravaCentroCustoDespesas();
    case ParameterPage::NaturezasMovimentacao:
        return second ? GravaVinculoFilialNatureza() : GravaContasNaturezaMov();
    default:
        return false;
    }
}

void CTB_CONF::afterFirstRoutine(int page)
{
    if (page == ParameterPage::NaturezasMovimentacao)
        pageNaturezas->afterNatureSaved();
}

void CTB_CONF::resetPageAfterSave(int page, int subPage)
{
    switch (page) {
    case ParameterPage::AdmCartao:
        for (QLineEdit *box : {TxtNrCntCart, TxtNrCntRedCart, TxtNrCntCartAdm, TxtNrCntRedCartAdm})
            box->clear();
        break;
    case ParameterPage::Convenios:
        TxtNrCntRedConv->clear();
        TxtNrCntConv->clear();
        break;
    case ParameterPage::ConveniosPbm:
        TxtNrCntRedPbm->clear();
        TxtNrCntPbm->clear();
        break;
    case ParameterPage::Clientes:
        resetClientPageAfterSave(subPage);
        break;
    case ParameterPage::ContasCaixa:
        pageContasCaixa->resetAfterSave();
        break;
    case ParameterPage::Fornecedores:
        resetSupplierPageAfterSave(subPage);
        break;
    case ParameterPage::FechamentoCaixa:
        pageFechamentoCaixa->resetAfterSave();
        break;
    default:
        break;
    }
}
