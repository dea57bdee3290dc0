// The routines of CTB_CONF that belong to the pages built in classes of their own: clients (6)
// and suppliers (9), export locks (7), cash accounts (8), cash-closing cost centres (10) and
// movement natures (11). The frame calls them from its opening, reset, page change and save
// road; each page fills its own here. Until then a list does nothing and a save reports failure,
// so the save road rolls back and says "Transação não efetuada.".
#include "parameters/ctb_conf.h"
#include "parameters/client_accounts_page.h"
#include "parameters/supplier_accounts_page.h"

void CTB_CONF::CarregaCentrosCustoFechamento() {}
void CTB_CONF::CarregaCombosContas() {}
void CTB_CONF::LimpaVinculoFilialNatureza() {}
void CTB_CONF::CarregaContasCaixaFiliais() {}
void CTB_CONF::CboTipoBlqConta_Click() {}
void CTB_CONF::LstGlbMovOp_Click() {}
void CTB_CONF::CboTipoConta_Click() {}
void CTB_CONF::LST_GRP_ECON_FECHA_Click() {}
void CTB_CONF::LST_GRP_ECO_Click() {}
void CTB_CONF::LST_GRP_ECO_BLQ_Click() {}

bool CTB_CONF::GravaContaCaixaFilial()
{
    return false;
}

bool CTB_CONF::GravaCentroCustoDespesas()
{
    return false;
}

bool CTB_CONF::GravaContasNaturezaMov()
{
    return false;
}

bool CTB_CONF::GravaVinculoFilialNatureza()
{
    return false;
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
