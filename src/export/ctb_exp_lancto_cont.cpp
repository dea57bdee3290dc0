#include "export/ctb_exp_lancto_cont.h"

#include "common/connection.h"
#include "common/date_literals.h"
#include "common/widgets/form_registry.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/widgets/user_action.h"
#include "common/hourglass.h"
#include "common/widgets/lists.h"
#include "common/message_boxes.h"
#include "common/permissions.h"
#include "common/settings.h"
#include "common/sql_routines.h"
#include "common/widgets/text_routines.h"
#include "export/apportionment_panel.h"
#include "export/export_dispatch.h"
#include "export/export_lock.h"
#include "export/grid_cells.h"
#include "export/generation_statements.h"
#include "export/generation_wait.h"
#include "export/movement_kinds.h"
#include "export/regional_format.h"
#include "export/review_grid.h"
#include "export/reports/print_panel.h"
#include "export/search_statement.h"
#include "export/simplified_writer.h"
#include "export/zembravel_writer.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/files/export_file.h"
#include "platform/system/paths.h"
#include "platform/ui/busy_bar.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/input_gate.h"
#include "platform/ui/key_preview.h"
#include "platform/ui/list_box.h"
#include "platform/ui/paint_pump.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/progress_feed.h"
#include "shell/export_window_placeholder.h"
#include "shell/glb_relaprev.h"
#include "shell/mdi_menu.h"
#include "shell/toolbar_modes.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window_activation.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>


namespace {

const QString kFormName = QStringLiteral("CTB_EXP_LANCTO_CONT");
const QString kCaption = QStringLiteral("Contabilidade - Exportar movimento contábil - Zembravel");

QPointer<CTB_EXP_LANCTO_CONT> sInstance;

// The popup menu with its one item, identifier kMenuVisualisarCentroCusto; 0 when dismissed.
int runContextMenu(QWidget *owner, const QPoint &globalPos, const QString &item)
{
    return showPopupMenu(owner, globalPos, {PopupMenuItem{item, kMenuVisualisarCentroCusto}});
}

// Runs one event handler as one user action (asOneAction); an error that reaches it is shown in
// the inconsistency box instead of leaving the event loop.
template <typename F>
void guarded(F &&f)
{
    asOneAction([&] {
        try {
            f();
        } catch (const RunTimeError &error) {
            RetiraAmpulheta();
            MsgInconsistencia(error.description());
        }
    });
}

// The database work of "Gerar" and of the search: each statement runs on a thread of its own
// while the window goes on painting, and the progress bar runs its busy animation. The window takes
// no click or key meanwhile, as during the export: it is not disabled, so its controls keep their
// look and the focus its place. The hourglass shows while the work lives. At the end, clicks and
// keys that arrived meanwhile reach the window while its input is still dropped (the gate's end
// runs the pending events once; taking the hourglass away runs none), rather than acting
// afterwards; the bar's range and value come back.
class LiveWork {
public:
    LiveWork(QWidget *window, QProgressBar *bar) : mGate(window), mBusyBar(bar), mAside(gConexao.get())
    {
        MostraAmpulheta();
    }
    ~LiveWork() { hideHourglass(); }
    LiveWork(const LiveWork &) = delete;
    LiveWork &operator=(const LiveWork &) = delete;

private:
    GatedWork mGate;
    BusyBar mBusyBar;
    StatementsAside mAside;
};

// A failure for want of the connection whose reopen the same press told already (the connection
// routine's error dialog): the press says nothing more of it.
bool toldByTheReopen(const RunTimeError &error)
{
    return error.number() == RunTimeErrorNumber::Fail && gConexao && gConexao->faultTold();
}

QList<QStringList> kindRows(const QList<MovementKind> &kinds)
{
    QList<QStringList> rows;
    for (const MovementKind &kind : kinds)
        rows << QStringList{kind.text, QString::number(kind.code)};
    return rows;
}

// The cells of the grid's current row; false on the header or when there is no current row.
bool currentRowCells(const FlexGridModel &grid, QStringList &cells)
{
    const int row = grid.row();
    if (row < grid.fixedRows() || row >= grid.rows())
        return false;
    cells.clear();
    for (int c = 0; c < grid.cols(); ++c)
        cells << grid.textMatrix(row, c);
    return true;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QCheckBox *makeCheck(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLineEdit *makeEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

ListBox *makeList(QWidget *parent, const QString &name)
{
    auto *list = new ListBox(parent, ListBox::Style::CheckBox);
    list->setObjectName(name);
    return list;
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

CTB_EXP_LANCTO_CONT::CTB_EXP_LANCTO_CONT(QWidget *parent) : QWidget(parent)
{
    setObjectName(kFormName);
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    connectHandlers();
    sInstance = this;
}

CTB_EXP_LANCTO_CONT::~CTB_EXP_LANCTO_CONT() = default;

CTB_EXP_LANCTO_CONT *CTB_EXP_LANCTO_CONT::current()
{
    return sInstance.data();
}

FlexGridModel &CTB_EXP_LANCTO_CONT::reviewGrid() const
{
    return *Flex_Mov_Geral->grid();
}

void CTB_EXP_LANCTO_CONT::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    outer->addWidget(Frame1);
    auto *main = new QVBoxLayout(Frame1);
    main->setContentsMargins(0, 0, 0, 0);

    // Top: the three lists on the left, options, dates, buttons and filter on the right.
    auto *top = new QHBoxLayout;
    main->addLayout(top);

    auto *groups = new QVBoxLayout;
    LblGrpEco = makeLabel(Frame1, QStringLiteral("LblGrpEco"), QStringLiteral("Grupos econômicos cadastrados"));
    LST_GRP_ECO = makeList(Frame1, QStringLiteral("LST_GRP_ECO"));
    LST_GRP_ECO->setToolTip(QStringLiteral("Grupos econômicos cadastrados"));
    groups->addWidget(LblGrpEco);
    groups->addWidget(LST_GRP_ECO);
    top->addLayout(groups, 2);

    auto *branches = new QVBoxLayout;
    CHK_TODAS = makeCheck(Frame1, QStringLiteral("CHK_TODAS"), QStringLiteral("Marcar todas as filiais"));
    LST_FILIAL = makeList(Frame1, QStringLiteral("LST_FILIAL"));
    branches->addWidget(CHK_TODAS);
    branches->addWidget(LST_FILIAL);
    top->addLayout(branches, 2);

    auto *kinds = new QVBoxLayout;
    ChkTodosMovimentos = makeCheck(Frame1, QStringLiteral("ChkTodosMovimentos"),
                                   QStringLiteral("Marcar todos os movimentos para pesquisa"));
    LstMovimento = makeList(Frame1, QStringLiteral("LstMovimento"));
    kinds->addWidget(ChkTodosMovimentos);
    kinds->addWidget(LstMovimento);
    top->addLayout(kinds, 3);

    auto *right = new QVBoxLayout;
    top->addLayout(right, 3);
    CHK_CARREGA_MOV = makeCheck(Frame1, QStringLiteral("CHK_CARREGA_MOV"), QStringLiteral("Carregar todas as movimentações"));
    CHK_CNT_REDUZIDA = makeCheck(Frame1, QStringLiteral("CHK_CNT_REDUZIDA"),
                                 QStringLiteral("Gerar arquivo com Conta Reduzida, ignorar Conta Contábil"));
    CHK_CNT_REDUZIDA->setStyleSheet(QStringLiteral("color: blue"));
    CHK_LAYOUT_SIMPL = makeCheck(Frame1, QStringLiteral("CHK_LAYOUT_SIMPL"), QStringLiteral("Layout Simplificado"));
    CHK_MOV_FINAN = makeCheck(Frame1, QStringLiteral("CHK_MOV_FINAN"), QStringLiteral("Somente Movimentação Financeira"));
    CHK_FECH_CX = makeCheck(Frame1, QStringLiteral("CHK_FECH_CX"), QStringLiteral("Somente Fechamento de Caixa"));
    CHK_GRUPOS_ECON = makeCheck(Frame1, QStringLiteral("CHK_GRUPOS_ECON"),
                                QStringLiteral("Permitir marcar mais de um grupo econômico"));
    CHK_TIPO_PESQ_DT = makeCheck(Frame1, QStringLiteral("CHK_TIPO_PESQ_DT"), QStringLiteral("Pesquisar por data de Geração"));
    CHK_BLOQUEAR_DATAS = makeCheck(Frame1, QStringLiteral("CHK_BLOQUEAR_DATAS"),
                                   QStringLiteral("Bloquear movimentos para a(s) data(s) gerada(s)"));
    CHK_BLOQUEAR_DATAS->setStyleSheet(QStringLiteral("color: red"));
    CHK_MSG = makeCheck(Frame1, QStringLiteral("CHK_MSG"),
                        QStringLiteral("Não mostrar mensagens das contas sem código cadastrado"));
    for (QCheckBox *box : {CHK_CARREGA_MOV, CHK_CNT_REDUZIDA, CHK_LAYOUT_SIMPL, CHK_MOV_FINAN, CHK_FECH_CX,
                           CHK_GRUPOS_ECON, CHK_TIPO_PESQ_DT, CHK_BLOQUEAR_DATAS, CHK_MSG})
        right->addWidget(box);
    // Modes that cannot be entered: nothing ever shows these boxes.
    for (QCheckBox *box : {CHK_MOV_FINAN, CHK_FECH_CX, CHK_GRUPOS_ECON, CHK_TIPO_PESQ_DT, CHK_BLOQUEAR_DATAS})
        box->setVisible(false);

    auto *dates = new QGridLayout;
    right->addLayout(dates);
    MskDtInicial = makeEdit(Frame1, QStringLiteral("MskDtInicial"));
    MskFim = makeEdit(Frame1, QStringLiteral("MskFim"));
    for (QLineEdit *edit : {MskDtInicial, MskFim}) {
        edit->setInputMask(QStringLiteral("99/99/9999;_"));
        edit->setMaximumWidth(110);
    }
    dates->addWidget(makeLabel(Frame1, QStringLiteral("LblDtInicial"), QStringLiteral("Data Inicial")), 0, 0);
    dates->addWidget(makeLabel(Frame1, QStringLiteral("LblDtFinal"), QStringLiteral("Data Final")), 0, 1);
    dates->addWidget(MskDtInicial, 1, 0);
    dates->addWidget(MskFim, 1, 1);
    CMD_GERAR = makeButton(Frame1, QStringLiteral("CMD_GERAR"), QStringLiteral("Gerar"));
    dates->addWidget(CMD_GERAR, 1, 2);

    auto *buttons = new QHBoxLayout;
    right->addLayout(buttons);
    CmdRealizarPesquisa = makeButton(Frame1, QStringLiteral("CmdRealizarPesquisa"), QStringLiteral("Pes&quisar"));
    CmdRealizarPesquisa->setToolTip(
        QStringLiteral("Selecione pelo menos uma  movimentação para Habilitar pesquisa"));
    CMD_IMPRIMIR = makeButton(Frame1, QStringLiteral("CMD_IMPRIMIR"), QStringLiteral("Imprimir"));
    CMDEXPORTAR = makeButton(Frame1, QStringLiteral("CMDEXPORTAR"), QStringLiteral("Gerar arquivo de exportação"));
    CmdCopiar = makeButton(Frame1, QStringLiteral("CmdCopiar"), QStringLiteral("Co&piar"));
    for (QPushButton *button : {CmdRealizarPesquisa, CMD_IMPRIMIR, CMDEXPORTAR, CmdCopiar})
        buttons->addWidget(button);

    // Filter frame.
    auto *filter = new QGroupBox(Frame1);
    filter->setObjectName(QStringLiteral("FrameFiltro"));
    right->addWidget(filter);
    auto *filterGrid = new QGridLayout(filter);
    CboTipoPesq = new QComboBox(filter);
    CboTipoPesq->setObjectName(QStringLiteral("CboTipoPesq"));
    TxtVlrIni = makeEdit(filter, QStringLiteral("TxtVlrIni"));
    TxtVlrFim = makeEdit(filter, QStringLiteral("TxtVlrFim"));
    TxtCtrDupl = makeEdit(filter, QStringLiteral("TxtCtrDupl"));
    TxtCtrDupl->setToolTip(
        QStringLiteral("Somente para contas a pagar e receber -  numero de controle do título"));
    TxtDocto = makeEdit(filter, QStringLiteral("TxtDocto"));
    filterGrid->addWidget(makeLabel(filter, QStringLiteral("LblTipoPesq"), QStringLiteral("Tipo pesquisa")), 0, 0);
    filterGrid->addWidget(makeLabel(filter, QStringLiteral("LblVlrIni"), QStringLiteral("Vlr Lanc. Inicial")), 0, 1);
    filterGrid->addWidget(makeLabel(filter, QStringLiteral("LblVlrFim"), QStringLiteral("Vlr Lanc Final")), 0, 2);
    filterGrid->addWidget(CboTipoPesq, 1, 0);
    filterGrid->addWidget(TxtVlrIni, 1, 1);
    filterGrid->addWidget(TxtVlrFim, 1, 2);
    filterGrid->addWidget(makeLabel(filter, QStringLiteral("LblCtrDupl"), QStringLiteral("Controle Duplicata")), 2, 0);
    filterGrid->addWidget(makeLabel(filter, QStringLiteral("LblDocto"), QStringLiteral("Documento")), 2, 1);
    filterGrid->addWidget(TxtCtrDupl, 3, 0);
    filterGrid->addWidget(TxtDocto, 3, 1);

    auto *company = new QHBoxLayout;
    right->addLayout(company);
    Label1 = makeLabel(Frame1, QStringLiteral("Label1"), QStringLiteral("Código ou Nome da Empresa no Contabil"));
    TXT_EMPRESA = makeEdit(Frame1, QStringLiteral("TXT_EMPRESA"));
    LBL_LOTE_EBS = makeLabel(Frame1, QStringLiteral("LBL_LOTE_EBS"), QStringLiteral("Número Lote"));
    TXT_LOTE_EBS = makeEdit(Frame1, QStringLiteral("TXT_LOTE_EBS"));
    company->addWidget(Label1);
    company->addWidget(TXT_EMPRESA);
    company->addWidget(LBL_LOTE_EBS);
    company->addWidget(TXT_LOTE_EBS);
    right->addStretch(1);

    // The export path.
    auto *path = new QHBoxLayout;
    main->addLayout(path);
    path->addWidget(makeLabel(Frame1, QStringLiteral("LblCaminho"), QStringLiteral("Caminho do arquivo gerado")));
    LBL_CAMINHO = makeLabel(Frame1, QStringLiteral("LBL_CAMINHO"), QStringLiteral("C:\\ExportacaoContabil\\"));
    path->addWidget(LBL_CAMINHO, 1);

    // The two review grids share their place; only Flex_Mov_Geral is ever shown.
    Flex_Mov_Geral = new FlexGrid(Frame1);
    Flex_Mov_Geral->setObjectName(QStringLiteral("Flex_Mov_Geral"));
    Flex_Mov_Dominio = new FlexGrid(Frame1);
    Flex_Mov_Dominio->setObjectName(QStringLiteral("Flex_Mov_Dominio"));
    Flex_Mov_Dominio->setVisible(false);
    setUpReviewGrid(*Flex_Mov_Geral->grid(), Flex_Mov_Geral->font());
    keepAmountInView(Flex_Mov_Geral);
    setUpDominioGrid(*Flex_Mov_Dominio->grid(), Flex_Mov_Dominio->font());
    Flex_Mov_Geral->setMinimumHeight(8 * Flex_Mov_Geral->verticalHeader()->defaultSectionSize());
    main->addWidget(Flex_Mov_Geral, 1);
    main->addWidget(Flex_Mov_Dominio, 1);

    Label7 = makeLabel(Frame1, QStringLiteral("Label7"),
                       QStringLiteral("Para visualizar os valores de Centro de Custo, clique com o Botão direiro do "
                                      "mouse sobre o lançamento"));
    main->addWidget(Label7);

    auto *totals = new QHBoxLayout;
    main->addLayout(totals);
    LblTotCred = makeLabel(Frame1, QStringLiteral("LblTotCred"), QStringLiteral("Total Créditos"));
    LBL_TOTAL_CRED = makeLabel(Frame1, QStringLiteral("LBL_TOTAL_CRED"), QString());
    LblTotDeb = makeLabel(Frame1, QStringLiteral("LblTotDeb"), QStringLiteral("Total Débitos"));
    LBL_TOTAL_DEB = makeLabel(Frame1, QStringLiteral("LBL_TOTAL_DEB"), QString());
    LBL_DIF = makeLabel(Frame1, QStringLiteral("LBL_DIF"), QString());
    for (QLabel *value : {LBL_TOTAL_CRED, LBL_TOTAL_DEB})
        value->setMinimumWidth(120);
    totals->addWidget(LblTotCred);
    totals->addWidget(LBL_TOTAL_CRED);
    totals->addWidget(LblTotDeb);
    totals->addWidget(LBL_TOTAL_DEB);
    totals->addWidget(LBL_DIF);
    totals->addStretch(1);

    auto *status = new QHBoxLayout;
    main->addLayout(status);
    LBL_TEMP = makeLabel(Frame1, QStringLiteral("LBL_TEMP"), QString());
    LBL_STATUS = makeLabel(Frame1, QStringLiteral("LBL_STATUS"), QString());
    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    status->addWidget(LBL_TEMP, 1);
    status->addWidget(LBL_STATUS, 2);
    status->addWidget(ProgressBar1, 1);

    // The two floating panels, hidden until their own operations show them. They float over the
    // window's controls (no layout places them) and are moved to its middle when shown.
    PF_RateioCentroCusto = new QFrame(this);
    PF_RateioCentroCusto->setObjectName(QStringLiteral("PF_RateioCentroCusto"));
    PF_RateioCentroCusto->setFrameShape(QFrame::Panel);
    PF_RateioCentroCusto->setFrameShadow(QFrame::Raised);
    PF_RateioCentroCusto->setAutoFillBackground(true);
    auto *rateio = new QVBoxLayout(PF_RateioCentroCusto);
    auto *rateioTitle = new QHBoxLayout;
    rateioTitle->addWidget(makeLabel(PF_RateioCentroCusto, QStringLiteral("LblRateio"), QStringLiteral("Rateio de centro de custos")), 1);
    CMD_FecharConfigPont = makeButton(PF_RateioCentroCusto, QStringLiteral("CMD_FecharConfigPont"), QStringLiteral("X"));
    CMD_FecharConfigPont->setFixedWidth(24);
    rateioTitle->addWidget(CMD_FecharConfigPont);
    rateio->addLayout(rateioTitle);
    MSHFlexGridCentroCusto = new FlexGrid(PF_RateioCentroCusto);
    MSHFlexGridCentroCusto->setObjectName(QStringLiteral("MSHFlexGridCentroCusto"));
    setUpApportionmentGrid(*MSHFlexGridCentroCusto);
    rateio->addWidget(MSHFlexGridCentroCusto, 1);
    auto *rateioTotal = new QHBoxLayout;
    rateioTotal->addStretch(1);
    rateioTotal->addWidget(makeLabel(PF_RateioCentroCusto, QStringLiteral("Label9"), QStringLiteral("Valor Total:")));
    LBL_TOT_C_CUSTO = makeLabel(PF_RateioCentroCusto, QStringLiteral("LBL_TOT_C_CUSTO"), QStringLiteral("0,00"));
    LBL_TOT_C_CUSTO->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LBL_TOT_C_CUSTO->setFrameShape(QFrame::Box);
    LBL_TOT_C_CUSTO->setMinimumWidth(120);
    {
        QFont bold = LBL_TOT_C_CUSTO->font();
        bold.setBold(true);
        LBL_TOT_C_CUSTO->setFont(bold);
    }
    rateioTotal->addWidget(LBL_TOT_C_CUSTO);
    rateio->addLayout(rateioTotal);
    PF_RateioCentroCusto->setVisible(false);

    PFormImprimir = new QFrame(this);
    PFormImprimir->setObjectName(QStringLiteral("PFormImprimir"));
    PFormImprimir->setFrameShape(QFrame::Panel);
    PFormImprimir->setFrameShadow(QFrame::Raised);
    PFormImprimir->setAutoFillBackground(true);
    auto *print = new QVBoxLayout(PFormImprimir);
    print->addWidget(makeLabel(PFormImprimir, QStringLiteral("LblImprimir"), QStringLiteral("Movimento - Impressão")));
    const QStringList printOptions{QStringLiteral("Movimento contábil"), QStringLiteral("Verificação de movimentos com saldo"),
                                   QStringLiteral("Conferência do lançamento de devolução de vendas")};
    for (int i = 0; i < 3; ++i) {
        optImprimir[i] = new QRadioButton(printOptions.at(i), PFormImprimir);
        optImprimir[i]->setObjectName(QStringLiteral("optImprimir%1").arg(i));
        print->addWidget(optImprimir[i]);
    }
    optImprimir[0]->setChecked(true);
    auto *printButtons = new QHBoxLayout;
    cmdImprimir = makeButton(PFormImprimir, QStringLiteral("cmdImprimir"), QStringLiteral("Imprimir"));
    cmdFecharImprimir = makeButton(PFormImprimir, QStringLiteral("cmdFecharImprimir"), QStringLiteral("Fechar"));
    printButtons->addWidget(cmdImprimir);
    printButtons->addWidget(cmdFecharImprimir);
    print->addLayout(printButtons);
    PFormImprimir->setVisible(false);

    // Buttons whose work needs a search or a generation start disabled.
    for (QPushButton *button : {CmdRealizarPesquisa, CMD_IMPRIMIR, CMDEXPORTAR, CmdCopiar})
        button->setEnabled(false);
    for (QLineEdit *edit : {TxtVlrIni, TxtVlrFim, TxtCtrDupl, TxtDocto})
        edit->setEnabled(false);
}

void CTB_EXP_LANCTO_CONT::connectHandlers()
{
    // The lists' click: the user's click, space bar or arrow key, and a current item set by code.
    connect(LST_GRP_ECO, &ListBox::listClicked, this, [this] { guarded([&] { LST_GRP_ECO_Click(); }); });
    connect(LstMovimento, &ListBox::listClicked, this, [this] { guarded([&] { LstMovimento_Click(); }); });

    // A check box runs its click handling whenever its value changes, by the user or by code.
    auto onToggle = [this](QCheckBox *box, void (CTB_EXP_LANCTO_CONT::*handler)()) {
        connect(box, &QCheckBox::toggled, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    onToggle(CHK_TODAS, &CTB_EXP_LANCTO_CONT::CHK_TODAS_Click);
    onToggle(ChkTodosMovimentos, &CTB_EXP_LANCTO_CONT::ChkTodosMovimentos_Click);
    onToggle(CHK_CNT_REDUZIDA, &CTB_EXP_LANCTO_CONT::CHK_CNT_REDUZIDA_Click);
    onToggle(CHK_CARREGA_MOV, &CTB_EXP_LANCTO_CONT::CHK_CARREGA_MOV_Click);
    onToggle(CHK_LAYOUT_SIMPL, &CTB_EXP_LANCTO_CONT::CHK_LAYOUT_SIMPL_Click);
    onToggle(CHK_FECH_CX, &CTB_EXP_LANCTO_CONT::CHK_FECH_CX_Click);
    onToggle(CHK_MOV_FINAN, &CTB_EXP_LANCTO_CONT::CHK_MOV_FINAN_Click);

    connect(CboTipoPesq, &QComboBox::currentIndexChanged, this, [this] { guarded([&] { CboTipoPesq_Click(); }); });
    connect(CMD_GERAR, &QPushButton::clicked, this, [this] { guarded([&] { CMD_GERAR_Click(); }); });
    connect(CmdRealizarPesquisa, &QPushButton::clicked, this,
            [this] { guarded([&] { CmdRealizarPesquisa_Click(); }); });
    connect(Flex_Mov_Geral, &QAbstractItemView::clicked, this, [this] { guarded([&] { Flex_Mov_Geral_Click(); }); });
    connect(Flex_Mov_Dominio, &QAbstractItemView::clicked, this,
            [this] { guarded([&] { Flex_Mov_Dominio_Click(); }); });
    Flex_Mov_Geral->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Flex_Mov_Geral, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QPoint global = Flex_Mov_Geral->viewport()->mapToGlobal(pos);
        guarded([&] { Flex_Mov_Geral_MouseDown(global); });
    });
    connect(CMDEXPORTAR, &QPushButton::clicked, this, [this] { guarded([&] { CMDEXPORTAR_Click(); }); });
    connect(CmdCopiar, &QPushButton::clicked, this, [this] { guarded([&] { CmdCopiar_Click(); }); });
    connect(CMD_IMPRIMIR, &QPushButton::clicked, this, [this] { guarded([&] { Imprimir(); }); });
    connect(cmdImprimir, &QPushButton::clicked, this, [this] { guarded([&] { cmdImprimir_Click(); }); });
    connect(cmdFecharImprimir, &QPushButton::clicked, PFormImprimir, &QWidget::hide);
    connect(CMD_FecharConfigPont, &QPushButton::clicked, this,
            [this] { guarded([&] { CMD_FecharConfigPont_Click(); }); });

    for (QLineEdit *edit : {MskDtInicial, MskFim, TxtCtrDupl, TxtDocto, TxtVlrIni, TxtVlrFim}) {
        edit->installEventFilter(this);
        selectTextOnEntry(edit);
    }

    // Key preview: typed letters become upper case and Enter moves on (Form_KeyPress); the
    // value and title boxes then take only digits, comma, point and backspace.
    mKeyPreview = new KeyPreview(this, [this](QWidget *target, qint16 &keyAscii) {
        TrataTeclaPressionada(keyAscii, 0);
        if (keyAscii != 0 && (target == TxtCtrDupl || target == TxtVlrIni || target == TxtVlrFim))
            ValidaTeclaNumerica(keyAscii, 0);
    });
}

bool CTB_EXP_LANCTO_CONT::eventFilter(QObject *watched, QEvent *event)
{
    // The entry and exit handlers run when the focus moves from one box to another, not when it
    // passes through the window, its frame or another window and comes back.
    if (gotFocusFromControl(event)) {
        if (watched == MskFim)
            guarded([&] { MskFim_GotFocus(); });
        else if (auto *edit = qobject_cast<QLineEdit *>(watched))
            SelecionaTexto(edit);
    } else if (lostFocusToControl(event) && watched == MskDtInicial) {
        guarded([&] { MskDtInicial_LostFocus(); });
    }
    return QWidget::eventFilter(watched, event);
}

void CTB_EXP_LANCTO_CONT::closeEvent(QCloseEvent *event)
{
    // A generation, search, export or copy that lets the screen repaint may see a close arrive
    // (the program's own as the window manager's): the window stays until the work has ended.
    if (busy()) {
        event->ignore();
        return;
    }
    // Form_Unload: the instance goes with the window, so the next opening builds a new one.
    if (sInstance == this)
        sInstance = nullptr;
    event->accept();
}

// ---- opening, loading and reset ------------------------------------------------------------

CTB_EXP_LANCTO_CONT *CTB_EXP_LANCTO_CONT::showWindow()
{
    // Opening the window, the main frame's load with it, is one user action.
    const ReopenOnce oneReopen;
    if (!sInstance) {
        auto *window = new CTB_EXP_LANCTO_CONT;
        QMdiSubWindow *sub = MDI_MENU::instance().addChildWindow(window);
        // A fixed-size child window without minimise and maximise boxes.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Its size: what its controls ask, within the frame's work area; the review grid takes
        // the height that is left.
        MDI_MENU::instance().fitChildWindow(sub);
        QPointer<CTB_EXP_LANCTO_CONT> guard(window);
        onWindowActivation(window, [window] { window->Form_Activate(); });
        guarded([&] { window->Form_Load(); });
        if (!guard || sInstance != window)
            return nullptr;
    }
    CTB_EXP_LANCTO_CONT *window = sInstance.data();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        sub->show();
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    window->show();
    return window;
}

void CTB_EXP_LANCTO_CONT::Form_Load()
{
    // The window opens in the top-left corner of the main frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->move(0, 0);
    else
        move(0, 0);
    // Opens the connection when it is closed; its result is not looked at.
    if (gConexao)
        ConectaBanco(*gConexao);
    // The window's row in the form registry.
    RegistraFormulario(this, QString(), false);
    // No branches and no totals until a group is chosen.
    LST_FILIAL->clearList();
    LBL_TOTAL_CRED->clear();
    LBL_TOTAL_DEB->clear();
    // The user's active economic groups, none ticked.
    CarregaGruposEconomicos(*LST_GRP_ECO, gCdUsuario, false, QString(), false);
    // Everything else starts from the reset.
    Limpar();
    // A user without the right to open the window is told so and the window closes.
    if (!VerificaPermissaoUsuario(gCdUsuario, AcaoPermissao::Abrir, kFormName)) {
        MsgAdvertencia(QStringLiteral("Usuário não autorizado!"));
        Fechar();
    }
}

void CTB_EXP_LANCTO_CONT::Form_Activate()
{
    HabilitaBarraFerramentas(mModoAcao);
}

void CTB_EXP_LANCTO_CONT::Fechar()
{
    // As a close from the frame: not while a long action holds the window.
    if (busy())
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (sInstance == this)
            sInstance = nullptr;
        sub->close();
        return;
    }
    close();
}

void CTB_EXP_LANCTO_CONT::Limpar()
{
    // The company box and the EBS batch are not used by the Zembravel export.
    TXT_EMPRESA->setEnabled(false);
    Label1->setEnabled(false);
    LBL_LOTE_EBS->setVisible(false);
    TXT_LOTE_EBS->setVisible(false);
    // Technical columns hidden in both grids.
    for (int c : hiddenReviewColumns())
        Flex_Mov_Geral->grid()->setColWidth(c, 0);
    for (int c : hiddenDominioColumns())
        Flex_Mov_Dominio->grid()->setColWidth(c, 0);
    CmdCopiar->setEnabled(false);
    // Nothing to search, print, export or copy until kinds are listed and a search has run.
    CHK_BLOQUEAR_DATAS->setChecked(true);
    CMDEXPORTAR->setEnabled(false);
    CMD_IMPRIMIR->setEnabled(false);
    CmdRealizarPesquisa->setEnabled(false);
    ChkTodosMovimentos->setChecked(false);
    LstMovimento->clearList();
    // The comparisons, "<Não definido>" chosen.
    {
        const QSignalBlocker block(CboTipoPesq);
        CboTipoPesq->clear();
        CboTipoPesq->addItems(comparisonItems());
        CboTipoPesq->setCurrentIndex(TipoPesquisaValor::NaoDefinido);
    }
    // Empty filter boxes, enabled as the chosen comparison says.
    TxtVlrFim->clear();
    TxtVlrIni->clear();
    TxtCtrDupl->clear();
    TxtDocto->clear();
    CboTipoPesq_Click();
    // Status texts cleared; the apportionment total back to zero.
    LBL_STATUS->clear();
    LBL_TEMP->clear();
    LBL_DIF->clear();
    LBL_TOT_C_CUSTO->setText(QStringLiteral("0,00"));
    CHK_TIPO_PESQ_DT->setChecked(false);
    // The export folder, created when missing.
    mCaminhoExportacao = QStringLiteral("c:\\ExportacaoContabil");
    const QString folder = Paths::localPath(mCaminhoExportacao);
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    // The path label shows the folder in its Windows form; only the review grid is shown.
    LBL_CAMINHO->setText(QStringLiteral("C:\\ExportacaoContabil\\"));
    Flex_Mov_Geral->setVisible(true);
    Flex_Mov_Dominio->setVisible(false);
    setWindowTitle(kCaption);
    // No branch ticked.
    MarcaTodosLista(*LST_FILIAL, false);
    // The user's saved choice of the reduced account; setting it runs its click handling.
    const QString saved = BuscaConfiguracaoUsuario(gCdUsuario, kFormName, QStringLiteral("CHK_CNT_REDUZIDA"));
    bool numeric = false;
    const double value = Regional::parseNumber(saved, &numeric);
    CHK_CNT_REDUZIDA->setChecked(numeric && value != 0);
    // The fixed table of kinds.
    CarregarListaMovimentos();
    ProgressBar1->setValue(0);
}

// ---- selection -----------------------------------------------------------------------------

QList<qint32> CTB_EXP_LANCTO_CONT::tickedCodes(const ListBox &list) const
{
    QList<qint32> codes;
    for (int i = 0; i < list.listCount(); ++i)
        if (list.selected(i))
            codes << list.itemData(i);
    return codes;
}

int CTB_EXP_LANCTO_CONT::tickedCount(const ListBox &list) const
{
    int count = 0;
    for (int i = 0; i < list.listCount(); ++i)
        if (list.selected(i))
            ++count;
    return count;
}

void CTB_EXP_LANCTO_CONT::emptyGrid(FlexGrid *grid)
{
    // The emptying moves the grid's current cell up to its blank row, which must not scroll the
    // grid to that cell's column: the grid goes on showing the columns it showed.
    const int shown = grid->horizontalScrollBar()->value();
    LimpaGrid(*grid, 0);
    grid->horizontalScrollBar()->setValue(shown);
}

void CTB_EXP_LANCTO_CONT::clearGridsAndTotals()
{
    emptyGrid(Flex_Mov_Geral);
    emptyGrid(Flex_Mov_Dominio);
    LBL_TOTAL_CRED->clear();
    LBL_TOTAL_DEB->clear();
}

void CTB_EXP_LANCTO_CONT::LST_GRP_ECO_Click()
{
    if (busy())
        return;
    if (!CHK_GRUPOS_ECON->isChecked()) {
        // A single choice: other ticked groups are unticked.
        const int current = LST_GRP_ECO->listIndex();
        if (current >= 0)
            DesmarcaOutrosItensLista(*LST_GRP_ECO, current);
    }
    // Every click empties the grids and the totals.
    clearGridsAndTotals();
    const QString codes = MontaListaSelecionados(*LST_GRP_ECO, true);
    if (CHK_GRUPOS_ECON->isChecked()) {
        if (codes.isEmpty()) {
            LST_FILIAL->clearList();
            CHK_TODAS->setChecked(false);
            return;
        }
        FiltrosListaFiliais filtros;
        filtros.selecionado = true;
        filtros.listaGrpEcon = codes;
        CarregaListaFiliais(*LST_FILIAL, filtros);
        CHK_TODAS->setChecked(true);
        return;
    }
    // The chosen code; 0 when no group is ticked. The same group again changes nothing more.
    const qint32 code = codes.isEmpty() ? 0 : codes.toInt();
    if (code == mCdGrpEcon)
        return;
    // No group: no branches.
    mCdGrpEcon = code;
    if (mCdGrpEcon <= 0) {
        LST_FILIAL->clearList();
        CHK_TODAS->setChecked(false);
        return;
    }
    // The group's branches the user may see, all ticked.
    CarregaListaFiliais(*LST_FILIAL, qint16(mCdGrpEcon), true);
    CHK_TODAS->setChecked(true);
}

void CTB_EXP_LANCTO_CONT::LstMovimento_Click()
{
    if (busy())
        return;
    CmdRealizarPesquisa->setEnabled(LstMovimento->listCount() > 0);
}

void CTB_EXP_LANCTO_CONT::CHK_TODAS_Click()
{
    try {
        MarcaTodosLista(*LST_FILIAL, CHK_TODAS->isChecked());
    } catch (const RunTimeError &) {
        // Errors of the select-all are ignored.
    }
}

void CTB_EXP_LANCTO_CONT::ChkTodosMovimentos_Click()
{
    try {
        MarcaTodosLista(*LstMovimento, ChkTodosMovimentos->isChecked());
    } catch (const RunTimeError &) {
        // Errors of the select-all are ignored.
    }
}

void CTB_EXP_LANCTO_CONT::CHK_CNT_REDUZIDA_Click()
{
    GravaConfiguracaoUsuario(gCdUsuario, kFormName, QStringLiteral("CHK_CNT_REDUZIDA"),
                             CHK_CNT_REDUZIDA->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void CTB_EXP_LANCTO_CONT::CHK_CARREGA_MOV_Click()
{
    if (CHK_CARREGA_MOV->isChecked()) {
        CarregarListaMovimentos();
        CHK_FECH_CX->setChecked(false);
        CHK_MOV_FINAN->setChecked(false);
        return;
    }
    if (RegionalFormat::parseShortDate(maskedText(MskDtInicial)).isValid())
        CarregarMovimentosGerados();
}

void CTB_EXP_LANCTO_CONT::CHK_LAYOUT_SIMPL_Click()
{
    const QList<QCheckBox *> boxes{CHK_CARREGA_MOV, CHK_CNT_REDUZIDA, CHK_MOV_FINAN, CHK_FECH_CX};
    if (CHK_LAYOUT_SIMPL->isChecked()) {
        for (QCheckBox *box : boxes)
            box->setChecked(false);
        for (QCheckBox *box : boxes)
            box->setEnabled(false);
    } else {
        for (QCheckBox *box : boxes)
            box->setEnabled(true);
    }
}

void CTB_EXP_LANCTO_CONT::CHK_FECH_CX_Click()
{
    if (CHK_FECH_CX->isChecked()) {
        CHK_MOV_FINAN->setChecked(false);
        CHK_CARREGA_MOV->setChecked(false);
        ChkTodosMovimentos->setChecked(false);
        CarregaListaArray(*LstMovimento, kindRows(MovementKinds::cashClosingList()), false);
        return;
    }
    CarregarListaMovimentos();
}

void CTB_EXP_LANCTO_CONT::CHK_MOV_FINAN_Click()
{
    if (CHK_MOV_FINAN->isChecked()) {
        CHK_FECH_CX->setChecked(false);
        CHK_CARREGA_MOV->setChecked(false);
        ChkTodosMovimentos->setChecked(false);
        CarregaListaArray(*LstMovimento, kindRows(MovementKinds::financialList()), false);
        return;
    }
    CarregarListaMovimentos();
}

void CTB_EXP_LANCTO_CONT::CarregarListaMovimentos()
{
    CarregaListaArray(*LstMovimento, kindRows(MovementKinds::fixedTable()), false);
}

void CTB_EXP_LANCTO_CONT::MskDtInicial_LostFocus()
{
    const QDate date = RegionalFormat::parseShortDate(maskedText(MskDtInicial));
    if (date.isValid())
        MskDtInicial->setText(RegionalFormat::shortDate(date));
}

void CTB_EXP_LANCTO_CONT::MskFim_GotFocus()
{
    SelecionaTexto(MskFim);
    if (RegionalFormat::parseShortDate(maskedText(MskDtInicial)).isValid())
        MskFim->setText(MskDtInicial->text());
}

void CTB_EXP_LANCTO_CONT::CboTipoPesq_Click()
{
    const FilterBoxesEnabled enabled = enabledBoxes(CboTipoPesq->currentIndex());
    TxtVlrIni->setEnabled(enabled.vlrIni);
    TxtVlrFim->setEnabled(enabled.vlrFim);
    TxtCtrDupl->setEnabled(enabled.ctrDupl);
    TxtDocto->setEnabled(enabled.docto);
}

FilterBoxes CTB_EXP_LANCTO_CONT::filterBoxes() const
{
    FilterBoxes boxes;
    boxes.comparison = CboTipoPesq->currentIndex();
    boxes.vlrIni = TxtVlrIni->text();
    boxes.vlrFim = TxtVlrFim->text();
    boxes.ctrDupl = TxtCtrDupl->text();
    boxes.docto = TxtDocto->text();
    return boxes;
}

bool CTB_EXP_LANCTO_CONT::MontarFiltroValores(qint16 aspasNrDp)
{
    mFiltroValores.clear();
    const FilterCondition condition = ::MontarFiltroValores(filterBoxes(), aspasNrDp);
    if (!condition.ok()) {
        MsgAdvertencia(filterProblemMessage(condition.problem));
        return false;
    }
    mFiltroValores = condition.text;
    return true;
}

// ---- generation ----------------------------------------------------------------------------

bool CTB_EXP_LANCTO_CONT::busy() const
{
    return gatedWorkHolds(this);
}

void CTB_EXP_LANCTO_CONT::CMD_GERAR_Click()
{
    GerarRegistros();
}

bool CTB_EXP_LANCTO_CONT::ValidarFiltrosGeracao()
{
    const GenerationCheck check = ::ValidarFiltrosGeracao(tickedCount(*LST_FILIAL), maskedText(MskDtInicial));
    if (check == GenerationCheck::NoBranch) {
        MsgInformacao(msgInformeUmaFilial());
        MarcaTodosLista(*LST_FILIAL, false);
        SetaFoco(LST_FILIAL);
        return false;
    }
    // A start date that is no date (or typed in part) is told, not passed over in silence.
    if (check == GenerationCheck::InvalidStartDate) {
        MsgInformacao(QStringLiteral("Data inicial inválida!"));
        SetaFoco(MskDtInicial);
        return false;
    }
    return check == GenerationCheck::Ok;
}

void CTB_EXP_LANCTO_CONT::GerarRegistros()
{
    if (busy())
        return;
    // A new generation starts without the company, the batch, the export and the difference.
    TXT_EMPRESA->clear();
    TXT_LOTE_EBS->clear();
    CMDEXPORTAR->setEnabled(false);
    LBL_DIF->clear();
    // A branch and a valid start date are needed; the check shows its own message.
    bool mayRun = false;
    try {
        mayRun = ValidarFiltrosGeracao();
    } catch (const RunTimeError &) {
        mayRun = false;
    }
    if (!mayRun)
        return;
    // The database file the generation begins on: it does not go on in another.
    const DatabaseFileMark arquivoDados = gConexao ? DatabaseFileMark(*gConexao) : DatabaseFileMark();
    // Nothing else may be clicked until the generation has ended (the gate of LiveWork).
    QString failure;
    std::optional<LiveWork> live(std::in_place, this, ProgressBar1);
    // The database's error, whose text goes only under the box's details.
    std::optional<RunTimeError> failureError;
    // The server's time at the start, for the elapsed-time label.
    const QTime start = generationClock();
    try {
        // The previous search's grid goes; the kind list shows the generated kinds afterwards.
        clearGridsAndTotals();
        CHK_CARREGA_MOV->setChecked(false);
    } catch (const RunTimeError &error) {
        failure = error.description();
        failureError = error;
    }
    // The start time, then the status text while the procedure runs.
    LBL_TEMP->setText(generationStartLabel(start));
    PaintPump::runOnce();
    LBL_STATUS->setText(generationStatusText());
    // The procedure, prepared, with its four arguments, without a time-out.
    const GenerationCall call =
        buildGenerationCall(gCdEmp, tickedCodes(*LST_FILIAL), maskedText(MskDtInicial), maskedText(MskFim));
    // While the call waits for another clerk's run of the same branches, the status says so.
    GenerationRun run;
    {
        const GenerationWaitWatch watch(gConexao ? gConexao->target() : ConnectionTarget(),
                                        call.ok() ? postgresBackend(gConexao.get()) : 0);
        QTimer notice;
        notice.setInterval(100);
        connect(&notice, &QTimer::timeout, this, [&] {
            const QString status = watch.waiting() ? generationWaitingText() : generationStatusText();
            if (LBL_STATUS->text() != status)
                LBL_STATUS->setText(status);
        });
        notice.start();
        run = runGenerationCall(gConexao.get(), call, arquivoDados);
    }
    if (!run.ran) {
        failure = run.failure;
        failureError = run.error;
    }
    // The kinds the period now holds; after a failed call the list is emptied rather than
    // showing what an earlier generation left.
    if (run.ran) {
        try {
            CarregarMovimentosGerados();
        } catch (const RunTimeError &error) {
            failure = error.description();
            failureError = error;
        }
    }
    if (!failure.isEmpty()) {
        LstMovimento->clearList();
    }
    CmdRealizarPesquisa->setEnabled(LstMovimento->listCount() > 0);
    // The time the generation took.
    const QTime end = generationClock();
    LBL_TEMP->setText(generationElapsedLabel(start, end));
    LBL_STATUS->clear();
    // From now on the main frame's toolbar shows the generated state.
    mModoAcao = 6;
    live.reset();
    SetaFoco(LST_FILIAL);
    if (failureError && toldByTheReopen(*failureError))
        return;
    if (failureError)
        MsgFalha(msgGeracaoNaoRealizada(), *failureError);
    else if (!failure.isEmpty())
        MsgInconsistencia(generationFailureMessage(failure));
}

void CTB_EXP_LANCTO_CONT::CarregarMovimentosGerados()
{
    // The list is refilled from the work table below.
    LstMovimento->clearList();
    // The period and the ticked branches.
    const QList<qint32> filiais = tickedCodes(*LST_FILIAL);
    QString condition = generatedRowsCondition(FormataDataSQL(MskDtInicial->text()), FormataDataSQL(MskFim->text()),
                                               filiais);
    // The period's rows are stamped with the program's name.
    stampGeneratedRows(condition);
    // The hidden modes' kind groups.
    condition += kindModeCondition(CHK_FECH_CX->isChecked(), CHK_MOV_FINAN->isChecked());
    // The kinds present, each once.
    gStrTabelas = generatedKindsTable();
    gStrCriterio = condition;
    gStrOrdem = generatedKindsOrder();
    CarregaListaSQL(*LstMovimento, generatedKindsTable(), generatedKindsTextColumn(), generatedKindsCodeColumn(),
                    condition, generatedKindsOrder(), false, false, false);
    // Listed kinds start unticked; a search needs at least one in the list.
    ChkTodosMovimentos->setChecked(false);
    CmdRealizarPesquisa->setEnabled(LstMovimento->listCount() > 0);
}

// ---- search --------------------------------------------------------------------------------

void CTB_EXP_LANCTO_CONT::CmdRealizarPesquisa_Click()
{
    if (busy())
        return;
    QString failure;
    {
        const LiveWork live(this, ProgressBar1);
        try {
            PesquisarLancamentos();
        } catch (const RunTimeError &error) {
            if (!toldByTheReopen(error))
                failure = error.description();
        }
    }
    if (!failure.isEmpty())
        MsgInconsistencia(failure);
}

void CTB_EXP_LANCTO_CONT::startSearchResult(ExportSearchKind kind)
{
    mRsMovimento = std::make_unique<Recordset>();
    mLastSearch = ExportSearchSelection();
    mLastSearchKind = kind;
    mLastTotals = ReviewTable();
    CmdCopiar->setEnabled(false);
    CMD_IMPRIMIR->setEnabled(false);
    CMDEXPORTAR->setEnabled(false);
}

void CTB_EXP_LANCTO_CONT::PesquisarLancamentos()
{
    startSearchResult(ExportSearchKind::Ordinary);
    // The cleared grids and totals show before the statement runs.
    clearGridsAndTotals();
    LBL_DIF->clear();
    PaintPump::runOnce();
    // A branch and a kind must be ticked.
    SearchSelection selection;
    selection.filiais = tickedCodes(*LST_FILIAL);
    selection.movimentos = tickedCodes(*LstMovimento);
    const QString message = searchSelectionMessage(selection);
    if (!message.isEmpty()) {
        MsgAdvertencia(message);
        SetaFoco(LstMovimento);
        return;
    }
    // Searching the sales also searches their card receipts.
    MarcarMovimentosVinculados();
    // The statement, its branch-to-group join kept to the chosen group.
    selection = searchSelection();
    const FilterBoxes boxes = filterBoxes();
    const SearchStatement statement = buildSearchStatement(selection, boxes);
    if (!statement.ok()) {
        MsgAdvertencia(filterProblemMessage(statement.problem));
        switch (statement.problem) {
        case FilterProblem::VlrIni:
            SetaFoco(TxtVlrIni);
            break;
        case FilterProblem::VlrFim:
            SetaFoco(TxtVlrFim);
            break;
        case FilterProblem::CtrDupl:
            SetaFoco(TxtCtrDupl);
            break;
        case FilterProblem::None:
            break;
        }
        return;
    }
    rememberSearch(selection, boxes, statement.text);

    // A month of rows: read as one stream where the server allows it (DbConnection::setBulkReads).
    BulkReads bulk(gConexao.get());
    const bool found = AbreRecordset(*mRsMovimento, QString(), QString(), QString(), QString(), false, true,
                                     statement.text, false);
    // A read that failed says so; the window stays empty.
    if (!found && lastRecordsetOpenFailed()) {
        reportFailedRead(msgLeituraLancamentosFalhou());
        return;
    }
    // No rows: the message, and the window stays empty.
    if (!found || !mRsMovimento->isOpen() || mRsMovimento->recordCount() == 0) {
        MsgRegistroNaoLocalizado();
        return;
    }
    // The grid: entry rows, day subtotals, credit rows painted through the model.
    showSearchResult(fillReviewGrid(*Flex_Mov_Geral->grid(), *mRsMovimento));
}

void CTB_EXP_LANCTO_CONT::rememberSearch(const SearchSelection &selection, const FilterBoxes &boxes,
                                         const QString &sql)
{
    mLastSearch.done = true;
    mLastSearch.dataInicial = MskDtInicial->text();
    mLastSearch.dataFinal = MskFim->text();
    mLastSearch.dataInicialLiteral = selection.dataInicialLiteral;
    mLastSearch.dataFinalLiteral = selection.dataFinalLiteral;
    mLastSearch.cdGrpEcon = mCdGrpEcon;
    if (LST_GRP_ECO->listIndex() >= 0)
        mLastSearch.nomeGrupo = LST_GRP_ECO->entryText(LST_GRP_ECO->listIndex());
    mLastSearch.filiais = selection.filiais;
    mLastSearch.movimentos = selection.movimentos;
    mLastSearch.filtro = boxes;
    mLastSearch.sql = sql;
    if (gConexao)
        mLastSearch.arquivoDados = DatabaseFileMark(*gConexao);
}

void CTB_EXP_LANCTO_CONT::showSearchResult(const ReviewTable &totals)
{
    mLastTotals = totals;
    mRsMovimento->moveLast();
    mRsMovimento->moveNext();
    CMD_IMPRIMIR->setEnabled(true);
    CMDEXPORTAR->setEnabled(true);
    CmdCopiar->setEnabled(true);
    // Exact totals and their difference.
    LBL_TOTAL_CRED->setText(mLastTotals.totalCreditoText);
    LBL_TOTAL_DEB->setText(mLastTotals.totalDebitoText);
    LBL_DIF->setText(mLastTotals.diferencaText);
}

void CTB_EXP_LANCTO_CONT::MarcarMovimentosVinculados()
{
    if (ChkTodosMovimentos->isChecked() || LstMovimento->listCount() == 0)
        return;
    QList<qint32> codes;
    QList<bool> ticked;
    for (int i = 0; i < LstMovimento->listCount(); ++i) {
        codes << LstMovimento->itemData(i);
        ticked << LstMovimento->selected(i);
    }
    const QList<bool> withLinked = MovementKinds::withLinkedKinds(codes, ticked, false);
    for (int i = 0; i < withLinked.size(); ++i)
        if (withLinked.at(i) && !ticked.at(i))
            LstMovimento->setSelected(i, true);
}

void CTB_EXP_LANCTO_CONT::DestacarLancamentosCredito()
{
    ::DestacarLancamentosCredito(*Flex_Mov_Geral->grid());
}

void CTB_EXP_LANCTO_CONT::Flex_Mov_Geral_Click()
{
    const FlexGridModel &grid = *Flex_Mov_Geral->grid();
    if (grid.row() >= 0 && grid.row() < grid.rows())
        LBL_STATUS->setText(grid.textMatrix(grid.row(), ReviewCol::Historico));
}

void CTB_EXP_LANCTO_CONT::Flex_Mov_Dominio_Click()
{
    const FlexGridModel &grid = *Flex_Mov_Dominio->grid();
    if (grid.row() >= 0 && grid.row() < grid.rows() && grid.cols() > 7)
        LBL_STATUS->setText(grid.textMatrix(grid.row(), 7));
}

// ---- export, copy and the apportionment panel -----------------------------------------------

void CTB_EXP_LANCTO_CONT::showFloatingPanel(QFrame *panel)
{
    panel->adjustSize();
    const QSize size = panel->sizeHint().boundedTo(this->size());
    panel->resize(size.expandedTo(panel->minimumSizeHint()));
    panel->move(std::max(0, (width() - panel->width()) / 2), std::max(0, (height() - panel->height()) / 2));
    panel->show();
    panel->raise();
}

void CTB_EXP_LANCTO_CONT::CMDEXPORTAR_Click()
{
    if (busy())
        return;
    // Nothing else in the window may be clicked or typed into until the export has ended; the
    // writers' loops keep the screen painted and the progress bar moving meanwhile. The window is
    // not disabled: its controls keep their look and the focus its place, and no repaint of the
    // whole window starts or ends the export. The writers' message boxes take input as always.
    // The company box gets the focus it is given once the window takes input again.
    bool focoEmpresa = false;
    struct EndWork {
        CTB_EXP_LANCTO_CONT *w;
        bool &focoEmpresa;
        std::optional<GatedWork> gate;
        // The file an export replaces is freed once the click has ended (after the lock's
        // transaction), not beside it.
        ReplacedFilesKept replacedFiles;
        ~EndWork()
        {
            // Clicks and keys that arrived while the loops let only paint and timer events run
            // reach the window when the gate ends, while it still drops them, rather than acting
            // afterwards. The gate's end is the one pass of the pending events: taking the
            // hourglass away before it runs none.
            hideHourglass();
            gate.reset();
            if (focoEmpresa)
                SetaFoco(w->TXT_EMPRESA);
        }
    } endWork{this, focoEmpresa, std::nullopt, {}};
    endWork.gate.emplace(this);
    MostraAmpulheta();
    // Every statement of the export (the setting reads, Zembravel's shares, the simplified
    // layout's procedures, the further layouts' reads, the lock) runs on the statements' thread
    // while the window paints, as during "Gerar" and the search. It ends before the gate does.
    const StatementsAside aside(gConexao.get());
    // The lock's wait for rows another clerk holds is said on the status line while it lasts.
    struct WaitCaption {
        QLabel *status;
        QString before;
        ExportLockWaitCaption previous;
        ~WaitCaption() { setExportLockWaitCaption(std::move(previous)); }
    } waitCaption{LBL_STATUS, {}, {}};
    waitCaption.previous = setExportLockWaitCaption([&waitCaption](const QString &caption) {
        if (!caption.isEmpty())
            waitCaption.before = waitCaption.status->text();
        waitCaption.status->setText(caption.isEmpty() ? waitCaption.before : caption);
    });

    // The period and the group are the last search's: the date boxes may have changed since.
    ExportRequest request;
    request.caminhoAtual = LBL_CAMINHO->text();
    request.layoutSimplificado = CHK_LAYOUT_SIMPL->isChecked();
    request.dataInicial = mLastSearch.dataInicial;
    request.dataFinal = mLastSearch.dataFinal;
    request.nomeGrupo = mLastSearch.nomeGrupo;
    request.cdGrpEcon = mLastSearch.cdGrpEcon;
    request.fechamentoCaixa = CHK_FECH_CX->isChecked();
    request.movimentoFinanceiro = CHK_MOV_FINAN->isChecked();
    request.empresaContabil = TXT_EMPRESA->text();
    request.pesquisa = mLastSearchKind;
    request.arquivoDados = mLastSearch.arquivoDados;

    const auto pump = std::make_shared<PaintPump>();
    // The writers report every row; the bar is set only when what it shows changes.
    const ExportProgress progress = progressBarCallback(ProgressBar1, pump);

    ExportCalls calls;
    calls.setCaminho = [this](const QString &text) { LBL_CAMINHO->setText(text); };
    calls.focoEmpresa = [&focoEmpresa] { focoEmpresa = true; };
    calls.zembravel = [this, progress] {
        ZembravelOptions options;
        options.caminho = LBL_CAMINHO->text();
        options.dataFinal = mLastSearch.dataFinal;
        options.contaReduzida = CHK_CNT_REDUZIDA->isChecked();
        options.semAvisoContaZerada = CHK_MSG->isChecked();
        ExportedItems exportados{mDatasExportadas, mFiliaisExportadas};
        // The collections keep what the writer recorded even when the lock raises afterwards.
        struct KeepItems {
            CTB_EXP_LANCTO_CONT *w;
            ExportedItems &items;
            ~KeepItems()
            {
                w->mDatasExportadas = items.datas;
                w->mFiliaisExportadas = items.filiais;
            }
        } keep{this, exportados};
        ExportarLayoutZembravel(FlexGridCells(*Flex_Mov_Geral->grid()), options, exportados, progress);
    };
    calls.simplificado = [this, progress] {
        SimplifiedOptions options;
        options.caminho = LBL_CAMINHO->text();
        for (qint32 code : tickedCodes(*LstMovimento))
            options.movimentos << code;
        for (qint32 code : tickedCodes(*LST_FILIAL))
            options.filiais << code;
        options.dataInicial = mLastSearch.dataInicial;
        options.dataFinal = mLastSearch.dataFinal;
        ExportarLayoutSimplificado(options, mSql, progress);
    };
    // The grid's reader lives as long as the click; each further writer gets the state of the
    // window once the file name is in LBL_CAMINHO.
    const FlexGridCells gridCells(*Flex_Mov_Geral->grid());
    calls.layoutRun = [this, progress, pump, &gridCells] {
        LayoutRun run;
        run.caminho = LBL_CAMINHO->text();
        run.movimento = &mRsMovimento;
        run.grid = &gridCells;
        run.contaReduzida = CHK_CNT_REDUZIDA->isChecked();
        run.semAvisoContaZerada = CHK_MSG->isChecked();
        run.fechamentoCaixa = CHK_FECH_CX->isChecked();
        run.movimentoFinanceiro = CHK_MOV_FINAN->isChecked();
        run.empresaContabil = TXT_EMPRESA->text();
        run.dataInicial = mLastSearch.dataInicial;
        run.dataFinal = mLastSearch.dataFinal;
        run.cdGrpEcon = mLastSearch.cdGrpEcon;
        run.multiFilial = mLastSearch.filiais.size() > 1;
        run.totalCredito = LBL_TOTAL_CRED->text();
        run.datasExportadas = &mDatasExportadas;
        run.filiaisExportadas = &mFiliaisExportadas;
        run.progress = progress;
        run.filtro = mLastSearch.filtro;
        // A pass's caption is shown before the pass's long step, whatever the pump's interval.
        run.status = [this](const QString &caption) {
            LBL_STATUS->setText(caption);
            LBL_STATUS->setVisible(true);
            PaintPump::runOnce();
        };
        run.arquivoProsoft = [this](bool open) {
            mArquivoProsoft = open ? 1 : 0;
            mGerandoProsoft = open;
        };
        return run;
    };
    exportarArquivoContabil(request, calls);
}

void CTB_EXP_LANCTO_CONT::CmdCopiar_Click()
{
    CopiarGridMovimento(*Flex_Mov_Geral->grid());
}

void CTB_EXP_LANCTO_CONT::Flex_Mov_Geral_MouseDown(const QPoint &globalPos)
{
    QStringList cells;
    if (!currentRowCells(*Flex_Mov_Geral->grid(), cells) || !isApportionedRow(cells))
        return;
    TratarOpcaoMenuCentroCusto(runContextMenu(this, globalPos, menuVisualisarCentroCusto()));
}

void CTB_EXP_LANCTO_CONT::TratarOpcaoMenuCentroCusto(int opcao)
{
    if (opcao != kMenuVisualisarCentroCusto)
        return;
    QStringList cells;
    if (!currentRowCells(*Flex_Mov_Geral->grid(), cells))
        return;
    ExibirRateioCentroCusto(apportionmentKeyOfRow(cells));
}

void CTB_EXP_LANCTO_CONT::ExibirRateioCentroCusto(const ApportionmentKey &key)
{
    const ApportionmentPanel panel = loadApportionment(key);
    FlexGridModel &cc = *MSHFlexGridCentroCusto->grid();
    // The header stays; the lines are replaced (an empty result leaves an empty grid).
    cc.setRows(1);
    const QStringList headers = apportionmentHeaderTexts();
    for (int c = 0; c < headers.size() && c < cc.cols(); ++c)
        cc.setTextMatrix(0, c, headers.at(c));
    if (!panel.hasRows)
        return;
    for (const QStringList &line : panel.lines)
        cc.addRow(line);
    LBL_TOT_C_CUSTO->setText(panel.total);
    showFloatingPanel(PF_RateioCentroCusto);
}

void CTB_EXP_LANCTO_CONT::CMD_FecharConfigPont_Click()
{
    PF_RateioCentroCusto->hide();
}

// ---- print panel ------------------------------------------------------------------------------

namespace {

PrintSelection printSelectionOf(const CTB_EXP_LANCTO_CONT &w)
{
    PrintSelection selection;
    selection.filiais = MontaListaSelecionados(*w.LST_FILIAL);
    selection.movimentos = MontaListaSelecionados(*w.LstMovimento);
    selection.dataInicial = w.MskDtInicial->text();
    selection.dataFinal = w.MskFim->text();
    return selection;
}

void previewReport(Report &report, const QString &titulo, qint16 modo)
{
    VisualizaRelatorio(report, titulo, modo);
}

} // namespace

void CTB_EXP_LANCTO_CONT::Imprimir()
{
    showFloatingPanel(PFormImprimir);
}

void CTB_EXP_LANCTO_CONT::ImprimirSaldo()
{
    ::ImprimirSaldo(printSelectionOf(*this), mRsMovimento.get(), previewReport);
}

void CTB_EXP_LANCTO_CONT::ImprimirDevolucao()
{
    ::ImprimirDevolucao(printSelectionOf(*this), previewReport);
}

void CTB_EXP_LANCTO_CONT::cmdImprimir_Click()
{
    int opcao = 0;
    for (int i = 0; i < int(optImprimir.size()); ++i) {
        if (optImprimir[i]->isChecked()) {
            opcao = i;
            break;
        }
    }
    // The panel is hidden whatever the print did.
    struct HidePanel {
        QFrame *panel;
        ~HidePanel() { panel->hide(); }
    } hide{PFormImprimir};
    ImprimirOpcao(opcao, printSelectionOf(*this), mRsMovimento.get(), windowTitle(), previewReport);
}

// ---- start window --------------------------------------------------------------------------

void installExportWindow()
{
    setExportWindowOpener([] { CTB_EXP_LANCTO_CONT::showWindow(); });
}
