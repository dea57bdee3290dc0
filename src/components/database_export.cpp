/*
 * Runs the CSV and HTML exports of a recordset and the save dialog that picks the target path,
 * plus helpers the Excel export shares. Each export walks the recordset from its first record to
 * EOF, wrapping every action in a Run step so that a failure is reported through ExportError and
 * then either skipped or turned into a stop by exception. Rows go to an ExportTextFile that
 * becomes the real file only on commit. The progress bar advances one unit per record, and
 * DoPendingEvents is throttled by an elapsed-time timer started in the constructor.
 */
#include "components/database_export.h"

#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_types.h"
#include "platform/system/paths.h"
#include "platform/text/vb_format.h"
#include "shell/glb_relaprev.h"
#include "components/database_export_file.h"
#include "components/database_export_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr qint32 kObjectNotSet = 91;
constexpr qint32 kApplicationDefined = 1004;
constexpr qint32 kPathNotFound = 76;
constexpr qint32 kFileAccess = 75;
// Pending window events run at most this often during an export.
constexpr qint64 kEventsIntervalMs = 40;


} // namespace

void moveToFirstRecord(Recordset &rs)
{
    // An empty recordset fails here with the provider's no-current-record error, so an export of
    // zero rows always raises ExportError at this step.
    rs.moveFirst();
    if (rs.eof())
        throw RunTimeError(DbErrorNumber::NoCurrentRecord, dbProviderSource(),
                           QStringLiteral("BOF ou EOF é True ou o registro atual foi excluído. A operação "
                                          "solicitada requer um registro atual."));
}

RunTimeError objectNotSet()
{
    // Returned rather than thrown, so each caller throws it with throw objectNotSet().
    return RunTimeError(kObjectNotSet, programErrorSource(),
                        QStringLiteral("Object variable or With block variable not set"));
}

namespace {

QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString exportValueText(const QVariant &value, DbType type)
{
    // A missing or NULL value gives an empty string. Decimal columns are formatted by column type
    // before the value's own metatype is looked at, so a decimal held as a string still gets
    // number formatting.
    if (!value.isValid() || value.isNull())
        return QString();
    if (type == DbType::Decimal)
        return Vb::formatDecimal(value.toString(), QString());
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Bytes are read as Latin-1, one character per byte.
        return QString::fromLatin1(value.toByteArray());
    default:
        return Vb::formatValue(value);
    }
}

DatabaseExport::DatabaseExport(QObject *parent) : QObject(parent)
{
    // With the timer started here, a DoPendingEvents call within 40 ms of construction runs no
    // events.
    mSinceEvents.start();
}

DatabaseExport::~DatabaseExport() = default;

Recordset &DatabaseExport::recordset() const
{
    // Error 91 when no recordset was set; inside a run step it becomes an ExportError.
    if (!mRecordset)
        throw objectNotSet();
    return *mRecordset;
}

void DatabaseExport::setUpProgress()
{
    if (!mProgress)
        throw objectNotSet();
    // The bar's range is the record count and progressStep adds one per record, so a full export
    // ends at the maximum.
    const int count = recordset().recordCount();
    mProgress->setMinimum(0);
    mProgress->setMaximum(count);
    mProgress->setValue(0);
}

void DatabaseExport::progressStep()
{
    if (!mProgress)
        throw objectNotSet();
    mProgress->setValue(mProgress->value() + 1);
}

qint32 DatabaseExport::DoPendingEvents()
{
    // Qt cannot tell whether input waits; letting events run only every few tens of
    // milliseconds keeps the per-record call as cheap as asking would be.
    if (mSinceEvents.elapsed() < kEventsIntervalMs)
        return 0;
    // Returns 1 when events ran and 0 when the interval had not yet passed.
    QCoreApplication::processEvents();
    mSinceEvents.restart();
    return 1;
}

// ---- CSV ---------------------------------------------------------------------------------------

bool DatabaseExport::ExportToCSV(bool PrintHeader)
{
    Run run{*this, ExportFormat::Csv};
    Q_EMIT ExportStarted(ExportFormat::Csv);
    ExportTextFile file(mFilePath);
    // An error left set ends the export through DatabaseExportStopped: False is returned,
    // ExportComplete is not emitted, and the uncommitted file leaves FilePath untouched.
    try {
        run.step([&] { setUpProgress(); });
        run.step([&] { file.open(); });
        run.step([&] { moveToFirstRecord(recordset()); });
        int fields = 0;
        run.step([&] { fields = recordset().fieldCount(); });
        if (PrintHeader) {
            run.step([&] {
                QString line;
                for (int i = 0; i < fields; ++i) {
                    if (i > 0)
                        line += QLatin1Char(',');
                    // Header names are written as they are, without quotes or escaping.
                    line += recordset().columns().at(i).name;
                }
                file.writeLine(line);
            });
        }
        QString line;
        for (;;) {
            // atEnd starts true, so if the EOF check throws, the loop ends whatever step returns.
            bool atEnd = true;
            if (!run.step([&] { atEnd = recordset().eof(); }) || atEnd)
                break;
            run.step([&] {
                Recordset &rs = recordset();
                line.clear();
                for (int i = 0; i < fields; ++i) {
                    const QVariant value = rs.value(i);
                    // A NULL value writes nothing between its commas, and any other value is
                    // trimmed and quoted: a, NULL, 5" pipe gives "a",,"5"" pipe".
                    if (!value.isNull()) {
                        // A double quote inside a value is doubled, so it cannot end the field.
                        QString text = Vb::trim(exportValueText(value, rs.columns().at(i).type));
                        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
                        line += quoted(text);
                    }
                    if (i < fields - 1)
                        line += QLatin1Char(',');
                }
                DoPendingEvents();
                // The line is written only after every field is built, so a field that fails
                // leaves no partial row in the file.
                file.writeLine(line);
            });
            // Moving on and stepping the bar are separate steps, so when the listener clears a
            // failure in one of them, the other still runs.
            run.step([&] { recordset().moveNext(); });
            run.step([&] { progressStep(); });
        }
        // Only a commit reached here puts the file at FilePath.
        run.step([&] { file.commit(); });
    } catch (const DatabaseExportStopped &) {
        return false;
    }
    Q_EMIT ExportComplete(ExportFormat::Csv, run.success);
    return run.success;
}

// ---- HTML --------------------------------------------------------------------------------------

bool DatabaseExport::ExportToHTML(const QString &TitleOfHTML, const HtmlExportOptions &o)
{
    Run run{*this, ExportFormat::Html};
    Q_EMIT ExportStarted(ExportFormat::Html);
    ExportTextFile file(mFilePath);
    try {
        run.step([&] { setUpProgress(); });
        run.step([&] { file.open(); });
        run.step([&] { moveToFirstRecord(recordset()); });
        int fields = 0;
        run.step([&] { fields = recordset().fieldCount(); });
        run.step([&] {
            const QString version = VersaoPrograma();
            file.writeLine(QStringLiteral("<HTML><HEAD><TITLE>") + TitleOfHTML + QStringLiteral("</TITLE></HEAD>"));
            file.writeLine(QStringLiteral("<META NAME=\"GENERATEDBY\" CONTENT=\"Quendral %1\">").arg(version));
            file.writeLine(QStringLiteral("<META NAME=\"GENERATEDINFO\" CONTENT=\"Recordset exported by Quendral\">"));
            file.writeLine(QStringLiteral("<BODY BGCOLOR= ") + quoted(o.hexBodyBackground) + QStringLiteral(" Text = ")
                           + quoted(o.hexRecordsForeground) + QStringLiteral(">"));
            file.writeLine(QStringLiteral("<TABLE BORDER= ") + quoted(QString::number(o.TableBorder))
                           + QStringLiteral(" CellPadding = ") + quoted(QString::number(o.CellPadding))
                           + QStringLiteral(" CellSpacing = ") + quoted(QString::number(o.CellSpacing))
                           + QStringLiteral(" BODERCOLOR = ") + o.hexBorderColor + QStringLiteral(" BGCOLOR = ")
                           + quoted(o.hexTableBackground) + QStringLiteral(" Width = ") + quoted(QStringLiteral("100%"))
                           + QStringLiteral(">"));
            // COLSPAN is the field count, so the title cell spans the whole table.
            file.writeLine(QStringLiteral("<TR><TD WIDTH=") + quoted(QStringLiteral("100%")) + QStringLiteral(" COLSPAN=")
                           + quoted(QString::number(fields)) + QStringLiteral(" BGCOLOR=")
                           + quoted(o.hexTitleBackground) + QStringLiteral(">"));
            file.writeLine(QStringLiteral("<FONT COLOR = ") + quoted(o.hexTitleForeground) + QStringLiteral(" FACE=")
                           + o.TitleFont + QStringLiteral(" SIZE=") + quoted(QString::number(o.TitleFontSize))
                           + QStringLiteral("><B>") + TitleOfHTML + QStringLiteral("</B></FONT></TD></TR>"));
            file.writeLine(QString());
            file.writeLine(QStringLiteral("<!-- Database Headers are are listed below -->"));
            file.writeLine(QString());
            file.writeLine(QStringLiteral("     <TR>"));
            const QString pad(10, QLatin1Char(' '));
            for (int i = 0; i < fields; ++i) {
                file.writeLine(pad + QStringLiteral("<TD BGCOLOR=") + o.hexHeaderBackground + QStringLiteral("><B>"));
                file.writeLine(pad + QStringLiteral("<FONT COLOR=") + quoted(o.hexTableForeground) + QStringLiteral(" FACE=")
                               + quoted(o.HeaderFont) + QStringLiteral(" SIZE=") + quoted(QString::number(o.HeaderFontSize))
                               + QStringLiteral(">") + htmlEscaped(recordset().columns().at(i).name)
                               + QStringLiteral("</FONT></B></TD>"));
            }
            file.writeLine(QStringLiteral("     </TR>"));
            file.writeLine(QString());
            file.writeLine(QStringLiteral("<!-- Database Records are are listed below -->"));
            file.writeLine(QString());
        });
        for (;;) {
            bool atEnd = true;
            if (!run.step([&] { atEnd = recordset().eof(); }) || atEnd)
                break;
            run.step([&] {
                Recordset &rs = recordset();
                file.writeLine(QStringLiteral("  <TR>"));
                // Each value goes through exportValueText and then htmlEscaped, so NULL gives an
                // empty cell and markup characters in the data stay text.
                for (int i = 0; i < fields; ++i)
                    file.writeLine(QStringLiteral("    <TD>")
                                   + htmlEscaped(exportValueText(rs.value(i), rs.columns().at(i).type))
                                   + QStringLiteral("</TD>"));
                file.writeLine(QStringLiteral("  </TR>"));
            });
            run.step([&] { progressStep(); });
            run.step([&] { recordset().moveNext(); });
            // Events run outside any step, after the cursor has moved.
            DoPendingEvents();
        }
        // The table, body and page are closed in one line after the last record.
        run.step([&] { file.writeLine(QStringLiteral("</TABLE></BODY></HTML>")); });
        run.step([&] { file.commit(); });
    } catch (const DatabaseExportStopped &) {
        return false;
    }
    Q_EMIT ExportComplete(ExportFormat::Html, run.success);
    return run.success;
}

// ---- the save dialog ---------------------------------------------------------------------------

bool DatabaseExport::ShowSave(QWidget *cmdlg, qint32 ExportMode, const QString &DialogTitle)
{
    QString filter;
    switch (ExportMode) {
    case ExportFormat::Csv:
        // Each format's own filter comes first, and every filter list ends with the all-files
        // entry; an unknown mode gets only that entry.
        filter = QStringLiteral("Arquivo CSV (*.csv);;Text Files (*.txt);;");
        break;
    case ExportFormat::Html:
        filter = QStringLiteral("Arquivo HTML (*.htm *.html);;");
        break;
    case ExportFormat::Excel:
        filter = QStringLiteral("Microsoft Excel (*.xlsx);;");
        break;
    default:
        break;
    }
    filter += QStringLiteral("Todos os arquivos (*.*)");
    SaveFileRequest request;
    request.title = DialogTitle;
    request.filter = filter;
    // FilePath is replaced by whatever the dialog returns, so an empty result clears it and the
    // method returns False.
    mFilePath = chooseSaveFileName(cmdlg, request);
    return !mFilePath.isEmpty();
}
