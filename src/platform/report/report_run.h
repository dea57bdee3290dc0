#pragma once
// Lays a report out page by page into a ReportDocument. Each step lays out one page, so a
// preview can show the first pages while the rest is still being laid out, and stop() ends the
// run early (the pages so far stay). The work for each row is constant, so the cost is linear
// in the rows.
#include "platform/report/report.h"
#include "platform/report/report_document.h"

#include <QHash>
#include <deque>
#include <memory>

class ReportRun {
public:
    explicit ReportRun(Report &report);
    ~ReportRun();

    // Lays out the next page; false when the report is complete or stopped (nothing was added).
    bool step();
    // Lays out every remaining page.
    void runToEnd();
    void stop() { mStopped = true; }
    bool isFinished() const { return mFinished || mStopped; }
    bool wasStopped() const { return mStopped && !mFinished; }

    const ReportDocument &document() const { return mDocument; }
    ReportDocument &document() { return mDocument; }
    Report &report() { return mReport; }

private:
    struct Band { ReportSection *section; int row; };
    bool nextBand(Band &band);
    void expandRow(int row);
    void accumulate(int row);
    void resetSums(int level);
    void place(ReportSection &section, int row, ReportPage &page, int top);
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
    bool mStarted = false;
    int mLastRow = -1;

    // Page being filled.
    ReportPage *mPage = nullptr;
    int mPageNumber = 0;
    int mY = 0;
    int mBodyBottom = 0;
    bool mPageHasBody = false;
    bool mPendingBand = false;
    Band mPending{nullptr, -1};

    // Sums in ten-thousandths: per group level, then the whole report (last), per column.
    std::vector<int> mSumColumns;
    std::vector<std::vector<qint64>> mSums;
    QHash<const ReportSection *, int> mLevels;
    std::vector<int> mGroupColumns;
};
