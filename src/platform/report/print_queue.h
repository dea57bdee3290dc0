#pragma once
// The system's print queue (CUPS), as one seam: a print file made whole by the program is handed
// to the queue here, with the options the print dialog set, and nothing reaches the queue before.
#include <QByteArray>
#include <QList>
#include <QString>

class QPrinter;

namespace PrintQueue {

struct Option {
    QByteArray name;
    QByteArray value;
    bool operator==(const Option &other) const { return name == other.name && value == other.value; }
};

// The job options of a print on `printer`, a printer of the queue as the print dialog left it:
// the paper, the copies and their collation, the sides, the orientation, and the further options
// the dialog's own page set (pages a sheet, page set, banners, priority). The pages are those the
// file holds: a page range is the caller's to apply.
QList<Option> optionsOf(const QPrinter &printer);

// Hands the PDF file `fileName` to the queue of the printer `printerName` (an instance's name,
// "printer/instance", prints on its printer) as one job named `title`. False, with the queue's
// reason in *error, when the queue did not take it.
bool submit(const QString &printerName, const QString &fileName, const QString &title,
            const QList<Option> &options, QString *error = nullptr);

} // namespace PrintQueue
