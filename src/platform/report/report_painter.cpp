#include "platform/report/report_painter.h"

#include "platform/files/held_temporary.h"
#include "platform/report/print_queue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <array>
#include <cerrno>
#include <map>
#include <memory>

namespace {

struct FontEntry {
    QFont font;
    std::unique_ptr<QFontMetrics> metrics;
    std::unique_ptr<QFontMetricsF> exact;
    // The advance of each Latin-1 character on its own; 0 until asked, -1 where a character is
    // not measured alone (controls, the soft hyphen, whose width depends on its neighbours).
    std::array<qreal, 256> advances{};

    // Whether the text surely fits the width, from the sum of its characters' advances: the
    // fonts are painted without shaping, so a text's width is that sum (no ligatures; a kerning
    // pair would move it by far less than the half em kept in hand). False means "measure it".
    bool surelyFits(const QString &text, int width)
    {
        qreal room = width - font.pixelSize() / 2.0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u > 0xFF)
                return false;
            qreal &advance = advances[u];
            if (advance == 0) {
                const bool alone = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u != 0xAD);
                advance = alone ? exact->horizontalAdvance(c) : -1;
            }
            room -= advance;
            if (advance < 0 || room < 0)
                return false;
        }
        return true;
    }
};

// One font and its metrics per size and weight, made once per painting.
class FontCache {
public:
    FontEntry &get(const ReportDrawOp &op)
    {
        const int key = op.halfPoints * 2 + (op.bold() ? 1 : 0);
        auto it = mFonts.find(key);
        if (it != mFonts.end())
            return it->second;
        FontEntry &e = mFonts[key];
        e.font = ReportPainter::fontFor(op.halfPoints, op.bold());
        e.metrics = std::make_unique<QFontMetrics>(e.font);
        e.exact = std::make_unique<QFontMetricsF>(e.font);
        return e;
    }

private:
    std::map<int, FontEntry> mFonts;
};

QString fitted(const QString &text, FontEntry &font, int width)
{
    if (font.surelyFits(text, width))
        return text;
    const QFontMetrics &fm = *font.metrics;
    if (fm.horizontalAdvance(text) <= width)
        return text;
    // Cut what does not fit, as a fixed-width box does; no ellipsis.
    int lo = 0, hi = text.size();
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

// Paints a page's operations. The font and pen are set only when they change: setting them costs
// more than many a short text's painting.
void paintOps(QPainter &painter, const ReportPage &page, int pageCount, FontCache &fonts)
{
    // Fills first, so that text drawn on a band stays readable whatever the order of the items.
    for (const ReportDrawOp &op : page.ops)
        if (op.kind == ReportDrawOp::Fill)
            painter.fillRect(QRect(op.x, op.y, op.w, op.h), QColor::fromRgba(op.color));
    const FontEntry *font = nullptr;
    bool textPen = false;
    QRgb penColour = 0;
    for (const ReportDrawOp &op : page.ops) {
        switch (op.kind) {
        case ReportDrawOp::Fill:
            break;
        case ReportDrawOp::Line: {
            QPen pen(QColor::fromRgba(op.color));
            pen.setWidth(15);
            painter.setPen(pen);
            textPen = false;
            painter.drawLine(op.x, op.y, op.x + op.w, op.y + op.h);
            break;
        }
        case ReportDrawOp::Text:
        case ReportDrawOp::PageCount: {
            FontEntry &f = fonts.get(op);
            if (&f != font) {
                painter.setFont(f.font);
                font = &f;
            }
            // A text's own colour when it has one (an opaque colour), else black.
            const QRgb textColour = qAlpha(op.color) ? op.color : qRgb(0, 0, 0);
            if (!textPen || textColour != penColour) {
                painter.setPen(QColor::fromRgba(textColour));
                penColour = textColour;
                textPen = true;
            }
            const QRect box(op.x, op.y, op.w, qMax(op.h, f.metrics->height()));
            if (op.flags & ReportDrawOp::Rule) {
                // As many hyphens as the width holds in this font, and one more set flush right,
                // so the rule ends exactly at its last column whatever the font's hyphen width.
                const int hyphen = qMax(1, f.metrics->horizontalAdvance(QLatin1Char('-')));
                const int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
                painter.drawText(box, flags | Qt::AlignLeft, QString(qMax(1, op.w / hyphen), QLatin1Char('-')));
                painter.drawText(box, flags | Qt::AlignRight, QStringLiteral("-"));
                break;
            }
            const QString text = fitted(ReportDocument::textOf(op, pageCount), f, op.w);
            int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
            if (op.flags & ReportDrawOp::AlignRight)
                flags |= Qt::AlignRight;
            else if (op.flags & ReportDrawOp::AlignCenter)
                flags |= Qt::AlignHCenter;
            else
                flags |= Qt::AlignLeft;
            painter.drawText(box, flags, text);
            break;
        }
        }
    }
}

} // namespace

namespace ReportPainter {

QFont fontFor(quint8 halfPoints, bool bold)
{
    // DejaVu Sans (always present here), sized in twips (one point is 20 twips), so it scales
    // with the painter.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(halfPoints * 10);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Condensed, about as wide as the fonts the layouts were drawn for.
    font.setStretch(QFont::Condensed);
    // No shaping: no ligatures, so "fi" stays two letters and exported text reads and searches
    // as typed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void paintPage(QPainter &painter, const ReportDocument &document, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return;
    FontCache fonts;
    paintOps(painter, document.page(pageIndex), document.pageCount(), fonts);
}

struct PdfFile::Private {
    QSaveFile file;
    QPdfWriter writer;
    QPainter painter;
    FontCache fonts;
    int pages = 0;
    bool open = false;

    Private(const QString &fileName, const QPageLayout &layout, const QString &title)
        : file(fileName), writer(&file)
    {
        writer.setResolution(1440);
        writer.setPageLayout(layout);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quendral"));
    }
    // `errorNumber`: the system's error number of the step that failed, 0 when it gave none.
    bool failed(QString *error, const QString &reason, int errorNumber = 0)
    {
        if (open && painter.isActive())
            painter.end();
        file.cancelWriting();
        open = false;
        failure = errorNumber;
        if (error)
            *error = reason;
        return false;
    }
    int failure = 0;
};

PdfFile::PdfFile(const QString &fileName, const QPageLayout &layout, const QString &title)
    : d(std::make_unique<Private>(fileName, layout, title))
{
}

PdfFile::~PdfFile()
{
    // Not committed: the painting ends and the file is dropped; an earlier file stays as it was.
    if (d->open)
        d->failed(nullptr, QString());
}

bool PdfFile::open(QString *error)
{
    errno = 0;
    if (!d->file.open(QIODevice::WriteOnly)) {
        int reason = errno;
        // The save file refuses a folder's name by itself, without a call that sets errno.
        if (reason == 0 && QFileInfo(d->file.fileName()).isDir())
            reason = EISDIR;
        return d->failed(error, d->file.errorString(), reason);
    }
    d->open = true;
    if (!d->painter.begin(&d->writer))
        return d->failed(error, QStringLiteral("o arquivo PDF não pôde ser iniciado"));
    return true;
}

bool PdfFile::addPage(const ReportPage &page, int pageCount, QString *error)
{
    if (!d->open)
        return d->failed(error, QStringLiteral("o arquivo PDF não está aberto"));
    errno = 0;
    if (d->pages > 0 && !d->writer.newPage())
        return d->failed(error, d->file.errorString(), errno);
    paintOps(d->painter, page, pageCount, d->fonts);
    ++d->pages;
    return true;
}

bool PdfFile::commit(QString *error)
{
    if (!d->open)
        return d->failed(error, QStringLiteral("o arquivo PDF não está aberto"));
    errno = 0;
    if (!d->painter.end())
        return d->failed(error,
                         d->file.error() != QFileDevice::NoError ? d->file.errorString()
                                                                 : QStringLiteral("o arquivo PDF não pôde ser concluído"),
                         errno);
    // What the file still holds in its buffer goes to the disk now: the save file's commit would
    // take a failure of that last write for a whole file.
    errno = 0;
    if (!d->file.flush())
        return d->failed(error, d->file.errorString(), errno);
    d->open = false;
    errno = 0;
    if (!d->file.commit()) {
        int reason = errno;
        // A folder of the file's name is refused by the save file itself at its rename.
        if (reason == 0 && QFileInfo(d->file.fileName()).isDir())
            reason = EISDIR;
        return d->failed(error, d->file.errorString(), reason);
    }
    return true;
}

int PdfFile::errorNumber() const
{
    return d->failure;
}

bool writePdf(const ReportDocument &document, const QString &fileName, const QString &title, QString *error,
              const std::function<bool(int pagesDone)> &betweenPages, int *errorNumber)
{
    PdfFile pdf(fileName, document.pageLayout(), title);
    const auto written = [&](bool ok) {
        if (errorNumber)
            *errorNumber = ok ? 0 : pdf.errorNumber();
        return ok;
    };
    if (!pdf.open(error))
        return written(false);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (!pdf.addPage(document.page(i), document.pageCount(), error))
            return written(false);
        if (betweenPages && !betweenPages(i + 1)) {
            // Given up: the file that is not committed goes with `pdf`.
            if (error)
                error->clear();
            if (errorNumber)
                *errorNumber = 0;
            return false;
        }
    }
    return written(pdf.commit(error));
}

int printedPageCount(const ReportDocument &document, int fromPage, int toPage)
{
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? qMin(toPage, document.pageCount()) - 1 : document.pageCount() - 1;
    return qMax(0, last - first + 1);
}

bool print(const ReportDocument &document, QPrinter &printer, int fromPage, int toPage,
           const std::function<bool(int pagesDone)> &betweenPages)
{
    // The printer takes the document's paper (a queue names it in its own words).
    printer.setFullPage(true);
    printer.setPageLayout(document.pageLayout());
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int count = printedPageCount(document, fromPage, toPage);

    // A printer that prints to a file: the file appears whole, replacing an earlier one, or not at
    // all (a print stopped or failed leaves the earlier one as it was).
    if (!printer.outputFileName().isEmpty()) {
        PdfFile file(printer.outputFileName(), document.pageLayout(), printer.docName());
        if (!file.open())
            return false;
        for (int i = 0; i < count; ++i) {
            if (!file.addPage(document.page(first + i), document.pageCount()))
                return false;
            if (betweenPages && !betweenPages(i + 1))
                return false;
        }
        return file.commit();
    }

    // A printer of the system's queue: the pages go into a temporary file of our own, and the
    // queue is handed that file only once every page is in it, so a print stopped midway sends
    // the queue nothing. The file goes when the print ends, however it ends.
    if (printer.printerName().isEmpty())
        return false;
    const QString folder = QDir::tempPath();
    // What a print that was killed left behind.
    HeldTemporary::removeStrays(folder, {QStringLiteral("quendral-print-*.pdf")});
    QTemporaryFile spool(QDir(folder).filePath(QStringLiteral("quendral-print-XXXXXX.pdf")));
    if (!spool.open())
        return false;
    HeldTemporary::hold(spool.handle());
    {
        QPdfWriter writer(&spool);
        writer.setResolution(1440);
        writer.setPageLayout(document.pageLayout());
        writer.setTitle(printer.docName());
        writer.setCreator(QStringLiteral("Quendral"));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        FontCache fonts;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !writer.newPage())
                return false;
            paintOps(painter, document.page(first + i), document.pageCount(), fonts);
            if (betweenPages && !betweenPages(i + 1))
                return false;
        }
        if (!painter.end())
            return false;
    }
    if (!spool.flush() || spool.error() != QFileDevice::NoError)
        return false;
    return PrintQueue::submit(printer.printerName(), spool.fileName(), printer.docName(), PrintQueue::optionsOf(printer));
}

} // namespace ReportPainter
