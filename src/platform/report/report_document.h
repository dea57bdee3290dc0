#pragma once
// The laid-out pages of a report: per page a list of drawing operations in twips from the
// paper's top-left corner. The page count is left open in the operations and filled in when a
// page is painted, so a page can be shown before the last one is laid out.
#include <QPageLayout>
#include <QRgb>
#include <QString>
#include <vector>

struct ReportDrawOp {
    enum Kind : quint8 { Text, PageCount, Fill, Line };
    enum Flag : quint8 { Bold = 1, AlignCenter = 2, AlignRight = 4, Numeric = 8 };
    QString text;        // Text: what is shown; PageCount: the output format
    qint32 x = 0, y = 0, w = 0, h = 0;
    QRgb color = 0;      // Fill and Line
    Kind kind = Text;
    quint8 flags = 0;
    quint8 halfPoints = 16;  // font size in half points

    bool bold() const { return flags & Bold; }
    double pointSize() const { return halfPoints / 2.0; }
};

struct ReportPage {
    std::vector<ReportDrawOp> ops;
};

class ReportDocument {
public:
    int pageCount() const { return static_cast<int>(mPages.size()); }
    const ReportPage &page(int index) const { return mPages.at(static_cast<size_t>(index)); }
    ReportPage &addPage() { return mPages.emplace_back(); }
    void clear() { mPages.clear(); }

    int pageWidthTwips() const { return mWidth; }
    int pageHeightTwips() const { return mHeight; }
    QPageLayout::Orientation orientation() const { return mOrientation; }
    void setPaper(int widthTwips, int heightTwips, QPageLayout::Orientation o)
    {
        mWidth = widthTwips;
        mHeight = heightTwips;
        mOrientation = o;
    }
    // The paper with no margins: operations carry the report's own margins.
    QPageLayout pageLayout() const;
    // The text an operation shows on a document of this many pages.
    QString textOf(const ReportDrawOp &op) const;

private:
    std::vector<ReportPage> mPages;
    int mWidth = 11906, mHeight = 16838;
    QPageLayout::Orientation mOrientation = QPageLayout::Portrait;
};
