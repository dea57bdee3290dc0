/*
 * Turns a QPrinter's settings, as the print dialog left them, into CUPS job options, and hands a
 * finished file to a CUPS queue. optionsOf adds paper, copies, collation, sides and orientation,
 * then appends the name/value pairs the dialog stored on the print engine. submit passes that list
 * unchanged to cupsPrintFile2.
 */
#include "platform/report/print_queue.h"

#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <cups/cups.h>
#include <vector>

namespace {

// The key under which Qt's print dialog keeps the queue options it sets itself (its own
// definition, PPK_CupsOptions, is private to Qt): name and value, one after the other.
constexpr auto kDialogOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// DuplexAuto picks the edge from the orientation: landscape gives short edge, anything else gives
// long edge. DuplexNone and any other mode give one-sided.
QByteArray sidesOf(QPrinter::DuplexMode duplex, QPageLayout::Orientation orientation)
{
    switch (duplex) {
    case QPrinter::DuplexAuto:
        return orientation == QPageLayout::Landscape ? "two-sided-short-edge" : "two-sided-long-edge";
    case QPrinter::DuplexLongSide:
        return "two-sided-long-edge";
    case QPrinter::DuplexShortSide:
        return "two-sided-short-edge";
    case QPrinter::DuplexNone:
        break;
    }
    return "one-sided";
}

} // namespace

namespace PrintQueue {

QList<Option> optionsOf(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    QList<Option> options;
    options.append(Option{"media", layout.pageSize().key().toUtf8()});
    const int copies = printer.copyCount();
    if (copies > 1) {
        options.append(Option{"copies", QByteArray::number(copies)});
        if (printer.collateCopies())
            options.append(Option{"Collate", "True"});
    }
    options.append(Option{"sides", sidesOf(printer.duplex(), layout.orientation())});
    if (layout.orientation() == QPageLayout::Landscape)
        options.append(Option{"landscape", QByteArray()});
    if (QPrintEngine *engine = printer.printEngine()) {
        const QStringList dialog = engine->property(kDialogOptions).toStringList();
        // Read in pairs; a trailing unpaired item is dropped by the i + 1 bound.
        for (qsizetype i = 0; i + 1 < dialog.size(); i += 2)
            options.append(Option{dialog.at(i).toUtf8(), dialog.at(i + 1).toUtf8()});
    }
    return options;
}

bool submit(const QString &printerName, const QString &fileName, const QString &title,
            const QList<Option> &options, QString *error)
{
    // The queue prints an instance's job on its printer; the instance only chose the options.
    const QByteArray printer = printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    std::vector<cups_option_t> list;
    list.reserve(static_cast<size_t>(options.size()));
    for (const Option &option : options)
        list.push_back({const_cast<char *>(option.name.constData()), const_cast<char *>(option.value.constData())});
    const QByteArray file = fileName.toLocal8Bit();
    const QByteArray name = title.toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.constData(), file.constData(), name.constData(),
                                   static_cast<int>(list.size()), list.empty() ? nullptr : list.data());
    // A positive job id means the queue accepted the file.
    if (job > 0)
        return true;
    if (error)
        *error = QString::fromUtf8(cupsLastErrorString());
    return false;
}

} // namespace PrintQueue
