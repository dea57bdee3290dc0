#pragma once
// DatabaseExport: writes the rows of an open recordset as a CSV file, an HTML page holding one
// table, or an Excel workbook (.xlsx), while it moves a progress bar and lets pending window
// events run between records. It reports the start, every failure and the end of an export
// through three signals.
//
// Error road: each step of an export is trapped. A failing step raises ExportError with the
// format number and the error record; a listener (connected directly) may clear the record, and
// then the export goes on with the next step and ends with Success False. An error left set ends
// the export at once, without ExportComplete. Every export writes through a file that appears
// only once the export has run to its end, so a stopped export leaves the file at FilePath as it
// was. Each export also returns whether it succeeded.
#include "platform/db/recordset.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <functional>

// The error record handed to ExportError; the listener clears it to let the export go on.
struct ExportErrorRecord {
    qint32 Number = 0;
    QString Source;
    QString Description;
    // What a clerk reads of the failure, in Portuguese (which file, and why), when the failed step
    // knows it; Description keeps the system's or library's own text.
    QString Message;
    void Clear()
    {
        Number = 0;
        Source.clear();
        Description.clear();
        Message.clear();
    }
    bool isSet() const { return Number != 0; }
};

// Format numbers of the events and of ShowSave.
namespace ExportFormat {
constexpr qint32 Csv = 0;
constexpr qint32 Html = 1;
constexpr qint32 Excel = 2;
} // namespace ExportFormat

// The optional parameters of ExportToHTML, with their defaults.
struct HtmlExportOptions {
    QString TitleFont = QStringLiteral("Tahoma");
    QString HeaderFont = QStringLiteral("Tahoma");
    quint8 TitleFontSize = 5;
    quint8 HeaderFontSize = 3;
    qint16 TableBorder = 0;
    qint16 CellPadding = 0;
    qint16 CellSpacing = 5;
    QString hexBodyBackground = QStringLiteral("FFFFFF");
    QString hexTitleBackground = QStringLiteral("800000");
    QString hexTitleForeground = QStringLiteral("FFFFFF");
    QString hexHeaderBackground = QStringLiteral("FFFFEF");
    QString hexHeaderForeground = QStringLiteral("111111"); // accepted; it changes nothing
    QString hexRecordsForeground = QStringLiteral("111111");
    QString hexTableBackground = QStringLiteral("FFFFEF");
    QString hexTableForeground = QStringLiteral("111111");
    QString hexBorderColor = QStringLiteral("111111");
};

// The optional parameters of ExportToExcel and ExportarParaExcel, with their defaults.
struct ExcelExportOptions {
    bool SaveFile = false;
    bool VisibleInstance = true;
    QString Password;
    QString WriteResPassword;
    bool ReadOnlyRecommended = false;
    QString HeaderFont = QStringLiteral("Tahoma"); // ExportToExcel only
    qint16 HeaderFontSize = 9;                     // ExportToExcel only
};

class DatabaseExport : public QObject {
    Q_OBJECT
public:
    explicit DatabaseExport(QObject *parent = nullptr);
    ~DatabaseExport() override;

    // The recordset to export: kept by the caller, the class only moves its cursor.
    void setADORecordset(Recordset *vADORec) { mRecordset = vADORec; }
    // The progress bar driven by the CSV, HTML and ExportToExcel exports; not owned.
    void setProgressBar(QProgressBar *vProgress) { mProgress = vProgress; }
    // The target path, in the Windows form the program keeps (mapped when the file is written).
    QString FilePath() const { return mFilePath; }
    void setFilePath(const QString &sNewValue) { mFilePath = sNewValue; }

    bool ExportToCSV(bool PrintHeader = true);
    bool ExportToHTML(const QString &TitleOfHTML, const HtmlExportOptions &options = {});
    bool ExportToExcel(const ExcelExportOptions &options = {});
    // Asks for the target file in the save dialog (cmdlg is its parent); True when one was chosen.
    bool ShowSave(QWidget *cmdlg, qint32 ExportMode,
                  const QString &DialogTitle = QStringLiteral("Export Recordset to..."));
    // The 27 fixed headers of a stock count in row 1 and every record from A2 on.
    bool ExportarParaExcel(const ExcelExportOptions &options = {});

    // The fixed header list of ExportarParaExcel (27 texts).
    static const QStringList &cabecalhosBalanco();

Q_SIGNALS:
    void ExportStarted(qint32 ExportingFormat);
    void ExportError(qint32 ExportingFormat, ExportErrorRecord &Error);
    void ExportComplete(qint32 ExportingFormat, bool Success);

private:
    struct Run;
    bool runExcel(bool fixedHeaders, const ExcelExportOptions &options);
    void setUpProgress();
    void progressStep();
    qint32 DoPendingEvents();
    void CarregaCabecalhosBalanco();
    Recordset &recordset() const;

    Recordset *mRecordset = nullptr;
    QPointer<QProgressBar> mProgress;
    QString mFilePath;
    QStringList mCabecalhos;
    int mColuna = 0;
    QElapsedTimer mSinceEvents;
};

// A recordset value as text under the regional settings, as the CSV and HTML exports write it
// (empty for NULL).
QString exportValueText(const QVariant &value, DbType type);
