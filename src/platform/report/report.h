#pragma once
// A banded report layout: sections in a fixed order (report header, page header, group headers
// on a column, detail, group footers in reverse order, page footer, report footer), each holding
// labels, fields bound to a column with an output format, summary fields, shapes and lines.
// Positions and sizes are twips (1/1440 inch) from the section's top-left corner.
// A section may carry a formatting handler, run each time the section is laid out, that changes
// visibility, bold and texts for the row at hand; the changes stay until a handler changes
// them again, as layouts expect.
#include "platform/report/report_rows.h"

#include <QColor>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Report;
class ReportSection;

enum class ReportItemKind { Label, Field, Shape, Line };
enum class ReportAlign { Left, Center, Right };
// What a field shows: its bound column, a sum of that column over the current group (the group
// of the section it stands in) or over the whole report, the page number or the page count.
enum class ReportSummary { None, GroupSum, ReportSum, PageNumber, PageCount };

struct ReportItem {
    ReportItemKind kind = ReportItemKind::Label;
    QString name;
    int left = 0, top = 0, width = 1440, height = 240;
    QString text;             // label text
    QString column;           // bound column of a field (and of a summary)
    QString format;           // output format (Vb::format patterns; "standard" too)
    ReportSummary summary = ReportSummary::None;
    ReportAlign align = ReportAlign::Left;
    bool bold = false;
    bool visible = true;
    bool rule = false;        // a rule of hyphens drawn across the whole width
    double fontSize = 8.0;
    QColor fillColor;         // shapes: fill (invalid = none); lines: the pen colour
};

// The row a formatting handler works on and where it stands.
class ReportFormatContext {
public:
    ReportFormatContext(Report &report, ReportSection &section, int row, int pageNumber)
        : mReport(report), mSection(section), mRow(row), mPageNumber(pageNumber) {}
    Report &report() const { return mReport; }
    ReportSection &section() const { return mSection; }
    int row() const { return mRow; }
    int pageNumber() const { return mPageNumber; }
    // Value of a column of the current row (null outside the rows).
    QVariant value(const QString &column) const;

private:
    Report &mReport;
    ReportSection &mSection;
    int mRow;
    int mPageNumber;
};

using ReportFormatHandler = std::function<void(ReportFormatContext &)>;

enum class ReportSectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

class ReportSection {
public:
    ReportSection(ReportSectionKind kind, QString name, int height)
        : mKind(kind), mName(std::move(name)), mHeight(height) {}

    ReportSectionKind kind() const { return mKind; }
    const QString &name() const { return mName; }
    int height() const { return mHeight; }
    void setHeight(int twips) { mHeight = twips; }
    bool isVisible() const { return mVisible; }
    void setVisible(bool visible) { mVisible = visible; }
    // Group headers: the column whose change starts a new group.
    const QString &groupColumn() const { return mGroupColumn; }
    void setGroupColumn(const QString &column) { mGroupColumn = column; }

    ReportItem &addItem(ReportItem item);
    ReportItem &addLabel(const QString &name, const QString &text, int left, int top, int width,
                         ReportAlign align = ReportAlign::Left, bool bold = false);
    ReportItem &addField(const QString &name, const QString &column, const QString &format, int left,
                         int top, int width, ReportAlign align = ReportAlign::Left, bool bold = false);
    ReportItem &addSummary(const QString &name, ReportSummary summary, const QString &column,
                           const QString &format, int left, int top, int width,
                           ReportAlign align = ReportAlign::Right, bool bold = false);
    ReportItem &addShape(const QString &name, const QColor &fill, int left, int top, int width, int height);
    ReportItem &addLine(const QString &name, int left, int top, int width);
    // A rule of hyphens across the given width.
    ReportItem &addRule(const QString &name, int left, int top, int width);

    std::vector<std::unique_ptr<ReportItem>> &items() { return mItems; }
    const std::vector<std::unique_ptr<ReportItem>> &items() const { return mItems; }
    ReportItem *item(const QString &name) const;

    void setFormatHandler(ReportFormatHandler handler) { mFormat = std::move(handler); }
    const ReportFormatHandler &formatHandler() const { return mFormat; }

private:
    ReportSectionKind mKind;
    QString mName;
    int mHeight;
    bool mVisible = true;
    QString mGroupColumn;
    std::vector<std::unique_ptr<ReportItem>> mItems;
    ReportFormatHandler mFormat;
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString name() const { return mName; }
    void setName(const QString &name) { mName = name; }

    ReportSection &reportHeader() { return *mReportHeader; }
    ReportSection &pageHeader() { return *mPageHeader; }
    ReportSection &detail() { return *mDetail; }
    ReportSection &pageFooter() { return *mPageFooter; }
    ReportSection &reportFooter() { return *mReportFooter; }
    // Adds a group inside the groups added before (the first is the outermost) and gives its
    // header; its footer is groupFooter(level).
    ReportSection &addGroup(const QString &headerName, const QString &column, const QString &footerName);
    int groupCount() const { return static_cast<int>(mGroupHeaders.size()); }
    ReportSection &groupHeader(int level) { return *mGroupHeaders.at(static_cast<size_t>(level)); }
    ReportSection &groupFooter(int level) { return *mGroupFooters.at(static_cast<size_t>(level)); }
    // Every section in print order: report header, page header, group headers, detail, group
    // footers (innermost first), page footer, report footer.
    std::vector<ReportSection *> sections() const;
    ReportSection *section(const QString &name) const;
    // An item by name, searched through all sections.
    ReportItem *item(const QString &name) const;

    // The rows to print, held by the report. Replaces what an earlier print left.
    void setRows(ReportRows rows)
    {
        mRows = std::move(rows);
        mSource = &mRows;
    }
    // Rows read in place from the caller's source, which must outlive every run of the report;
    // nullptr goes back to the report's own (empty after setRows(ReportRows())) table.
    void setRowSource(const ReportRowSource *source) { mSource = source ? source : &mRows; }
    const ReportRowSource &rows() const { return *mSource; }

    // Paper: size and orientation; margins in twips.
    QPageLayout::Orientation orientation() const { return mOrientation; }
    void setOrientation(QPageLayout::Orientation o) { mOrientation = o; }
    int marginTwips() const { return mMargin; }
    void setMarginTwips(int twips) { mMargin = twips; }
    // Page size in twips (A4) in the report's orientation.
    int pageWidthTwips() const;
    int pageHeightTwips() const;
    QPageLayout pageLayout() const;

    // Called before the report is handed to a preview and after the preview closes: the report
    // leaves the preview ready to be filled and shown again.
    virtual void beforePreview();
    virtual void afterPreview();
    // Visibility and bold changed by handlers of the last print are put back to the design.
    void restoreDesign();
    // Records visibility and bold as they stand now as the design (once).
    void saveDesign();

private:
    struct SavedItem { ReportItem *item; bool visible; bool bold; };

    QString mName;
    std::unique_ptr<ReportSection> mReportHeader, mPageHeader, mDetail, mPageFooter, mReportFooter;
    std::vector<std::unique_ptr<ReportSection>> mGroupHeaders, mGroupFooters;
    ReportRows mRows;
    const ReportRowSource *mSource = &mRows;
    QPageLayout::Orientation mOrientation = QPageLayout::Portrait;
    int mMargin = 720;
    std::vector<std::pair<ReportSection *, bool>> mSavedSections;
    std::vector<SavedItem> mSavedItems;
    bool mDesignSaved = false;
};
