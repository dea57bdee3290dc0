/*
 * Prepares the demo on first run. When the configuration file in the Windows directory is missing,
 * it writes one naming the demo SQLite file. When that file is missing, it creates the database.
 * Files that already exist are left as they are. Progress and the database path go to stdout, and
 * any failure returns false with its text in error.
 */
#include "suite/demo_setup.h"

#include "platform/system/paths.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString demoDatabasePath()
{
    return Paths::programDirectory() + QStringLiteral("/demo/quendral-demo.sqlite");
}

bool prepareDemo(QString *error)
{
    const QString iniPath = Paths::windowsDirectory() + QStringLiteral("/VELMO2.INI");
    const QString database = demoDatabasePath();
    if (!QFileInfo::exists(iniPath)) {
        QDir().mkpath(Paths::windowsDirectory());
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // run leaves no partial file.
        QSaveFile file(iniPath);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = file.errorString();
            return false;
        }
        // The database path goes in with native separators in the local 8-bit encoding, and every
        // line ends with CRLF.
        const QByteArray text = "[Banco de Dados]\r\n"
                                "Nome=SQLITE\r\n"
                                "Servidor=localhost\r\n"
                                "Arquivo Dados="
                                + QDir::toNativeSeparators(database).toLocal8Bit()
                                + "\r\n"
                                  "Ambiente=\r\n"
                                  "User Name=quendral\r\n"
                                  "Password=\r\n"
                                  "Conexao=0\r\n"
                                  "Autentica Windows=0\r\n"
                                  "Security=0\r\n"
                                  "[Outros Parametros]\r\n"
                                  "Gerar Log Consulta=0\r\n";
        file.write(text);
        // Only the owner may read or write the file.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!file.commit()) {
            *error = file.errorString();
            return false;
        }
    }
    if (!QFileInfo::exists(database)) {
        QDir().mkpath(QFileInfo(database).absolutePath());
        std::fprintf(stdout, "quendral: creating the demo database (a month of movement)...\n");
        // The flush makes the notice appear before the database creation starts.
        std::fflush(stdout);
        // createDemoDatabase fills error when it fails.
        if (!createDemoDatabase(database, error))
            return false;
    }
    std::fprintf(stdout, "quendral: demo database %s\n", qPrintable(QDir::toNativeSeparators(database)));
    return true;
}
