#include "platform/report/report_painter.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <map>
#include <memory>

namespace {

struct FontEntry {
    QFont font;
    std::unique_ptr<QFontMetrics> metrics;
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
        return e;
    }

private:
    std::map<int, FontEntry> mFonts;
};

QString fitted(const QString &text, const QFontMetrics &fm, int width)
{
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

void paintOps(QPainter &painter, const ReportDocument &document, const ReportPage &page, FontCache &fonts)
{
    // Fills first, so that text drawn on a band stays readable whatever the order of the items.
    for (const ReportDrawOp &op : page.ops)
        if (op.kind == ReportDrawOp::Fill)
            painter.fillRect(QRect(op.x, op.y, op.w, op.h), QColor::fromRgba(op.color));
    for (const ReportDrawOp &op : page.ops) {
        switch (op.kind) {
        case ReportDrawOp::Fill:
            break;
        case ReportDrawOp::Line: {
            QPen pen(QColor::fromRgba(op.color));
            pen.setWidth(15);
            painter.setPen(pen);
            painter.drawLine(op.x, op.y, op.x + op.w, op.y + op.h);
            break;
        }
        case ReportDrawOp::Text:
        case ReportDrawOp::PageCount: {
            FontEntry &f = fonts.get(op);
            painter.setFont(f.font);
            painter.setPen(Qt::black);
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
            const QString text = fitted(document.textOf(op), *f.metrics, op.w);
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
    paintOps(painter, document, document.page(pageIndex), fonts);
}

bool writePdf(const ReportDocument &document, const QString &fileName, const QString &title, QString *error,
              const std::function<void()> &betweenPages)
{
    auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The file appears whole, replacing an earlier one in one step, or not at all.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(1440);
        writer.setPageLayout(document.pageLayout());
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quendral"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return failed(QStringLiteral("o arquivo PDF não pôde ser iniciado"));
        }
        FontCache fonts;
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0 && !writer.newPage()) {
                painter.end();
                file.cancelWriting();
                return failed(file.errorString());
            }
            paintOps(painter, document, document.page(i), fonts);
            if (betweenPages)
                betweenPages();
        }
        if (!painter.end()) {
            file.cancelWriting();
            return failed(file.error() != QFileDevice::NoError ? file.errorString()
                                                                : QStringLiteral("o arquivo PDF não pôde ser concluído"));
        }
    }
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

bool print(const ReportDocument &document, QPrinter &printer, int fromPage, int toPage)
{
    printer.setFullPage(true);
    printer.setPageLayout(document.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scale = printer.resolution() / 1440.0;
    painter.scale(scale, scale);
    FontCache fonts;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? qMin(toPage, document.pageCount()) - 1 : document.pageCount() - 1;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        paintOps(painter, document, document.page(i), fonts);
    }
    return painter.end();
}

} // namespace ReportPainter
