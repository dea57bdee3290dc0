#pragma once
// The two windows of the connection routine that stand outside the program's own windows: the
// database chooser and the connection-parameters window, and the entries of the configuration
// file that the latter edits. Each window is reached through a seam: the widget layer installs
// the real windows (common/widgets/connection_dialogs.h), tests answer for the user.
#include "common/error_road.h"

#include <QList>
#include <QByteArray>
#include <QString>
#include <functional>

// One row of the chooser: what identifies an entry. It carries no password on purpose.
struct DatabaseChooserRow {
    QString servidor;
    QString bancoDados;
    QString usuario;
    QString conexao;
    QString security;
};

// Shows the chooser modally; returns the chosen entry's number (row k = entry k, from 1) or -1
// (also when no window is installed).
qint32 showDatabaseChooser(const QList<DatabaseChooserRow> &rows);
using DatabaseChooserHandler = std::function<qint32(const QList<DatabaseChooserRow> &rows)>;
// An empty handler restores the real window. Returns the previous handler.
DatabaseChooserHandler setDatabaseChooserHandler(DatabaseChooserHandler handler);
// Installs the real window (the widget layer does, at start). Returns the previous one.
DatabaseChooserHandler setDatabaseChooserDialog(DatabaseChooserHandler dialog);

// The configuration file that the connection-parameters window edits: gArquivoIni, else
// VELMO2.INI in the Windows directory.
QString connectionParametersFile();
// Shows the connection-parameters window modally for connectionParametersFile().
void showConnectionParameters();
using ConnectionParametersHandler = std::function<void()>;
ConnectionParametersHandler setConnectionParametersHandler(ConnectionParametersHandler handler);
ConnectionParametersHandler setConnectionParametersDialog(ConnectionParametersHandler dialog);

// The "Banco de Dados" section as a list of entries, in clear, as the parameters window edits it.
struct ConnectionEntry {
    QString servidor;
    QString arquivoDados;
    QString ambiente;
    QString usuario;
    QString senha;
    QString conexao;
    QString autenticaWindows;
};

struct ConnectionEntries {
    QString nome;                    // the database kind
    QList<ConnectionEntry> entries;

    // Reads the file (a local path); values stored scrambled are unscrambled.
    static ConnectionEntries load(const QString &filePath);
    // Longest joined list, in characters; the file keeps at most 255 of each key.
    int longestList() const;
    // Writes every key of the section with each entry's credentials scrambled ("Security" 1).
    // A file it creates is readable by its owner only. Returns false when it cannot write.
    // The folder of the file is created first when missing (for its owner only, as the file).
    bool save(const QString &filePath) const;
};

// Runs one step of a connection routine on the error road: cancel, repeat and the connection
// parameters offered, no rollback, no screen name. When the user chooses the parameters, their
// window is shown before the outcome is returned.
ErrorRoadOutcome runConnectionStep(const std::function<void()> &step);

// The warning of a configuration file that could not be written, naming it in its Windows form.
QString msgConfiguracaoNaoGravada(const QString &filePath);

// What a clerk is told once the connection parameters changed the file `before` held (its bytes
// before the save): once the loaded entry has connected, the connection routine keeps it for the
// whole run, so the change counts from the next start (said apart for a connection that is closed
// now). Empty when nothing changed, or when the loaded entry has not connected yet in this run (the
// next connection then reads the file as saved).
QString msgParametrosNoProximoInicio(const QByteArray &before, const QString &filePath);
// The bytes of the configuration file (empty when it cannot be read).
QByteArray configurationBytes(const QString &filePath);
