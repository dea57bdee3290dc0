// Page 3 "Adm. de cartão" of CTB_CONF: the card administrators' own and commission accounts.
#include "common/error_road.h"
#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "common/widgets/user_action.h"
#include "parameters/ctb_conf.h"
#include "parameters/ctb_conf_widgets.h"
#include "parameters/party_accounts.h"
#include "parameters/party_lists.h"
#include "platform/ui/paint_pump.h"

#include <QLabel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ctbconf;

namespace {

// Both administrator grids share these four captions.
QStringList administratorCaptions()
{
    return {QStringLiteral("Código"), QStringLiteral("Nome Administradora"), QStringLiteral("Reduzida"),
            QStringLiteral("Conta Analítica")};
}

} // namespace

// Two halves side by side, the administrator's own account and its commission account. Each half
// stacks its caption, its boxes with apply and copy, and its grid in one column, and the halves
// table below drives that loop.
QWidget *CTB_CONF::buildCardPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    CHK_AdmSemConta = checkBox(page, QStringLiteral("CHK_AdmSemConta"), QStringLiteral("Somente adm sem conta contábil"));
    layout->addWidget(CHK_AdmSemConta, 0, 0, 1, 2);

    TxtNrCntRedCart = textBox(page, QStringLiteral("TxtNrCntRedCart"), 6);
    TxtNrCntCart = textBox(page, QStringLiteral("TxtNrCntCart"), 10);
    CmdReplicaCatao = button(page, QStringLiteral("CmdReplicaCatao"), QStringLiteral("Aplicar"));
    TxtNrCntRedCartAdm = textBox(page, QStringLiteral("TxtNrCntRedCartAdm"), 6);
    TxtNrCntCartAdm = textBox(page, QStringLiteral("TxtNrCntCartAdm"), 10);
    CmdReplicaCartAdm = button(page, QStringLiteral("CmdReplicaCartAdm"), QStringLiteral("Aplicar"));
    TDBGCartao = arrayGrid(page, QStringLiteral("TDBGCartao"), administratorCaptions());
    TDBGCartaoComissao = arrayGrid(page, QStringLiteral("TDBGCartaoComissao"), administratorCaptions());
    CmdCopiarAdmCartaoAd = button(page, QStringLiteral("CmdCopiarAdmCartaoAd"), QStringLiteral("Cop&iar"));
    CmdCopiarAdmComi = button(page, QStringLiteral("CmdCopiarAdmComi"), QStringLiteral("Cop&iar"));

    const struct {
        QString caption;
        QLineEdit *reduced;
        QLineEdit *analytic;
        QPushButton *apply;
        EditableArrayGrid *grid;
        QPushButton *copy;
    } halves[] = {
        {QStringLiteral("Conta da administradora"), TxtNrCntRedCart, TxtNrCntCart, CmdReplicaCatao, TDBGCartao, CmdCopiarAdmCartaoAd},
        {QStringLiteral("Conta de comissão da administradora"), TxtNrCntRedCartAdm, TxtNrCntCartAdm, CmdReplicaCartAdm,
         TDBGCartaoComissao, CmdCopiarAdmComi},
    };
    // The half's position in the table is its layout column: 0 for the administrator account, 1
    // for the commission account.
    int column = 0;
    for (const auto &half : halves) {
        layout->addWidget(label(page, QString(), half.caption), 1, column);
        auto *boxes = new QHBoxLayout;
        boxes->addWidget(half.reduced);
        boxes->addWidget(half.analytic);
        boxes->addWidget(half.apply);
        boxes->addWidget(half.copy);
        layout->addLayout(boxes, 2, column);
        layout->addWidget(half.grid, 3, column);
        half.grid->viewport()->installEventFilter(this);
        ++column;
    }
    auto *buttons = new QHBoxLayout;
    CMD_GRAVAR_CARTAO = button(page, QStringLiteral("CMD_GRAVAR_CARTAO"), QStringLiteral("&Gravar"), QStringLiteral("Salva os Dados Atuais"));
    CMD_LISTAR_CARTAO = button(page, QStringLiteral("CMD_LISTAR_CARTAO"), QStringLiteral("&Listar"));
    buttons->addWidget(CMD_GRAVAR_CARTAO);
    buttons->addWidget(CMD_LISTAR_CARTAO);
    buttons->addStretch(1);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setRowStretch(3, 1);
    return page;
}

// Connects the list buttons of the party pages and each page's apply button. Each apply passes its
// own grid, array, boxes and the caption named when its reduced box is refused.
void CTB_CONF::connectPartyPages()
{
    connectAction(CmdListarDoacao, this, [this] { CmdListarDoacao_Click(); });
    connectAction(CMD_LISTAR_BANCOS, this, [this] { CMD_LISTAR_BANCOS_Click(); });
    connect(LST_GRP_ECON_CNTS_BANC, &ListBox::listClicked, this, [this] { LST_GRP_ECON_CNTS_BANC_Click(); });
    connectAction(CMD_LISTAR_CARTAO, this, [this] { CMD_LISTAR_CARTAO_Click(); });
    connectAction(CMD_LISTAR_CONV, this, [this] { CMD_LISTAR_CONV_Click(); });
    connectAction(CMD_LISTA_CONV_PBM, this, [this] { CMD_LISTA_CONV_PBM_Click(); });
    connectAction(CmdReplicaCatao, this,
            [this] {
                applyToAll(TDBGCartao, mArrAdmCartao, TxtNrCntRedCart, TxtNrCntCart,
                           QStringLiteral("Reduzida (Conta da administradora)"));
            });
    connectAction(CmdReplicaCartAdm, this,
            [this] {
                applyToAll(TDBGCartaoComissao, mArrAdmComissao, TxtNrCntRedCartAdm, TxtNrCntCartAdm,
                           QStringLiteral("Reduzida (Conta de comissão da administradora)"));
            });
    connectAction(CmdReplicaConta, this,
            [this] {
                applyToAll(TDBGConvenio, mArrConvenios, TxtNrCntRedConv, TxtNrCntConv, QStringLiteral("Reduzida"));
            });
    connectAction(CmdReplicPbm, this,
            [this] {
                applyToAll(TDBGConvenioPBM, mArrConveniosPbm, TxtNrCntRedPbm, TxtNrCntPbm, QStringLiteral("Reduzida"));
            });
    // A bank account listed once per group keeps one pair of accounts on all its lines.
    connect(TDBGBancos->grid(), &ArrayGridModel::afterColUpdate, this, [this](int row, int col) {
        copyToSameAccountLines(mArrContasBancarias, row, col + 1);
        TDBGBancos->grid()->refresh();
    });
}

// Both arrays are emptied and repainted before the read, so a failed list leaves both grids empty.
// One call fills both grids and records the listed rows in mContasListadas under the card page.
// The boxes are cleared afterwards, whether or not the list succeeded.
void CTB_CONF::CMD_LISTAR_CARTAO_Click()
{
    MostraAmpulheta();
    whileBusy([&] {
        try {
            mArrAdmCartao.clear();
            mArrAdmComissao.clear();
            TDBGCartao->grid()->refresh();
            TDBGCartaoComissao->grid()->refresh();
            ListaAdministradorasCartao(*TDBGCartao->grid(), mArrAdmCartao, *TDBGCartaoComissao->grid(), mArrAdmComissao,
                                       CHK_AdmSemConta->isChecked(), &mContasListadas[ParameterPage::AdmCartao]);
            TDBGCartao->grid()->refresh();
            TDBGCartaoComissao->grid()->refresh();
        } catch (const RunTimeError &error) {
            bool connection = false;
            TrataErro(error, true, true, false, connection, false, QString());
        }
    });
    RetiraAmpulheta();
    for (QLineEdit *box : {TxtNrCntCart, TxtNrCntCartAdm, TxtNrCntRedCart, TxtNrCntRedCartAdm})
        box->clear();
}

// The reduced box is checked first, then a page already busy is left alone. Only then does the
// page take the busy state for the writing of the rows.
void CTB_CONF::applyToAll(EditableArrayGrid *grid, GridArray &array, QLineEdit *reduced, QLineEdit *analytic,
                          const QString &reducedCaption)
{
    // The rows take the box's text as it stands: a reduced account that is no number is refused
    // here, as a grid cell refuses it, before it can reach the save.
    if (!reducedBoxAccepted(reduced, reducedCaption))
        return;
    if (mBusy)
        return;
    // The rows are written with the screen painted every few tens of milliseconds, on the
    // window's road: it takes no click, key or close meanwhile, without being greyed for it.
    const PageBusy busy(this);
    PaintPump pump;
    // Commits a pending cell edit so it cannot overwrite the account just written.
    ConfirmaEdicaoGrid(*grid);
    // pump.step is the callback the apply calls while writing rows; it keeps the screen painted
    // during a long list.
    applyAccountToListedRows(array, reduced->text(), analytic->text(), [&pump] { pump.step(); });
    grid->grid()->refresh();
}

// Both grids commit their open cells before the arrays are read. The result is false only when
// GravaContasAdministradoras returns 0.
bool CTB_CONF::saveCardPage()
{
    ConfirmaEdicaoGrid(*TDBGCartao);
    ConfirmaEdicaoGrid(*TDBGCartaoComissao);
    return GravaContasAdministradoras(mArrAdmCartao, mArrAdmComissao) != 0;
}
