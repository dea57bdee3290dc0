// The routines of CTB_CONF that belong to the pages built in classes of their own: clients (6)
// and suppliers (9), export locks (7), cash accounts (8), cash-closing cost centres (10) and
// movement natures (11). The frame calls them from its opening, reset, page change and save
// road; each page fills its own here. Until then a list does nothing and a save reports failure,
// so the save road rolls back and says "Transação não efetuada.".
#include "parameters/ctb_conf.h"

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

void CTB_CONF::resetClientPage() {}
void CTB_CONF::resetSupplierPage() {}

int CTB_CONF::clientSubPage() const
{
    return 0;
}

int CTB_CONF::supplierSubPage() const
{
    return 0;
}

bool CTB_CONF::saveClientPage(int)
{
    return false;
}

bool CTB_CONF::saveSupplierPage(int)
{
    return false;
}

void CTB_CONF::resetClientPageAfterSave(int) {}
void CTB_CONF::resetSupplierPageAfterSave(int) {}
