#pragma once
// The real windows of the connection routine's seams (common/connection_dialogs.h): the database
// chooser (grid Grid_Bancos) and the connection-parameters window.
#include "common/connection_dialogs.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QComboBox;
class QTableWidget;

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

// Makes these windows the ones the seams show.
void installConnectionDialogs();
