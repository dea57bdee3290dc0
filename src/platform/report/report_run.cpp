/*
 * Turns the report's rows into a stream of bands and places them on pages. nextBand serves bands
 * from a queue that expandRow refills one row at a time (footers of closed groups, headers of
 * opened ones, then the detail); after the last row it serves the group footers and the report
 * footer. takeChain formats bands into mPending, and step places them between startPage and
 * finishPage, which hands the finished page to mDocument. Sums are kept per group level plus a
 * last slot for the whole report; each group header resets its level and each detail row adds to
 * every level.
 */
#include "platform/report/report_run.h"

#include "platform/report/report_value.h"

#include <QPageSize>
#include <algorithm>
#include <atomic>

// Maps each group header and footer to its level for groupLevelOf; a group column the rows lack is
// stored as -1 and never breaks a group.
ReportRun::ReportRun(Report &report) : mReport(report)
{
    mDocument.setPaper(report.pageWidthTwips(), report.pageHeightTwips(), report.orientation());
    const ReportRowSource &rows = report.rows();
    for (int level = 0; level < report.groupCount(); ++level) {
        mLevels.insert(&report.groupHeader(level), level);
        mLevels.insert(&report.groupFooter(level), level);
        mGroupColumns.push_back(rows.columnIndex(report.groupHeader(level).groupColumn()));
    }
    // Collects each distinct summed column in first-seen order; its position in mSumColumns is its
    // slot in every row of mSums. Unknown columns are left out, so their sums read 0.
    for (ReportSection *s : report.sections())
        for (const auto &it : s->items())
            if (it->summary == ReportSummary::GroupSum || it->summary == ReportSummary::ReportSum) {
                const int c = rows.columnIndex(it->column);
                if (c >= 0 && std::find(mSumColumns.begin(), mSumColumns.end(), c) == mSumColumns.end())
                    mSumColumns.push_back(c);
            }
    // One row of sums per group level plus a last one, at index groupCount, for the whole report.
    mSums.assign(static_cast<size_t>(report.groupCount() + 1), std::vector<qint64>(mSumColumns.size(), 0));
}

namespace {
std::atomic<int> gDestroyedRuns{0};
} // namespace

ReportRun::~ReportRun()
{
    ++gDestroyedRuns;
}

int ReportRun::destroyedCount()
{
    return gDestroyedRuns.load();
}

int ReportRun::groupLevelOf(const ReportSection &section) const
{
    return mLevels.value(&section, -1);
}

void ReportRun::expandRow(int row)
{
    const ReportRowSource &rows = mReport.rows();
    const int n = mReport.groupCount();
    // breakLevel is the outermost group whose column differs from the previous row; every group
    // from there inward closes and reopens. The first row opens all (0); a row matching the
    // previous one on every group column opens none (n). Example: groups region, city; the city
    // changes but not the region: breakLevel 1, the city footer is queued with the previous row,
    // then the city header and the detail.
    int breakLevel = 0;
    if (row > 0) {
        breakLevel = n;
        for (int level = 0; level < n; ++level) {
            const int c = mGroupColumns[static_cast<size_t>(level)];
            if (c >= 0 && rows.value(row, c) != rows.value(row - 1, c)) {
                breakLevel = level;
                break;
            }
        }
        // Footers close innermost first and take the previous row, so their fields show the group
        // they close.
        for (int level = n - 1; level >= breakLevel; --level)
            mQueue.push_back({&mReport.groupFooter(level), row - 1});
    }
    for (int level = breakLevel; level < n; ++level)
        mQueue.push_back({&mReport.groupHeader(level), row});
    mQueue.push_back({&mReport.detail(), row});
}

bool ReportRun::nextBand(Band &band)
{
    // The queue is refilled only when empty, with one row's bands or with the tail.
    if (mQueue.empty()) {
        const int count = mReport.rows().rowCount();
        if (mNextRow < count) {
            expandRow(mNextRow++);
        } else if (!mTail) {
            mTail = true;
            if (count > 0)
                for (int level = mReport.groupCount() - 1; level >= 0; --level)
                    mQueue.push_back({&mReport.groupFooter(level), count - 1});
            mQueue.push_back({&mReport.reportFooter(), count - 1});
        } else {
            return false;
        }
    }
    band = mQueue.front();
    mQueue.pop_front();
    return true;
}

void ReportRun::resetSums(int level)
{
    std::fill(mSums[static_cast<size_t>(level)].begin(), mSums[static_cast<size_t>(level)].end(), 0);
}

void ReportRun::accumulate(int row)
{
    const ReportRowSource &rows = mReport.rows();
    for (size_t i = 0; i < mSumColumns.size(); ++i) {
        qint64 units = 0;
        // Values that do not read as a number are left out; each other one is added to every group
        // level and to the report total, since a level is cleared only at its group's header.
        if (!ReportValue::toUnits(rows.value(row, mSumColumns[i]), &units))
            continue;
        for (auto &level : mSums)
            level[i] += units;
    }
}

QString ReportRun::summaryText(const ReportItem &item, const ReportSection &section) const
{
    const int c = mReport.rows().columnIndex(item.column);
    const auto found = std::find(mSumColumns.begin(), mSumColumns.end(), c);
    qint64 units = 0;
    if (found != mSumColumns.end()) {
        // A group sum inside a group header or footer reads that group's level; a report sum, or a
        // group sum in any other section, reads the report total. Units are ten-thousandths: 12.5
        // is 125000, written 12.5000 before item.format applies.
        int level = mReport.groupCount();
        if (item.summary == ReportSummary::GroupSum && groupLevelOf(section) >= 0)
            level = groupLevelOf(section);
        units = mSums[static_cast<size_t>(level)][static_cast<size_t>(found - mSumColumns.begin())];
    }
    return ReportValue::format(ReportValue::unitsToText(units), item.format);
}

void ReportRun::render(ReportSection &section, int row, std::vector<ReportDrawOp> &ops)
{
    // Item positions are relative to the section: x is shifted by the left margin here, y by
    // placeAt.
    const int left = mReport.marginTwips();
    for (const auto &ptr : section.items()) {
        const ReportItem &it = *ptr;
        if (!it.visible)
            continue;
        ReportDrawOp op;
        op.x = left + it.left;
        op.y = it.top;
        op.w = it.width;
        op.h = it.height;
        // Font size in half points, clamped to 2..255 to fit a quint8: 10.5 points gives 21, 200
        // points gives 255.
        op.halfPoints = static_cast<quint8>(qBound(2, qRound(it.fontSize * 2), 255));
        if (it.bold)
            op.flags |= ReportDrawOp::Bold;
        if (it.rule)
            op.flags |= ReportDrawOp::Rule;
        if (it.align == ReportAlign::Center)
            op.flags |= ReportDrawOp::AlignCenter;
        else if (it.align == ReportAlign::Right)
            op.flags |= ReportDrawOp::AlignRight;
        switch (it.kind) {
        case ReportItemKind::Shape:
            op.kind = ReportDrawOp::Fill;
            op.color = it.fillColor.rgba();
            break;
        case ReportItemKind::Line:
            op.kind = ReportDrawOp::Line;
            op.color = (it.fillColor.isValid() ? it.fillColor : QColor(Qt::black)).rgba();
            break;
        case ReportItemKind::Label:
            op.text = it.text;
            break;
        case ReportItemKind::Field:
            switch (it.summary) {
            case ReportSummary::None: {
                const QVariant v = mReport.rows().value(row, it.column);
                op.text = ReportValue::format(v, it.format);
                if (ReportValue::isNumber(v))
                    op.flags |= ReportDrawOp::Numeric;
                break;
            }
            case ReportSummary::GroupSum:
            case ReportSummary::ReportSum:
                op.text = summaryText(it, section);
                op.flags |= ReportDrawOp::Numeric;
                break;
            case ReportSummary::PageNumber:
                op.text = ReportValue::format(QVariant(mPageNumber), it.format);
                break;
            case ReportSummary::PageCount:
                // The total of pages is not known while laying out, so the op carries the format
                // text for the painter to fill in.
                op.kind = ReportDrawOp::PageCount;
                op.text = it.format;
                break;
            }
            break;
        }
        // Text ops without text (an empty label or a null field) are dropped; fills and lines are
        // kept.
        if ((op.kind == ReportDrawOp::Text) && op.text.isEmpty())
            continue;
        ops.push_back(std::move(op));
    }
}

void ReportRun::placeAt(std::vector<ReportDrawOp> &ops, int top)
{
    for (ReportDrawOp &op : ops) {
        op.y += top;
        mPage.ops.push_back(std::move(op));
    }
    // The vector is left empty so the caller can render into it again.
    ops.clear();
}

void ReportRun::startPage()
{
    mPage = ReportPage();
    mPageOpen = true;
    ++mPageNumber;
    mY = mReport.marginTwips();
    mPageHasBody = false;
    const ReportSection &footer = mReport.pageFooter();
    // Bands fit between mY and mBodyBottom, the top of the page footer or the bottom margin
    // without one. Example: height 16838, margin 1440, footer 500: the body ends at 14898.
    mBodyBottom = mReport.pageHeightTwips() - mReport.marginTwips() - (footer.isVisible() ? footer.height() : 0);
    std::vector<ReportDrawOp> ops;
    // The report header leads only the first page, above the page header.
    if (mPageNumber == 1) {
        ReportSection &header = mReport.reportHeader();
        ReportFormatContext ctx(mReport, header, 0, mPageNumber);
        if (header.formatHandler())
            header.formatHandler()(ctx);
        if (header.isVisible() && header.height() > 0) {
            render(header, 0, ops);
            placeAt(ops, mY);
            mY += header.height();
        }
    }
    ReportSection &header = mReport.pageHeader();
    // The page header is formatted with the last row taken (0 before any).
    const int row = mLastRow >= 0 ? mLastRow : 0;
    ReportFormatContext ctx(mReport, header, row, mPageNumber);
    if (header.formatHandler())
        header.formatHandler()(ctx);
    if (header.isVisible() && header.height() > 0) {
        render(header, row, ops);
        placeAt(ops, mY);
        mY += header.height();
    }
}

void ReportRun::finishPage()
{
    ReportSection &footer = mReport.pageFooter();
    const int row = mLastRow >= 0 ? mLastRow : 0;
    ReportFormatContext ctx(mReport, footer, row, mPageNumber);
    if (footer.formatHandler())
        footer.formatHandler()(ctx);
    if (footer.isVisible() && footer.height() > 0) {
        std::vector<ReportDrawOp> ops;
        render(footer, row, ops);
        // The page footer sits on the bottom margin whatever the body filled, formatted with the
        // last row taken.
        placeAt(ops, mReport.pageHeightTwips() - mReport.marginTwips() - footer.height());
    }
    mPageOpen = false;
    mDocument.appendPage(mPage);
    mPage = ReportPage();
}

// Formats the next bands and draws them into mPending: bands up to the first visible one that
// is not a group header, so a header never stands without what follows it. Hidden bands are
// consumed on the way. False when no band remains.
bool ReportRun::takeChain()
{
    for (;;) {
        Band band;
        // With no band left, bands already pending (group headers with nothing after them) still
        // form a chain to place.
        if (!nextBand(band))
            return !mPending.empty();
        ReportSection &s = *band.section;
        // Sums are reset or added to before the band's handler runs, so formatting sees sums
        // including this row; hidden bands still count.
        if (s.kind() == ReportSectionKind::GroupHeader)
            resetSums(groupLevelOf(s));
        else if (s.kind() == ReportSectionKind::Detail)
            accumulate(band.row);
        mLastRow = band.row;
        ReportFormatContext ctx(mReport, s, band.row, mPageNumber);
        if (s.formatHandler())
            s.formatHandler()(ctx);
        if (!s.isVisible() || s.height() <= 0)
            continue;
        Laid laid{&s, s.height(), {}};
        render(s, band.row, laid.ops);
        mPending.push_back(std::move(laid));
        if (s.kind() != ReportSectionKind::GroupHeader)
            return true;
    }
}

bool ReportRun::step()
{
    if (mFinished || mStopped || mFailed)
        return false;
    if (!mStarted) {
        mStarted = true;
        // Runs once, before the first page is laid out.
        mReport.saveDesign();
    }
    // A handler that raises leaves the page half laid out and its sums half counted: the run ends
    // there for good.
    mFailed = true;
    startPage();
    for (;;) {
        if (mPending.empty() && !takeChain()) {
            mFinished = true;
            break;
        }
        // A header and the band it leads go together to the next page when they do not fit here.
        int chain = 0;
        for (const Laid &laid : mPending)
            chain += laid.height;
        // A chain that would pass the body bottom moves whole to the next page, unless this page
        // has no body yet; then it is placed so the run always advances.
        if (mPageHasBody && mY + chain > mBodyBottom)
            break;
        // On a page of its own a chain taller than the page is cut where the page ends.
        while (!mPending.empty()) {
            Laid &laid = mPending.front();
            // On a page without body the first band is placed even when it overflows; the rest
            // waits.
            if (mPageHasBody && mY + laid.height > mBodyBottom)
                break;
            placeAt(laid.ops, mY);
            mY += laid.height;
            mPageHasBody = true;
            mPending.pop_front();
        }
        // Bands left over mean the page is full: they lead the next step's page.
        if (!mPending.empty())
            break;
    }
    finishPage();
    mFailed = false;
    return true;
}

void ReportRun::runToEnd(const std::function<void()> &betweenPages)
{
    // Ends at completion, a stop or a failure; a throwing handler's exception passes through to
    // the caller.
    while (step()) {
        if (betweenPages)
            betweenPages();
    }
}
