// Pages 7 "Bloqueios" (with the lock panel PFDataControle), 8 "Contas contábeis", 10 "Fechamento
// de caixa\Centro de custo" and 11 "Natureza de movimentação": each is a page class of its own;
// the window places it on its tab strip, points its members at the page's controls and lets the
// page's saves run through its own save road. The routines the frame calls on these pages are
// the hooks of ctb_conf_hooks.cpp.
#include "parameters/cash_pages.h"
#include "common/widgets/user_action.h"
#include "parameters/ctb_conf.h"
#include "parameters/export_locks_page.h"
#include "parameters/nature_accounts_page.h"
#include "common/widgets/grid_routines.h"
#include "platform/ui/flex_grid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

QWidget *CTB_CONF::buildLockPage()
{
    pageBloqueios = new ExportLocksPage;
    pageBloqueios->setObjectName(QStringLiteral("pageBloqueios"));
    ExportLocksPage *page = pageBloqueios;
    CboTipoBlqConta = page->CboTipoBlqConta;
    MSK_DT_INI = page->MSK_DT_INI;
    MSK_DT_FIM = page->MSK_DT_FIM;
    LST_GRP_ECO = page->LST_GRP_ECO;
    trvParametroCont = page->trvParametroCont;
    flxDatasBloqueio = page->flxDatasBloqueio;
    Cmd_Eft_Bloq = page->Cmd_Eft_Bloq;
    Cmd_Eft_Desb = page->Cmd_Eft_Desb;
    CmdCopiarBloqueios = page->CmdCopiarBloqueios;
    LockPanel *panel = page->PFDataControle;
    PFDataControle = panel;
    CboTipoBloqueio = panel->CboTipoBloqueio;
    LST_GRP_ECO_BLQ = panel->LST_GRP_ECO_BLQ;
    CHK_TODAS = panel->CHK_TODAS;
    LST_FILIAIS_BLOQ = panel->LST_FILIAIS_BLOQ;
    MSK_DATA_BLOQ_INI = panel->MSK_DATA_BLOQ_INI;
    MSK_DATA_BLOQ_FIM = panel->MSK_DATA_BLOQ_FIM;
    CMD_EFETUAR_BLOQUEIO = panel->CMD_EFETUAR_BLOQUEIO;
    ProgressBar1 = panel->ProgressBar1;
    LblFiial = panel->LblFiial;
    Image1 = panel->Image1;
    return page;
}

void CTB_CONF::buildLockPanel()
{
    // The panel belongs to the window: it floats over the tab strip, which it disables while it
    // is shown, so that only the panel takes clicks.
    PFDataControle->setParent(this);
    const QSize size = PFDataControle->sizeHint().expandedTo(QSize(520, 380));
    PFDataControle->setGeometry(200, 60, size.width(), size.height());
    PFDataControle->hide();
}

QWidget *CTB_CONF::buildCashAccountPage()
{
    pageContasCaixa = new CashAccountsPage;
    pageContasCaixa->setObjectName(QStringLiteral("pageContasCaixa"));
    CashAccountsPage *page = pageContasCaixa;
    TXT_FILIAL = page->TXT_FILIAL;
    LBL_FILIAL = page->LBL_FILIAL;
    TXT_CD_CNT = page->TXT_CD_CNT;
    Cmd_Pesq_cnt_contab = page->Cmd_Pesq_cnt_contab;
    LBL_CNT_HIST = page->LBL_CNT_HIST;
    MSHCNTPARAM = page->MSHCNTPARAM;
    cmd_Gravar_param_contas = page->cmd_Gravar_param_contas;
    cmd_excluir_param_contas = page->cmd_excluir_param_contas;
    CmdCopiarCtb = page->CmdCopiarCtb;
    return page;
}

QWidget *CTB_CONF::buildCashClosingPage()
{
    pageFechamentoCaixa = new CashClosingPage(nullptr, &mArrDespesasCaixa);
    pageFechamentoCaixa->setObjectName(QStringLiteral("pageFechamentoCaixa"));
    CashClosingPage *page = pageFechamentoCaixa;
    LST_GRP_ECON_FECHA = page->LST_GRP_ECON_FECHA;
    LST_FILIAIS_FECH_CAIXA = page->LST_FILIAIS_FECH_CAIXA;
    CBO_CENTRO_CUSTO = page->CBO_CENTRO_CUSTO;
    CmdDescAplicar = page->CmdDescAplicar;
    TdbgCntCx = page->TdbgCntCx;
    CMD_GRAVAR_CENTRO_CUSTO = page->CMD_GRAVAR_CENTRO_CUSTO;
    CmdCopiarFechamento = page->CmdCopiarFechamento;
    return page;
}

QWidget *CTB_CONF::buildNaturePage()
{
    pageNaturezas = new NatureAccountsPage;
    pageNaturezas->setObjectName(QStringLiteral("pageNaturezas"));
    NatureAccountsPage *page = pageNaturezas;
    LstGlbMovOp = page->LstGlbMovOp;
    Chk_NaturezaSemConta = page->Chk_NaturezaSemConta;
    Chk_NaturezaVincPlanoContas = page->Chk_NaturezaVincPlanoContas;
    LBL_DS_MOV_OP = page->LBL_DS_MOV_OP;
    CboTipoConta = page->CboTipoConta;
    TXT_NR_CONTA_MOV_OP_DEB = page->TXT_NR_CONTA_MOV_OP_DEB;
    TXT_NR_CONTA_RED_MOV_OP_DEB = page->TXT_NR_CONTA_RED_MOV_OP_DEB;
    TXT_NR_CONTA_MOV_OP_CRED = page->TXT_NR_CONTA_MOV_OP_CRED;
    TXT_NR_CONTA_RED_MOV_OP_CRED = page->TXT_NR_CONTA_RED_MOV_OP_CRED;
    CboPlanoContasDeb = page->CboPlanoContasDeb;
    CboPlanoContasCred = page->CboPlanoContasCred;
    CmdCntDebAplicar = page->CmdCntDebAplicar;
    CmdCntCredAplicar = page->CmdCntCredAplicar;
    LBL_CNT_DEB = page->LBL_CNT_DEB;
    LBL_CNT_CRED = page->LBL_CNT_CRED;
    LBL_VINC_PLANO_DEB = page->LBL_VINC_PLANO_DEB;
    LBL_VINC_PLANO_CRED = page->LBL_VINC_PLANO_CRED;
    ChkUtilizarCentroCustoVinculadoFilial = page->ChkUtilizarCentroCustoVinculadoFilial;
    ChkAplicarCentroCustoDebito = page->ChkAplicarCentroCustoDebito;
    ChkAplicarCentroCustoCredito = page->ChkAplicarCentroCustoCredito;
    TxtDsMovimentacaoContabil = page->TxtDsMovimentacaoContabil;
    ChkCodTerceiroArqTexto = page->ChkCodTerceiroArqTexto;
    FrameProsoft = page->FrameProsoft;
    CBO_FILIAL = page->CBO_FILIAL;
    ChkVincFilial = page->ChkVincFilial;
    CboContasDebDePara = page->CboContasDebDePara;
    CboContasCredDePara = page->CboContasCredDePara;
    CMD_LIMPAR = page->CMD_LIMPAR;
    CmdGravarMovOpContas = page->CmdGravarMovOpContas;
    return page;
}

void CTB_CONF::connectLockCashNaturePages()
{
    // The pages' own controls run their handlers; the window gives them its save road, its
    // LimpaGrades and the reload of all five account combos.
    pageContasCaixa->saveRequested = [this] { Valida(); };
    pageFechamentoCaixa->saveRequested = [this] { Valida(); };
    pageNaturezas->saveRequested = [this] { Valida(); };
    // "Excluir" of page 8 and the link box of page 11 write on the same road.
    pageContasCaixa->writeRequested = pageNaturezas->writeRequested = [this](ParameterWrite write) { runWriteOnRoad(write); };
    pageFechamentoCaixa->limpaGrades = [this] { LimpaGrades(); };
    pageFechamentoCaixa->combosReloadRequested = [this] { CarregaCombosContas(); };
    // The copies let window messages run while they work: inside the window they run busy, so
    // that no close or other click arrives before they end.
    for (QPushButton *copy : {CmdCopiarBloqueios, CmdCopiarCtb, CmdCopiarFechamento})
        disconnect(copy, &QPushButton::clicked, nullptr, nullptr);
    for (const auto &copy : {qMakePair(CmdCopiarBloqueios, flxDatasBloqueio), qMakePair(CmdCopiarCtb, MSHCNTPARAM)}) {
        FlexGrid *grid = copy.second;
        connectAction(copy.first, this, [this, grid] { whileBusy([&] { CopiaGridParaMemoria(*grid, false); }); });
    }
    connectAction(CmdCopiarFechamento, this,
            [this] { whileBusy([&] { CopiaTDBGridParaMemoria(*TdbgCntCx, mArrDespesasCaixa, false); }); });
    // While the lock panel is shown the tab pages take no click.
    connect(PFDataControle, &LockPanel::shownChanged, this, [this] { SSTab1->setEnabled(!PFDataControle->keepsOnTop()); });
}
