#pragma once
// Paints laid-out report pages with QPainter: on a preview, a printer or a PDF file.
#include "platform/report/report_document.h"

#include <QFont>
#include <QString>
#include <functional>
#include <memory>

class QPageLayout;
class QPainter;
class QPrinter;

namespace ReportPainter {

// The font a text of this size (in half points) and weight is painted in, sized in twips.
QFont fontFor(quint8 halfPoints, bool bold);
// Paints one page; the painter's coordinates must be twips from the paper's top-left corner.
void paintPage(QPainter &painter, const ReportDocument &document, int pageIndex);
// Writes every page to a PDF file through QSaveFile: the file appears whole, replacing an earlier
// one in one step, or not at all (the earlier file stays). False when the file cannot be written,
// with the reason in *error and the system's error number in *errorNumber (0 when the failure gave
// none). betweenPages (when given) runs after each page with the pages written so far; when it
// answers false the file is given up there: no file is left (the earlier one stays), and the
// answer is false with *error empty.
bool writePdf(const ReportDocument &document, const QString &fileName, const QString &title = QString(),
              QString *error = nullptr, const std::function<bool(int pagesDone)> &betweenPages = {},
              int *errorNumber = nullptr);
// A PDF file written a page at a time, as the pages come, through QSaveFile: the file appears
// whole on commit(), replacing an earlier one in one step, or not at all when a step fails or
// commit() is never reached (the earlier file stays). Each step returns false on failure, with
// the reason in *error; the file is then given up.
class PdfFile {
public:
    PdfFile(const QString &fileName, const QPageLayout &layout, const QString &title = QString());
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    bool open(QString *error = nullptr);
    // Paints the next page; pageCount is the number of pages in all, for the page-count texts.
    bool addPage(const ReportPage &page, int pageCount, QString *error = nullptr);
    bool commit(QString *error = nullptr);
    // The system's error number of the step that failed (0 when it gave none, or nothing failed).
    int errorNumber() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The pages a print of fromPage..toPage (1-based, 0 = all) takes.
int printedPageCount(const ReportDocument &document, int fromPage = 0, int toPage = 0);
// Prints pages fromPage..toPage (1-based, 0 = all) on a printer set up by the caller, on the
// document's paper. A printer that prints to a file writes a PDF file that appears whole,
// replacing an earlier one in one step, or not at all; a printer of the system's queue is handed
// the pages as one job once they are all painted (PrintQueue), with the options its dialog set.
// betweenPages (when given) runs after each page with the pages painted so far; when it answers
// false the print is given up there: the queue receives nothing, no file is left (an earlier file
// at a print-to-file's path stays as it was). False when the print was given up, or the file or
// the queue did not take the pages.
bool print(const ReportDocument &document, QPrinter &printer, int fromPage = 0, int toPage = 0,
           const std::function<bool(int pagesDone)> &betweenPages = {});

} // namespace ReportPainter
