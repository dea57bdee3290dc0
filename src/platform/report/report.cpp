/*
 * Builds and looks up a banded report layout. Each section owns its items through unique_ptr, so
 * the reference an add call returns stays valid while more items are added. The report creates its
 * five fixed sections up front, and addGroup adds a header and footer pair at the same index.
 * Every lookup by name walks sections() in print order, so the first case-insensitive match wins.
 * saveDesign and restoreDesign bracket a preview so that changes made by handlers to visibility
 * and bold are undone afterwards.
 */
#include "platform/report/report.h"

#include <QPageSize>
#include <QSizeF>

QVariant ReportFormatContext::value(const QString &column) const
{
    // The row index is the one the context was made with, and the lookup goes to whatever row
    // source the report currently points at.
    return mReport.rows().value(mRow, column);
}

ReportItem &ReportSection::addItem(ReportItem item)
{
    // The item lives on the heap, so the vector can grow without moving it.
    mItems.push_back(std::make_unique<ReportItem>(std::move(item)));
    return *mItems.back();
}

ReportItem &ReportSection::addLabel(const QString &name, const QString &text, int left, int top, int width,
                                    ReportAlign align, bool bold)
{
    ReportItem it;
    it.kind = ReportItemKind::Label;
    it.name = name;
    it.text = text;
    it.left = left;
    it.top = top;
    it.width = width;
    it.align = align;
    it.bold = bold;
    return addItem(std::move(it));
}

ReportItem &ReportSection::addField(const QString &name, const QString &column, const QString &format, int left,
                                    int top, int width, ReportAlign align, bool bold)
{
    ReportItem it;
    it.kind = ReportItemKind::Field;
    it.name = name;
    it.column = column;
    it.format = format;
    it.left = left;
    it.top = top;
    it.width = width;
    it.align = align;
    it.bold = bold;
    return addItem(std::move(it));
}

ReportItem &ReportSection::addSummary(const QString &name, ReportSummary summary, const QString &column,
                                      const QString &format, int left, int top, int width, ReportAlign align,
                                      bool bold)
{
    // A summary is a Field whose summary is set after the field is built, so it keeps the field's
    // column and format.
    ReportItem &it = addField(name, column, format, left, top, width, align, bold);
    it.summary = summary;
    return it;
}

ReportItem &ReportSection::addShape(const QString &name, const QColor &fill, int left, int top, int width, int height)
{
    ReportItem it;
    it.kind = ReportItemKind::Shape;
    it.name = name;
    it.fillColor = fill;
    it.left = left;
    it.top = top;
    it.width = width;
    it.height = height;
    return addItem(std::move(it));
}

ReportItem &ReportSection::addLine(const QString &name, int left, int top, int width)
{
    ReportItem it;
    it.kind = ReportItemKind::Line;
    it.name = name;
    it.left = left;
    it.top = top;
    it.width = width;
    // A height of 0 makes the line horizontal, and fillColor serves as its pen colour.
    it.height = 0;
    it.fillColor = Qt::black;
    return addItem(std::move(it));
}

ReportItem &ReportSection::addRule(const QString &name, int left, int top, int width)
{
    // The text is a nominal count of hyphens (about 60 twips each at 8 points); the painter draws
    // as many as the width holds in the font it paints with, so the rule reaches the last column.
    ReportItem &it = addLabel(name, QString(qMax(1, width / 60), QLatin1Char('-')), left, top, width);
    it.rule = true;
    return it;
}

ReportItem *ReportSection::item(const QString &name) const
{
    // The first match across items wins, compared without regard to case.
    for (const auto &it : mItems)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it.get();
    return nullptr;
}

// Only detail starts with a height (240 twips, a sixth of an inch). The other fixed sections start
// at 0 until the caller sets a height.
Report::Report()
    : mReportHeader(std::make_unique<ReportSection>(ReportSectionKind::ReportHeader, QStringLiteral("ReportHeader"), 0)),
      mPageHeader(std::make_unique<ReportSection>(ReportSectionKind::PageHeader, QStringLiteral("PageHeader"), 0)),
      mDetail(std::make_unique<ReportSection>(ReportSectionKind::Detail, QStringLiteral("Detail"), 240)),
      mPageFooter(std::make_unique<ReportSection>(ReportSectionKind::PageFooter, QStringLiteral("PageFooter"), 0)),
      mReportFooter(std::make_unique<ReportSection>(ReportSectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0))
{
}

Report::~Report() = default;

ReportSection &Report::addGroup(const QString &headerName, const QString &column, const QString &footerName)
{
    auto header = std::make_unique<ReportSection>(ReportSectionKind::GroupHeader, headerName, 240);
    header->setGroupColumn(column);
    mGroupHeaders.push_back(std::move(header));
    // The footer is pushed at the same index as its header, so groupFooter(level) pairs with
    // groupHeader(level).
    mGroupFooters.push_back(std::make_unique<ReportSection>(ReportSectionKind::GroupFooter, footerName, 0));
    return *mGroupHeaders.back();
}

std::vector<ReportSection *> Report::sections() const
{
    std::vector<ReportSection *> all{mReportHeader.get(), mPageHeader.get()};
    for (const auto &h : mGroupHeaders)
        all.push_back(h.get());
    all.push_back(mDetail.get());
    // Footers are walked in reverse so the innermost group closes first.
    for (auto it = mGroupFooters.rbegin(); it != mGroupFooters.rend(); ++it)
        all.push_back(it->get());
    all.push_back(mPageFooter.get());
    all.push_back(mReportFooter.get());
    return all;
}

ReportSection *Report::section(const QString &name) const
{
    for (ReportSection *s : sections())
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

ReportItem *Report::item(const QString &name) const
{
    for (ReportSection *s : sections())
        if (ReportItem *it = s->item(name))
            return it;
    return nullptr;
}

int Report::pageWidthTwips() const
{
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const double w = (mOrientation == QPageLayout::Portrait ? mm.width() : mm.height());
    // A4 portrait is 210 mm wide: 210 / 25.4 * 1440 = 11905.5, which rounds to 11906 twips.
    return qRound(w / 25.4 * 1440.0);
}

int Report::pageHeightTwips() const
{
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const double h = (mOrientation == QPageLayout::Portrait ? mm.height() : mm.width());
    // For example, 297 mm gives 16837.8, which rounds to 16838 twips. In landscape the two sides
    // swap.
    return qRound(h / 25.4 * 1440.0);
}

QPageLayout Report::pageLayout() const
{
    // The margin is given in twips, at 20 per point. The default of 720 twips gives 36 points on
    // every side.
    const double pt = mMargin / 20.0;
    return QPageLayout(QPageSize(QPageSize::A4), mOrientation, QMarginsF(pt, pt, pt, pt), QPageLayout::Point);
}

void Report::saveDesign()
{
    // Only the first call records anything. Sections or items added after it are not in the
    // record, so restoreDesign leaves them alone.
    if (mDesignSaved)
        return;
    for (ReportSection *s : sections()) {
        mSavedSections.emplace_back(s, s->isVisible());
        for (const auto &it : s->items())
            mSavedItems.push_back({it.get(), it->visible, it->bold});
    }
    mDesignSaved = true;
}

void Report::restoreDesign()
{
    // Before any saveDesign both lists are empty, so nothing changes.
    for (auto &[s, visible] : mSavedSections)
        s->setVisible(visible);
    for (const SavedItem &saved : mSavedItems) {
        saved.item->visible = saved.visible;
        saved.item->bold = saved.bold;
    }
}

void Report::beforePreview()
{
    // The first preview records visibility and bold as designed; after each preview they are put
    // back, so a report shown again starts as designed (texts belong to the caller).
    saveDesign();
}

void Report::afterPreview()
{
    restoreDesign();
}
