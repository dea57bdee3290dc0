#pragma once
// The export lock: after an accounting export file is complete, each branch written to it is
// closed for accounting at the period's end date, one row of CTB_CONTROLE_EXPORTACAO per branch
// (inserted, or closed again when the day already has a row). The rows of one export are written
// in one transaction: every branch of the file is locked, or none.
//
// Another clerk may be writing the same rows (an export of the same branches, the lock page of
// the parameters window): the rows are written on the writers' road (BoundedWrite), the branches'
// own rows (PRC_FILIAL) locked first as every write of a branch's rows locks them, so that two
// writers of a day without a row take turns; a row that another session inserted after this one
// looked is closed again as an existing one, and a wait for another session's open transaction is
// bounded. While it waits, the program's windows keep painting.
#include <QString>
#include <QStringList>
#include <functional>

// `filiais`: branch codes in decimal digits; `dataFinal`: the end of the exported period,
// "dd/mm/yyyy". When the rows cannot be written, nothing of them stays and error 9999 is raised
// whose text says that the file was written and its period was not locked, and why
// (msgMovimentoNaoBloqueado): its description; or, when the database file itself is at fault
// (read-only, moved, ...), its message, naming the file, and the driver's text its description.
// After a lost link the connection is closed, so that the next statement opens it anew.
void GravarBloqueioMovimento(const QStringList &filiais, const QString &dataFinal);

// The writers' road after their file is complete: the lock, true when it was written. When it
// was not, the user has been warned (the text of the error above, the driver's text under the
// box's details) and the caller shows no closing message.
bool bloqueiaMovimentoExportado(const QStringList &filiais, const QString &dataFinal);

// The same lock for a file still being put in place aside (its last writes, sync and rename on
// another thread): the rows' statements run here beside it, and the transaction is committed only
// once `fileInPlace` (asked at most once) says the file is in place. When it is not, nothing of
// the lock stays and nothing is shown (the file's failure is the caller's to tell); a lock that
// cannot be written warns as above, once the file is known to stand.
enum class FileLock { Locked, NotLocked, FileNotInPlace };
FileLock bloqueiaMovimentoDoArquivo(const QStringList &filiais, const QString &dataFinal,
                                    const std::function<bool()> &fileInPlace);

// "CD_EMP = <company> AND CD_FILIAL = <branch> AND DT_EXPORT = <date literal> ".
QString exportLockCondition(qint64 cdEmp, qint64 cdFilial, const QString &dateLiteral);

// How long the lock waits for other sessions' transactions, its whole work at most `totalMs` (on
// SQLite from its transaction's begin, which takes the database's write lock).
struct ExportLockWait {
    int totalMs = 15000;
};
// Sets the wait of the following runs; returns the one before.
ExportLockWait setExportLockWait(const ExportLockWait &wait);

// Where the lock says that it waits for rows another session holds: once a statement of it has
// waited LockWaitNotice's delay, `show` gets the caption the parameters window shows in that case
// (msgAguardandoLiberacaoDados of the whole wait), and an empty text when it no longer waits.
// The export window points it at its status line while it exports. Returns the one before.
using ExportLockWaitCaption = std::function<void(const QString &)>;
ExportLockWaitCaption setExportLockWaitCaption(ExportLockWaitCaption show);

inline QString msgProblemasBloqueio() { return QStringLiteral("Problemas ao gravar o bloqueio de movimento !"); }
// The text of a lock that was not written: the file stands, the period is open; `motivo` below.
QString msgMovimentoNaoBloqueado(const QString &motivo);
inline QString msgBloqueioEmUso()
{
    return QStringLiteral("Outro usuário está gravando o bloqueio das mesmas filiais e data. "
                          "Exporte o arquivo novamente em instantes para bloquear o movimento.");
}
inline QString msgConexaoPerdidaBloqueio() { return QStringLiteral("A conexão com o banco de dados foi perdida."); }
