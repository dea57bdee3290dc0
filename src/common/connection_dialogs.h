#pragma once
// The two windows of the connection routine that stand outside the program's own windows: the
// database chooser (grid Grid_Bancos) and the connection-parameters window. Each is reached
// through a seam so that tests can answer for the user.
#include "common/error_road.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QLineEdit;
class QComboBox;
class QTableWidget;

// One row of the chooser: what identifies an entry. It carries no password on purpose.
struct DatabaseChooserRow {
    QString servidor;
    QString bancoDados;
    QString usuario;
    QString conexao;
    QString security;
};

// Shows the chooser modally; returns the chosen entry's number (row k = entry k, from 1) or -1.
qint32 showDatabaseChooser(const QList<DatabaseChooserRow> &rows);
using DatabaseChooserHandler = std::function<qint32(const QList<DatabaseChooserRow> &rows)>;
// An empty handler restores the real window. Returns the previous handler.
DatabaseChooserHandler setDatabaseChooserHandler(DatabaseChooserHandler handler);

// Shows the connection-parameters window modally for the configuration file gArquivoIni.
void showConnectionParameters();
using ConnectionParametersHandler = std::function<void()>;
ConnectionParametersHandler setConnectionParametersHandler(ConnectionParametersHandler handler);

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
    bool save(const QString &filePath) const;
};

// The database chooser: one row per entry, double-click or OK chooses.
class DatabaseChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit DatabaseChooserDialog(const QList<DatabaseChooserRow> &rows, QWidget *parent = nullptr);
    qint32 chosenEntry() const { return mChosen; }

    QTableWidget *Grid_Bancos = nullptr;

private:
    void choose();
    qint32 mChosen = -1;
};

// The connection-parameters window: the kind and one row per entry. Passwords are never shown:
// a row's password is replaced only when one is typed into TXT_SENHA for it.
class ConnectionParametersDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionParametersDialog(const QString &filePath, QWidget *parent = nullptr);

    QComboBox *CBO_TIPO_BANCO = nullptr;
    QTableWidget *GRD_ENTRADAS = nullptr;
    QLineEdit *TXT_SENHA = nullptr;

    bool save();

private:
    void addRow(const ConnectionEntry &entry);
    void rowChanged();
    QString mFilePath;
    QList<QString> mSenhas;   // one per row, in clear, never put into a widget
    int mSenhaRow = -1;
};


// Runs one step of a connection routine on the error road: cancel, repeat and the connection
// parameters offered, no rollback, no screen name. When the user chooses the parameters, their
// window is shown before the outcome is returned.
ErrorRoadOutcome runConnectionStep(const std::function<void()> &step);
