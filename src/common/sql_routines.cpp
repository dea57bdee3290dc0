#include "common/sql_routines.h"

#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_log.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/db_error_kinds.h"
#include "platform/db/sql_literal.h"
#include "platform/ini/private_profile.h"

#include <optional>

namespace {
const QString kDatabaseErrorSource = QStringLiteral("Erro banco de dados");
bool gLastOpenFailed = false;
// The error of the last failed open that no window showed (a lost connection).
std::optional<RunTimeError> gUnshownOpenError;
// The user action (ReopenOnce::currentAction) in which the clerk cancelled a read that a lock
// refused.
quint64 gHeldReadCancelledIn = 0;
bool gLastLookupFailed = false;

DbConnection &conexao()
{
    if (!gConexao)
        gConexao = std::make_shared<DbConnection>();
    return *gConexao;
}

// Error 9999 with the first entry of the connection's error list, when the list holds any.
void raiseListedErrors(const DbConnection &connection)
{
    if (!connection.errors().isEmpty())
        throw RunTimeError(ERRO_DADOS_USUARIO, kDatabaseErrorSource, connection.errors().first().description);
}

// Empty, "##" and (in an INSERT) "NULL" leave a column out; the comparison is exact.
bool leftOut(const QString &value, bool nullLeavesOut)
{
    return value.isEmpty() || value == QLatin1String("##") || (nullLeavesOut && value == QLatin1String("NULL"));
}

void requireValues(const QStringList &campos, const QStringList &valores)
{
    if (valores.size() < campos.size() || campos.isEmpty())
        throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                           QStringLiteral("Subscrito fora do intervalo"));
}

// The statement in capitals, as QString::toUpper gives it: ASCII letters changed in place, and
// the full case mapping only for a text that holds anything beyond ASCII.
QString upperCased(QString text)
{
    char16_t *c = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (c[i] >= 0x80)
            return std::move(text).toUpper();
        if (c[i] >= u'a' && c[i] <= u'z')
            c[i] = char16_t(c[i] - (u'a' - u'A'));
    }
    return text;
}

// A key read back as a number plus one, in decimal digits.
QString plusOne(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return QString::number(whole + 1);
    const double number = text.toDouble(&ok);
    if (!ok)
        throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Tipos incompatíveis"));
    return QString::number(number + 1, 'g', 15);
}
} // namespace

namespace SqlText {
QString abreRecordset(const QString &tabelas, const QString &campos, const QString &criterio, const QString &ordem,
                      bool somentePrimeiro)
{
    QString sql = somentePrimeiro ? QStringLiteral("Select top 1 ") : QStringLiteral("Select ");
    sql += campos + QStringLiteral(" ") + QStringLiteral("From ") + tabelas;
    if (!criterio.isEmpty())
        sql += QStringLiteral(" Where ") + criterio;
    if (!ordem.isEmpty())
        sql += QStringLiteral(" Order By ") + ordem;
    return sql;
}

QString inclui(const QString &tabela, const QStringList &campos, const QStringList &valores)
{
    requireValues(campos, valores);
    qsizetype room = tabela.size() + 24;
    for (int i = 0; i < campos.size(); ++i)
        room += campos.at(i).size() + valores.at(i).size() + 2;
    QString columns;
    columns.reserve(room);
    columns += QStringLiteral("Insert Into ");
    columns += tabela;
    columns += QLatin1Char('(');
    columns += campos.at(0);
    QString values = QStringLiteral(") Values (") + valores.at(0);
    for (int i = 1; i < campos.size(); ++i) {
        if (leftOut(valores.at(i), true))
            continue;
        columns += QLatin1Char(',');
        columns += campos.at(i);
        values += QLatin1Char(',');
        values += valores.at(i);
    }
    columns += values;
    columns += QLatin1Char(')');
    return columns;
}

QString altera(const QString &tabela, const QStringList &campos, const QStringList &valores, const QString &criterio)
{
    requireValues(campos, valores);
    QString sql = QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ") + campos.at(0) + QStringLiteral(" = ")
                  + valores.at(0);
    for (int i = 1; i < campos.size(); ++i) {
        if (leftOut(valores.at(i), false))
            continue;
        sql += QLatin1Char(',') + campos.at(i) + QStringLiteral(" = ") + valores.at(i);
    }
    if (!criterio.isEmpty())
        sql += QStringLiteral(" Where ") + criterio;
    return sql;
}

QString exclui(const QString &tabela, const QString &criterio)
{
    QString sql = QStringLiteral("DELETE FROM ") + tabela;
    if (!criterio.isEmpty())
        sql += QStringLiteral(" WHERE ") + criterio;
    return sql;
}

QString buscaValorCampo(const QString &tabela, const QString &campo, const QString &criterio, bool sqlCompleto,
                        bool bloqueiaTabela)
{
    const QString hint = QStringLiteral(" WITH (TABLOCKX, HOLDLOCK) ");
    if (sqlCompleto)
        return QStringLiteral("Select ") + tabela + (bloqueiaTabela ? hint : QString());
    QString sql = QStringLiteral("Select ") + campo + QStringLiteral(" From ") + tabela;
    if (!criterio.isEmpty()) {
        if (bloqueiaTabela)
            sql += hint;
        sql += QStringLiteral(" Where ") + criterio;
    }
    return sql;
}

QString proximaChaveMaximo(const QString &tabela, const QString &campo, const QString &condicao,
                           bool leituraSemBloqueio)
{
    QString sql = QStringLiteral("SELECT Max(") + campo + QStringLiteral(") as ID FROM ") + tabela;
    if (!condicao.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicao;
    if (leituraSemBloqueio)
        sql = QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED ;") + sql + QStringLiteral(" ;COMMIT;");
    return sql;
}

QString proximaChaveProcedure(const QString &tabela, const QString &condicao)
{
    // The condition's values, in order: the text after the first "=" of each piece between the
    // letters AND (found also inside names, as the key procedure's callers expect).
    const QStringList pieces = condicao.toUpper().split(QStringLiteral("AND"));
    QString values;
    for (const QString &raw : pieces) {
        const QString piece = raw.trimmed().toUpper();
        if (!piece.contains(QLatin1Char('=')))
            continue;
        values += piece.split(QLatin1Char('=')).at(1) + QLatin1Char(',');
    }
    if (values.endsWith(QLatin1Char(',')))
        values.chop(1);
    return QStringLiteral("EXECUTE P_GET_NEXT_KEY_TABLE ") + sqlTextLiteral(tabela) + QStringLiteral(", ") + values;
}

QString existeTabela(const QString &tabela)
{
    return QStringLiteral("SELECT TOP 1 1 FROM ") + tabela;
}
} // namespace SqlText

bool lastRecordsetOpenFailed()
{
    return gLastOpenFailed;
}

bool lastReadFailureTold()
{
    return gLastOpenFailed && !gUnshownOpenError;
}

void reportFailedRead(const QString &frase)
{
    if (gLastOpenFailed && gUnshownOpenError)
        MsgFalha(frase, *gUnshownOpenError);
}

bool repeatUntoldFailedRead()
{
    if (!gLastOpenFailed || !gUnshownOpenError)
        return false;
    const RunTimeError error = *gUnshownOpenError;
    gUnshownOpenError.reset();
    bool escolheuConexao = false;
    return TrataErro(error, true, true, false, escolheuConexao, false, QString());
}

namespace {
// AbreRecordset's road: `statement` gives the text kept in gSQL and logged, `open` runs it.
template <class Statement, class Open>
bool openOnRoad(Recordset &rs, bool semTimeout, const Statement &statement, const Open &open)
{
    gLastOpenFailed = false;
    gUnshownOpenError.reset();
    for (;;) {
        const PrivateProfile::OneLook look;
        DbConnection &connection = conexao();
        try {
            ConectaBanco(connection);
            gSQL.clear();
            gSQL = statement();
            connection.setCommandTimeout(semTimeout ? 0 : 500);
            GravaLog(gSQL);
            rs.close();
            rs = open(connection);
            connection.setCommandTimeout(60);
            const bool found = !rs.eof();
            raiseListedErrors(connection);
            return found;
        } catch (const RunTimeError &error) {
            if (error.number() == RunTimeErrorNumber::Fail) {
                gLastOpenFailed = true;
                // Inside a transaction the server connection took with it what the transaction
                // wrote: a silent reopen would let the caller go on writing outside it, so the
                // loss goes to the caller's error road.
                if (connection.inTransaction())
                    throw;
                // The link to the server was lost: reopen it and report no row, without a message.
                // Should the server not answer yet, the next statement tries again. A database
                // file found replaced or damaged is no such loss: it is said once, by this
                // failure, and goes to the error road below.
                if (!isDatabaseFileFault(error, connection.target().database)) {
                    connection.closeAfterFailure();
                    ConectaBanco(connection);
                    gLastOpenFailed = true; // after the reopen, whose own reads run through here
                    // A reopen that failed told the clerk (its error dialog, in this action or an
                    // earlier step of it): nothing of the read is left to tell.
                    if (connection.isOpen())
                        gUnshownOpenError = error;
                    else
                        gUnshownOpenError.reset();
                    return false;
                }
            }
            // A read that another program's or session's lock refused may succeed once the lock
            // is gone: the clerk may repeat it. Every read of the action meets the same lock, so
            // once the clerk cancelled, the action's further refused reads fail without asking.
            const bool heldByAnother = isLockWaitFailure(providerErrorOf(error, connection.errors()));
            const quint64 action = ReopenOnce::currentAction();
            if (heldByAnother && action != 0 && gHeldReadCancelledIn == action) {
                gLastOpenFailed = true;
                gUnshownOpenError.reset();
                return false;
            }
            bool escolheuConexao = false;
            const bool repeat = TrataErro(error, true, heldByAnother, false, escolheuConexao, false, QString());
            gLastOpenFailed = true;
            gUnshownOpenError.reset();
            if (repeat)
                continue;
            if (heldByAnother)
                gHeldReadCancelledIn = action;
            return false;
        }
    }
}
} // namespace

bool AbreRecordset(Recordset &rs, const QString &tabelas, const QString &campos, const QString &criterio,
                   const QString &ordem, bool /*reservado*/, bool semTimeout, const QString &sqlPronto,
                   bool somentePrimeiro)
{
    return openOnRoad(
        rs, semTimeout,
        [&] {
            return sqlPronto.trimmed().isEmpty() ? SqlText::abreRecordset(tabelas, campos, criterio, ordem, somentePrimeiro)
                                                 : sqlPronto;
        },
        [&](DbConnection &connection) { return connection.openRecordset(gSQL, {}, somentePrimeiro ? 1 : 0); });
}

bool openPreparedRecordset(Recordset &rs, const BoundStatement &statement, bool semTimeout)
{
    return openOnRoad(
        rs, semTimeout, [&] { return statement.text(); },
        [&](DbConnection &connection) {
            if (!statement.isBound())
                return connection.openRecordset(gSQL);
            return connection.openPreparedRecordset(statement.marked(), statement.values());
        });
}

bool IncluiRegistro(const QString &tabela, const QStringList &campos, const QStringList &valores, bool manterCaixa,
                    bool semTimeout, const QString &sqlPronto)
{
    const PrivateProfile::OneLook look;
    DbConnection &connection = conexao();
    ConectaBanco(connection);
    if (!sqlPronto.isEmpty()) {
        gSQL = sqlPronto;
    } else {
        gSQL = SqlText::inclui(tabela, campos, valores);
        connection.setCommandTimeout(semTimeout ? 0 : 500);
        if (!manterCaixa)
            gSQL = upperCased(std::move(gSQL));
        GravaLog(gSQL);
    }
    connection.execute(gSQL);
    raiseListedErrors(connection);
    return true;
}

bool AlteraRegistro(const QString &tabela, const QStringList &campos, const QStringList &valores,
                    const QString &criterio, qint32 &afetados, bool semTimeout, bool manterCaixa)
{
    const PrivateProfile::OneLook look;
    DbConnection &connection = conexao();
    ConectaBanco(connection);
    gSQL = SqlText::altera(tabela, campos, valores, criterio);
    connection.setCommandTimeout(semTimeout ? 0 : 500);
    if (!manterCaixa)
        gSQL = upperCased(std::move(gSQL));
    GravaLog(gSQL);
    afetados = qint32(connection.execute(gSQL));
    connection.setCommandTimeout(60);
    raiseListedErrors(connection);
    return true;
}

bool ExcluiRegistro(const QString &tabela, const QString &criterio, qint16 &retorno, bool semTimeout)
{
    retorno = 0;
    const PrivateProfile::OneLook look;
    DbConnection &connection = conexao();
    ConectaBanco(connection);
    gSQL = SqlText::exclui(tabela, criterio);
    connection.setCommandTimeout(semTimeout ? 0 : 500);
    connection.execute(gSQL);
    connection.setCommandTimeout(60);
    GravaLog(gSQL);
    raiseListedErrors(connection);
    return true;
}

QVariant BuscaValorCampo(const QString &tabela, const QString &campo, const QString &criterio, bool sqlCompleto,
                         bool bloqueiaTabela)
{
    QVariant result;
    gLastLookupFailed = false;
    for (;;) {
        const PrivateProfile::OneLook look;
        try {
            DbConnection &connection = conexao();
            ConectaBanco(connection);
            gSQL = SqlText::buscaValorCampo(tabela, campo, criterio, sqlCompleto, bloqueiaTabela);
            GravaLog(gSQL);
            Recordset rs = connection.openRecordset(gSQL);
            if (rs.recordCount() > 0 && rs.fieldCount() > 0 && !rs.isNull(0))
                result = rs.value(0);
            rs.close();
            return result;
        } catch (const RunTimeError &error) {
            // The connection could not be opened again in this action and the clerk answered its
            // error dialog: the look-up fails without asking again.
            if (error.number() == RunTimeErrorNumber::Fail && conexao().reopenSpent()) {
                gLastLookupFailed = true;
                return result;
            }
            bool escolheuConexao = false;
            if (TrataErro(error, true, true, false, escolheuConexao, false, QString()))
                continue;
            gLastLookupFailed = true;
            return result;
        }
    }
}

bool lastBuscaValorCampoFailed()
{
    return gLastLookupFailed;
}

QString BuscaProximaChave(const QString &tabela, const QString &campo, const QString &condicao,
                          bool leituraSemBloqueio, bool usaProcedure)
{
    QString result = QStringLiteral("1");
    DbConnection &connection = conexao();
    if (usaProcedure) {
        Recordset rs = connection.openRecordset(SqlText::proximaChaveProcedure(tabela, condicao));
        if (!rs.eof() && !rs.isNull(QStringLiteral("CHAVE2")))
            result = QString::number(rs.value(QStringLiteral("CHAVE2")).toString().trimmed().toDouble(), 'g', 15);
        rs.close();
        return result;
    }
    gSQL = SqlText::proximaChaveMaximo(tabela, campo, condicao, leituraSemBloqueio);
    Recordset rs = connection.openRecordset(gSQL.toLower());
    if (!rs.eof() && !rs.isNull(QStringLiteral("ID")))
        result = plusOne(rs.value(QStringLiteral("ID")));
    rs.close();
    return result;
}

bool ExisteTabela(const QString &tabela)
{
    DbConnection &connection = conexao();
    try {
        connection.execute(SqlText::existeTabela(tabela));
        return true;
    } catch (const RunTimeError &) {
        connection.clearErrors();
        return false;
    }
}
