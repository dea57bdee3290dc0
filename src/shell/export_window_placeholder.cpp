/*
 * Shows the export window through an installed opener or, with none, as a single
 * ExportWindowPlaceholder in the main frame's work area. sWindow tracks that one instance through
 * a QPointer. The first call creates it, wraps it in a fixed-size subwindow, ties its activation
 * to the toolbar and loads it; later calls only show and activate the existing subwindow.
 * WA_DeleteOnClose frees the window on close, which empties sWindow, so the next call builds it
 * anew.
 */
#include "shell/export_window_placeholder.h"

#include "common/connection.h"
#include "common/widgets/form_registry.h"
#include "common/globals.h"
#include "shell/mdi_menu.h"
#include "shell/toolbar_modes.h"
#include "platform/ui/window_activation.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
ExportWindowOpener sOpener;
QPointer<ExportWindowPlaceholder> sWindow;

void showPlaceholder()
{
    if (!sWindow) {
        auto *window = new ExportWindowPlaceholder;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A fixed-size child window without minimise and maximise boxes.
        QMdiSubWindow *sub = MDI_MENU::instance().addChildWindow(window);
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        sub->adjustSize();
        // The size is fixed at what adjustSize derived from the widget's 640 by 480 sizeHint plus
        // the subwindow's frame.
        sub->setFixedSize(sub->size());
        sWindow = window;
        // Each activation shows the window's mode on the frame's toolbar.
        onWindowActivation(window, [window] { HabilitaBarraFerramentas(window->mModoAcao); });
        window->Form_Load();
        // If the window was deleted during Form_Load, sWindow reads null and nothing is shown.
        if (!sWindow)
            return;
    }
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(sWindow->parentWidget());
    if (sub) {
        sub->show();
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    sWindow->show();
}
} // namespace

void showExportWindow()
{
    if (sOpener)
        sOpener();
    else
        showPlaceholder();
}

ExportWindowOpener setExportWindowOpener(ExportWindowOpener opener)
{
    ExportWindowOpener previous = std::move(sOpener);
    sOpener = std::move(opener);
    return previous;
}

ExportWindowPlaceholder::ExportWindowPlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTB_EXP_LANCTO_CONT"));
    setWindowTitle(QStringLiteral("Contabilidade - Exportar movimento contábil - Zembravel"));
}

QSize ExportWindowPlaceholder::sizeHint() const
{
    return {640, 480};
}

void ExportWindowPlaceholder::Form_Load()
{
    if (QWidget *sub = parentWidget())
        sub->move(0, 0);
    if (gConexao)
        ConectaBanco(*gConexao);
    RegistraFormulario(this, QString(), false);
}
