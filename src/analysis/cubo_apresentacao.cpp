/*
 * Runs the dynamic-report window: a pivot grid with a chart stacked over it, toolbars, a formula
 * bar for calculated facts, and floating panels for the value filter and the saved scenarios. One
 * instance is kept in sInstance; showWindow creates it inside the MDI area and runs Form_Load, and
 * CarregaApresentacao then loads the cube through loadPresentation with the hooks set in
 * connectHandlers. Handlers change the grid's cube (sorts, value and member filters, facts,
 * scenario layouts) and then refresh the grid. A RunTimeError from most steps goes through trap to
 * TrataErro, while some handlers catch it themselves so the grid stays as it was; toolbar actions
 * are found by object name through button().
 */
#include "analysis/cubo_apresentacao.h"

#include "platform/ui/icon_theme.h"

#include "analysis/cubo_formula.h"
#include "platform/pivot/export/query_file.h"
#include "analysis/layout_completion.h"
#include "common/date_literals.h"
#include "common/error_road.h"
#include "common/message_boxes.h"
#include "common/widgets/text_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/pivot/pivot_layout_json.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"
#include "platform/ui/column_fit.h"
#include "platform/ui/key_preview.h"
#include "platform/ui/popup_menu.h"
#include "shell/mdi_menu.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

quint8 gGraficoAtual = 0;
QPointer<QChartView> gGrafico;

namespace {

const QString kFormName = QStringLiteral("CUBOAPRESENTACAO");
const QString kCaption = QStringLiteral("Visualização de relatórios dinâmicos");
constexpr int kObjectNotSet = 91;
constexpr int kRightButton = 2;

// A guarded pointer: it becomes null once the window is deleted on close, so the next showWindow
// builds a new one.
QPointer<CUBOAPRESENTACAO> sInstance;

// The ids the popup menu returns; any other value, as when nothing is chosen, falls to the default
// case and does nothing.
enum MenuCommand { CmdFiltro = 1, CmdCrescente = 2, CmdDecrescente = 3, CmdRemoverOrdenacao = 4 };
constexpr qint16 CmdApagarCenario = 1;

// The scenario list's header: captions padded to 86, 55 and 31 characters, the last centred.
QString scenarioListLayout()
{
    return QStringLiteral("<") + QStringLiteral("Nome do cenário").leftJustified(86) + QStringLiteral("|<")
           + QStringLiteral("Usuário").leftJustified(55) + QStringLiteral("|^")
           + QStringLiteral(" Data hora").leftJustified(31);
}

struct ButtonSpec {
    const char *key;
    enum Kind { Push, TwoStateUp, TwoStateDown, Separator, DropDown } kind;
    const char *tooltip;
    bool enabled;
};

// The picture of each toolbar button, named in the icon theme.
QIcon buttonPicture(const QString &key)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("tbSwap"), QStringLiteral("exchange-positions")},
        {QStringLiteral("tbCollapse"), QStringLiteral("collapse-all")},
        {QStringLiteral("tbExpand"), QStringLiteral("expand-all")},
        {QStringLiteral("tbPercentRows"), QStringLiteral("format-number-percent")},
        {QStringLiteral("tbSortRows"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("tbSortCols"), QStringLiteral("view-sort")},
        {QStringLiteral("tbScale"), QStringLiteral("zoom")},
        {QStringLiteral("tbHTML"), QStringLiteral("text-html")},
        {QStringLiteral("tbExcel"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("tbCSV"), QStringLiteral("text-csv")},
        {QStringLiteral("tbPDF"), QStringLiteral("application-pdf")},
        {QStringLiteral("tbPrint"), QStringLiteral("document-print")},
        {QStringLiteral("tbHFilter"), QStringLiteral("view-filter")},
        {QStringLiteral("tbFilterClk"), QStringLiteral("edit-select")},
        {QStringLiteral("tbWrap"), QStringLiteral("text-wrap")},
        {QStringLiteral("tbTreeMode"), QStringLiteral("view-list-tree")},
        {QStringLiteral("cmd_salva"), QStringLiteral("document-save")},
        {QStringLiteral("cmd_abre"), QStringLiteral("document-open")},
        {QStringLiteral("cmd_salva_cenario"), QStringLiteral("document-save-as")},
        {QStringLiteral("cmd_abre_cenario"), QStringLiteral("view-list-details")},
        {QStringLiteral("tbLegend"), QStringLiteral("view-list-text")},
        {QStringLiteral("tbMarks"), QStringLiteral("tag")},
        {QStringLiteral("tbAxis"), QStringLiteral("labplot-axis-horizontal")},
        {QStringLiteral("tb3D"), QStringLiteral("draw-cuboid")},
        {QStringLiteral("tbStyle"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("tbNew"), QStringLiteral("list-add")},
        {QStringLiteral("tbDelete"), QStringLiteral("list-remove")},
    };
    // Without a theme named at start the pictures come from the breeze theme.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        useIconTheme(QStringLiteral("breeze"));
    return QIcon::fromTheme(names.value(key));
}

// A toolbar button: known by its key (its object name), shown by its picture and its tooltip.
QAction *addButton(QToolBar *bar, const QString &key, const QString &tooltip)
{
    // No text: the action is known by its key alone, which button() searches for.
    QAction *a = bar->addAction(buttonPicture(key), QString());
    a->setObjectName(key);
    a->setToolTip(tooltip);
    return a;
}

} // namespace

CUBOAPRESENTACAO *CUBOAPRESENTACAO::current()
{
    // Null when no window exists yet or the last one was closed.
    return sInstance.data();
}

CUBOAPRESENTACAO *CUBOAPRESENTACAO::showWindow()
{
    // Builds and loads only once; the constructor fills sInstance, so the lines below find the
    // window in both cases.
    if (!sInstance) {
        auto *window = new CUBOAPRESENTACAO;
        QMdiSubWindow *sub = MDI_MENU::instance().addChildWindow(window);
        sub->setWindowTitle(kCaption);
        window->Form_Load();
        sub->showMaximized();
    }
    CUBOAPRESENTACAO *window = sInstance.data();
    // Outside a sub-window the cast fails and the window is only shown.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        sub->showMaximized();
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    window->show();
    return window;
}

CUBOAPRESENTACAO::CUBOAPRESENTACAO(QWidget *parent) : QWidget(parent)
{
    setObjectName(kFormName);
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls must exist before the handlers connect to them; sInstance is set only once both
    // are done.
    buildControls();
    connectHandlers();
    sInstance = this;
}

CUBOAPRESENTACAO::~CUBOAPRESENTACAO() = default;

void CUBOAPRESENTACAO::trap(const std::function<void()> &step)
{
    // Only RunTimeError is caught and handed on with the form's name; the step stops at the throw
    // and what it did before stays.
    try {
        step();
    } catch (const RunTimeError &error) {
        bool connection = false;
        TrataErro(error, true, false, false, connection, false, kFormName);
    }
}

// ---- controls -----------------------------------------------------------------------------------------

void CUBOAPRESENTACAO::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    CoolBar1 = new QFrame(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    // Both bands on one line: the height is left to the grid.
    auto *bands = new QHBoxLayout(CoolBar1);
    bands->setContentsMargins(2, 1, 2, 1);
    bands->setSpacing(4);
    GridToolBar = new QToolBar(CoolBar1);
    GridToolBar->setObjectName(QStringLiteral("GridToolBar"));
    GridToolBar->setMinimumHeight(22);
    GridToolBar->setIconSize(QSize(16, 16));
    bands->addWidget(GridToolBar);
    ChartToolBar = new QToolBar(CoolBar1);
    ChartToolBar->setObjectName(QStringLiteral("ChartToolBar"));
    ChartToolBar->setMinimumHeight(22);
    ChartToolBar->setIconSize(QSize(16, 16));
    bands->addWidget(ChartToolBar);
    bands->addStretch();
    buildGridToolBar();
    buildChartToolBar();
    outer->addWidget(CoolBar1);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    auto *formulaBar = new QHBoxLayout(Frame1);
    formulaBar->setContentsMargins(2, 0, 2, 0);
    Toolbar1 = new QToolBar(Frame1);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(16, 16));
    // The key is copied into each handler so a click tells Toolbar1_ButtonClick which button it
    // was.
    for (const auto &[key, tip] : {std::pair{"tbNew", "Create new fact"}, std::pair{"tbDelete", "Delete fact"}}) {
        QAction *a = addButton(Toolbar1, QString::fromLatin1(key), QString::fromLatin1(tip));
        const QString k = QString::fromLatin1(key);
        connect(a, &QAction::triggered, this, [this, k] { Toolbar1_ButtonClick(k); });
    }
    formulaBar->addWidget(Toolbar1);
    // Empty until a cell of a fact is chosen.
    FormulaText = new QLineEdit(Frame1);
    FormulaText->setObjectName(QStringLiteral("FormulaText"));
    formulaBar->addWidget(FormulaText, 1);
    // Hidden at start; the stop button only sets the stop flag of the grid work in progress.
    workDone = new QLabel(Frame1);
    workDone->setObjectName(QStringLiteral("workDone"));
    workDone->hide();
    formulaBar->addWidget(workDone);
    stopButton = new QPushButton(QStringLiteral("Parar"), Frame1);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    // A click on it leaves the focus where the work found it.
    stopButton->setFocusPolicy(Qt::NoFocus);
    stopButton->hide();
    formulaBar->addWidget(stopButton);
    LBL_CENARIO = new QLabel(Frame1);
    LBL_CENARIO->setObjectName(QStringLiteral("LBL_CENARIO"));
    QFont scenarioFont(QStringLiteral("MS Sans Serif"));
    scenarioFont.setPointSizeF(13.5);
    scenarioFont.setBold(true);
    LBL_CENARIO->setFont(scenarioFont);
    formulaBar->addWidget(LBL_CENARIO);
    outer->addWidget(Frame1);

    // The chart lies over the grid, at its place and size: both in one stack shown together.
    auto *stackHost = new QWidget(this);
    auto *stack = new QStackedLayout(stackHost);
    // StackAll shows every page at once; Chart2 starts hidden, and Form_Load hides the chart
    // through OcultaGrafico.
    stack->setStackingMode(QStackedLayout::StackAll);
    ContourCubeX1 = new Pivot::PivotGrid(stackHost);
    ContourCubeX1->setObjectName(QStringLiteral("ContourCubeX1"));
    Chart1 = new QChartView(stackHost);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart2 = new QChartView(stackHost);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    stack->addWidget(ContourCubeX1);
    stack->addWidget(Chart1);
    stack->addWidget(Chart2);
    Chart2->hide();
    // A child of Chart1, so the legend list is drawn over the chart and hides with it.
    chartLegend = new QListWidget(Chart1);
    chartLegend->setObjectName(QStringLiteral("chartLegend"));
    chartLegend->setSelectionMode(QAbstractItemView::NoSelection);
    // Esc stays with the chart.
    chartLegend->setFocusPolicy(Qt::NoFocus);
    chartLegend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chartLegend->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chartLegend->setTextElideMode(Qt::ElideRight);
    chartLegend->setFrameShape(QFrame::NoFrame);
    chartLegend->hide();
    // Taken before anything changes the chart, to keep its default margins.
    mPlainChartMargins = Chart1->chart()->margins();
    outer->addWidget(stackHost, 1);

    infoBox = new QPlainTextEdit(this);
    infoBox->setObjectName(QStringLiteral("infoBox"));
    infoBox->setReadOnly(true);
    infoBox->setFrameShape(QFrame::NoFrame);
    infoBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // As high as its notices, one line when it has none: the height is left to the grid.
    fitInfoBox();
    // The box uses the tooltip background so its notices stand apart from the grid.
    QPalette tip = infoBox->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    infoBox->setPalette(tip);
    outer->addWidget(infoBox);

    // Floating panels: frames inside the window, over everything else.
    FRM_CENARIOS = new QGroupBox(QStringLiteral("Relação de cenários"), this);
    FRM_CENARIOS->setObjectName(QStringLiteral("FRM_CENARIOS"));
    FRM_CENARIOS->setAutoFillBackground(true);
    // A fixed geometry outside every layout: the panel floats over the grid and stays where set
    // when the window is resized.
    FRM_CENARIOS->setGeometry(20, 40, 635, 391);
    auto *scenarios = new QVBoxLayout(FRM_CENARIOS);
    CMD_FECHA_PFORM = new QPushButton(QStringLiteral("X"), FRM_CENARIOS);
    CMD_FECHA_PFORM->setObjectName(QStringLiteral("CMD_FECHA_PFORM"));
    CMD_FECHA_PFORM->setFixedWidth(24);
    scenarios->addWidget(CMD_FECHA_PFORM, 0, Qt::AlignRight);
    Grid_Cenarios = new FlexGrid(FRM_CENARIOS);
    Grid_Cenarios->setObjectName(QStringLiteral("Grid_Cenarios"));
    Grid_Cenarios->setFormatString(scenarioListLayout());
    Grid_Cenarios->setContextMenuPolicy(Qt::CustomContextMenu);
    // The three columns within the panel.
    keepColumnsFitted(Grid_Cenarios);
    scenarios->addWidget(Grid_Cenarios);
    Label1 = new QLabel(QStringLiteral("Para exclusão do cenário, selecione  o  desejado  e    click com o botão "
                                       "direito do mouse"),
                        FRM_CENARIOS);
    Label1->setObjectName(QStringLiteral("Label1"));
    scenarios->addWidget(Label1);
    FRM_CENARIOS->hide();

    FRM_FILTRO = new QGroupBox(QStringLiteral("Filtros"), this);
    FRM_FILTRO->setObjectName(QStringLiteral("FRM_FILTRO"));
    FRM_FILTRO->setAutoFillBackground(true);
    FRM_FILTRO->setGeometry(830, 14, 205, 80);
    auto *filter = new QGridLayout(FRM_FILTRO);
    filter->setContentsMargins(4, 4, 4, 4);
    CBO_FILTROS = new QComboBox(FRM_FILTRO);
    CBO_FILTROS->setObjectName(QStringLiteral("CBO_FILTROS"));
    // The filter's handler compares the chosen text, not its index, so this order is free.
    CBO_FILTROS->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
    // The operator whole beside its arrow: the value's box gives way when the panel is narrow.
    CBO_FILTROS->setMinimumContentsLength(2);
    CBO_FILTROS->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    TXT_VALOR_FILTRO = new QLineEdit(FRM_FILTRO);
    TXT_VALOR_FILTRO->setObjectName(QStringLiteral("TXT_VALOR_FILTRO"));
    CMD_APLICA_FILTRO = new QPushButton(QStringLiteral("Aplicar Filtro"), FRM_FILTRO);
    CMD_APLICA_FILTRO->setObjectName(QStringLiteral("CMD_APLICA_FILTRO"));
    CMD_FECHA_FILTRO = new QPushButton(QStringLiteral("X"), FRM_FILTRO);
    CMD_FECHA_FILTRO->setObjectName(QStringLiteral("CMD_FECHA_FILTRO"));
    CMD_FECHA_FILTRO->setFixedWidth(24);
    filter->addWidget(CBO_FILTROS, 0, 0);
    filter->addWidget(TXT_VALOR_FILTRO, 0, 1);
    filter->addWidget(CMD_FECHA_FILTRO, 0, 2);
    // The apply button fills the whole second row under the three controls.
    filter->addWidget(CMD_APLICA_FILTRO, 1, 0, 1, 3);
    FRM_FILTRO->hide();
}

void CUBOAPRESENTACAO::buildGridToolBar()
{
    using K = ButtonSpec;
    // TwoStateUp makes a checkable action that starts released, TwoStateDown one that starts
    // pressed; tbHFilter and cmd_abre_cenario start disabled, the latter until ListaCenarios finds
    // a scenario.
    static const ButtonSpec specs[] = {
        {"tbSwap", K::TwoStateUp, "Alternar visualização entre colunas e linhas", true},
        {"tbCollapse", K::Push, "Fechar \"nó\" de linhas e colunas", true},
        {"tbExpand", K::Push, "Abrir \"nó\" de linhas e colunas", true},
        {"tbPercentRows", K::TwoStateUp, "Visualizar percentuais de participação no total das colunas", true},
        {nullptr, K::Separator, nullptr, true},
        {"tbSortRows", K::TwoStateUp, "Ordenação de linhas", true},
        {"tbSortCols", K::TwoStateUp, "Ordenação de colunas", true},
        {"tbScale", K::DropDown, "", true},
        {nullptr, K::Separator, nullptr, true},
        {"tbHTML", K::Push, "Exportar para HTML", true},
        {"tbExcel", K::Push, "Exportar para Excel", true},
        {"tbCSV", K::Push, "Exportar para CSV", true},
        {"tbPDF", K::Push, "Exportar para PDF", true},
        {nullptr, K::Separator, nullptr, true},
        {"tbPrint", K::Push, "Impressão", true},
        {"tbHFilter", K::TwoStateDown, "", false},
        // Enabled here (it is the only way the member filter acts), released at the start.
        {"tbFilterClk", K::TwoStateUp, "", true},
        {"tbWrap", K::TwoStateDown, "Truncar palavras", true},
        {"tbTreeMode", K::TwoStateUp, "Visualização em árvore", true},
        {"cmd_salva", K::Push, "Salvar cubo", true},
        {"cmd_abre", K::Push, "Abrir cubo salvo", true},
        {nullptr, K::Separator, nullptr, true},
        {"cmd_salva_cenario", K::Push, "Salvar Cenário", true},
        {"cmd_abre_cenario", K::Push, "", false},
    };
    for (const ButtonSpec &spec : specs) {
        if (spec.kind == K::Separator) {
            GridToolBar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(spec.key);
        QAction *a = addButton(GridToolBar, key, QString::fromUtf8(spec.tooltip));
        a->setCheckable(spec.kind == K::TwoStateUp || spec.kind == K::TwoStateDown);
        a->setChecked(spec.kind == K::TwoStateDown);
        a->setEnabled(spec.enabled);
        // The scale entries are known by object names ("Scale 1x10") that differ from their shown
        // text ("1x10").
        if (spec.kind == K::DropDown) {
            auto *menu = new QMenu(GridToolBar);
            for (const auto &[item, text] : {std::pair{"Scale 1x1", "1x1"}, std::pair{"Scale 1x10", "1x10"},
                                             std::pair{"Scale 1x100", "1x100"}, std::pair{"Scale 1x1'000", "1x1000"}}) {
                QAction *entry = menu->addAction(QString::fromLatin1(text));
                entry->setObjectName(QString::fromLatin1(item));
            }
            a->setMenu(menu);
        }
    }
}

void CUBOAPRESENTACAO::buildChartToolBar()
{
    // Four independent toggles, each checkable and released at start.
    for (const auto &[key, tip] : {std::pair{"tbLegend", "On\\Off Legend"}, std::pair{"tbMarks", "On\\Off Marks"},
                                   std::pair{"tbAxis", "On\\Off Axis"}, std::pair{"tb3D", "Chart in 3D"}}) {
        QAction *a = addButton(ChartToolBar, QString::fromLatin1(key), QString::fromLatin1(tip));
        a->setCheckable(true);
    }
    ChartToolBar->addSeparator();
    QAction *style = addButton(ChartToolBar, QStringLiteral("tbStyle"), QStringLiteral("Chart type"));
    auto *menu = new QMenu(ChartToolBar);
    // The item names are the keys chartTypeOfItem maps to type codes.
    for (const char *item : {"2dLine", "2dBar", "2bArea", "3dLine", "3dBar"})
        menu->addAction(QString::fromLatin1(item))->setObjectName(QString::fromLatin1(item));
    style->setMenu(menu);
    // The button shows its arrow, and a click on the arrow opens the list of types (the button
    // was made before its menu was given, so it would otherwise open only when held down).
    if (auto *styleButton = qobject_cast<QToolButton *>(ChartToolBar->widgetForAction(style)))
        styleButton->setPopupMode(QToolButton::MenuButtonPopup);
    ChartToolBar->addWidget(new QLabel(QStringLiteral("Descrição relatório:"), ChartToolBar));
    // Starts with its own name as text; Form_Load clears it.
    TxtDsRelatorio = new QLineEdit(QStringLiteral("TxtDsRelatorio"), ChartToolBar);
    TxtDsRelatorio->setObjectName(QStringLiteral("TxtDsRelatorio"));
    TxtDsRelatorio->setToolTip(QStringLiteral("Descrição relatório"));
    TxtDsRelatorio->setMinimumWidth(240);
    ChartToolBar->addWidget(TxtDsRelatorio);
}

void CUBOAPRESENTACAO::fitInfoBox()
{
    // Each notice on a line of its own; the frame's margins above and below.
    const int lines = std::max(1, infoBox->document()->blockCount());
    infoBox->setFixedHeight(lines * QFontMetrics(infoBox->font()).lineSpacing() + 8);
}

QAction *CUBOAPRESENTACAO::button(const QString &key) const
{
    // Bars are searched in this order and the first match wins; callers use the result directly,
    // so the key must name an existing action.
    for (QToolBar *bar : {GridToolBar, ChartToolBar, Toolbar1})
        for (QAction *a : bar->actions())
            if (a->objectName() == key)
                return a;
    return nullptr;
}

void CUBOAPRESENTACAO::connectHandlers()
{
    connect(ContourCubeX1, &Pivot::PivotGrid::activeCellChanged, this, [this] { ContourCubeX1_ActiveCellChange(); });
    connect(ContourCubeX1, &Pivot::PivotGrid::contextMenuRequested, this,
            [this](const QPoint &pos) { ContourCubeX1_MouseUp(kRightButton, pos); });
    connect(ContourCubeX1, &Pivot::PivotGrid::drillThrough, this,
            [this](int row, int column) { ContourCubeX1_DrillThrough(row, column); });
    connect(ContourCubeX1, &Pivot::PivotGrid::memberClicked, this,
            [this](const QString &dimension, const QVariant &value) { ContourCubeX1_MemberClick(dimension, value, 0); });
    // Under a layout that cannot carry the value filter or a value sort, the box below the grid
    // says it is off.
    connect(ContourCubeX1->model(), &QAbstractItemModel::modelReset, this, [this] {
        const QString notice = valueFilterNotice(cube());
        // Only a changed notice resets the text and the box's height.
        if (infoBox->toPlainText() != notice) {
            infoBox->setPlainText(notice);
            fitInfoBox();
        }
    });
    connect(stopButton, &QPushButton::clicked, this, [this] {
        if (mGridWork)
            mGridWork->stopped = true;
    });
    // Enter is passed as key code 13, the only code the handler acts on.
    connect(FormulaText, &QLineEdit::returnPressed, this, [this] { FormulaText_KeyDown(13); });
    connect(CMD_APLICA_FILTRO, &QPushButton::clicked, this, [this] { CMD_APLICA_FILTRO_Click(); });
    connect(CMD_FECHA_FILTRO, &QPushButton::clicked, this, [this] { CMD_FECHA_FILTRO_Click(); });
    connect(CMD_FECHA_PFORM, &QPushButton::clicked, this, [this] { CMD_FECHA_PFORM_Click(); });
    connect(Grid_Cenarios, &QAbstractItemView::doubleClicked, this, [this] { Grid_Cenarios_DblClick(); });
    connect(Grid_Cenarios, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        Grid_Cenarios_MouseDown(kRightButton, 0, Grid_Cenarios->viewport()->mapToGlobal(pos));
    });
    // The key code is passed by reference, so a handler that sets it to 0 swallows the key.
    new KeyPreview(this, [this](QWidget *target, qint16 &keyAscii) {
        if (target == TXT_VALOR_FILTRO)
            TXT_VALOR_FILTRO_KeyPress(keyAscii);
        else if (target == CBO_FILTROS)
            CBO_FILTROS_KeyPress(keyAscii);
    });
    hooks.serverDateTime = [] { return FormataDataSQL(QVariant(), -1, -1, 0); };
    connectToolbarHandlers();
    connectChartHandlers();
    hooks.loadScenario = [this] { CarregaCenario(); };
    // The file's cube replaces the whole cube by assignment.
    hooks.loadQueryFile = [](Pivot::Cube &target, const QString &path) { target = Pivot::readQueryFile(path); };
}

// ---- load and loading -----------------------------------------------------------------------------------

void CUBOAPRESENTACAO::Form_Load()
{
    trap([this] {
        gGraficoAtual = 1;
        // Runs before any load, with no calling window's name yet; CarregaApresentacao lists again
        // once it is known.
        ListaCenarios();
        FRM_CENARIOS->hide();
        FRM_FILTRO->hide();
        LBL_CENARIO->setText(QStringLiteral("Cenário: PADRÃO"));
        TxtDsRelatorio->clear();
        gGrafico = Chart1;
        Band = true;
        // The chart's starting look: no legend, a plain background.
        Chart1->chart()->legend()->setVisible(false);
        Chart1->setRenderHint(QPainter::Antialiasing, true);
        OcultaGrafico();
    });
}

void CUBOAPRESENTACAO::CarregaApresentacao(const QString &NomeFrmChamou, const Recordset *RsResult,
                                           const QString &DsCaption, const QString &DsHeader, const QString &arquivo,
                                           const QString &Cenario)
{
    // A scenario that does not open leaves the one that was current.
    const QString previousScenario = m.mCenarioAtual;
    // Only CarregaCenario sets this to false, on a failed scenario; every other path leaves it
    // true. loadPresentation writes the new name into mCenarioAtual before the scenario is read,
    // which is why the old name is kept above.
    mScenarioOpened = true;
    trap([&] {
        loadPresentation(m, cube(), RsResult, NomeFrmChamou, DsCaption, DsHeader, arquivo, Cenario, hooks);
    });
    if (!mScenarioOpened)
        m.mCenarioAtual = previousScenario;
    // Refreshed even when the load stopped at an error.
    ContourCubeX1->refresh();
    // The list at load knew no calling window yet: now its scenarios can be opened.
    ListaCenarios();
}

void CUBOAPRESENTACAO::AtualizaFatosEstaticos()
{
    // Afterwards mCamposCubo holds only the names of the non-calculated facts plus a trailing
    // blank.
    m.mCamposCubo = staticFactTable(cube());
}

bool CUBOAPRESENTACAO::IsStaticFact(const QString &FactName) const
{
    return isStaticFact(m.mCamposCubo, FactName);
}

// ---- the formula bar ---------------------------------------------------------------------------------------

void CUBOAPRESENTACAO::ShowFormula(int Fact)
{
    const Pivot::Fact &fact = cube().fact(Fact);
    // Only calculated facts show a formula; the delete button is enabled just for facts outside
    // the static table.
    FormulaText->setText(fact.calculated ? fact.formula.text() : QString());
    button(QStringLiteral("tbDelete"))->setEnabled(!IsStaticFact(fact.name));
}

void CUBOAPRESENTACAO::ContourCubeX1_ActiveCellChange()
{
    const int fact = ContourCubeX1->activeFact();
    // A negative index means the active cell is not in a fact, which leaves the formula bar as it
    // is.
    if (fact >= 0)
        ShowFormula(fact);
}

void CUBOAPRESENTACAO::FormulaText_KeyDown(int KeyCode)
{
    if (KeyCode != 13)
        return;
    const int fact = ContourCubeX1->activeFact();
    if (fact < 0)
        return;
    // The name is taken before setFormula; when the cube refuses, the bar goes back to the formula
    // the fact still has.
    const QString name = cube().fact(fact).name;
    try {
        cube().setFormula(name, FormulaText->text());
        ContourCubeX1->refresh();
    } catch (const RunTimeError &) {
        const Pivot::Fact &f = cube().fact(fact);
        FormulaText->setText(f.calculated ? f.formula.text() : QString());
    }
}

// ---- context menu, sort and value filter ---------------------------------------------------------------------

QString CUBOAPRESENTACAO::activeFactName() const
{
    const int fact = ContourCubeX1->activeFact();
    // With no fact cell active this raises error 91, which the caller's trap reports.
    if (fact < 0)
        throw RunTimeError(kObjectNotSet, programErrorSource(),
                           QStringLiteral("Variável de objeto ou variável do bloco With não definida"));
    return ContourCubeX1->cube().fact(fact).name;
}

void CUBOAPRESENTACAO::setPanelOpen(QGroupBox *panel, bool open)
{
    // Everything else is disabled while a panel is open, and re-enabled on closing whatever its
    // state was before.
    ContourCubeX1->setEnabled(!open);
    GridToolBar->setEnabled(!open);
    ChartToolBar->setEnabled(!open);
    Frame1->setEnabled(!open);
    panel->setVisible(open);
    // Raised so it lies over the grid and chart stack.
    if (open)
        panel->raise();
}

void CUBOAPRESENTACAO::ContourCubeX1_MouseUp(int Button, const QPoint &globalPos)
{
    if (Button != kRightButton)
        return;
    trap([&] {
        const QString fact = activeFactName();
        const int command = showPopupMenu(
            this, globalPos,
            {PopupMenuItem{QStringLiteral("Filtros: ") + fact, CmdFiltro},
             PopupMenuItem{QStringLiteral("Ordernar (Crescente) valores pela coluna ") + fact, CmdCrescente},
             PopupMenuItem{QStringLiteral("Ordernar (Decrescente) valores pela coluna ") + fact, CmdDecrescente},
             PopupMenuItem{QStringLiteral("Remover Ordenação"), CmdRemoverOrdenacao}});
        qint32 mode = 0;
        switch (command) {
        case CmdCrescente:
        case CmdDecrescente:
            // Ascending gives mode 1 and descending mode 2; Remover passes 0, which clears the
            // sort.
            mode = command == CmdCrescente ? 1 : 2;
            setEnabled(false);
            AplicaOrdenacao(mode);
            setEnabled(true);
            break;
        case CmdRemoverOrdenacao:
            AplicaOrdenacao(mode);
            break;
        case CmdFiltro:
            FRM_FILTRO->setTitle(QStringLiteral("Filtros: ") + fact);
            setPanelOpen(FRM_FILTRO, true);
            break;
        default:
            break;
        }
    });
    // Re-enables the window even when an error in the sort skipped the setEnabled(true) inside the
    // trap.
    setEnabled(true);
}

void CUBOAPRESENTACAO::AplicaOrdenacao(qint32 &modo)
{
    Pivot::Cube &c = cube();
    switch (modo) {
    case 1:
    case 2: {
        const int column = ContourCubeX1->activeColumn();
        // Neither the mode is recorded nor the grid refreshed in this case.
        if (column < 0)
            return; // no active cell: the grid stays as it is
        c.setSortDescending(modo == 2);
        // Rows are ordered by their values in the active column.
        c.sortByValues(Pivot::SortCode::RowsByColumn, column, 0);
        break;
    }
    case 0:
        c.setSortDescending(false);
        c.removeSort();
        break;
    default:
        break;
    }
    // Kept so that applying a value filter reapplies the same sort; a mode other than 0, 1 or 2 is
    // only recorded.
    mOrdenacaoAtual = modo;
    ContourCubeX1->refresh();
}

void CUBOAPRESENTACAO::CMD_APLICA_FILTRO_Click()
{
    try {
        const QString text = TXT_VALOR_FILTRO->text();
        // An empty value sets no filter, but the current sort is still reapplied below.
        if (!text.isEmpty()) {
            int op = 0;
            const QString chosen = CBO_FILTROS->currentText();
            if (chosen == QLatin1String("="))
                op = Pivot::ValueOperator::Equal;
            else if (chosen == QLatin1String(">"))
                op = Pivot::ValueOperator::Greater;
            else if (chosen == QLatin1String("<"))
                op = Pivot::ValueOperator::Less;
            bool ok = false;
            const double value = Regional::parseNumber(text, &ok);
            const int column = ContourCubeX1->activeColumn();
            // A value that does not read as a number, no dimension on the column axis or no
            // active cell leave the grid as it is.
            if (op != 0 && ok && column >= 0 && !cube().axisDimensions(Pivot::Axis::Columns).empty())
                cube().setValueFilter(column, value, op);
        }
        // The stored sort is applied again after the filter.
        if (mOrdenacaoAtual != 0) {
            qint32 mode = mOrdenacaoAtual;
            AplicaOrdenacao(mode);
        }
    } catch (const RunTimeError &) {
        // The cube refused: the grid stays as it was.
    }
    ContourCubeX1->refresh();
    // The filter panel stays open and the grid disabled until its X button is clicked.
    setEnabled(true);
}

void CUBOAPRESENTACAO::CMD_FECHA_FILTRO_Click()
{
    setPanelOpen(FRM_FILTRO, false);
}

// ---- member filter and drill-through ---------------------------------------------------------------------------

void CUBOAPRESENTACAO::ContourCubeX1_MemberClick(const QString &dimensao, const QVariant &valor, int indice)
{
    // Acts only while tbFilterClk is pressed; the grid's connection always passes index 0.
    if (indice < 0 || !button(QStringLiteral("tbFilterClk"))->isChecked())
        return;
    Pivot::Cube &c = cube();
    const int d = c.dimensionIndex(dimensao);
    if (d < 0)
        return;
    // A click on any member of a filtered dimension drops that dimension's whole filter; otherwise
    // only the clicked value is kept.
    if (c.dimension(d).filtered) {
        c.dropFilter(dimensao);
    } else {
        c.setFilterMode(d, Pivot::MemberFilterKeep);
        c.addFilterValue(d, valor);
    }
    c.applyFilters();
    ContourCubeX1->refresh();
}

void CUBOAPRESENTACAO::ContourCubeX1_DrillThrough(int row, int column)
{
    QString path;
    // For example fields CD_FILIAL, NR_DP and PARC give "|CD_FILIAL|NR_DP|PARC", a known view, so
    // no message is shown.
    for (const QString &field : cube().drillPath(row, column))
        path += QLatin1Char('|') + field;
    const QString message = drillThroughMessage(path);
    if (!message.isEmpty())
        MsgInformacao(message);
}

// ---- facts of the user ---------------------------------------------------------------------------------------------

void CUBOAPRESENTACAO::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("tbNew")) {
        // The definitions are placed in gCamposCubo before the editor is opened.
        gCamposCubo = m.mCamposCubo;
        CUBOFORMULA editor(this);
        editor.eFieldName->setText(QStringLiteral("NovoFato"));
        editor.eFieldName->setEnabled(true);
        editor.eCaption->setText(QStringLiteral("NovoFatoDescrição"));
        editor.mFormula->clear();
        editor.CarregaFatos(&cube());
        editor.showModal();
        // A cancelled editor leaves the cube and grid untouched.
        if (!editor.ModalResult)
            return;
        // The editor let OK through only for a free name and a formula that passes both checks.
        try {
            const int index = cube().addCalculatedFact(editor.eFieldName->text(), editor.mFormula->text());
            Pivot::Fact &f = cube().fact(index);
            f.calculatedOption = true;
            f.caption = editor.eCaption->text();
            f.visible = true;
            // A user fact is visible, bold and coloured 255 from the start; a refused fact shows
            // the cube's message and the grid is still refreshed.
            f.colour = 255;
            f.hasColour = true;
            f.bold = true;
            cube().recompute();
        } catch (const RunTimeError &error) {
            MsgInconsistencia(error.description());
        }
        ContourCubeX1->refresh();
    } else if (key == QLatin1String("tbDelete")) {
        const int fact = ContourCubeX1->activeFact();
        if (fact < 0)
            return;
        const QString name = cube().fact(fact).name;
        // Static facts are never deleted here, even if the button's state is out of date.
        if (IsStaticFact(name))
            return;
        cube().deleteFact(name);
        ContourCubeX1->refresh();
    }
}

// ---- key filters of the value-filter panel ---------------------------------------------------------------------

void CUBOAPRESENTACAO::TXT_VALOR_FILTRO_KeyPress(qint16 &KeyAscii)
{
    // Keeps digits (48 to 57), the comma (44) and backspace (8); any other key becomes 0 before
    // the shared key handling sees it.
    if (!((KeyAscii >= 48 && KeyAscii <= 57) || KeyAscii == 44 || KeyAscii == 8))
        KeyAscii = 0;
    TrataTeclaPressionada(KeyAscii, 0);
}

void CUBOAPRESENTACAO::CBO_FILTROS_KeyPress(qint16 &KeyAscii)
{
    TrataTeclaPressionada(KeyAscii, 0);
}

// ---- scenarios -------------------------------------------------------------------------------------------------

ScenarioWindow CUBOAPRESENTACAO::scenarioWindow()
{
    // What ::SalvaCenario needs: the members, the grid's layout as bytes and a way to refresh the
    // list after saving.
    return ScenarioWindow{&m, [this] { return layoutBytes(); }, [this] { ListaCenarios(); }};
}

QByteArray CUBOAPRESENTACAO::layoutBytes() const
{
    return Pivot::writeLayout(ContourCubeX1->cube());
}

void CUBOAPRESENTACAO::ListaCenarios()
{
    trap([this] {
        const QList<ScenarioListRow> rows = scenarioRows(scenarioConnection(), m.mNomeFormChamador);
        FlexGridModel *list = Grid_Cenarios->grid();
        // One row is kept, the header; the scenarios of the calling window follow it.
        list->setRows(1);
        for (const ScenarioListRow &row : rows)
            list->addRow({row.name, row.user, scenarioTimeText(row.created)});
        // The open-scenario button is only enabled here, never disabled when the list empties.
        if (!rows.isEmpty())
            button(QStringLiteral("cmd_abre_cenario"))->setEnabled(true);
    });
}

bool CUBOAPRESENTACAO::CarregaCenario()
{
    try {
        // The layout is chosen by the calling window's name and mCenarioAtual, which the caller
        // has already set to the wanted scenario.
        const QByteArray bytes = scenarioLayout(scenarioConnection(), m.mNomeFormChamador, m.mCenarioAtual);
        // Read, checked, applied and completed on a cube of its own over the grid's data: the grid
        // changes only when all of it succeeded.
        Pivot::Cube opened = Pivot::cubeWithLayout(Pivot::readLayout(bytes), cube(), [this](Pivot::Cube &next) {
            // IncluiCamposAusentes completes the new cube from the window's definitions.
            IncluiCamposAusentes(next, m.mCamposCubo, m.mNomeFormChamador);
        });
        cube() = std::move(opened);
        AtualizaFatosEstaticos();
        mScenarioOpened = true;
    } catch (const RunTimeError &) {
        MsgInconsistencia(QStringLiteral("Houve alterações no layout do cenário selecionado!\r\n\r\n"
                                         "Exclua o cenário e recrie novamente."));
        // On failure the current cube is recomputed and kept; false tells CarregaApresentacao to
        // restore the previous scenario's name.
        cube().recompute();
        mScenarioOpened = false;
    }
    ContourCubeX1->refresh();
    return mScenarioOpened;
}

void CUBOAPRESENTACAO::SalvaCenario()
{
    ::SalvaCenario(scenarioWindow());
}

QString CUBOAPRESENTACAO::listedScenario() const
{
    const FlexGridModel *list = Grid_Cenarios->grid();
    const int row = list->row();
    // The header row or a position past the end gives an empty name; column 0 holds the scenario's
    // name.
    if (row < list->fixedRows() || row >= list->rows())
        return QString();
    return list->textMatrix(row, 0);
}

void CUBOAPRESENTACAO::Grid_Cenarios_DblClick()
{
    const QString nome = listedScenario();
    // A blank row (the list holds no scenario) only closes the panel.
    if (!Vb::trim(nome).isEmpty() && nome != m.mCenarioAtual) {
        setEnabled(false);
        // Filled again because loadPresentation empties it; no recordset is needed, since a
        // scenario load does not open one, and an empty caption leaves the title as it is.
        gCamposCubo = m.mCamposCubo;
        CarregaApresentacao(m.mNomeFormChamador, nullptr, QString(), m.mCabecalhoRelatorio, QString(), nome);
        // The name stays only when the scenario opened, so the label changes only on success.
        if (m.mCenarioAtual == nome) {
            LBL_CENARIO->setText(QStringLiteral("Cenário: ") + nome);
        }
        setEnabled(true);
    }
    CMD_FECHA_PFORM_Click();
}

void CUBOAPRESENTACAO::CMD_FECHA_PFORM_Click()
{
    setPanelOpen(FRM_CENARIOS, false);
}

void CUBOAPRESENTACAO::Grid_Cenarios_MouseDown(int Button, int, const QPoint &globalPos)
{
    if (Button != kRightButton)
        return;
    const QString nome = listedScenario();
    // A blank row gets no menu.
    if (Vb::trim(nome).isEmpty())
        return;
    const int command =
        showPopupMenu(this, globalPos, {PopupMenuItem{QStringLiteral("Apagar cenário: ") + nome, CmdApagarCenario}});
    TrataMenuCenario(qint16(command));
}

void CUBOAPRESENTACAO::TrataMenuCenario(qint16 comando)
{
    if (comando != CmdApagarCenario)
        return;
    trap([this] { ExcluiCenario(listedScenario(), m.mNomeFormChamador); });
    // The list is rebuilt even when the deletion raised an error.
    ListaCenarios();
}
