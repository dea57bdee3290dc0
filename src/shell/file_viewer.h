#pragma once
// The desktop's viewer, which opens a file the program has just written (an exported workbook or
// PDF file) for the clerk to look at; the file is never run.
#include <QUrl>
#include <functional>

// What opens the file: QDesktopServices::openUrl by default; tests install their own. True when
// the viewer was started.
using FileViewerOpener = std::function<bool(const QUrl &url)>;
FileViewerOpener setFileViewerOpener(FileViewerOpener opener);

// Opens the file through the installed opener (or the desktop's viewer). When no viewer can be
// started (the desktop has none for the file's type), the clerk is told once, in an information
// box naming the file in its Windows form, that it was written but could not be opened. Returns
// whether it was opened.
bool openFileWithViewer(const QUrl &url);

// That box's text.
QString msgArquivoNaoAberto(const QString &localPath);
