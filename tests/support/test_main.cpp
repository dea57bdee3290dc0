// Entry point of every test program: a QApplication (offscreen in CTest) and GoogleTest.
#include "common/widgets/install_dialogs.h"
#include "export/generation_wait.h"
#include "platform/core/window_thread.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    registerSuiteProcedures();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // A configuration folder of the run's own: Qt keeps there what its dialogs leave (a file
    // dialog's columns, folders and history), which is neither read from nor written into the
    // user's. Set before anything reads the settings.
    QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    installWidgetDialogs();
    // A window asked for off the window's thread fails the test that asked for it, whatever the
    // code around the refusal does with its error.
    setOffWindowThreadReport([](const QString &what) {
        ADD_FAILURE() << "window \"" << what.toStdString() << "\" asked for off the window's thread";
    });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the program's end does: a generation's wait watch still looking (its session hanging on
    // a server that no longer answered) ends while the application object and the database
    // drivers still exist.
    joinGenerationWaitWatches();
    return result;
}
