// Page 2 "Contas bancárias" of CTB_CONF: the bank accounts' accounts, by economic group.
#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "parameters/ctb_conf.h"
#include "parameters/ctb_conf_widgets.h"
#include "parameters/party_accounts.h"
#include "parameters/party_lists.h"

#include <QLabel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

using namespace ctbconf;

// The group list and the two filters fill column 0; the grid spans rows 1 to 3 of column 1. Column
// 1 and row 1 stretch, so the grid takes the spare room, and the buttons span both columns at the
// bottom.
QWidget *CTB_CONF::buildBankPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(label(page, QString(), QStringLiteral("Grupo econômico")), 0, 0);
    // Check-box style, so MontaListaSelecionados can read the ticked groups when listing.
    LST_GRP_ECON_CNTS_BANC = listBox(page, QStringLiteral("LST_GRP_ECON_CNTS_BANC"), ListBox::Style::CheckBox);
    layout->addWidget(LST_GRP_ECON_CNTS_BANC, 1, 0);
    CHK_ContaSemConta = checkBox(page, QStringLiteral("CHK_ContaSemConta"), QStringLiteral("Somente contas sem conta contábil"));
    CHK_CONTAS_INATIVAS = checkBox(page, QStringLiteral("CHK_CONTAS_INATIVAS"), QStringLiteral("Mostrar contas inativas"));
    layout->addWidget(CHK_ContaSemConta, 2, 0);
    layout->addWidget(CHK_CONTAS_INATIVAS, 3, 0);
    layout->addWidget(label(page, QString(), QStringLiteral("Contas Bancárias")), 0, 1);
    TDBGBancos = arrayGrid(page, QStringLiteral("TDBGBancos"),
                           {QStringLiteral("Código"), QStringLiteral("Conta Bancária"), QStringLiteral("Reduzida"),
                            QStringLiteral("Conta Analítica")});
    layout->addWidget(TDBGBancos, 1, 1, 3, 1);
    auto *buttons = new QHBoxLayout;
    CMD_GRAVAR_Banco = button(page, QStringLiteral("CMD_GRAVAR_Banco"), QStringLiteral("&Gravar"), QStringLiteral("Salva os Dados Atuais"));
    CMD_LISTAR_BANCOS = button(page, QStringLiteral("CMD_LISTAR_BANCOS"), QStringLiteral("&Listar contas"));
    CmdCopiarCntBanc = button(page, QStringLiteral("CmdCopiarCntBanc"), QStringLiteral("Cop&iar"));
    for (QPushButton *b : {CMD_GRAVAR_Banco, CMD_LISTAR_BANCOS, CmdCopiarCntBanc})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    return page;
}

// Clears the grids, lists the accounts of the ticked groups with both filters, commits the grid's
// edit, then binds the grid to the refilled array so it shows the new rows.
void CTB_CONF::CMD_LISTAR_BANCOS_Click()
{
    whileBusy([&] {
        LimpaGrades();
        ListaContasBancarias(*TDBGBancos->grid(), mArrContasBancarias, MontaListaSelecionados(*LST_GRP_ECON_CNTS_BANC, true),
                             CHK_ContaSemConta->isChecked(), CHK_CONTAS_INATIVAS->isChecked(),
                             &mContasListadas[ParameterPage::ContasBancarias]);
        ConfirmaEdicaoGrid(*TDBGBancos);
        TDBGBancos->grid()->bindArray(&mArrContasBancarias);
    });
}

// No chosen row, or a listing already running (mBusy), ends the click, so a click during a listing
// cannot start another.
void CTB_CONF::LST_GRP_ECON_CNTS_BANC_Click()
{
    const int index = LST_GRP_ECON_CNTS_BANC->listIndex();
    if (index < 0 || mBusy)
        return;
    // Only the clicked group stays ticked, so the listing covers that one group.
    DesmarcaOutrosItensLista(*LST_GRP_ECON_CNTS_BANC, index);
    MostraAmpulheta();
    whileBusy([&] {
        // Lets the list and the hourglass repaint before the read blocks.
        processEvents();
        ListaContasBancarias(*TDBGBancos->grid(), mArrContasBancarias, MontaListaSelecionados(*LST_GRP_ECON_CNTS_BANC, true),
                             CHK_ContaSemConta->isChecked(), CHK_CONTAS_INATIVAS->isChecked(),
                             &mContasListadas[ParameterPage::ContasBancarias]);
        ConfirmaEdicaoGrid(*TDBGBancos);
    });
    RetiraAmpulheta();
}

// Commits the cell being edited before saving, so the array holds it; true when
// GravaContasBancarias returns nonzero.
bool CTB_CONF::saveBankPage()
{
    ConfirmaEdicaoGrid(*TDBGBancos);
    return GravaContasBancarias(mArrContasBancarias) != 0;
}
