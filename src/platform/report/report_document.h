#pragma once
// The laid-out pages of a report: per page a list of drawing operations in twips from the
// paper's top-left corner. The page count is left open in the operations and filled in when a
// page is painted, so a page can be shown before the last one is laid out.
//
// A finished page is written at once to a spool file of the document's own (compressed) and
// released from memory; page() reads it back. So a report of any number of pages holds one page
// in memory at a time, and the spool goes when the document does.
#include <QByteArray>
#include <QPageLayout>
#include <QRgb>
#include <QString>
#include <memory>
#include <vector>

class QTemporaryFile;

struct ReportDrawOp {
    enum Kind : quint8 { Text, PageCount, Fill, Line };
    // Rule: a text of hyphens that the painter fills out to the operation's whole width.
    enum Flag : quint8 { Bold = 1, AlignCenter = 2, AlignRight = 4, Numeric = 8, Rule = 16 };
    QString text;        // Text: what is shown; PageCount: the output format
    qint32 x = 0, y = 0, w = 0, h = 0;
    QRgb color = 0;      // Fill and Line; Text: its colour when opaque (else black)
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
    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    int pageCount() const { return static_cast<int>(mPages.size()); }
    // A page read back from the spool (an empty page when it cannot be read). The reference holds
    // until the next call: the document keeps the last page read, not every page.
    const ReportPage &page(int index) const;
    // Writes a finished page to the spool. Throws std::runtime_error when the spool cannot be
    // written (a full or missing temporary folder): the layout then fails with that text.
    void appendPage(const ReportPage &page);
    void clear();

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
    QPageLayout pageLayout() const { return paperLayout(mOrientation); }
    // A4 in that orientation, with no margins.
    static QPageLayout paperLayout(QPageLayout::Orientation orientation);
    // The text an operation shows on a document of this many pages.
    QString textOf(const ReportDrawOp &op) const { return textOf(op, pageCount()); }
    static QString textOf(const ReportDrawOp &op, int pageCount);

private:
    struct Extent {
        qint64 offset;
        qint32 size;     // as stored (compressed)
        qint32 rawSize;  // as encoded
    };
    class Compressor;
    std::unique_ptr<Compressor> mCompressor;
    std::vector<Extent> mPages;
    std::unique_ptr<QTemporaryFile> mSpool;
    qint64 mSpoolEnd = 0;
    // The last page read back, so repainting the page on show reads nothing.
    mutable int mCachedIndex = -1;
    mutable ReportPage mCached;
    int mWidth = 11906, mHeight = 16838;
    QPageLayout::Orientation mOrientation = QPageLayout::Portrait;
};
