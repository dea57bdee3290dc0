// The routines of CTB_CONF that belong to the pages built in classes of their own: clients (6)
// and suppliers (9), export locks (7), cash accounts (8), cash-closing cost centres (10) and
// movement natures (11). The frame calls them from its opening, reset, page change and save
// road; each forwards to its page.
#include "parameters/account_combos.h"
#include "parameters/cash_accounts.h"
#include "parameters/cash_pages.h"
#include "parameters/client_accounts_page.h"
#include "parameters/ctb_conf.h"
#include "parameters/export_locks_page.h"
#include "parameters/nature_accounts_page.h"
#include "parameters/supplier_accounts_page.h"
#include "platform/ui/flex_grid.h"

// Forwards the parameters window's events, loads and saves for the pages that have classes of
// their own to the page objects that own them, so the frame holds no state for those pages. Each
// Grava method and each client or supplier save returns its page's save result unchanged. The
// natures page serves two saves through one routine, told apart by its flag. The account combos
// and the branches' cash-account grid are filled instead by free functions of the same names,
// given the frame's own controls.
void CTB_CONF::CarregaCentrosCustoFechamento()
{
    pageFechamentoCaixa->CarregaCentrosCustoFechamento();
}

// The leading :: picks the free function of this name; without it the call would reach this member
// again and never end.
void CTB_CONF::CarregaCombosContas()
{
    ::CarregaCombosContas(CBO_CENTRO_CUSTO, CboPlanoContasDeb, CboContasDebDePara, CboPlanoContasCred, CboContasCredDePara);
}

void CTB_CONF::LimpaVinculoFilialNatureza()
{
    pageNaturezas->LimpaVinculoFilialNatureza();
}

// Free function again (::), given the model behind MSHCNTPARAM rather than a page.
void CTB_CONF::CarregaContasCaixaFiliais()
{
    ::CarregaContasCaixaFiliais(*MSHCNTPARAM->grid());
}

void CTB_CONF::CboTipoBlqConta_Click()
{
    pageBloqueios->CboTipoBlqConta_Click();
}

void CTB_CONF::LstGlbMovOp_Click()
{
    pageNaturezas->LstGlbMovOp_Click();
}

void CTB_CONF::CboTipoConta_Click()
{
    pageNaturezas->CboTipoConta_Click();
}

void CTB_CONF::LST_GRP_ECON_FECHA_Click()
{
    pageFechamentoCaixa->LST_GRP_ECON_FECHA_Click();
}

void CTB_CONF::LST_GRP_ECO_Click()
{
    pageBloqueios->LST_GRP_ECO_Click();
}

void CTB_CONF::LST_GRP_ECO_BLQ_Click()
{
    PFDataControle->LST_GRP_ECO_BLQ_Click();
}

bool CTB_CONF::GravaContaCaixaFilial()
{
    return pageContasCaixa->saveRoutine();
}

bool CTB_CONF::GravaCentroCustoDespesas()
{
    return pageFechamentoCaixa->saveRoutine();
}

bool CTB_CONF::GravaContasNaturezaMov()
{
    // false selects the save of the movement natures' accounts.
    return pageNaturezas->saveRoutine(false);
}

bool CTB_CONF::GravaVinculoFilialNatureza()
{
    // Same routine as GravaContasNaturezaMov; true selects the save of the link between branches
    // and natures.
    return pageNaturezas->saveRoutine(true);
}

void CTB_CONF::resetClientPage()
{
    pageClientes->limpar();
}

void CTB_CONF::resetSupplierPage()
{
    pageFornecedores->limpar();
}

int CTB_CONF::clientSubPage() const
{
    return pageClientes->currentSubPage();
}

int CTB_CONF::supplierSubPage() const
{
    return pageFornecedores->currentSubPage();
}

bool CTB_CONF::saveClientPage(int subPage)
{
    // The sub-page index is passed through as given, as in the reset after the save.
    return pageClientes->runSaveRoutine(subPage);
}

bool CTB_CONF::saveSupplierPage(int subPage)
{
    return pageFornecedores->runSaveRoutine(subPage);
}

void CTB_CONF::resetClientPageAfterSave(int subPage)
{
    pageClientes->resetAfterSave(subPage);
}

void CTB_CONF::resetSupplierPageAfterSave(int subPage)
{
    pageFornecedores->resetAfterSave(subPage);
}
