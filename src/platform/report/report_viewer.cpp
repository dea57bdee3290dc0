#include "platform/report/report_viewer.h"

#include "platform/core/run_time_error.h"
#include "platform/report/print_dialog.h"
#include "platform/report/report_painter.h"
#include "platform/ui/input_gate.h"
#include "platform/ui/paint_pump.h"
#include "platform/ui/wait_pointer.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

class ReportPageWidget : public QWidget {
public:
    explicit ReportPageWidget(ReportViewer *viewer) : QWidget(nullptr), mViewer(viewer)
    {
        setAutoFillBackground(false);
    }
    double scale() const { return mViewer->zoom() / 100.0 * logicalDpiX() / 1440.0; }
    void updateSize()
    {
        const ReportDocument &doc = mViewer->pages();
        resize(qRound(doc.pageWidthTwips() * scale()), qRound(doc.pageHeightTwips() * scale()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double s = scale();
        painter.scale(s, s);
        ReportPainter::paintPage(painter, mViewer->pages(), mViewer->currentPage());
    }

private:
    ReportViewer *mViewer;
};

// The work a layout or a print does may let events run (paints, timers, a close from the window
// system); what they do to the viewer must not pull the run from under that work.
class ReportViewer::WorkScope {
public:
    explicit WorkScope(ReportViewer &viewer) : mViewer(viewer) { ++mViewer.mWorkDepth; }
    ~WorkScope()
    {
        if (--mViewer.mWorkDepth == 0)
            mViewer.mDropped.clear();
    }
    WorkScope(const WorkScope &) = delete;
    WorkScope &operator=(const WorkScope &) = delete;

private:
    ReportViewer &mViewer;
};

namespace {
const ReportDocument &emptyDocument()
{
    static const ReportDocument doc;
    return doc;
}
} // namespace

ReportViewer::ReportViewer(QWidget *parent)
    : QWidget(parent), mToolbar(new QToolBar(this)), mScroll(new QScrollArea(this)),
      mPage(new ReportPageWidget(this)), mTimer(new QTimer(this)), mPaintTurnMs(PaintPump::DefaultIntervalMs)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mToolbar);
    layout->addWidget(mScroll, 1);
    mScroll->setBackgroundRole(QPalette::Dark);
    mScroll->setWidget(mPage);
    mScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // The viewer's own tools, in their order; the holder inserts its own among them.
    addOwnTool(QStringLiteral("Conteúdo"));
    addOwnTool(QStringLiteral("Imprimir"), &ReportViewer::printReport);
    addOwnTool(QString(), nullptr, true);
    addOwnTool(QStringLiteral("Copiar"));
    addOwnTool(QString(), nullptr, true);
    addOwnTool(QStringLiteral("Localizar"));
    addOwnTool(QString(), nullptr, true);
    addOwnTool(QStringLiteral("Página única"));
    addOwnTool(QStringLiteral("Várias páginas"));
    addOwnTool(QString(), nullptr, true);
    addOwnTool(QStringLiteral("+"), &ReportViewer::zoomIn);
    addOwnTool(QStringLiteral("-"), &ReportViewer::zoomOut);
    addOwnTool(QStringLiteral("100%"));
    addOwnTool(QString(), nullptr, true);
    addOwnTool(QStringLiteral("<<"));
    addOwnTool(QStringLiteral(">>"));
    addOwnTool(QString());
    mPageNumberTool = mTools.last();
    addOwnTool(QString(), nullptr, true);
    addOwnTool(QStringLiteral("<"), &ReportViewer::previousPage);
    addOwnTool(QStringLiteral(">"), &ReportViewer::nextPage);
    // Tools without an effect of their own here are shown for their place only.
    for (QAction *a : std::as_const(mTools))
        if (!a->isSeparator() && a->property("ownHandler").toBool() == false)
            a->setEnabled(false);
    rebuildToolbar();

    connect(mTimer, &QTimer::timeout, this, &ReportViewer::runSomePages);
    refresh();
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::addOwnTool(const QString &caption, void (ReportViewer::*handler)(), bool separator)
{
    auto *action = new QAction(caption, this);
    action->setSeparator(separator);
    action->setProperty("ownHandler", handler != nullptr);
    connect(action, &QAction::triggered, this, [this, action, handler] {
        if (handler)
            (this->*handler)();
        Q_EMIT toolbarClick(action);
    });
    mTools.append(action);
}

QAction *ReportViewer::tool(int position) const
{
    return position >= 0 && position < mTools.size() ? mTools.at(position) : nullptr;
}

QAction *ReportViewer::insertTool(int position, const QString &caption)
{
    auto *action = new QAction(caption, this);
    connect(action, &QAction::triggered, this, [this, action] { Q_EMIT toolbarClick(action); });
    mTools.insert(qBound(0, position, int(mTools.size())), action);
    rebuildToolbar();
    return action;
}

void ReportViewer::rebuildToolbar()
{
    for (QAction *a : mToolbar->actions())
        mToolbar->removeAction(a);
    mToolbar->addActions(mTools);
    // The page number tool is as wide as the widest text it shows up to six-digit page counts, so
    // that the tools after it, "Parar" among them, stay where they are while its count widens.
    auto *button = mPageNumberTool ? qobject_cast<QToolButton *>(mToolbar->widgetForAction(mPageNumberTool)) : nullptr;
    if (!button)
        return;
    int widest = 0;
    for (const QString &text : {pageNumberText(0, 0, 999999, 999999), pageNumberText(2, 2, 999999, 999999)}) {
        QToolButton probe;
        probe.setToolButtonStyle(button->toolButtonStyle());
        probe.setFont(button->font());
        probe.setText(text);
        widest = qMax(widest, probe.sizeHint().width());
    }
    button->setMinimumWidth(widest);
}

QString ReportViewer::pageNumberText(int pass, int passes, int page, int pages)
{
    const QString count = QStringLiteral("%1 / %2").arg(page).arg(pages);
    return passes > 1 ? QStringLiteral("Etapa %1 de %2: %3").arg(pass).arg(passes).arg(count) : count;
}

const ReportDocument &ReportViewer::pages() const
{
    return mRun ? mRun->document() : emptyDocument();
}

void ReportViewer::setReportSource(Report *report)
{
    mTimer->stop();
    dropRun();
    mReport = report;
    mCurrentPage = 0;
    mLayoutError.clear();
    if (mReport) {
        mRun = std::make_unique<ReportRun>(*mReport);
        // The first page at once.
        ReportRun *run = mRun.get();
        if (guardedLayout([run] { run->step(); }) && !run->isFinished())
            mTimer->start(0);
    }
    refresh();
}

void ReportViewer::dropRun()
{
    if (!mRun)
        return;
    mRun->stop();
    if (mWorkDepth > 0)
        mDropped.push_back(std::move(mRun));
    else
        mRun.reset();
}

void ReportViewer::stopReport()
{
    if (mPageWork)
        mPageWork->stopped = true;
    if (!mRun)
        return;
    mRun->stop();
    mTimer->stop();
    refresh();
}

bool ReportViewer::isRunning() const
{
    return mRun && !mRun->isFinished() && !mRun->wasStopped() && !mRun->hasFailed();
}

bool ReportViewer::guardedLayout(const std::function<void()> &work)
{
    ReportRun *run = mRun.get();
    if (!run)
        return false;
    const WorkScope scope(*this);
    QString failure;
    try {
        work();
        return mRun.get() == run;
    } catch (const RunTimeError &error) {
        failure = error.description();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The report ends here: what was laid out stays visible, but it is not the whole report. A
    // run dropped meanwhile is no report shown any more: its failure is nobody's to read.
    run->stop();
    if (mRun.get() != run)
        return false;
    mTimer->stop();
    mLayoutError = failure.isEmpty() ? QStringLiteral("Erro na montagem do relatório.") : failure;
    refresh();
    Q_EMIT layoutFailed(mLayoutError);
    return false;
}

bool ReportViewer::completeLayout()
{
    if (!mRun || !mLayoutError.isEmpty() || mRun->hasFailed())
        return false;
    const WorkScope scope(*this);
    ReportRun *run = mRun.get();
    if (!run->isFinished()) {
        // Whether the report was being laid out by itself: a stop of this work gives it back.
        const bool inBackground = mTimer->isActive();
        mTimer->stop();
        // A run stopped before goes on from where it was held: what needs the whole report gets
        // it, never the pages a stop left.
        run->resume();
        // The viewer takes no input while the rest is laid out, without being disabled (its
        // tools keep their look, the focus its place); paint and timer events run now and then.
        // What was clicked or typed into it meanwhile is dropped, not acted on, but for the stop
        // tool, which ends this work here.
        bool laidOut = false;
        {
            auto *stop = mStopTool ? qobject_cast<QAbstractButton *>(mToolbar->widgetForAction(mStopTool)) : nullptr;
            const GatedWork gate(this, stop);
            const WaitPointer wait(window());
            PaintPump pump(mPaintTurnMs);
            laidOut = guardedLayout([&] {
                run->runToEnd([&] {
                    if (pump.step())
                        showPageNumber();
                });
            });
        }
        if (!laidOut || mRun.get() != run)
            return false;
        if (!run->isFinished()) {
            // Stopped: the work that needed the whole report is given up, and the report is left
            // as the work found it, laid out further in the background or held.
            if (inBackground) {
                run->resume();
                mTimer->start(0);
            }
            refresh();
            return false;
        }
    }
    refresh();
    if (!mLayoutError.isEmpty())
        return false;
    Q_EMIT layoutFinished();
    return true;
}

bool ReportViewer::runPageWork(int pageCount, const std::function<void(const PageStep &step)> &work, int passes)
{
    const WorkScope scope(*this);
    const ReportRun *run = mRun.get();
    PageWork pageWork{pageCount, qMax(1, passes)};
    PageWork *const outer = mPageWork;
    mPageWork = &pageWork;
    // Whether the work ran to its end: a stop that comes in the gate's last pass of the waiting
    // input, once the work has returned, stops nothing.
    bool whole = false;
    {
        // The same gate as the layout's: what was clicked or typed into the window meanwhile is
        // dropped, also what still waits when the work ends, but for the stop tool; the window
        // manager's close is refused.
        auto *stop = mStopTool ? qobject_cast<QAbstractButton *>(mToolbar->widgetForAction(mStopTool)) : nullptr;
        const GatedWork gate(this, stop);
        const WaitPointer wait(window());
        PaintPump pump(mPaintTurnMs);
        const auto turn = [&] {
            if (pump.step())
                showPageNumber();
        };
        // The first turn at once: what a just-closed dialog (the print dialog) covered is painted
        // again before the first page.
        turn();
        if (!pageWork.stopped && mRun.get() == run)
            work([&](int pagesDone) {
                // Each pass counts its pages from the first again.
                if (pagesDone <= pageWork.done && pageWork.pass < pageWork.passes)
                    ++pageWork.pass;
                pageWork.done = pagesDone;
                turn();
                return !pageWork.stopped && mRun.get() == run;
            });
        whole = !pageWork.stopped && mRun.get() == run;
    }
    mPageWork = outer;
    refresh();
    return whole;
}

void ReportViewer::runSomePages()
{
    if (!mRun) {
        mTimer->stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // An exception must not leave a timer slot: the guard stops the run and reports it.
    ReportRun *run = mRun.get();
    if (!guardedLayout([&] {
            while (clock.elapsed() < 40 && run->step()) {
            }
        }))
        return;
    if (mRun->isFinished()) {
        mTimer->stop();
        Q_EMIT layoutFinished();
    }
    refresh();
}

void ReportViewer::setZoom(int percent)
{
    mZoom = qBound(10, percent, 800);
    refresh();
}

void ReportViewer::setCurrentPage(int index)
{
    const int count = pages().pageCount();
    mCurrentPage = count == 0 ? 0 : qBound(0, index, count - 1);
    refresh();
}

void ReportViewer::showPageNumber()
{
    if (!mPageNumberTool)
        return;
    if (mPageWork) {
        mPageNumberTool->setText(
            pageNumberText(mPageWork->pass, mPageWork->passes, mPageWork->done, mPageWork->pageCount));
        return;
    }
    const int count = pages().pageCount();
    mPageNumberTool->setText(pageNumberText(1, 1, count == 0 ? 0 : mCurrentPage + 1, count));
}

void ReportViewer::refresh()
{
    showPageNumber();
    mPage->updateSize();
    Q_EMIT pagesChanged();
}

void ReportViewer::printReport()
{
    if (!mRun)
        return;
    const WorkScope scope(*this);
    const ReportRun *run = mRun.get();
    // A report cut short by an error is not printed as if it were whole, nor one dropped or
    // stopped while it was laid out, nor one dropped while the print dialog was open.
    if (!completeLayout() || mRun.get() != run)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pages().pageLayout());
    if (!runPrintDialog(this, printer, pages().pageCount()) || mRun.get() != run)
        return;
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    const ReportDocument &document = pages();
    bool printed = false;
    const bool whole = runPageWork(ReportPainter::printedPageCount(document, from, to), [&](const PageStep &step) {
        printed = ReportPainter::print(document, printer, from, to, step);
    });
    // A print stopped midway was abandoned: nothing to tell.
    if (whole && !printed)
        Q_EMIT printFailed(QStringLiteral("Não foi possível imprimir o relatório."));
}
