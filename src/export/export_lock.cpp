#include "export/export_lock.h"

#include "common/connection.h"
#include "common/date_literals.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/db_error_kinds.h"
#include "platform/db/lock_wait.h"

#include <QRegularExpression>
#include <QSet>
#include <optional>

QString exportLockCondition(qint64 cdEmp, qint64 cdFilial, const QString &dateLiteral)
{
    return QStringLiteral("CD_EMP = ") + QString::number(cdEmp) + QStringLiteral(" AND CD_FILIAL = ")
           + QString::number(cdFilial) + QStringLiteral(" AND DT_EXPORT = ") + dateLiteral + QLatin1Char(' ');
}

QString msgMovimentoNaoBloqueado(const QString &motivo)
{
    return QStringLiteral("O Arquivo foi gerado, mas o movimento NÃO foi bloqueado para Filial(is) e Data(s) "
                          "Exportadas.\r\n")
           + motivo;
}

namespace {

const QString kTable = QStringLiteral("CTB_CONTROLE_EXPORTACAO");

ExportLockWait &lockWait()
{
    static ExportLockWait wait;
    return wait;
}

ExportLockWaitCaption &lockWaitCaption()
{
    static ExportLockWaitCaption show;
    return show;
}

[[noreturn]] void notLocked(const QString &motivo)
{
    throw RunTimeError(ERRO_DADOS_USUARIO, QString(), msgMovimentoNaoBloqueado(motivo));
}

// A lock not written for a fault of the database file the provider named (`cause.message`): the
// clerk reads that cause; the driver's own text is the error's description, for the details.
[[noreturn]] void notLockedByTheFile(const DbError &cause)
{
    throw RunTimeError(ERRO_DADOS_USUARIO, cause.source,
                       QString::number(cause.number) + QStringLiteral(" - ") + cause.description,
                       msgMovimentoNaoBloqueado(cause.message));
}

// What the clerk reads of a lock that was not written, and what only its details show.
void warnNotLocked(const RunTimeError &error)
{
    if (error.message().isEmpty())
        MsgAdvertencia(error.description());
    else
        MsgAdvertencia(error.message(), error.description());
}

// The branches of the collection as checked numbers: the collections hold decimal digits only,
// and nothing else may reach the statements. Checked before anything is written.
QList<qint64> branchCodes(const QStringList &filiais)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    QList<qint64> codes;
    codes.reserve(filiais.size());
    QSet<qint64> seen;
    for (const QString &item : filiais) {
        const QString trimmed = item.trimmed();
        if (!digits.match(trimmed).hasMatch())
            notLocked(msgProblemasBloqueio());
        // One row per branch: a branch written twice ("01" and "1") is locked once.
        const qint64 code = trimmed.toLongLong();
        if (!seen.contains(code)) {
            seen.insert(code);
            codes << code;
        }
    }
    return codes;
}

// Closes the existing row(s) of the condition again.
void closeAgain(const QString &criterio, const QString &hoje)
{
    gArrCampos = QStringList{QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"),
                             QStringLiteral("DT_FECHAMENTO")};
    gArrValores = QStringList{QStringLiteral("'N'"), QString::number(gCdUsuario), hoje};
    qint32 afetados = 0;
    if (!AlteraRegistro(kTable, gArrCampos, gArrValores, criterio, afetados, false, false))
        throw RunTimeError(ERRO_DADOS_USUARIO, QString(), msgProblemasBloqueio());
}

// The branches among `filiais` that have a row at the day already: one look for them all,
// without a time-out, before any of them is written.
QSet<qint64> branchesWithRow(const QList<qint64> &filiais, const QString &dataExport)
{
    QStringList codes;
    codes.reserve(filiais.size());
    for (qint64 filial : filiais)
        codes << QString::number(filial);
    const QString criterio = QStringLiteral("CD_EMP = ") + QString::number(gCdEmp) + QStringLiteral(" AND CD_FILIAL IN (")
                             + codes.join(QLatin1Char(',')) + QStringLiteral(") AND DT_EXPORT = ") + dataExport
                             + QLatin1Char(' ');
    QSet<qint64> found;
    Recordset rs;
    if (AbreRecordset(rs, kTable, QStringLiteral("CD_FILIAL"), criterio, QString(), false, true, QString(), false)) {
        for (int row = 0; row < rs.recordCount(); ++row)
            found.insert(rs.valueAt(row, 0).toLongLong());
    }
    return found;
}

void lockBranch(qint64 filial, bool hasRow, const QString &dataExport, const QString &hoje)
{
    const QString criterio = exportLockCondition(gCdEmp, filial, dataExport);
    if (hasRow) {
        closeAgain(criterio, hoje);
        return;
    }
    gArrCampos = QStringList{QStringLiteral("CD_EMP"), QStringLiteral("CD_FILIAL"), QStringLiteral("DT_EXPORT"),
                             QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"),
                             QStringLiteral("DT_FECHAMENTO")};
    gArrValores = QStringList{QString::number(gCdEmp), QString::number(filial), dataExport,
                              QStringLiteral("'N'"), QString::number(gCdUsuario), hoje};
    try {
        if (!IncluiRegistro(kTable, gArrCampos, gArrValores, false, false, QString()))
            throw RunTimeError(ERRO_DADOS_USUARIO, QString(), msgProblemasBloqueio());
    } catch (const RunTimeError &error) {
        // Another session wrote the row after the look: the failed insert was undone
        // alone, and the row is closed again as an existing one.
        if (!isUniqueViolation(providerErrorOf(error, gConexao->errors())))
            throw;
        closeAgain(criterio, hoje);
    }
}

// The file the lock belongs to was not put in place: the transaction was rolled back.
struct FileNotInPlace {};

// Every branch in one transaction, one job of the statements' thread on the writers' road
// (BoundedWrite): the branches' own rows locked first, as every write of a branch's rows locks
// them (a branch without a row at the day has nothing else to lock, and two writers of it would
// each insert its own), then the day's lock rows of the branches; every wait for another
// session's rows ends at one deadline, `waitMs` from now, the windows painting meanwhile and the
// waiting caption told of every wait.
void lockAll(DbConnection &connection, const QList<qint64> &filiais, const QString &dataExport, int waitMs,
             const std::function<bool()> &fileInPlace)
{
    QStringList codes;
    codes.reserve(filiais.size());
    for (qint64 filial : filiais)
        codes << QString::number(filial);
    const QString branches = QStringLiteral("CD_EMP = ") + QString::number(gCdEmp) + QStringLiteral(" AND CD_FILIAL IN (")
                             + codes.join(QLatin1Char(',')) + QLatin1Char(')');
    const ExportLockWaitCaption show = lockWaitCaption();
    BoundedWrite write(connection, waitMs);
    write.run(
        [&] {
            lockRowsForWrite(connection, QStringLiteral("PRC_FILIAL"), branches, QStringLiteral("CD_FILIAL"));
            lockRowsForWrite(connection, kTable, branches + QStringLiteral(" AND DT_EXPORT = ") + dataExport,
                             QStringLiteral("CD_FILIAL"));
        },
        [&](bool waiting) {
            if (show)
                show(waiting ? msgAguardandoLiberacaoDados(waitMs) : QString());
        },
        [&] {
            const QString hoje = FormataDataSQL();
            const QSet<qint64> withRow = branchesWithRow(filiais, dataExport);
            for (qint64 filial : filiais)
                lockBranch(filial, withRow.contains(filial), dataExport, hoje);
            if (fileInPlace && !fileInPlace())
                throw FileNotInPlace{};
            connection.commitTrans();
        });
}

// The error of a lock that was not written, in the user's words.
[[noreturn]] void explainFailure(DbConnection &connection, const RunTimeError &error, const DbError &cause)
{
    if (isLockWaitFailure(cause))
        notLocked(msgBloqueioEmUso());
    if (error.number() == RunTimeErrorNumber::Fail) {
        // What the transaction wrote went with the link: the next statement opens it anew,
        // whatever road it takes.
        connection.closeAfterFailure();
        if (!cause.message.isEmpty())
            notLockedByTheFile(cause);
        notLocked(msgConexaoPerdidaBloqueio());
    }
    if (!cause.message.isEmpty())
        notLockedByTheFile(cause);
    const QString description = error.description().trimmed();
    if (description.isEmpty() || description == msgProblemasBloqueio())
        notLocked(msgProblemasBloqueio());
    notLocked(msgProblemasBloqueio() + QStringLiteral("\r\n") + description);
}

} // namespace

ExportLockWait setExportLockWait(const ExportLockWait &wait)
{
    const ExportLockWait previous = lockWait();
    lockWait() = wait;
    return previous;
}

ExportLockWaitCaption setExportLockWaitCaption(ExportLockWaitCaption show)
{
    ExportLockWaitCaption previous = std::move(lockWaitCaption());
    lockWaitCaption() = std::move(show);
    return previous;
}

namespace {

void writeLock(const QStringList &filiais, const QString &dataFinal, const std::function<bool()> &fileInPlace)
{
    const QList<qint64> codes = branchCodes(filiais);
    if (codes.isEmpty())
        return;
    if (!gConexao)
        gConexao = std::make_shared<DbConnection>();
    DbConnection &connection = *gConexao;
    // A transaction the caller holds is the caller's to end: a failure leaves it as it is.
    bool ours = false;
    try {
        ConectaBanco(connection);
        if (!connection.isOpen())
            notLocked(msgConexaoPerdidaBloqueio());
        const QString dataExport = FormataDataSQL(dataFinal);
        ours = !connection.inTransaction();
        lockAll(connection, codes, dataExport, qMax(1, lockWait().totalMs), fileInPlace);
    } catch (const FileNotInPlace &) {
        undoFailedTransaction(connection);
        throw;
    } catch (const RunTimeError &error) {
        // The connection, the date literal: said as they are.
        if ((error.message().isEmpty() ? error.description() : error.message())
                .startsWith(msgMovimentoNaoBloqueado(QString())))
            throw;
        // The provider's error, read before the rollback clears the list.
        const DbError cause = providerErrorOf(error, connection.errors());
        if (ours)
            undoFailedTransaction(connection);
        explainFailure(connection, error, cause);
    }
}

} // namespace

void GravarBloqueioMovimento(const QStringList &filiais, const QString &dataFinal)
{
    writeLock(filiais, dataFinal, {});
}

FileLock bloqueiaMovimentoDoArquivo(const QStringList &filiais, const QString &dataFinal,
                                    const std::function<bool()> &fileInPlace)
{
    std::optional<bool> placed;
    const auto inPlace = [&] {
        if (!placed)
            placed = fileInPlace();
        return *placed;
    };
    try {
        writeLock(filiais, dataFinal, inPlace);
    } catch (const FileNotInPlace &) {
        return FileLock::FileNotInPlace;
    } catch (const RunTimeError &error) {
        if (!inPlace())
            return FileLock::FileNotInPlace;
        warnNotLocked(error);
        return FileLock::NotLocked;
    }
    return inPlace() ? FileLock::Locked : FileLock::FileNotInPlace;
}

bool bloqueiaMovimentoExportado(const QStringList &filiais, const QString &dataFinal)
{
    try {
        GravarBloqueioMovimento(filiais, dataFinal);
        return true;
    } catch (const RunTimeError &error) {
        warnNotLocked(error);
        return false;
    }
}
