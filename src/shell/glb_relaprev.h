#pragma once
// The report preview window GLB_RELAPREV and VisualizaRelatorio, the one road by which every
// report of the system is shown. The viewer Arv fills the window; its toolbar carries the
// viewer's own tools and three of the window's: "Exportar" (Excel workbook), "Exportar PDF" and
// "Parar". An exported file is opened once with the desktop's viewer for its type; it is never
// started as a program.
#include "platform/report/report.h"
#include "platform/report/report_viewer.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;

// What the preview asks of the save dialog (the common file dialog Cdlg).
struct SaveFileRequest {
    QString filter;         // Qt filter text
    QString defaultSuffix;  // without the point
    QString proposedName;   // file name proposed to the user
    QString title;          // the dialog's caption (empty: the dialog's own)
};
// Returns the chosen file name, or empty text when the user cancels.
using SaveFileChooser = std::function<QString(QWidget *parent, const SaveFileRequest &request)>;
// Installs the save dialog (tests script it); an empty function restores the real dialog.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);
// Asks through the installed save dialog (or the real one).
QString chooseSaveFileName(QWidget *parent, const SaveFileRequest &request);

// Opens a file with the desktop's viewer for its type (QDesktopServices::openUrl by default).
using FileViewerOpener = std::function<bool(const QUrl &url)>;
FileViewerOpener setFileViewerOpener(FileViewerOpener opener);
// Opens through the installed opener (or the desktop's viewer).
bool openFileWithViewer(const QUrl &url);

class GLB_RELAPREV : public QDialog {
    Q_OBJECT
public:
    explicit GLB_RELAPREV(QWidget *parent = nullptr);
    ~GLB_RELAPREV() override;

    // Sets up the toolbar (added tools, captions, tooltips, pictures) and the zoom.
    void ConfiguraForm();
    // Click on any tool of the viewer's toolbar.
    void Arv_ToolbarClick(QAction *tool);

    ReportViewer *Arv = nullptr;
    // The name the save dialog last gave (empty before an export or after a cancel).
    QString cdlgFileName() const { return mFileName; }

private:
    void exportTo(bool pdf);

    QIcon Picture1, Picture2, Picture3;
    QString mFileName;
};

// Shows the report in a new preview window with the title as caption; mode 1 is modal and
// returns when the user closes the preview. The report is prepared before and put back after.
void VisualizaRelatorio(Report &report, const QString &titulo, qint16 modo);
