#pragma once
// CUBOAPRESENTACAO, "Visualização de relatórios dinâmicos": the dynamic-report window. A caller
// fills gCamposCubo with field definitions and calls CarregaApresentacao with a recordset; the
// window shows it as a pivot grid (ContourCubeX1) with its toolbars, the formula bar, the charts
// over the grid, the scenario panel and the value-filter panel. No window of this program opens
// it. The declaring and the rules that need no widget live in cube_loading.h.
#include "analysis/chart_data.h"
#include "analysis/cube_loading.h"
#include "analysis/scenario_store.h"
#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/grid/pivot_grid.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/paint_pump.h"

#include <QMargins>
#include <QPointer>
#include <optional>
#include <QWidget>

class QAction;
class QChartView;
class QComboBox;
class QFrame;
class QGraphicsItem;
class QGraphicsSimpleTextItem;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class Recordset;

// The current chart of the dynamic report and its index (1-based).
extern quint8 gGraficoAtual;
extern QPointer<QChartView> gGrafico;
// The index (1 to 5) of the chart-type item chosen last; 0 before any choice.
extern quint8 gItemTipoGrafico;

class CUBOAPRESENTACAO : public QWidget {
    Q_OBJECT
public:
    // The window while it is loaded (null otherwise), and the window loaded on first use: a
    // maximised child of the main frame.
    static CUBOAPRESENTACAO *current();
    static CUBOAPRESENTACAO *showWindow();

    // ---- public members and operations -----------------------------------------------------
    bool Band = false;
    qint16 md1 = 0, mid1 = 0, md2 = 0, mid2 = 0, md3 = 0, mid3 = 0;
    qint16 mColumnsOnPage = 0;
    // The cube view that the chart shows, or none.
    std::optional<ChartView> mView;

    void CarregaApresentacao(const QString &NomeFrmChamou = QString(), const Recordset *RsResult = nullptr,
                             const QString &DsCaption = QString(), const QString &DsHeader = QString(),
                             const QString &arquivo = QString(), const QString &Cenario = QString());
    // Shows the formula of a fact (by its index in the cube) in the formula bar.
    void ShowFormula(int Fact);
    bool IsStaticFact(const QString &FactName) const;
    void AplicaOrdenacao(qint32 &modo);
    void AtualizaFatosEstaticos();

    // What the loading hands to the query file and the scenario store.
    PresentationHooks hooks;

    // ---- scenarios ---------------------------------------------------------------------------------
    void ListaCenarios();
    // Applies the stored layout of mCenarioAtual to the data in the grid; true when it opened.
    // On any failure the grid keeps its layout and data and the message is shown.
    bool CarregaCenario();
    void SalvaCenario();
    void TrataMenuCenario(qint16 comando);
    void Grid_Cenarios_DblClick();
    void Grid_Cenarios_MouseDown(int Button, int Shift, const QPoint &globalPos);
    void CMD_FECHA_PFORM_Click();
    // The present layout as stored in a scenario.
    QByteArray layoutBytes() const;

    // ---- event handlers ------------------------------------------------------------------------
    void Form_Load();
    void FormulaText_KeyDown(int KeyCode);
    void ContourCubeX1_ActiveCellChange();
    void ContourCubeX1_MouseUp(int Button, const QPoint &globalPos);
    void ContourCubeX1_MemberClick(const QString &dimensao, const QVariant &valor, int indice);
    void ContourCubeX1_DrillThrough(int row, int column);
    void CMD_APLICA_FILTRO_Click();
    void CMD_FECHA_FILTRO_Click();
    void Toolbar1_ButtonClick(const QString &key);
    void TXT_VALOR_FILTRO_KeyPress(qint16 &KeyAscii);
    void CBO_FILTROS_KeyPress(qint16 &KeyAscii);

    // ---- grid toolbar (cubo_toolbar.cpp) --------------------------------------------------------
    void GridToolBar_ButtonClick(QAction *Button);
    void ExportaCubo(qint32 &formato, QString &extensao, quint8 pdf);
    bool ExisteFato(const QString &nome) const;

    // ---- charts (cubo_charts.cpp) ------------------------------------------------------------------
    void ChartToolBar_ButtonClick(QAction *Button);
    void ChartToolBar_ButtonMenuClick(QAction *ButtonMenu);
    void Chart1_KeyDown(int KeyCode, int Shift);
    void Chart2_KeyDown(int KeyCode, int Shift);
    void OcultaGrafico();
    void AlternaGrafico3D(bool &want3D);
    qint16 ObtemColunasPorPagina() const;
    void DefineColunasPorPagina(qint16 columns);
    void PreparaGrafico();
    void PreencheGraficoPagina(qint32 start);
    // What the chart component holds (readable by tests): its settings and its data grid.
    ChartState chartState;
    ChartDataGrid chartGrid;
    // The legend of many series: a list with its own scroll bar beside the plot, inside Chart1.
    QListWidget *chartLegend = nullptr;

    // ---- state (the window's private members, readable by tests) --------------------------------
    const PresentationMembers &members() const { return m; }
    qint32 mOrdenacaoAtual = 0;
    Pivot::Cube &cube() { return ContourCubeX1->cube(); }

    // ---- controls ---------------------------------------------------------------------------------
    QFrame *CoolBar1 = nullptr;
    QToolBar *GridToolBar = nullptr;
    QToolBar *ChartToolBar = nullptr;
    QLineEdit *TxtDsRelatorio = nullptr;
    QFrame *Frame1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QLineEdit *FormulaText = nullptr;
    QLabel *LBL_CENARIO = nullptr;
    Pivot::PivotGrid *ContourCubeX1 = nullptr;
    QPlainTextEdit *infoBox = nullptr;
    QChartView *Chart1 = nullptr;
    QChartView *Chart2 = nullptr;
    QGroupBox *FRM_CENARIOS = nullptr;
    FlexGrid *Grid_Cenarios = nullptr;
    QPushButton *CMD_FECHA_PFORM = nullptr;
    QLabel *Label1 = nullptr;
    QGroupBox *FRM_FILTRO = nullptr;
    QComboBox *CBO_FILTROS = nullptr;
    QLineEdit *TXT_VALOR_FILTRO = nullptr;
    QPushButton *CMD_APLICA_FILTRO = nullptr;
    QPushButton *CMD_FECHA_FILTRO = nullptr;
    // Beside the formula box while the grid is printed or exported, hidden otherwise: the pages
    // (or rows) done out of all, and the button that stops the work (Esc means it too).
    QLabel *workDone = nullptr;
    QPushButton *stopButton = nullptr;
    // The interval of the paint turns of a print or an export (tests set 0: a turn at every step).
    void setWorkTurnInterval(int milliseconds) { mWorkTurnMs = milliseconds; }

    // A toolbar button by its key (grid, chart and fact toolbars).
    QAction *button(const QString &key) const;

    ~CUBOAPRESENTACAO() override;

private:
    explicit CUBOAPRESENTACAO(QWidget *parent = nullptr);
    void buildControls();
    void buildGridToolBar();
    void buildChartToolBar();
    void connectHandlers();
    void setPanelOpen(QGroupBox *panel, bool open);
    QString activeFactName() const;
    void trap(const std::function<void()> &step);
    void connectToolbarHandlers();
    void connectChartHandlers();
    // Draws the current chart from its settings and data grid.
    void renderChart();
    // Takes the last drawing's series, axes, marks and faces of depth away.
    void clearChart();
    // The legend of the series (named in row order), under the plot or as the list beside it.
    void showChartLegend(const QStringList &names, const QList<QColor> &palette);
    // Lays the list legend at the right edge of the chart and keeps the plot clear of it.
    void placeChartLegend();
    // The box under the grid as high as its lines (one at the least).
    void fitInfoBox();
    // A print's or an export's long work on the grid, under the gate of every long action: the
    // window takes no input but for "Parar" (and Esc, which means it), the frame refuses the window
    // manager's close and shows the wait pointer, and paint turns run every few tens of
    // milliseconds, at which the pages or rows done show beside "Parar". `work` hands its writer
    // the step, which answers false once "Parar" was clicked; the writer then gives up what it
    // made. True when the work was not stopped.
    enum class WorkUnit { Pages, Rows };
    bool runGridWork(WorkUnit unit, int total, const std::function<void(const Pivot::WorkStep &step)> &work);
    void showWorkDone();
    // The query file (.qcv): the cube's layout, settings and data.
    void saveQueryFile(const QString &path);
    void openQueryFile(const QString &path);
    ScenarioWindow scenarioWindow();
    QString listedScenario() const;

    PresentationMembers m;
    bool mScenarioOpened = true;
    // The chart's point labels (in the regional number form) and what keeps them over their points.
    QList<QGraphicsSimpleTextItem *> mPointLabels;
    QObject *mPointLabelPlacer = nullptr;
    // The faces that give the 3D types their depth, drawn under the series.
    QGraphicsItem *mDepthLayer = nullptr;
    // The chart's margins before the list legend takes room beside the plot.
    QMargins mPlainChartMargins;
    // The print's or export's work under way (runGridWork), or none.
    struct GridWork {
        WorkUnit unit = WorkUnit::Pages;
        int done = 0;
        int total = 0;
        bool stopped = false;
    };
    GridWork *mGridWork = nullptr;
    int mWorkTurnMs = PaintPump::DefaultIntervalMs;
};
