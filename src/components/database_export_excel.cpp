// The Excel operations of DatabaseExport: the workbook of the recordset's fields and rows, and
// the workbook of the 27 fixed stock-count headers.
#include "components/database_export.h"

#include "common/hourglass.h"
#include "components/database_export_run.h"
#include "platform/files/excel_workbook.h"
#include "platform/core/run_time_error.h"
#include "platform/system/paths.h"
#include "shell/file_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <optional>

namespace {

constexpr qint32 kApplicationDefined = 1004;


} // namespace

const QStringList &DatabaseExport::cabecalhosBalanco()
{
    // The 27 fixed column titles of the stock-count workbook, built once on first use and shared
    // by every call.
    static const QStringList headers{
        QStringLiteral("CdEmp"), QStringLiteral("CodFilial"), QStringLiteral("CodBalanco"),
        QStringLiteral("CodProduto"), QStringLiteral("QtEstAntesBalanco"), QStringLiteral("ValorVendaAntesBalanco"),
        QStringLiteral("Descricao"), QStringLiteral("Fabricante"), QStringLiteral("Linha"),
        QStringLiteral("Equivalencia"), QStringLiteral("Apresentacao"), QStringLiteral("Curva"),
        QStringLiteral("QtEstAposBalanco"), QStringLiteral("ValorVendaAposBalanco"),
        QStringLiteral("ValorCustoMDAposBalanco"), QStringLiteral("ValorCustoMDAntesBalanco"),
        QStringLiteral("QtdeDivergencia"), QStringLiteral("ValorDivergenciaVenda"),
        QStringLiteral("ValorDivergenciaCustoMD"), QStringLiteral("TipoDivergencia"), QStringLiteral("Endereco"),
        QStringLiteral("Diferenca"), QStringLiteral("QtdeSku"), QStringLiteral("Categoria"),
        QStringLiteral("Departamento"), QStringLiteral("AreaAtendimento"), QStringLiteral("CodBarras")};
    return headers;
}

void DatabaseExport::CarregaCabecalhosBalanco()
{
    mCabecalhos = cabecalhosBalanco();
    // mColuna is the header count, which bounds the header loop in runExcel.
    mColuna = int(mCabecalhos.size());
}

bool DatabaseExport::ExportToExcel(const ExcelExportOptions &options)
{
    return runExcel(false, options);
}

bool DatabaseExport::ExportarParaExcel(const ExcelExportOptions &options)
{
    return runExcel(true, options);
}

bool DatabaseExport::runExcel(bool fixedHeaders, const ExcelExportOptions &o)
{
    // Both Excel exports share this body. With fixedHeaders it writes the fixed stock-count titles
    // and all rows in one step; otherwise it writes field-name titles, one step per record, and
    // drives the progress bar.
    Run run{*this, ExportFormat::Excel};
    Q_EMIT ExportStarted(ExportFormat::Excel);
    std::optional<ExcelWorkbook> book;
    // sheet() throws error 91 when the workbook step failed and its error was cleared, so each
    // later step that needs the workbook fails on its own.
    auto sheet = [&]() -> ExcelWorkbook & {
        if (!book)
            throw objectNotSet();
        return *book;
    };
    // The Windows-form FilePath is mapped to a local path once, for both the build directory and
    // the save.
    const QString target = Paths::localPath(mFilePath);
    try {
        run.step([&] {
moveToFirstRecord(recordset()); });
        int fields = 0;
        run.step([&] { fields = recordset().fieldCount(); });
        // The workbook is built beside its target so that the finished file replaces it in one step.
        run.step([&] {
            // A workbook to be saved under a non-blank path is built in the target's directory;
            // any other goes to the temporary directory.
            const bool beside = o.SaveFile && !mFilePath.trimmed().isEmpty();
            if (beside)
                book.emplace(QFileInfo(target).absolutePath(), target);
            else
                book.emplace(QDir::tempPath());
        });
        if (fixedHeaders) {
            // Loaded outside any step, so mCabecalhos and mColuna are set before the header step
            // reads them.
            CarregaCabecalhosBalanco();
            run.step([&] {
                // Fixed titles use Tahoma 12, whatever HeaderFont and HeaderFontSize say.
                for (int k = 0; k < mColuna; ++k)
                    sheet().writeHeader(0, k, mCabecalhos.at(k), QStringLiteral("Tahoma"), 12);
            });
            // All rows from the current record on, from A2, in one step.
            run.step([&] {
                Recordset &rs = recordset();
                ExcelWorkbook &wb = sheet();
                const QList<DbColumn> &columns = rs.columns();
                // This path neither drives the progress bar nor lets events run; a failure partway
                // leaves the rows written so far and the cursor where it stopped.
                for (int row = 1; !rs.eof(); ++row) {
                    for (int i = 0; i < fields; ++i)
                        wb.writeValue(row, i, rs.value(i), columns.at(i).type);
                    rs.moveNext();
                }
            });
        } else {
            run.step([&] {
                for (int c = 0; c < fields; ++c)
                    sheet().writeHeader(0, c, recordset().columns().at(c).name, o.HeaderFont, o.HeaderFontSize);
            });
            run.step([&] { setUpProgress(); });
            for (;;) {
                bool atEnd = true;
                if (!run.step([&] { atEnd = recordset().eof(); }) || atEnd)
                    break;
                bool sheetFull = false;
                run.step([&] {
                    Recordset &rs = recordset();
                    ExcelWorkbook &wb = sheet();
                    // The sheet row is the record's absolute position, not a counter of rows
                    // written.
                    const int row = rs.absolutePosition();
                    // Once the position reaches MaxRows, the loop ends after this record's step,
                    // without stepping the bar or moving on.
                    if (row >= ExcelWorkbook::MaxRows)
                        sheetFull = true;
                    const QList<DbColumn> &columns = rs.columns();
                    for (int i = 0; i < fields; ++i)
                        wb.writeValue(row, i, rs.value(i), columns.at(i).type);
                });
                // No later record has a row to go to.
                if (sheetFull)
                    break;
                run.step([&] { progressStep(); });
                DoPendingEvents();
                run.step([&] { recordset().moveNext(); });
            }
        }
        // Fitted once, after all rows are written.
        run.step([&] { sheet().fitColumns(); });
        bool saved = false;
        if (o.SaveFile) {
            run.step([&] {
                // libxlsxwriter can neither encrypt a workbook nor reserve it for writing: a
                // password asked for fails the save rather than leave an unprotected file.
                if (!o.Password.isEmpty() || !o.WriteResPassword.isEmpty())
                    throw RunTimeError(kApplicationDefined, programErrorSource(),
                                       QStringLiteral("The workbook cannot be saved with a password"));
                if (mFilePath.trimmed().isEmpty())
                    throw RunTimeError(kApplicationDefined, programErrorSource(),
                                       QStringLiteral("The workbook has no file name"));
                ExcelWorkbook &wb = sheet();
                if (o.ReadOnlyRecommended)
                    wb.setReadOnlyRecommended();
                wb.saveAs(target);
                saved = true;
            });
        }
        if (o.VisibleInstance) {
            // There is no spreadsheet program to show: the finished workbook is opened once with
            // the desktop's viewer.
            run.step([&] {
                // When the save step did not complete, saved stays False, and a temporary copy is
                // what the viewer opens.
                const QString shown = saved ? target : sheet().saveTemporary();
                openFileWithViewer(QUrl::fromLocalFile(shown));
            });
        }
        // The workbook is released before ExportComplete is emitted.
        book.reset();
        // Called only for the fixed-header export.
        if (fixedHeaders)
            RetiraAmpulheta();
    } catch (const DatabaseExportStopped &) {
        // An error left set returns False without ExportComplete.
        return false;
    }
    Q_EMIT ExportComplete(ExportFormat::Excel, run.success);
    return run.success;
}
