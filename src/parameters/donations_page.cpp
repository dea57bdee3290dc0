// Page 0 "Entidade para doação" of CTB_CONF: the donation entities' accounts.
#include "common/widgets/grid_routines.h"
#include "parameters/ctb_conf.h"
#include "parameters/ctb_conf_widgets.h"
#include "parameters/party_accounts.h"
#include "parameters/party_lists.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ctbconf;

QWidget *CTB_CONF::buildDonationPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label(page, QString(), QStringLiteral("Entidades de doação")));
    // Following limitAccountColumns, only the Reduzida (9) and Conta Analítica (30) columns of
    // this grid take edits.
    TDBGDoacao = arrayGrid(page, QStringLiteral("TDBGDoacao"),
                           {QStringLiteral("Código"), QStringLiteral("Entidade doação"), QStringLiteral("Reduzida"),
                            QStringLiteral("Conta Analítica")});
    // Stretch 1 gives the grid the page's spare height; the stretch in the button row keeps the
    // buttons at its left.
    layout->addWidget(TDBGDoacao, 1);
    auto *buttons = new QHBoxLayout;
    CmdGravarDoacao = button(page, QStringLiteral("CmdGravarDoacao"), QStringLiteral("&Gravar"), QStringLiteral("Salva os Dados Atuais"));
    CmdListarDoacao = button(page, QStringLiteral("CmdListarDoacao"), QStringLiteral("&Listar"));
    CmdEntidade = button(page, QStringLiteral("CmdEntidade"), QStringLiteral("Cop&iar"));
    for (QPushButton *b : {CmdGravarDoacao, CmdListarDoacao, CmdEntidade})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

void CTB_CONF::CmdListarDoacao_Click()
{
    whileBusy([&] {
        LimpaGrades();
        // Fills both the grid and mArrEntidadesDoacao, and records the listed accounts under the
        // EntidadesDoacao page key.
        ListaEntidadesDoacao(*TDBGDoacao->grid(), mArrEntidadesDoacao,
                             &mContasListadas[ParameterPage::EntidadesDoacao]);
        ConfirmaEdicaoGrid(*TDBGDoacao);
        // Bound last, so later edits go to mArrEntidadesDoacao, the array saveDonationPage writes.
        TDBGDoacao->grid()->bindArray(&mArrEntidadesDoacao);
    });
}

bool CTB_CONF::saveDonationPage()
{
    // The grid's edit is confirmed before the array is read, as in the listing before binding.
    ConfirmaEdicaoGrid(*TDBGDoacao);
    // Any nonzero result from GravaContasEntidadeDoacao counts as success.
    return GravaContasEntidadeDoacao(mArrEntidadesDoacao) != 0;
}
