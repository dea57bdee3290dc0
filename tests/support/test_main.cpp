// Entry point of every test program: a QApplication (offscreen in CTest) and GoogleTest.
#include "common/widgets/install_dialogs.h"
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
