#include "shell/glb_relaprev.h"

#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "platform/files/write_failure.h"
#include "platform/report/report_excel.h"
#include "platform/report/report_painter.h"
#include "platform/system/paths.h"
#include "platform/ui/file_dialog_columns.h"
#include "platform/ui/window_keys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace {

SaveFileChooser &saveChooser()
{
    static SaveFileChooser chooser;
    return chooser;
}

QString chooseSaveFile(QWidget *parent, SaveFileRequest request)
{
    if (request.folder.isEmpty())
        request.folder = defaultFileDialogFolder();
    if (saveChooser())
        return saveChooser()(parent, request);
    QFileDialog dialog(parent);
    showRegionalFileColumns(dialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (request.open)
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setNameFilter(qtNameFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setDirectory(request.folder);
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool openWithViewer(const QUrl &url)
{
    return openFileWithViewer(url);
}

} // namespace

QString defaultFileDialogFolder()
{
    const QString exports = Paths::localPath(QStringLiteral("C:\\ExportacaoContabil"));
    return QFileInfo(exports).isDir() ? exports : QDir::homePath();
}

SaveFileChooser setSaveFileChooser(SaveFileChooser chooser)
{
    SaveFileChooser previous = std::move(saveChooser());
    saveChooser() = std::move(chooser);
    return previous;
}

QString chooseSaveFileName(QWidget *parent, const SaveFileRequest &request)
{
    return chooseSaveFile(parent, request);
}

QString chooseOpenFileName(QWidget *parent, SaveFileRequest request)
{
    request.open = true;
    return chooseSaveFile(parent, request);
}

QString qtNameFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return filters.join(QStringLiteral(";;"));
}

GLB_RELAPREV::GLB_RELAPREV(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GLB_RELAPREV"));
    keepEscapeFromClosing(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Arv = new ReportViewer(this);
    Arv->setObjectName(QStringLiteral("Arv"));
    layout->addWidget(Arv);
    connect(Arv, &ReportViewer::toolbarClick, this, &GLB_RELAPREV::Arv_ToolbarClick);
    // A report cut short by an error is said so; what it laid out is never exported as whole.
    connect(Arv, &ReportViewer::layoutFailed, this, [](const QString &text) { MsgInconsistencia(text); });
    connect(Arv, &ReportViewer::printFailed, this, [](const QString &text) { MsgInconsistencia(text); });
    // The tool pictures come from the program's own resources (the style's standard pictures);
    // nothing is written to disk for them.
    Picture1 = style()->standardIcon(QStyle::SP_DialogSaveButton);
    Picture2 = style()->standardIcon(QStyle::SP_BrowserStop);
    Picture3 = style()->standardIcon(QStyle::SP_FileIcon);
    // Loading: set up the tools, open maximised, no icon.
    ConfiguraForm();
    setWindowIcon(QIcon());
    setWindowState(windowState() | Qt::WindowMaximized);
}

GLB_RELAPREV::~GLB_RELAPREV() = default;

void GLB_RELAPREV::ConfiguraForm()
{
    Arv->insertTool(1, QStringLiteral("Exportar"));
    // "Parar" is the one tool that acts while the viewer lays the report out for a print or an
    // export, prints it, or writes the export's file.
    Arv->setStopTool(Arv->insertTool(22, QStringLiteral("Parar")));
    Arv->insertTool(2, QStringLiteral("Exportar PDF"));

    Arv->tool(3)->setText(QStringLiteral("Imprimir"));
    Arv->tool(20)->setText(QStringLiteral("Voltar"));
    Arv->tool(21)->setText(QStringLiteral("Avançar"));

    const std::pair<int, const char *> tips[] = {
        {0, "Conteúdo"},
        {1, "Exportar para excel"},
        {2, "Exportar para PDF"},
        {3, "Imprimir"},
        {5, "Copiar"},
        {7, "Localizar"},
        {9, "Visualizar única página"},
        {10, "Visualizar varias páginas"},
        {12, "Aumentar Zoom"},
        {13, "Diminuir Zoom"},
        {16, "Voltar"},
        {17, "Avançar"},
        {18, "Número da página"},
        {20, "Voltar página"},
        {21, "Avançar para proxima página"},
        {22, "Parar Visualização"},
    };
    for (const auto &[position, tip] : tips)
        if (QAction *tool = Arv->tool(position))
            tool->setToolTip(QString::fromUtf8(tip));

    Arv->tool(1)->setIcon(Picture1);
    Arv->tool(22)->setIcon(Picture2);
    Arv->tool(2)->setIcon(Picture3);
    Arv->setZoom(100);
    update();
}

void GLB_RELAPREV::exportTo(bool pdf)
{
    SaveFileRequest request;
    if (pdf) {
        request.filter = QStringLiteral("PDF (*.pdf);;Todos os arquivos (*.*)");
        request.defaultSuffix = QStringLiteral("pdf");
    } else {
        request.filter = QStringLiteral("Pasta de trabalho do Excel (*.xlsx);;Todos os arquivos (*.*)");
        request.defaultSuffix = QStringLiteral("xlsx");
    }
    request.proposedName = RetiraCaracteresEspeciais(windowTitle());
    mFileName = chooseSaveFile(this, request);
    if (mFileName.trimmed().isEmpty()) {
        mFileName.clear();
        return;
    }
    if (QFileInfo(mFileName).suffix().isEmpty())
        mFileName += QLatin1Char('.') + request.defaultSuffix;
    // The export takes the whole report: what is not laid out yet is laid out first, also the
    // rest of a report whose layout "Parar" held before (one that failed exports nothing; a
    // "Parar" meanwhile abandons the export and leaves the report as it was); then the file is
    // written. The window takes no input meanwhile but for "Parar", and repaints now and then; a
    // file that "Parar" stops is given up (no file is left, an earlier one stays, nothing is said).
    Busy busy(*this);
    if (!Arv->completeLayout())
        return;
    const ReportDocument &document = Arv->pages();
    QString error;
    int errorNumber = 0;
    bool written = false;
    // The workbook goes through the pages twice: for its columns, then to write them.
    const bool whole = Arv->runPageWork(
        document.pageCount(),
        [&](const ReportViewer::PageStep &step) {
            written = pdf ? ReportPainter::writePdf(document, mFileName, windowTitle(), &error, step, &errorNumber)
                          : ReportExcel::writeWorkbook(document, mFileName, &error, step, &errorNumber);
        },
        pdf ? 1 : 2);
    if (!whole)
        return;
    if (!written) {
        // The clerk reads which file and why; the system's or library's own text goes under the
        // box's details.
        MsgFalha(QStringLiteral("Exportação não efetuada."),
                 WriteFailure::error(75, error.isEmpty() ? QStringLiteral("Path/File access error") : error,
                                     mFileName, errorNumber));
        return;
    }
    // Open the new file once with the desktop's viewer for its type; never run it.
    openWithViewer(QUrl::fromLocalFile(QFileInfo(mFileName).absoluteFilePath()));
}

GLB_RELAPREV::Busy::Busy(GLB_RELAPREV &window) : mWindow(window), mGate(std::in_place, &window), mWait(&window)
{
    mWindow.mBusy = true;
}

GLB_RELAPREV::Busy::~Busy()
{
    // The input that waited is dropped while the window still refuses to close.
    mGate.reset();
    mWindow.mBusy = false;
}

bool GLB_RELAPREV::refusesToClose() const
{
    // Closing while a file is written would leave the export half done; closing while the viewer
    // lays the report out or prints it would put the report back under that work. The close
    // comes from the window system, not from the input the window keeps out meanwhile.
    return mBusy || Arv->isBusy();
}

void GLB_RELAPREV::closeEvent(QCloseEvent *event)
{
    if (refusesToClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void GLB_RELAPREV::reject()
{
    if (!refusesToClose())
        QDialog::reject();
}

void GLB_RELAPREV::Arv_ToolbarClick(QAction *tool)
{
    if (!tool)
        return;
    const QString caption = tool->text();
    if (caption == QLatin1String("Exportar")) {
        exportTo(false);
    } else if (caption == QLatin1String("Exportar PDF")) {
        exportTo(true);
    } else if (caption == QLatin1String("Parar")) {
        if (Arv->reportSource()) {
            unsetCursor();
            Arv->stopReport();
        }
    }
}

void VisualizaRelatorio(Report &report, const QString &titulo, qint16 modo)
{
    auto owned = std::make_unique<GLB_RELAPREV>(QApplication::activeWindow());
    GLB_RELAPREV *preview = owned.get();
    report.beforePreview();
    preview->Arv->setReportSource(nullptr);
    preview->Arv->setReportSource(&report);
    preview->Arv->setZoom(100);
    preview->setWindowTitle(titulo);
    if (modo == 1) {
        preview->setModal(true);
        preview->exec();
        preview->Arv->setReportSource(nullptr);
        owned.reset();
        report.afterPreview();
    } else {
        // A modeless preview keeps the report until it closes; the report is put back then.
        preview->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(preview, &QDialog::finished, preview, [preview, &report] {
            preview->Arv->setReportSource(nullptr);
            report.afterPreview();
        });
        preview->show();
        owned.release();
    }
    QApplication::processEvents();
}
