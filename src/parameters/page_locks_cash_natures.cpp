// The controls of pages 7 "Bloqueios" (with the lock panel PFDataControle), 8 "Contas
// contábeis", 10 "Fechamento de caixa\Centro de custo" and 11 "Natureza de movimentação" that the
// window's opening, reset and save road touch. The pages' own handlers are the hooks of
// ctb_conf_hooks.cpp.
#include "parameters/ctb_conf.h"
#include "parameters/ctb_conf_widgets.h"
#include "platform/ui/data_combo.h"
#include "platform/ui/flex_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ctbconf;

namespace {

// Sets only the object name on a DataCombo owned by parent.
DataCombo *dataCombo(QWidget *parent, const QString &name)
{
    auto *combo = new DataCombo(parent);
    combo->setObjectName(name);
    return combo;
}

// A plain combo, empty when built, named for lookup.
QComboBox *fixedCombo(QWidget *parent, const QString &name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

} // namespace

// The page is created without a parent. It is owned by nobody until the caller adds it somewhere
// that takes ownership. The left column stacks the groups list, the period boxes, the lock type
// combo and the tree. The date grid fills rows 0 to 4 of column 1.
QWidget *CTB_CONF::buildLockPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(label(page, QString(), QStringLiteral("Grupo econômico")), 0, 0);
    LST_GRP_ECO = listBox(page, QStringLiteral("LST_GRP_ECO"), ListBox::Style::CheckBox);
    layout->addWidget(LST_GRP_ECO, 1, 0);
    auto *period = new QHBoxLayout;
    MSK_DT_INI = dateBox(page, QStringLiteral("MSK_DT_INI"));
    MSK_DT_FIM = dateBox(page, QStringLiteral("MSK_DT_FIM"));
    period->addWidget(MSK_DT_INI);
    period->addWidget(MSK_DT_FIM);
    layout->addLayout(period, 2, 0);
    CboTipoBlqConta = fixedCombo(page, QStringLiteral("CboTipoBlqConta"));
    layout->addWidget(CboTipoBlqConta, 3, 0);
    trvParametroCont = new QTreeWidget(page);
    trvParametroCont->setObjectName(QStringLiteral("trvParametroCont"));
    trvParametroCont->setHeaderHidden(true);
    layout->addWidget(trvParametroCont, 4, 0);
    flxDatasBloqueio = flexGrid(page, QStringLiteral("flxDatasBloqueio"), 2);
    layout->addWidget(flxDatasBloqueio, 0, 1, 5, 1);
    auto *buttons = new QHBoxLayout;
    CmdBloqueio = button(page, QStringLiteral("CmdBloqueio"), QStringLiteral("Controle de datas"));
    CmdCopiarBloqueios = button(page, QStringLiteral("CmdCopiarBloqueios"), QStringLiteral("Cop&iar"));
    buttons->addWidget(CmdBloqueio);
    buttons->addWidget(CmdCopiarBloqueios);
    buttons->addStretch(1);
    layout->addLayout(buttons, 5, 0, 1, 2);
    // Column 1, the date grid, takes the spare width.
    layout->setColumnStretch(1, 1);
    return page;
}

// The panel is a child of the window rather than of a page, so it lies over whichever page is
// shown. Its fixed geometry is in window coordinates. Auto-filling its background lets it cover
// the widgets beneath it. It stays hidden until it is shown.
void CTB_CONF::buildLockPanel()
{
    PFDataControle = new QFrame(this);
    PFDataControle->setObjectName(QStringLiteral("PFDataControle"));
    PFDataControle->setFrameShape(QFrame::Panel);
    PFDataControle->setFrameShadow(QFrame::Raised);
    PFDataControle->setAutoFillBackground(true);
    auto *layout = new QGridLayout(PFDataControle);
    layout->addWidget(label(PFDataControle, QString(), QStringLiteral("Controle de datas")), 0, 0, 1, 2);
    CboTipoBloqueio = fixedCombo(PFDataControle, QStringLiteral("CboTipoBloqueio"));
    layout->addWidget(CboTipoBloqueio, 1, 0, 1, 2);
    LST_GRP_ECO_BLQ = listBox(PFDataControle, QStringLiteral("LST_GRP_ECO_BLQ"), ListBox::Style::CheckBox);
    LST_FILIAIS_BLOQ = listBox(PFDataControle, QStringLiteral("LST_FILIAIS_BLOQ"), ListBox::Style::CheckBox);
    layout->addWidget(LST_GRP_ECO_BLQ, 2, 0);
    layout->addWidget(LST_FILIAIS_BLOQ, 2, 1);
    MSK_DATA_BLOQ_INI = dateBox(PFDataControle, QStringLiteral("MSK_DATA_BLOQ_INI"));
    MSK_DATA_BLOQ_FIM = dateBox(PFDataControle, QStringLiteral("MSK_DATA_BLOQ_FIM"));
    layout->addWidget(MSK_DATA_BLOQ_INI, 3, 0);
    layout->addWidget(MSK_DATA_BLOQ_FIM, 3, 1);
    ProgressBar1 = new QProgressBar(PFDataControle);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    layout->addWidget(ProgressBar1, 4, 0, 1, 2);
    LblFiial = label(PFDataControle, QStringLiteral("LblFiial"));
    layout->addWidget(LblFiial, 5, 0, 1, 2);
    // Placed at x 200, y 60 with a size of 520 by 380. The layout does not move it, since it sits
    // in no parent layout.
    PFDataControle->setGeometry(200, 60, 520, 380);
    PFDataControle->hide();
}

// Branch and account each pair a text box with a label beside it. The grid in row 2 spans all
// three columns.
QWidget *CTB_CONF::buildCashAccountPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(label(page, QString(), QStringLiteral("Filial")), 0, 0);
    TXT_FILIAL = textBox(page, QStringLiteral("TXT_FILIAL"));
    LBL_FILIAL = label(page, QStringLiteral("LBL_FILIAL"));
    layout->addWidget(TXT_FILIAL, 0, 1);
    layout->addWidget(LBL_FILIAL, 0, 2);
    layout->addWidget(label(page, QString(), QStringLiteral("Conta")), 1, 0);
    TXT_CD_CNT = textBox(page, QStringLiteral("TXT_CD_CNT"));
    LBL_CNT_HIST = label(page, QStringLiteral("LBL_CNT_HIST"));
    layout->addWidget(TXT_CD_CNT, 1, 1);
    layout->addWidget(LBL_CNT_HIST, 1, 2);
    MSHCNTPARAM = flexGrid(page, QStringLiteral("MSHCNTPARAM"), 4);
    layout->addWidget(MSHCNTPARAM, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    cmd_Gravar_param_contas = button(page, QStringLiteral("cmd_Gravar_param_contas"), QStringLiteral("&Gravar"),
                                     QStringLiteral("Salva os Dados Atuais de parametrização de contas contabeis"));
    CmdCopiarCtb = button(page, QStringLiteral("CmdCopiarCtb"), QStringLiteral("Cop&iar"));
    buttons->addWidget(cmd_Gravar_param_contas);
    buttons->addWidget(CmdCopiarCtb);
    buttons->addStretch(1);
    layout->addLayout(buttons, 3, 0, 1, 3);
    // Column 2 and row 2 stretch, so the label column and the grid take the free space.
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget *CTB_CONF::buildCashClosingPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(label(page, QString(), QStringLiteral("Grupo econômico")), 0, 0);
    LST_GRP_ECON_FECHA = listBox(page, QStringLiteral("LST_GRP_ECON_FECHA"), ListBox::Style::CheckBox);
    layout->addWidget(LST_GRP_ECON_FECHA, 1, 0);
    layout->addWidget(label(page, QString(), QStringLiteral("Filiais")), 2, 0);
    LST_FILIAIS_FECH_CAIXA = listBox(page, QStringLiteral("LST_FILIAIS_FECH_CAIXA"), ListBox::Style::Standard);
    // One branch at a time, unlike the check-box list of economic groups above it.
    LST_FILIAIS_FECH_CAIXA->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(LST_FILIAIS_FECH_CAIXA, 3, 0);
    CBO_CENTRO_CUSTO = dataCombo(page, QStringLiteral("CBO_CENTRO_CUSTO"));
    layout->addWidget(CBO_CENTRO_CUSTO, 0, 1);
    // The six column titles are given in order. The index 5 in the last argument names the sixth
    // column, "Cd_Filial".
    TdbgCntCx = arrayGrid(page, QStringLiteral("TdbgCntCx"),
                          {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Reduzida"),
                           QStringLiteral("Conta contabil"), QStringLiteral("Centro de Custo"), QStringLiteral("Cd_Filial")},
                          {5});
    layout->addWidget(TdbgCntCx, 1, 1, 3, 1);
    auto *buttons = new QHBoxLayout;
    CMD_GRAVAR_CENTRO_CUSTO = button(page, QStringLiteral("CMD_GRAVAR_CENTRO_CUSTO"), QStringLiteral("&Gravar"),
                                     QStringLiteral("Salva os Dados Atuais"));
    CmdCopiarFechamento = button(page, QStringLiteral("CmdCopiarFechamento"), QStringLiteral("Cop&iar"));
    buttons->addWidget(CMD_GRAVAR_CENTRO_CUSTO);
    buttons->addWidget(CmdCopiarFechamento);
    buttons->addStretch(1);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    return page;
}

// Lays the natures list over rows 0 to 5 of column 0. The description label, type combo, account
// frames, description box and check row sit in columns 1 and 2.
QWidget *CTB_CONF::buildNaturePage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    LstGlbMovOp = listBox(page, QStringLiteral("LstGlbMovOp"), ListBox::Style::Standard);
    LstGlbMovOp->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(LstGlbMovOp, 0, 0, 6, 1);
    LBL_DS_MOV_OP = label(page, QStringLiteral("LBL_DS_MOV_OP"));
    layout->addWidget(LBL_DS_MOV_OP, 0, 1, 1, 2);
    CboTipoConta = fixedCombo(page, QStringLiteral("CboTipoConta"));
    layout->addWidget(CboTipoConta, 1, 1, 1, 2);

    // The debit and the credit account frames: analytic and reduced boxes, plan item, cost centre.
    auto accountFrame = [&](int row, const QString &caption, const QString &side, const QString &check, QLineEdit *&account,
                            QLineEdit *&reduced, DataCombo *&plan, QCheckBox *&centre) {
        auto *frame = new QFrame(page);
        auto *frameLayout = new QHBoxLayout(frame);
        account = textBox(frame, QStringLiteral("TXT_NR_CONTA_MOV_OP_") + side);
        reduced = textBox(frame, QStringLiteral("TXT_NR_CONTA_RED_MOV_OP_") + side);
        plan = dataCombo(frame, QStringLiteral("CboPlanoContas") + (side == QLatin1String("DEB") ? QStringLiteral("Deb") : QStringLiteral("Cred")));
        centre = checkBox(frame, check, QStringLiteral("Centro de custo"));
        // The explicit initializer_list<QWidget *> is needed because the widgets have different
        // types and a plain braced list would not deduce one element type.
        for (QWidget *w : std::initializer_list<QWidget *>{account, reduced, plan, centre})
            frameLayout->addWidget(w);
        layout->addWidget(label(page, QString(), caption), row, 1);
        layout->addWidget(frame, row, 2);
    };
    accountFrame(2, QStringLiteral("Débito"), QStringLiteral("DEB"), QStringLiteral("ChkAplicarCentroCustoDebito"),
                 TXT_NR_CONTA_MOV_OP_DEB, TXT_NR_CONTA_RED_MOV_OP_DEB, CboPlanoContasDeb, ChkAplicarCentroCustoDebito);
    accountFrame(3, QStringLiteral("Crédito"), QStringLiteral("CRED"), QStringLiteral("ChkAplicarCentroCustoCredito"),
                 TXT_NR_CONTA_MOV_OP_CRED, TXT_NR_CONTA_RED_MOV_OP_CRED, CboPlanoContasCred, ChkAplicarCentroCustoCredito);

    // The description box spans columns 1 and 2 in row 4, between the credit frame and the check
    // row.
    TxtDsMovimentacaoContabil = textBox(page, QStringLiteral("TxtDsMovimentacaoContabil"));
    layout->addWidget(TxtDsMovimentacaoContabil, 4, 1, 1, 2);
    auto *checks = new QHBoxLayout;
    ChkUtilizarCentroCustoVinculadoFilial = checkBox(page, QStringLiteral("ChkUtilizarCentroCustoVinculadoFilial"),
                                                     QStringLiteral("Utilizar centro de custo vinculado à filial"));
    ChkCodTerceiroArqTexto = checkBox(page, QStringLiteral("ChkCodTerceiroArqTexto"), QStringLiteral("Não gerar código de terceiro"));
    ChkVincFilial = checkBox(page, QStringLiteral("ChkVincFilial"), QStringLiteral("Gravar Vínculo"));
    CmdGravarMovOpContas = button(page, QStringLiteral("CmdGravarMovOpContas"), QStringLiteral("&Gravar"));
    // The same explicit QWidget list, for the three check boxes and the save button placed in one
    // row.
    for (QWidget *w : std::initializer_list<QWidget *>{ChkUtilizarCentroCustoVinculadoFilial, ChkCodTerceiroArqTexto,
                                                       ChkVincFilial, CmdGravarMovOpContas})
        checks->addWidget(w);
    layout->addLayout(checks, 5, 1, 1, 2);

    // Unlike the other frames, this one is not hidden here. It spans all three columns in row 6.
    FrameProsoft = new QFrame(page);
    FrameProsoft->setObjectName(QStringLiteral("FrameProsoft"));
    auto *prosoft = new QGridLayout(FrameProsoft);
    prosoft->addWidget(label(FrameProsoft, QString(), QStringLiteral("De Para de contas Contábeis por Filial")), 0, 0, 1, 2);
    CBO_FILIAL = dataCombo(FrameProsoft, QStringLiteral("CBO_FILIAL"));
    CboContasDebDePara = dataCombo(FrameProsoft, QStringLiteral("CboContasDebDePara"));
    CboContasCredDePara = dataCombo(FrameProsoft, QStringLiteral("CboContasCredDePara"));
    prosoft->addWidget(CBO_FILIAL, 1, 0, 1, 2);
    prosoft->addWidget(CboContasDebDePara, 2, 0);
    prosoft->addWidget(CboContasCredDePara, 2, 1);
    layout->addWidget(FrameProsoft, 6, 0, 1, 3);
    // Column 2, which holds the account frames, takes the spare width.
    layout->setColumnStretch(2, 1);
    return page;
}
