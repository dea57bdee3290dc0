#pragma once
// The report preview window GLB_RELAPREV and VisualizaRelatorio, the one road by which every
// report of the system is shown. The viewer Arv fills the window; its toolbar carries the
// viewer's own tools and three of the window's: "Exportar" (Excel workbook), "Exportar PDF" and
// "Parar". An exported file is opened once with the desktop's viewer for its type; it is never
// started as a program.
#include "platform/report/report.h"
#include "platform/report/report_viewer.h"
#include "platform/ui/input_gate.h"
#include "platform/ui/wait_pointer.h"
#include "shell/file_viewer.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QAction;

// What a window asks of the common file dialog (the preview's Cdlg, the dynamic report's
// Consultar): to save a file, or to open one.
struct SaveFileRequest {
    QString filter;         // Qt filter text, or the common dialog's "Description|*.ext" pairs
    QString defaultSuffix;  // without the point
    QString proposedName;   // file name proposed to the user
    QString title;          // the dialog's caption (empty: the dialog's own)
    bool open = false;      // an open dialog (an existing file) rather than a save dialog
    QString folder;         // where the dialog opens (empty: defaultFileDialogFolder())
};
// The folder a file dialog opens in when its request names none: the clerk's export folder
// C:\ExportacaoContabil on the mapped drive C: when it exists, else the home folder; never the
// process's working folder.
QString defaultFileDialogFolder();
// Returns the chosen file name, or empty text when the user cancels. The request it is given
// always names its folder.
using SaveFileChooser = std::function<QString(QWidget *parent, const SaveFileRequest &request)>;
// Installs the file dialog (tests script it); an empty function restores the real dialog.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);
// Asks through the installed file dialog (or the real one).
QString chooseSaveFileName(QWidget *parent, const SaveFileRequest &request);
// The same dialog asked to open a file.
QString chooseOpenFileName(QWidget *parent, SaveFileRequest request);
// A filter in the common dialog's form ("Arquivos de Consulta Salvos|*.qcv": description, bar,
// pattern, pairs joined by bars) in Qt's ("Arquivos de Consulta Salvos (*.qcv)", pairs joined by
// ";;"); a text without a bar is returned as it is.
QString qtNameFilter(const QString &filter);

// The desktop's viewer that opens an exported file: shell/file_viewer.h.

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
    // True while an export lays the report out to its end or writes its file.
    bool isBusy() const { return mBusy; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // While an export, the viewer's layout of the rest of the report or its print runs.
    bool refusesToClose() const;
    // While a file is written: the window takes no input (the clicks and keys aimed at it are
    // dropped, also those still waiting when the export ends; it is not disabled) and cannot be
    // closed; it shows the wait pointer.
    class Busy {
    public:
        explicit Busy(GLB_RELAPREV &window);
        ~Busy();

    private:
        GLB_RELAPREV &mWindow;
        std::optional<GatedWork> mGate;
        WaitPointer mWait;
    };
    void exportTo(bool pdf);

    QIcon Picture1, Picture2, Picture3;
    QString mFileName;
    bool mBusy = false;
};

// Shows the report in a new preview window with the title as caption; mode 1 is modal and
// returns when the user closes the preview. The report is prepared before and put back after.
void VisualizaRelatorio(Report &report, const QString &titulo, qint16 modo);
