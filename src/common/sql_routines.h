#pragma once
// The SQL routines: the road by which windows and shared services read and change the suite
// database on gConexao. Callers prepare the statement parts (gStrCampos, gStrTabelas,
// gStrCriterio, gStrOrdem, gArrCampos, gArrValores) and pass them in; each routine builds its
// statement in the SQL Server dialect, keeps it in gSQL, logs it and runs it.
//
// Value markers in `valores` (from the second element on): empty or "##" leaves the column out;
// "NULL" leaves it out of an INSERT and sets it to NULL in an UPDATE.
#include "platform/db/bound_statement.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Opens `rs` on the statement built from the parts (or on `sqlPronto` when it holds anything but
// blanks). True when a row came back; false for no row, for an error (shown through TrataErro)
// and, silently, after a lost connection (which is reopened).
bool AbreRecordset(Recordset &rs, const QString &tabelas, const QString &campos, const QString &criterio,
                   const QString &ordem, bool reservado, bool semTimeout, const QString &sqlPronto,
                   bool somentePrimeiro);

// AbreRecordset of a complete statement that runs once for each of many rows with other values:
// gSQL and the log keep its text with the values written in; the connection runs its marked form
// with the values bound, prepared once (see DbConnection::openPreparedRecordset). The same
// errors, the same answer and the same lastRecordsetOpenFailed.
bool openPreparedRecordset(Recordset &rs, const BoundStatement &statement, bool semTimeout);

// Whether the last AbreRecordset failed (error or lost connection), as opposed to finding no row.
bool lastRecordsetOpenFailed();

// After an AbreRecordset that failed (lastRecordsetOpenFailed): a failure nobody has seen yet (the
// lost connection, reopened without a word) is shown as the inconsistency box with `frase` (what
// could not be read) and the error under its details; after the error dialog nothing more is said.
void reportFailedRead(const QString &frase);
// After an AbreRecordset that failed: whether the clerk was told already (its error dialog, or the
// dialog of the connection that could not be opened again).
bool lastReadFailureTold();
// After an AbreRecordset that failed: a failure nobody has seen yet (the lost connection, reopened
// without a word) goes to the error dialog with its repeat and cancel, as a read's other failures
// do; true when the clerk chose to repeat the read. False at once when there is nothing left to
// tell (no failure, or one the clerk was told already).
bool repeatUntoldFailedRead();

// INSERT; true, or raises the provider's error / error 9999.
bool IncluiRegistro(const QString &tabela, const QStringList &campos, const QStringList &valores, bool manterCaixa,
                    bool semTimeout, const QString &sqlPronto);

// UPDATE; `afetados` receives the rows changed. True, or raises.
bool AlteraRegistro(const QString &tabela, const QStringList &campos, const QStringList &valores,
                    const QString &criterio, qint32 &afetados, bool semTimeout, bool manterCaixa);

// DELETE; `retorno` is set to 0. True, or raises.
bool ExcluiRegistro(const QString &tabela, const QString &criterio, qint16 &retorno, bool semTimeout);

// First column of the first row, in the column's own type; an empty QVariant for no row, NULL or
// a cancelled error.
QVariant BuscaValorCampo(const QString &tabela, const QString &campo, const QString &criterio, bool sqlCompleto,
                         bool bloqueiaTabela);

// Whether the last BuscaValorCampo ended in an error that the user cancelled (its empty value is
// then no answer, as opposed to a row that holds nothing).
bool lastBuscaValorCampoFailed();

// Next key in decimal digits ("1" when no matching row). Errors reach the caller.
QString BuscaProximaChave(const QString &tabela, const QString &campo, const QString &condicao,
                          bool leituraSemBloqueio, bool usaProcedure);

// True when the table (a temporary one too) can be read.
bool ExisteTabela(const QString &tabela);

// The statement texts the routines build, without running them (also used by the routines).
namespace SqlText {
QString abreRecordset(const QString &tabelas, const QString &campos, const QString &criterio, const QString &ordem,
                      bool somentePrimeiro);
// Raises error 9 (subscript out of range) when `valores` is shorter than `campos`.
QString inclui(const QString &tabela, const QStringList &campos, const QStringList &valores);
QString altera(const QString &tabela, const QStringList &campos, const QStringList &valores, const QString &criterio);
QString exclui(const QString &tabela, const QString &criterio);
QString buscaValorCampo(const QString &tabela, const QString &campo, const QString &criterio, bool sqlCompleto,
                        bool bloqueiaTabela);
QString proximaChaveMaximo(const QString &tabela, const QString &campo, const QString &condicao,
                           bool leituraSemBloqueio);
QString proximaChaveProcedure(const QString &tabela, const QString &condicao);
QString existeTabela(const QString &tabela);
} // namespace SqlText
