#pragma once
// The parameters window CTB_CONF as the save and lock benchmarks drive it: the demo suite of each
// back end made the program's connection (with the configuration file naming its kind), the
// window opened as the start window opens it and shown at 1366 x 768, clicks and typing as a clerk
// makes them; and the write locks a save or a lock run takes, as the back end's own client sends
// them (the bare side, bench_native_client.h).
#include "bench_clicks.h"
#include "bench_suite.h"
#include "common/connection.h"
#include "common/globals.h"
#include "parameters/ctb_conf.h"
#include "parameters/loaded_rows.h"
#include "platform/db/db_connection.h"
#include "suite/demo_generator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace benchsuite {

inline QTemporaryDir &parametersWorkDir()
{
    static QTemporaryDir dir;
    return dir;
}

struct ParametersBackend {
    const char *name;
    std::shared_ptr<DbConnection> connection;
    QString kind;
    QString sqliteFile; // SQLite: the suite's file
};

// The program's folders in the work folder (drive C and the Windows folder, where the
// configuration file goes), set before any back end is opened.
inline void useParametersWorkFolders()
{
    qputenv("QUENDRAL_DRIVE_C", (parametersWorkDir().path() + QStringLiteral("/C")).toLocal8Bit());
    qputenv("QUENDRAL_WINDOWS_DIR", (parametersWorkDir().path() + QStringLiteral("/windows")).toLocal8Bit());
    QDir().mkpath(parametersWorkDir().path() + QStringLiteral("/windows"));
}

// The suite of each back end: SQLite in the work folder's `sqliteFile`, PostgreSQL in the schema
// `pgSchema` through the data source `dsn` (none when no server is named).
inline void openParametersBackends(ParametersBackend (&backends)[2], const QString &sqliteFile, const QString &pgSchema,
                                   const QString &dsn, const DemoOptions &options)
{
    backends[0].connection = openSqliteSuite(parametersWorkDir(), sqliteFile, options);
    backends[0].sqliteFile = parametersWorkDir().path() + QLatin1Char('/') + sqliteFile;
    backends[1].connection = openPostgresSuite(parametersWorkDir(), pgSchema, dsn, options);
}

// The connections closed before the application object goes, and the PostgreSQL schema dropped.
inline void closeParametersBackends(ParametersBackend (&backends)[2], const QString &pgSchema)
{
    gConexao.reset();
    for (ParametersBackend &backend : backends) {
        if (backend.connection)
            backend.connection->close();
        backend.connection.reset();
    }
    dropPostgresSchema(pgSchema);
}

// Makes `backend` the program's connection, with a configuration file naming its kind (the SQL
// routines read it before every statement).
inline bool useParametersBackend(ParametersBackend &backend)
{
    if (!backend.connection)
        return false;
    QFile ini(parametersWorkDir().path() + QStringLiteral("/windows/VELMO2.INI"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(QStringLiteral("[Banco de Dados]\r\nNome=%1\r\nServidor=localhost\r\nArquivo Dados=bench\r\n"
                                 "Conexao=0\r\nAutentica Windows=0\r\n")
                      .arg(backend.kind)
                      .toLocal8Bit());
        ini.flush();
        // Stamped a minute back, as a workstation's file written long before: a file changed
        // within the last instant is read again at every look, which no user's run sees.
        ini.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    ini.close();
    gTipoBanco.clear();
    // The date literals of the kind, as the connection routine sets them when it opens the
    // connection (the benchmark opened it itself).
    if (const std::optional<ConnectionPlan> plan =
            planConnection(backend.kind, QString(), QString(), QString(), QString(), 0, 0)) {
        gDelimitadorData = plan->delimitadorData;
        gDelimitadorHora = plan->delimitadorData;
        gFormatoData = plan->formatoData;
    }
    gConexao = backend.connection;
    gCdEmp = 1;
    gCdUsuario = 1;
    return true;
}

// The parameters window as the clerk has it: opened as the start window opens it, shown at the
// screen's size, asked to repaint every 40 ms as a window another one moves over is.
struct ShownParametersWindow {
    std::unique_ptr<CTB_CONF> window;
    QTimer repaint;

    bool open()
    {
        window = std::make_unique<CTB_CONF>();
        if (!window->Form_Load())
            return false;
        window->resize(1366, 768);
        window->show();
        QObject::connect(&repaint, &QTimer::timeout, window.get(), [w = window.get()] { w->update(); });
        repaint.start(40);
        QCoreApplication::processEvents();
        return true;
    }
};

// A benchmark's start on `backend` (skipped when it is not there) with the parameters window
// shown (an error when it did not load). False when the benchmark cannot go on.
inline bool openParametersWindow(benchmark::State &state, ParametersBackend &backend, ShownParametersWindow &shown)
{
    if (!useParametersBackend(backend)) {
        skipUnavailable(state, backend.kind == QLatin1String("POSTGRESQL"), "no such back end");
        return false;
    }
    if (!shown.open()) {
        state.SkipWithError("the parameters window did not load");
        return false;
    }
    return true;
}

inline void clickButton(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A check box takes a click on its box or its caption.
inline void clickBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

inline void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// The write locks the window's write takes first (loadedRowsUnchanged: the rows that stand for
// those it writes, then the rows it replaces), each as the window's connection hands it to its
// driver.
inline QStringList writeLockStatements(const DbConnection &connection, const LoadedRows &rows)
{
    const bool pg = connection.dialect() == SqlDialect::PostgreSql;
    QStringList statements;
    const auto lock = [&](const QString &table, const QString &condition, const QString &order) {
        statements << driverText(connection,
                                 pg ? QStringLiteral("SELECT 1 FROM %1 WHERE %2%3 FOR UPDATE")
                                          .arg(table, condition,
                                               order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order)
                                    : QStringLiteral("DELETE FROM %1 WHERE 0 = 1").arg(table));
    };
    for (const LoadedRows::Also &also : rows.alsoLocked)
        lock(also.table, also.condition, also.order);
    if (!rows.lockTable.isEmpty())
        lock(rows.lockTable, rows.lockCondition, rows.lockOrder);
    return statements;
}

} // namespace benchsuite
