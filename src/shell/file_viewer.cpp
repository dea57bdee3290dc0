/*
 * Opens a written file through a replaceable opener held in a function-local static, falling back
 * to QDesktopServices when none is installed. When the file could not be opened, the clerk is told
 * in an information box.
 */
#include "shell/file_viewer.h"

#include "common/message_boxes.h"
#include "platform/system/paths.h"

#include <QDesktopServices>

namespace {

FileViewerOpener &viewerOpener()
{
    static FileViewerOpener opener;
    return opener;
}

} // namespace

FileViewerOpener setFileViewerOpener(FileViewerOpener opener)
{
    FileViewerOpener previous = std::move(viewerOpener());
    viewerOpener() = std::move(opener);
    return previous;
}

QString msgArquivoNaoAberto(const QString &localPath)
{
    return QStringLiteral("O arquivo \"%1\" foi gravado, mas não foi possível abri-lo: não há neste computador um "
                          "programa para visualizar arquivos deste tipo.")
        .arg(Paths::windowsForm(localPath));
}

bool openFileWithViewer(const QUrl &url)
{
    // An installed opener fully replaces the desktop's viewer; a false result from it also brings
    // up the box.
    const bool opened = viewerOpener() ? viewerOpener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        MsgInformacao(msgArquivoNaoAberto(url.toLocalFile()));
    return opened;
}
