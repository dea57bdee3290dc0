/*
 * Keeps named grid layouts per calling window and runs the save commands around them. Every
 * statement goes through kept, so its text is in gSQL and the log before it runs on
 * scenarioConnection. VerificaCenario, SolicitaNomeCenario and GravaCenario combine in
 * SalvaCenario, which checks the current scenario and its owner and then replaces it or asks for a
 * new name. The commands send database errors to the error dialog under CUBOAPRESENTACAO, while
 * ExcluiCenario lets them reach its caller.
 */
#include "analysis/scenario_store.h"

#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_log.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/text/vb_format.h"
#include "platform/text/wall_clock.h"
#include "platform/ui/input_box.h"

namespace {

const QString kFormName = QStringLiteral("CUBOAPRESENTACAO");

// Keeps the statement's text as the last SQL text (the error dialog shows it) and in the log.
const QString &kept(const QString &sql)
{
    // Returns gSQL itself, so the statement runs with exactly the text the error dialog and the
    // log show.
    gSQL = sql;
    GravaLog(gSQL);
    return gSQL;
}

void reportError(const RunTimeError &error)
{
    bool connection = false;
    TrataErro(error, true, false, false, connection, false, kFormName);
}

} // namespace

namespace ScenarioSql {

QString list()
{
    return QStringLiteral("SELECT C.NM_CENARIO, U.NM_USU, C.DT_CAD FROM GLB_CONSULTA_DINAMICA_CENARIOS C"
                          " INNER JOIN GLB_USU U ON U.CD_USU = C.CD_USU WHERE C.NM_FRM = ?");
}

QString owner()
{
    // The scenario name is bound before the window name here and in layout, update and remove.
    // Insert binds window, name, user and layout.
    return QStringLiteral("SELECT CD_USU FROM GLB_CONSULTA_DINAMICA_CENARIOS WHERE NM_CENARIO = ? AND NM_FRM = ?");
}

QString layout()
{
    return QStringLiteral(
        "SELECT ARQUIVO_CENARIO FROM GLB_CONSULTA_DINAMICA_CENARIOS WHERE NM_CENARIO = ? AND NM_FRM = ?");
}

QString insert()
{
    return QStringLiteral("INSERT INTO GLB_CONSULTA_DINAMICA_CENARIOS (NM_FRM, NM_CENARIO, CD_USU, DT_CAD,"
                          " ARQUIVO_CENARIO) VALUES (?, ?, ?, GETDATE(), ?)");
}

QString update()
{
    return QStringLiteral(
        "UPDATE GLB_CONSULTA_DINAMICA_CENARIOS SET ARQUIVO_CENARIO = ? WHERE NM_CENARIO = ? AND NM_FRM = ?");
}

QString remove()
{
    return QStringLiteral("DELETE FROM GLB_CONSULTA_DINAMICA_CENARIOS WHERE NM_CENARIO = ? AND NM_FRM = ?");
}

} // namespace ScenarioSql

DbConnection &scenarioConnection()
{
    // The shared connection is created on first use and reopened whenever it is found closed, so
    // every store call runs on the main connection.
    if (!gConexao)
        gConexao = std::make_shared<DbConnection>();
    if (!gConexao->isOpen())
        ConectaBanco(*gConexao);
    return *gConexao;
}

QList<ScenarioListRow> scenarioRows(DbConnection &db, const QString &form)
{
    // Only the window name is bound. Columns are read by position: 0 is the scenario, 1 the
    // owner's name, 2 the creation time.
    Recordset rs = db.openRecordset(kept(ScenarioSql::list()), {form});
    QList<ScenarioListRow> rows;
    for (int r = 0; r < rs.recordCount(); ++r) {
        // A creation time that comes back as a date only is turned into a date-time through
        // wallClock, and any other value goes through toDateTime.
        const QVariant created = rs.valueAt(r, 2);
        rows << ScenarioListRow{rs.valueAt(r, 0).toString(), rs.valueAt(r, 1).toString(),
                                created.typeId() == QMetaType::QDate ? wallClock(created.toDate()) : created.toDateTime()};
    }
    return rows;
}

std::optional<qint32> scenarioOwner(DbConnection &db, const QString &form, const QString &name)
{
    Recordset rs = db.openRecordset(kept(ScenarioSql::owner()), {name, form});
    // No row means the window holds no scenario of that name. Otherwise only the first row's owner
    // is read.
    if (rs.recordCount() == 0)
        return std::nullopt;
    return qint32(rs.valueAt(0, 0).toInt());
}

QByteArray scenarioLayout(DbConnection &db, const QString &form, const QString &name)
{
    Recordset rs = db.openRecordset(kept(ScenarioSql::layout()), {name, form});
    // A vanished scenario is raised as a no-current-record error, the same road a missing row
    // takes elsewhere.
    if (rs.recordCount() == 0)
        throw RunTimeError(DbErrorNumber::NoCurrentRecord, dbProviderSource(),
                           QStringLiteral("O registro atual foi excluído ou não existe."));
    return rs.valueAt(0, 0).toByteArray();
}

void insertScenario(DbConnection &db, const QString &form, const QString &name, qint32 user, const QByteArray &layout)
{
    db.execute(kept(ScenarioSql::insert()), {form, name, user, layout});
}

bool updateScenario(DbConnection &db, const QString &form, const QString &name, const QByteArray &layout)
{
    // The affected-row count is 0 when the row is gone, for example deleted by another user since
    // it was loaded.
    return db.execute(kept(ScenarioSql::update()), {layout, name, form}) > 0;
}

void deleteScenario(DbConnection &db, const QString &form, const QString &name)
{
    // The affected count is not checked, so a scenario already gone ends here without a message.
    db.execute(kept(ScenarioSql::remove()), {name, form});
}

QString scenarioTimeText(const QDateTime &created)
{
    // Day and month with two digits, a 24-hour clock, no seconds.
    return created.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// ---- the commands -------------------------------------------------------------------------------------

std::optional<ScenarioLookup> VerificaCenario(const QString &form, const QString &nome)
{
    try {
        const std::optional<qint32> owner = scenarioOwner(scenarioConnection(), form, nome);
        // An existing scenario gives exists true and its owner. A missing one gives the default
        // lookup, exists false, which differs from the no-value result of a failed lookup.
        return owner ? ScenarioLookup{true, *owner} : ScenarioLookup{};
    } catch (const RunTimeError &error) {
        reportError(error);
        return std::nullopt;
    }
}

QString SolicitaNomeCenario(const QString &form, std::optional<ScenarioLookup> &resultado)
{
    auto ask = [] {
        // The answer is trimmed and upper-cased, so "  vendas " is looked up and stored as
        // "VENDAS".
        return Vb::trim(showInputBox(QStringLiteral("Digite um nome para o novo cenário"), QStringLiteral("Cenário")))
            .toUpper();
    };
    QString nome = ask();
    // Cancelling or typing only blanks ends the command before any lookup.
    if (nome.isEmpty())
        return QString();
    for (;;) {
        resultado = VerificaCenario(form, nome);
        if (!resultado)
            return QString(); // the lookup failed and was reported: the command ends
        if (!resultado->exists)
            return nome;
        // A taken name asks again. Each new answer is looked up in turn, so resultado always holds
        // the last lookup.
        MsgInformacao(QStringLiteral("Cenário já existente. Por favor, escolha outro nome."));
        nome = ask();
        if (nome.isEmpty())
            return QString();
    }
}

bool GravaCenario(const ScenarioWindow &window, bool novo, const QString &nome)
{
    // The caller must fill members, since it is dereferenced before anything else.
    PresentationMembers &m = *window.members;
    try {
        DbConnection &db = scenarioConnection();
        // The layout is taken before the write, so both branches store the same bytes.
        const QByteArray layout = window.layout();
        if (novo) {
            // The new row belongs to gCdUsuario. A name already stored makes the database raise,
            // which ends in the catch below.
            insertScenario(db, m.mNomeFormChamador, nome, gCdUsuario, layout);
        } else if (!updateScenario(db, m.mNomeFormChamador, m.mCenarioAtual, layout)) {
            // The update targets mCenarioAtual, not nome. When no row matched, the current
            // scenario and the list stay as they were.
            MsgInconsistencia(QStringLiteral("Erro ao gravar cenário."));
            return false;
        }
        // Set only after a successful write. On a replace, SalvaCenario passes mCenarioAtual, so
        // it is unchanged.
        m.mCenarioAtual = nome;
        window.listScenarios();
        return true;
    } catch (const RunTimeError &error) {
        reportError(error);
        return false;
    }
}

void SalvaCenario(const ScenarioWindow &window)
{
    const PresentationMembers &m = *window.members;
    const QString form = m.mNomeFormChamador;
    std::optional<ScenarioLookup> resultado;
    // Nothing is stored when the prompt gives an empty name, whether the user gave up or the
    // lookup failed.
    auto saveNew = [&] {
        const QString nome = SolicitaNomeCenario(form, resultado);
        if (!nome.isEmpty())
            GravaCenario(window, true, nome);
    };
    if (m.mCenarioAtual.isEmpty()) {
        saveNew();
        return;
    }
    // When the lookup of the current scenario fails, it has been reported and the save ends
    // without writing.
    const std::optional<ScenarioLookup> current = VerificaCenario(form, m.mCenarioAtual);
    if (!current)
        return;
    if (!current->exists) {
        // Deleted meanwhile: saved as a new scenario under a name the user gives.
        saveNew();
        return;
    }
    // The owner may replace the scenario. Answering No saves the layout as a new scenario instead
    // of dropping it.
    if (current->owner == gCdUsuario) {
        if (MsgPergunta(QStringLiteral("Deseja substituir o cenário atual?")) == vbYes)
            GravaCenario(window, false, m.mCenarioAtual);
        else
            saveNew();
        return;
    }
    // Another user's scenario can only be copied under a new name. Answering No saves nothing.
    if (MsgPergunta(QStringLiteral("Este cenário não pode ser alterado porque pertence a outro usuário.\r\n"
                                   "Deseja Criar um cenário novo?"))
        == vbYes)
        saveNew();
}

void ExcluiCenario(const QString &nome, const QString &form)
{
    // No error handling here: a database error reaches the caller.
    deleteScenario(scenarioConnection(), form, nome);
}
