// Program start: load and show the start window. The program ends when its last window closes
// (or earlier, where the connection routine or the error dialog end it).
#include "export/ctb_exp_lancto_cont.h"
#include "export/generation_wait.h"
#include "common/globals.h"
#include "common/widgets/install_dialogs.h"
#include "platform/db/db_connection.h"
#include "platform/core/program_end.h"
#include "layouts/layouts.h"
#include "parameters/ctb_conf.h"
#include "shell/glb_err_sist.h"
#include "shell/glb_imp_ctb.h"
#include "platform/ui/icon_theme.h"
#include "platform/ui/qt_translations.h"
#include "shell/mdi_menu.h"
#include "suite/demo_setup.h"
#include "suite/suite_procedures.h"

#include <cstdio>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>

namespace {
// Closes and releases the program's database connections. They must go while the application
// object and Qt's SQL drivers still exist: as globals they would otherwise be destroyed among the
// exit handlers, after those drivers, and the process would end in a crash. So must the sessions
// of the generation's watches still looking.
void releaseConnections()
{
    joinGenerationWaitWatches();
    for (std::shared_ptr<DbConnection> *connection : {&gConexao, &gConexaoPDV}) {
        if (*connection)
            (*connection)->close();
        connection->reset();
    }
}
} // namespace

int main(int argc, char **argv)
{
    registerSuiteProcedures();
    // First-run preparation needs no display: it runs before any window system is touched.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--prepare-demo") {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("quendral"));
            QString error;
            if (!prepareDemo(&error)) {
                std::fprintf(stderr, "quendral: demo database not prepared: %s\n", qPrintable(error));
                return 1;
            }
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quendral"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    installQtTranslations(app);
    // The pictures of the toolbar buttons.
    useIconTheme(QStringLiteral("breeze"));
    app.setQuitOnLastWindowClosed(true);

    // The error dialog's abort and the start-up's fatal cases end the program from inside a
    // window: the connections are released then too.
    setProgramEndRelease(releaseConnections);
    installWidgetDialogs();
    installErrorDialog();
    installExportWindow();
    installParametersWindow();
    installLayoutWriters();
    auto *start = new GLB_IMP_CTB;
    start->setAttribute(Qt::WA_DeleteOnClose);
    start->Form_Load();
    start->show();
    const int result = app.exec();
    // The main frame stays loaded for the whole run; release it (and the windows it holds, with
    // their recordsets), then the connections, before the application object goes.
    MDI_MENU::unload();
    releaseProgramResources();
    return result;
}
