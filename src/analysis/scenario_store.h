#pragma once
// The scenario store of the dynamic report: named layouts of the grid kept per calling window in
// GLB_CONSULTA_DINAMICA_CENARIOS, each with its owner and creation time. Every statement binds the
// calling window's name and the scenario's name as parameters; its text goes into gSQL (and the
// SQL log) before it runs. The layout travels as the stored layout's document bytes.
//
// The commands of the window that need no widget live here too: the name prompt, the lookup and
// the save with its questions, over the message-box and input-box seams.
#include "analysis/cube_loading.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class DbConnection;

namespace ScenarioSql {
QString list();
QString owner();
QString layout();
QString insert();
QString update();
QString remove();
} // namespace ScenarioSql

struct ScenarioListRow {
    QString name;
    QString user;
    QDateTime created;
};

// The connection the store works on: gConexao, opened as the shared routines open it.
DbConnection &scenarioConnection();

// The scenarios of a calling window with their owners' names (the user table joined), in the
// order the database returns them.
QList<ScenarioListRow> scenarioRows(DbConnection &db, const QString &form);
// The owner of a scenario; no value when the calling window has no scenario of that name.
std::optional<qint32> scenarioOwner(DbConnection &db, const QString &form, const QString &name);
// The stored layout's bytes; raises error 3021 (no current record) when the scenario is gone.
QByteArray scenarioLayout(DbConnection &db, const QString &form, const QString &name);
// A new row, created now by the server's clock; raises the database's error (a name already
// stored included).
void insertScenario(DbConnection &db, const QString &form, const QString &name, qint32 user, const QByteArray &layout);
// Replaces the layout of a scenario; false when the row has gone.
bool updateScenario(DbConnection &db, const QString &form, const QString &name, const QByteArray &layout);
// Deletes exactly that scenario of that calling window.
void deleteScenario(DbConnection &db, const QString &form, const QString &name);

// The list's creation-time column.
QString scenarioTimeText(const QDateTime &created);

// The result of VerificaCenario: whether the scenario exists, and its owner.
struct ScenarioLookup {
    bool exists = false;
    qint32 owner = 0;
};

// What the save commands need of the window.
struct ScenarioWindow {
    PresentationMembers *members = nullptr;
    std::function<QByteArray()> layout;      // the present layout's bytes
    std::function<void()> listScenarios;     // ListaCenarios
};

// Looks a scenario of the calling window up; a database error goes to the error dialog and gives
// no result.
std::optional<ScenarioLookup> VerificaCenario(const QString &form, const QString &nome);
// Asks for a new name (trimmed, upper case) until one that the calling window does not hold is
// given; empty when the user gave up. `resultado` holds the last lookup (none after an error,
// which also gives an empty name).
QString SolicitaNomeCenario(const QString &form, std::optional<ScenarioLookup> &resultado);
// Stores the present layout as a new scenario `nome` or over the current one; then `nome` is the
// current scenario and the list is refreshed. Errors go to the error dialog. True when saved.
bool GravaCenario(const ScenarioWindow &window, bool novo, const QString &nome);
// The save command.
void SalvaCenario(const ScenarioWindow &window);
// Deletes one scenario; database errors reach the caller.
void ExcluiCenario(const QString &nome, const QString &form);
