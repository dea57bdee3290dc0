#pragma once
// Lays a report out page by page into a ReportDocument. Each step lays out one page and hands it
// to the document, which spools it, so a preview can show the first pages while the rest is
// still being laid out, and memory stays flat however many pages the report has. stop() holds the
// run where it is (the pages so far stay) until resume(): a stopped run is not a finished one,
// and whoever needs the whole report resumes it. The work for each row is constant, so the cost
// is linear in the rows. A group header is kept with the band that follows it: when the two do not
// fit at the foot of a page, both go to the next one.
//
// A formatting handler that throws ends the step with that exception; the caller reports it (a
// report cut short by an error is not complete, see ReportViewer::layoutError). The run has then
// failed: it lays out nothing more, resumed or not.
#include "platform/report/report.h"
#include "platform/report/report_document.h"

#include <QHash>
#include <deque>
#include <functional>
#include <memory>

class ReportRun {
public:
    explicit ReportRun(Report &report);
    ~ReportRun();

    // Lays out the next page; false when the report is complete, stopped or failed (nothing was
    // added).
    bool step();
    // Lays out every remaining page, up to a stop; betweenPages (when given) runs after each page.
    void runToEnd(const std::function<void()> &betweenPages = {});
    // Holds the run after the page it is on; resume() lets it go on from there.
    void stop() { mStopped = true; }
    void resume() { mStopped = false; }
    // Every page is laid out: the report is whole.
    bool isFinished() const { return mFinished; }
    // Held by stop() before its end.
    bool wasStopped() const { return mStopped && !mFinished; }
    // A step raised: the pages laid out are all there will be, and they are not the whole report.
    bool hasFailed() const { return mFailed; }

    // How many runs have been destroyed in the process: a run must outlive the work that lays it
    // out, which callers (and their tests) check by this count.
    static int destroyedCount();

    const ReportDocument &document() const { return mDocument; }
    ReportDocument &document() { return mDocument; }
    Report &report() { return mReport; }

private:
    struct Band { ReportSection *section; int row; };
    // A band formatted and drawn, waiting for its place: operations from the band's top.
    struct Laid {
        ReportSection *section;
        int height;
        std::vector<ReportDrawOp> ops;
    };
    bool nextBand(Band &band);
    bool takeChain();
    void expandRow(int row);
    void accumulate(int row);
    void resetSums(int level);
    void render(ReportSection &section, int row, std::vector<ReportDrawOp> &ops);
    void placeAt(std::vector<ReportDrawOp> &ops, int top);
    void startPage();
    void finishPage();
    QString summaryText(const ReportItem &item, const ReportSection &section) const;
    int groupLevelOf(const ReportSection &section) const;

    Report &mReport;
    ReportDocument mDocument;
    std::deque<Band> mQueue;
    int mNextRow = 0;
    bool mTail = false;         // footers and report footer queued
    bool mFinished = false;
    bool mStopped = false;
    bool mFailed = false;
    bool mStarted = false;
    int mLastRow = -1;

    // Page being filled.
    ReportPage mPage;
    bool mPageOpen = false;
    int mPageNumber = 0;
    int mY = 0;
    int mBodyBottom = 0;
    bool mPageHasBody = false;
    // Bands formatted but not yet placed: a group header with what follows it up to the first
    // band that is not a group header.
    std::deque<Laid> mPending;

    // Sums in ten-thousandths: per group level, then the whole report (last), per column.
    std::vector<int> mSumColumns;
    std::vector<std::vector<qint64>> mSums;
    QHash<const ReportSection *, int> mLevels;
    std::vector<int> mGroupColumns;
};
