// Program start: load and show the start window.
#include "shell/glb_imp_ctb.h"
#include "suite/demo_setup.h"

#include <cstdio>

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quendral"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app.setQuitOnLastWindowClosed(true);

    if (QCoreApplication::arguments().contains(QStringLiteral("--prepare-demo"))) {
        QString error;
        if (!prepareDemo(&error)) {
            std::fprintf(stderr, "quendral: demo database not prepared: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    auto *start = new GLB_IMP_CTB;
    start->setAttribute(Qt::WA_DeleteOnClose);
    start->Form_Load();
    start->show();
    return app.exec();
}
