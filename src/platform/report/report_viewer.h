#pragma once
// The report viewer: a toolbar of tools addressed by position, and the pages of its report
// source, laid out a few at a time in the background so the first page shows at once. Tools
// inserted by the window that holds the viewer are reported through toolbarClick; the viewer
// handles its own tools (print, zoom, page moves) itself.
#include "platform/report/report.h"
#include "platform/report/report_run.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QScrollArea;
class QTimer;
class QToolBar;

class ReportPageWidget;

class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // The report shown; nullptr stops and drops the one shown. Setting a report starts laying
    // it out from its first page. Called while the viewer is busy (from an event its layout or
    // print lets run), the run of the report dropped is stopped and kept until that work has
    // returned, and the work ends without finishing it.
    void setReportSource(Report *report);
    Report *reportSource() const { return mReport; }
    // Stops what the viewer does: during completeLayout or a work on the pages (runPageWork: a
    // print, a file written from them) that work, which is given up; otherwise the layout of the
    // report source, held where it is (the pages laid out so far stay) until something needs the
    // whole report. A stop never makes the pages so far stand for the whole report.
    void stopReport();
    // True while the report is being laid out (in the background or by completeLayout): not yet
    // whole, and neither held by a stop nor failed.
    bool isRunning() const;
    // True while the viewer lays the report out, prints it or works through its pages
    // (runPageWork), up to the return of that work.
    bool isBusy() const { return mWorkDepth > 0; }
    // Lays out what remains, also of a report whose layout a stop held before. The viewer takes no
    // input meanwhile (the clicks and keys aimed at it are dropped, it is not disabled) but for
    // the stop tool (and Esc, which means it), and lets pending paint events run every few tens
    // of milliseconds; its window shows the wait pointer, and the page number tool the pages laid
    // out so far. True when the whole report is laid out. False when the run failed, was dropped
    // or was stopped meanwhile; a stop leaves the report as the call found it (laid out further
    // in the background, or held), to be laid out to its end by the next call.
    bool completeLayout();
    // The holder's tool that stops the report (through its toolbarClick, by calling stopReport):
    // the one control that takes input while completeLayout or runPageWork works.
    void setStopTool(QAction *tool) { mStopTool = tool; }
    // Runs a long work over the laid-out pages (a print, a file written from them) as
    // completeLayout runs the layout: the viewer takes no input but for the stop tool (and Esc),
    // its window refuses the window manager's close and shows the wait pointer, and paint turns
    // run every few tens of milliseconds, at which the page number tool shows the pages done out
    // of `pageCount`. `work` calls the step it is given after each page with the pages done; the
    // step answers false once the work is stopped (the stop tool, or the report dropped meanwhile),
    // and the work then gives up what it made and returns. True when the work was not stopped.
    // A work of several `passes` over the pages counts each pass from its first page again; the
    // page number tool then says which pass it is in ("Etapa 1 de 2: 3 / 12").
    using PageStep = std::function<bool(int pagesDone)>;
    bool runPageWork(int pageCount, const std::function<void(const PageStep &step)> &work, int passes = 1);
    // The interval of the paint turns of completeLayout and runPageWork (tests set 0: a turn
    // after every page).
    void setPaintTurnInterval(int milliseconds) { mPaintTurnMs = milliseconds; }
    // The text of the error that ended the layout early (empty when none): the pages laid out
    // are then not the whole report.
    QString layoutError() const { return mLayoutError; }
    // The rendered pages (empty without a report source).
    const ReportDocument &pages() const;

    int zoom() const { return mZoom; }
    void setZoom(int percent);
    int currentPage() const { return mCurrentPage; }  // 0-based
    void setCurrentPage(int index);

    // Tools, by position from 0.
    int toolCount() const { return mTools.size(); }
    QAction *tool(int position) const;
    // Inserts a tool with a caption; a position beyond the end appends it.
    QAction *insertTool(int position, const QString &caption);

    // Prints through the platform's print dialog, once the whole report is laid out (the rest of a
    // report a stop held included), under runPageWork. Nothing is printed when the report was
    // dropped meanwhile or the layout stopped; a print stopped midway is abandoned (the queue
    // receives nothing, see ReportPainter::print) and nothing is said.
    void printReport();

Q_SIGNALS:
    void toolbarClick(QAction *tool);
    void layoutFinished();
    // A formatting handler (or the page spool) failed: the layout stopped with this text.
    void layoutFailed(const QString &text);
    // The printer did not take the pages.
    void printFailed(const QString &text);
    void pagesChanged();

private:
    // Marks the viewer busy while a layout or a print is on the stack.
    class WorkScope;
    void addOwnTool(const QString &caption, void (ReportViewer::*handler)() = nullptr, bool separator = false);
    void rebuildToolbar();
    void runSomePages();
    // Runs layout work on the current run; an error stops the run and is reported through
    // layoutFailed. False also when the run was dropped meanwhile.
    bool guardedLayout(const std::function<void()> &work);
    // Stops the current run and lets it go: at once, or at the end of the work on the stack.
    void dropRun();
    void refresh();
    // The page number tool: the current page and the pages laid out so far, or during a work on
    // the pages the pages done and the pages it takes.
    void showPageNumber();
    // The page number tool's text: page of pages, with the pass of a work of several.
    static QString pageNumberText(int pass, int passes, int page, int pages);
    void nextPage() { setCurrentPage(mCurrentPage + 1); }
    void previousPage() { setCurrentPage(mCurrentPage - 1); }
    void zoomIn() { setZoom(mZoom + 25); }
    void zoomOut() { setZoom(mZoom - 25); }

    QToolBar *mToolbar;
    QList<QAction *> mTools;
    QScrollArea *mScroll;
    ReportPageWidget *mPage;
    QAction *mPageNumberTool = nullptr;
    QAction *mStopTool = nullptr;
    QTimer *mTimer;
    Report *mReport = nullptr;
    std::unique_ptr<ReportRun> mRun;
    // Runs dropped while the viewer was busy, kept until its outermost work returns.
    std::vector<std::unique_ptr<ReportRun>> mDropped;
    int mWorkDepth = 0;
    // The work on the pages under way (runPageWork), or none.
    struct PageWork {
        int pageCount = 0;
        int passes = 1;
        int pass = 1;
        int done = 0;
        bool stopped = false;
    };
    PageWork *mPageWork = nullptr;
    int mPaintTurnMs;
    QString mLayoutError;
    int mZoom = 100;
    int mCurrentPage = 0;
};
