// The grid toolbar of the dynamic-report window: exchange, open and close, the percent twins,
// sorting by the active cell, exports, print, word wrap, tree display and query files.
#include "analysis/cubo_apresentacao.h"

#include "common/message_boxes.h"
#include "platform/core/run_time_error.h"
#include "platform/pivot/export/grid_export.h"
#include "platform/pivot/laid_out_grid.h"
#include "platform/report/print_dialog.h"
#include "platform/report/report_document.h"
#include "platform/report/report_painter.h"
#include "platform/core/message_box.h"
#include "platform/text/vb_format.h"
#include "platform/ui/input_gate.h"
#include "platform/ui/wait_pointer.h"
#include "shell/glb_relaprev.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>

namespace {

const QString kQueryFilter = QStringLiteral("Arquivos de Consulta Salvos|*.qcv");
const QString kPercentTwinFormat = QStringLiteral("#####0.00%");
constexpr quint32 kPercentTwinColour = 0xFF0000;
constexpr int kSortColsIndex = 7;
constexpr int kMarginMillimetres = 10;

// An axis' expanded depth: the members of the levels above it are open (0: only the first
// level shows, every member closed). The cube counts the depth of a member from 1.
void setExpandedDepth(Pivot::Cube &cube, Pivot::Axis axis, int depth)
{
    cube.expandToDepth(axis, std::max(0, depth + 1));
}

// The export buttons: the format and extension each hands to ExportaCubo, and its PDF switch.
struct ExportButton {
    const char *key;
    qint32 format;
    const char *extension;
    quint8 pdf;
};

const ExportButton *exportButton(const QString &key)
{
    // The workbook writer writes .xlsx only.
    static constexpr ExportButton buttons[] = {
        {"tbHTML", 0, "html", 0}, {"tbExcel", 1, "xlsx", 0}, {"tbCSV", 3, "csv", 0}, {"tbPDF", 2, "pdf", 1}};
    for (const ExportButton &button : buttons)
        if (key == QLatin1String(button.key))
            return &button;
    return nullptr;
}

} // namespace

void CUBOAPRESENTACAO::connectToolbarHandlers()
{
    connect(GridToolBar, &QToolBar::actionTriggered, this, [this](QAction *action) {
        // Items of the scale drop-down come through here too; their keys are not handled.
        if (GridToolBar->actions().contains(action))
            GridToolBar_ButtonClick(action);
    });
}

bool CUBOAPRESENTACAO::ExisteFato(const QString &nome) const
{
    const Pivot::Cube &c = ContourCubeX1->cube();
    const QString wanted = nome.toLower();
    for (int f = 0; f < c.factCount(); ++f) {
        const Pivot::Fact &fact = c.fact(f);
        if (fact.caption.toLower() == wanted || fact.name.toLower() == wanted || fact.sourceField.toLower() == wanted)
            return true;
    }
    return false;
}

void CUBOAPRESENTACAO::GridToolBar_ButtonClick(QAction *Button)
{
    const QString key = Button->objectName();
    const bool down = Button->isChecked();
    const int index = int(GridToolBar->actions().indexOf(Button)) + 1;
    Pivot::Cube &c = cube();
    try {
        if (key == QLatin1String("tbSwap")) {
            if (c.axesExchanged() != down)
                c.exchangeAxes();
        } else if (key == QLatin1String("tbCollapse")) {
            for (Pivot::Axis axis : {Pivot::Axis::Rows, Pivot::Axis::Columns})
                if (!c.axisDimensions(axis).empty())
                    setExpandedDepth(c, axis, 0);
        } else if (key == QLatin1String("tbExpand")) {
            // An axis without dimensions gets the depth -1, which opens nothing.
            for (Pivot::Axis axis : {Pivot::Axis::Rows, Pivot::Axis::Columns})
                setExpandedDepth(c, axis, int(c.axisDimensions(axis).size()) - 1);
        } else if (key == QLatin1String("tbPercentRows")) {
            // The grid recomputes after the pass whatever its outcome, so that a twin that
            // cannot be made leaves the grid working; the error is still shown.
            struct Recompute {
                Pivot::Cube &cube;
                ~Recompute()
                {
                    if (cube.isOpen())
                        cube.recompute();
                }
            } recomputeAfter{c};
            for (const CampoCubo &campo : m.mCamposCubo) {
                if (campo.Tipo != 3)
                    continue;
                const QString twin = percentTwinName(campo.NomeCampo);
                if (!ExisteFato(twin)) {
                    const int added =
                        c.addCalculatedFact(twin, QStringLiteral("PercentsToTotal({") + campo.Descricao + QStringLiteral("})"));
                    Pivot::Fact &f = c.fact(added);
                    f.calculatedOption = true;
                    f.caption = QStringLiteral("% ") + campo.Descricao;
                    f.format = kPercentTwinFormat;
                    f.colour = kPercentTwinColour;
                    f.hasColour = true;
                }
                c.factByName(twin).visible = down;
            }
        } else if (key == QLatin1String("tbSortRows") || key == QLatin1String("tbSortCols")) {
            const int code = index == kSortColsIndex ? Pivot::SortCode::ColumnsByRow : Pivot::SortCode::RowsByColumn;
            const int row = ContourCubeX1->activeRow();
            const int column = ContourCubeX1->activeColumn();
            if (down)
                c.sortByValues(code, column, row);
            else
                c.removeSort(code);
        } else if (const ExportButton *button = exportButton(key)) {
            qint32 format = button->format;
            QString extension = QString::fromLatin1(button->extension);
            ExportaCubo(format, extension, button->pdf);
        } else if (key == QLatin1String("tbPrint")) {
            const bool retitle = !TxtDsRelatorio->text().trimmed().isEmpty();
            QString &title = c.settings().title;
            const QString kept = title;
            if (retitle)
                title = TxtDsRelatorio->text();
            struct PutBack {
                QString &title;
                const QString kept;
                bool active;
                ~PutBack()
                {
                    if (active)
                        title = kept;
                }
            } putBack{title, kept, retitle};
            Pivot::GridPageSetup setup;
            setup.marginTwips = kMarginMillimetres * 1440 * 10 / 254;
            setup.repeatHeaders = true;
            // The pages are laid out, then printed, each under the gate; stopped while they are
            // laid out, nothing is asked or printed; stopped while they print, the job is given up.
            ReportDocument document;
            const Pivot::LaidOutGrid grid(c);
            if (runGridWork(WorkUnit::Pages, 0, [&](const Pivot::WorkStep &step) {
                    Pivot::layGridPages(grid, setup, document, step);
                })) {
                QPrinter printer(QPrinter::HighResolution);
                printer.setPageLayout(document.pageLayout());
                printer.setDocName(title);
                if (runPrintDialog(this, printer, document.pageCount())) {
                    int from = 0, to = 0;
                    if (printer.printRange() == QPrinter::PageRange) {
                        from = printer.fromPage();
                        to = printer.toPage();
                    }
                    const int pages = ReportPainter::printedPageCount(document, from, to);
                    bool printed = false;
                    const bool whole = runGridWork(WorkUnit::Pages, pages, [&](const Pivot::WorkStep &step) {
                        printed = ReportPainter::print(document, printer, from, to,
                                                       [&](int pagesDone) { return step(pagesDone, pages); });
                    });
                    if (whole && !printed)
                        throw RunTimeError(RunTimeErrorNumber::Fail, programErrorSource(),
                                           QStringLiteral("Não foi possível imprimir o relatório."));
                }
            }
        } else if (key == QLatin1String("tbWrap")) {
            c.settings().wordWrap = down;
        } else if (key == QLatin1String("tbTreeMode")) {
            c.setTreeDisplay(down);
        } else if (key == QLatin1String("cmd_salva")) {
            SaveFileRequest request;
            request.title = QStringLiteral("Salvar consulta para arquivo");
            request.filter = kQueryFilter;
            if (c.isOpen()) {
                const QString path = chooseSaveFileName(this, request);
                if (!path.isEmpty())
                    saveQueryFile(path);
            } else {
                showMessageBox({MessageBoxIcon::None, MessageBoxButtons::Ok, 0, QStringLiteral("Consulta"),
                                QStringLiteral("É necessário realizar uma consulta primeiro")});
            }
        } else if (key == QLatin1String("cmd_abre")) {
            SaveFileRequest request;
            request.title = QStringLiteral("Abrir Consulta Pré-salva");
            request.filter = kQueryFilter;
            const QString path = chooseOpenFileName(this, request);
            if (!path.isEmpty()) {
                openQueryFile(path);
                AtualizaFatosEstaticos();
            }
        } else if (key == QLatin1String("cmd_salva_cenario")) {
            setEnabled(false);
            SalvaCenario();
            setEnabled(true);
        } else if (key == QLatin1String("cmd_abre_cenario")) {
            FRM_CENARIOS->move(width() - FRM_CENARIOS->width(), 0);
            setPanelOpen(FRM_CENARIOS, true);
            ListaCenarios();
        }
    } catch (const RunTimeError &error) {
        if (error.message().isEmpty())
            MsgInconsistencia(error.description());
        else
            MsgFalha(QStringLiteral("Operação não efetuada."), error);
    }
    ContourCubeX1->refresh();
}

void CUBOAPRESENTACAO::ExportaCubo(qint32 &formato, QString &extensao, quint8 pdf)
{
    SaveFileRequest request;
    request.title = QStringLiteral("Salvar como");
    request.defaultSuffix = extensao;
    request.filter = extensao.toUpper() + QStringLiteral(" files|*.") + extensao;
    const QString path = chooseSaveFileName(this, request);
    if (path.isEmpty())
        return;
    try {
        // The file is written under the gate; one that "Parar" stops is given up, and nothing is
        // said.
        const Pivot::LaidOutGrid grid(cube());
        if (pdf != 0) {
            runGridWork(WorkUnit::Pages, 0, [&](const Pivot::WorkStep &step) {
                Pivot::writeGridPdf(grid, path, Pivot::GridPageSetup(), step);
            });
        } else {
            using Writer = bool (*)(const Pivot::LaidOutGrid &, const QString &, const Pivot::WorkStep &);
            Writer writer = nullptr;
            switch (formato) {
            case 0: writer = &Pivot::writeGridHtml; break;
            case 1: writer = &Pivot::writeGridWorkbook; break;
            case 3: writer = &Pivot::writeGridCsv; break;
            default: break;
            }
            if (writer)
                runGridWork(WorkUnit::Rows, grid.rowCount(),
                            [&](const Pivot::WorkStep &step) { writer(grid, path, step); });
        }
    } catch (const RunTimeError &error) {
        // Every failure is shown on the toolbar's road; the writers leave no partial file.
        if (error.number() == Pivot::kGridTooLargeError)
            MsgInconsistencia(QStringLiteral("Arquivo muito extenso para exportação\r\n  Exportação não efetuada."));
        else if (!error.message().isEmpty())
            MsgFalha(QStringLiteral("Exportação não efetuada."), error);
        else
            MsgInconsistencia(error.description());
    }
}

bool CUBOAPRESENTACAO::runGridWork(WorkUnit unit, int total, const std::function<void(const Pivot::WorkStep &step)> &work)
{
    GridWork gridWork{unit, 0, total};
    // "Parar" and the count show while the work runs, whatever way it ends.
    struct Shown {
        CUBOAPRESENTACAO &window;
        GridWork *const outer;
        Shown(CUBOAPRESENTACAO &w, GridWork &current) : window(w), outer(w.mGridWork)
        {
            window.mGridWork = &current;
            window.showWorkDone();
            window.workDone->show();
            window.stopButton->show();
        }
        ~Shown()
        {
            window.mGridWork = outer;
            if (outer)
                return;
            window.workDone->hide();
            window.stopButton->hide();
        }
    } shown(*this, gridWork);
    // Whether the work ran to its end: a stop that comes in the gate's last pass of the waiting
    // input, once the work has returned, stops nothing.
    bool whole = false;
    {
        // What was clicked or typed into the window meanwhile is dropped, also what still waits
        // when the work ends, but for "Parar"; the window manager's close is refused.
        const GatedWork gate(this, stopButton);
        const WaitPointer wait(window());
        PaintPump pump(mWorkTurnMs);
        const auto turn = [&] {
            if (pump.step())
                showWorkDone();
        };
        // The first turn at once: "Parar" shows, and what a just-closed dialog covered is painted
        // again before the first page.
        turn();
        if (!gridWork.stopped)
            work([&](int done, int all) {
                gridWork.done = done;
                gridWork.total = all;
                turn();
                return !gridWork.stopped;
            });
        whole = !gridWork.stopped;
    }
    return whole;
}

void CUBOAPRESENTACAO::showWorkDone()
{
    if (!mGridWork)
        return;
    // Nothing until the work knows what it takes (the pages of the grid, before the first).
    const auto count = [this](int done) {
        return QStringLiteral("%1 de %2 %3")
            .arg(Vb::format(done, QStringLiteral("#,##0")), Vb::format(mGridWork->total, QStringLiteral("#,##0")),
                 mGridWork->unit == WorkUnit::Pages ? QStringLiteral("páginas") : QStringLiteral("linhas"));
    };
    const QString text = mGridWork->total > 0 ? count(mGridWork->done) : QString();
    if (workDone->text() == text)
        return;
    // As wide as the count at its end, so that the formula box beside it keeps its width.
    workDone->setMinimumWidth(text.isEmpty() ? 0 : workDone->fontMetrics().horizontalAdvance(count(mGridWork->total)));
    workDone->setText(text);
}
