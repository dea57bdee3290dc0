/*
 * Opens the parameters window through an installed opener or, when none is installed, creates a
 * CtbConfPlaceholder, loads it and runs it modally. Form_Load registers and connects the window
 * and lists it once in the main frame's open-window list, and done takes it out again.
 * WA_DeleteOnClose hands the window's release to Qt once it closes.
 */
#include "shell/ctb_conf_placeholder.h"

#include "common/connection.h"
#include "common/error_road.h"
#include "common/widgets/form_registry.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "shell/mdi_menu.h"

#include <QPointer>

namespace {
ParametersWindowOpener sOpener;

void showPlaceholder()
{
    QPointer<CtbConfPlaceholder> window = new CtbConfPlaceholder;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    // The QPointer reads null if the window was deleted during Form_Load, and exec is then
    // skipped.
    if (window)
        window->exec();
}
} // namespace

void showParametersWindowModal()
{
    if (sOpener)
        sOpener();
    else
        showPlaceholder();
}

ParametersWindowOpener setParametersWindowOpener(ParametersWindowOpener opener)
{
    ParametersWindowOpener previous = std::move(sOpener);
    sOpener = std::move(opener);
    return previous;
}

CtbConfPlaceholder::CtbConfPlaceholder(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CTB_CONF"));
    setWindowTitle(QStringLiteral("Contabilidade - Parâmetros para exportação"));
    resize(640, 480);
}

void CtbConfPlaceholder::Form_Load()
{
    move(0, 0);
    MostraAmpulheta();
    ErrorRoadOptions options;
    options.nomeTela = objectName();
    runWithErrorRoad(
        [this] {
            RegistraFormulario(this, QString(), false);
            if (gConexao)
                ConectaBanco(*gConexao);
            // mListed keeps a second load from listing the window twice and tells done whether
            // there is an entry to remove.
            if (!mListed) {
                AdicionaFormAberto(windowTitle(), objectName(), MDI_MENU::instance().LstFormAberto);
                mListed = true;
            }
        },
        options);
    RetiraAmpulheta();
}

void CtbConfPlaceholder::done(int result)
{
    if (mListed && MDI_MENU::isLoaded()) {
        RemoveFormAberto(windowTitle(), MDI_MENU::instance().LstFormAberto);
        mListed = false;
    }
    QDialog::done(result);
}
