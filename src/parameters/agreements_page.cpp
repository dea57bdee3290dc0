// Pages 4 "Convênios" and 5 "PBM" of CTB_CONF: twin pages over the agreements of RC_CLI_CONV,
// TP_CONV 2 being the PBM programmes.
#include "common/widgets/grid_routines.h"
#include "parameters/ctb_conf.h"
#include "parameters/ctb_conf_widgets.h"
#include "parameters/party_accounts.h"
#include "parameters/party_lists.h"

#include <QLabel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ctbconf;

// Builds either of the twin pages. The pbm flag picks the object names and the filter caption, and
// at the end decides which member set receives the widgets, so both pages share one layout and
// their click handlers reach them through the members.
QWidget *CTB_CONF::buildAgreementPage(bool pbm)
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    // For example, name("CmdConv", "CmdCopiarPbm") gives "CmdCopiarPbm" on the PBM page and
    // "CmdConv" on the agreements page.
    auto name = [pbm](const char *agreement, const char *programme) {
        return QString::fromLatin1(pbm ? programme : agreement);
    };
    QCheckBox *filter = checkBox(page, name("CHK_ConvSemConta", "CHK_PBMSemConta"),
                                 pbm ? QStringLiteral("Somente PBMs sem conta contábil")
                                     : QStringLiteral("Somente convênios sem conta contábil"));
    QLineEdit *reduced = textBox(page, name("TxtNrCntRedConv", "TxtNrCntRedPbm"), 6);
    QLineEdit *analytic = textBox(page, name("TxtNrCntConv", "TxtNrCntPbm"), 10);
    QPushButton *apply = button(page, name("CmdReplicaConta", "CmdReplicPbm"), QStringLiteral("Aplicar"));
    EditableArrayGrid *grid = arrayGrid(page, name("TDBGConvenio", "TDBGConvenioPBM"),
                                        {QStringLiteral("Código"), QStringLiteral("Nome Convênio"), QStringLiteral("Reduzida"),
                                         QStringLiteral("Conta Analítica")});
    // The page's owner filters the events of the grid's viewport, where clicks on cells arrive.
    grid->viewport()->installEventFilter(this);
    QPushButton *save = button(page, name("CMD_GRAVAR_CONV", "CMD_GRAVAR_PBM"), QStringLiteral("&Gravar"),
                               QStringLiteral("Salva os Dados Atuais"));
    QPushButton *list = button(page, name("CMD_LISTAR_CONV", "CMD_LISTA_CONV_PBM"), QStringLiteral("&Listar convênios"));
    QPushButton *copy = button(page, name("CmdConv", "CmdCopiarPbm"), QStringLiteral("Cop&iar"));

    // The rows are filter, account boxes with Aplicar, grid, then buttons; row 2 is stretched so
    // spare height goes to the grid.
    layout->addWidget(filter, 0, 0);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(label(page, QString(), QStringLiteral("Reduzida")));
    boxes->addWidget(reduced);
    boxes->addWidget(label(page, QString(), QStringLiteral("Conta Analítica")));
    boxes->addWidget(analytic);
    boxes->addWidget(apply);
    boxes->addStretch(1);
    layout->addLayout(boxes, 1, 0);
    layout->addWidget(grid, 2, 0);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {save, list, copy})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons, 3, 0);
    layout->setRowStretch(2, 1);

    if (pbm) {
        CHK_PBMSemConta = filter;
        TxtNrCntRedPbm = reduced;
        TxtNrCntPbm = analytic;
        CmdReplicPbm = apply;
        TDBGConvenioPBM = grid;
        CMD_GRAVAR_PBM = save;
        CMD_LISTA_CONV_PBM = list;
        CmdCopiarPbm = copy;
    } else {
        CHK_ConvSemConta = filter;
        TxtNrCntRedConv = reduced;
        TxtNrCntConv = analytic;
        CmdReplicaConta = apply;
        TDBGConvenio = grid;
        CMD_GRAVAR_CONV = save;
        CMD_LISTAR_CONV = list;
        CmdConv = copy;
    }
    return page;
}

// Clears the account boxes, then lists the agreements (false: not the PBM kind) into the grid's
// array, filtered by the checkbox. The listed accounts are recorded under the agreements page's
// key.
void CTB_CONF::CMD_LISTAR_CONV_Click()
{
    whileBusy([&] {
        TxtNrCntRedConv->clear();
        TxtNrCntConv->clear();
        ListaConvenios(*TDBGConvenio->grid(), mArrConvenios, false, CHK_ConvSemConta->isChecked(),
                       &mContasListadas[ParameterPage::Convenios]);
    });
}

// Same listing for the PBM programmes (true), recorded under the PBM key; here the account boxes
// are cleared after the listing rather than before it.
void CTB_CONF::CMD_LISTA_CONV_PBM_Click()
{
    whileBusy([&] {
        ListaConvenios(*TDBGConvenioPBM->grid(), mArrConveniosPbm, true, CHK_PBMSemConta->isChecked(),
                       &mContasListadas[ParameterPage::ConveniosPbm]);
        TxtNrCntRedPbm->clear();
        TxtNrCntPbm->clear();
    });
}

// The grid's pending edit is committed first so the array holds the cell still being typed; the
// result is true when GravaContasConvenios returns nonzero.
bool CTB_CONF::saveAgreementPage(bool pbm)
{
    EditableArrayGrid *grid = pbm ? TDBGConvenioPBM : TDBGConvenio;
    ConfirmaEdicaoGrid(*grid);
    return GravaContasConvenios(pbm ? mArrConveniosPbm : mArrConvenios) != 0;
}
