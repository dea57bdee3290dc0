#pragma once
// The link to a store's point-of-sale database: the program's second connection gConexaoPDV,
// opened through the ODBC data source named after the store ("PDV_LJ" + the store number with at
// least two digits). The main connection is not involved.
#include <QString>

// Opens gConexaoPDV for store `cdLoja` (0: the current branch, written back into cdLoja), or for
// the data source `nomeOdbc` when it is not blank. Closes and reopens the link on every call.
// True when the link is open; false after an inconsistency box or a cancelled error.
bool ConectaBancoPDV(qint16 &cdLoja, const QString &nomeOdbc = QString());

// True when an ODBC data source of this name is registered for the user or for the machine.
bool ExisteODBC(const QString &nomeDSN);

// The data-source name of a store: "PDV_LJ" and the number written with at least two digits.
QString nomeOdbcLoja(qint16 cdLoja);

// The database user of the point-of-sale connection: key "Usuario" of the section "PDV" of the
// configuration file, "postgres" when the key is absent or blank.
QString usuarioBancoPDV();

// The connection string of the link for a data source, as gStringConexao keeps it.
QString stringConexaoPDV(const QString &nomeOdbc, const QString &usuario);
