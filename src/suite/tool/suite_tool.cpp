// quendral_suite_tool: builds the suite database stand-in from the same schema and generator the
// program uses.
//   quendral_suite_tool --postgres [--schema NAME] [--rows N] [--seed N] [--month yyyy-mm]
//       connects with QUENDRAL_PG_HOST/PORT/USER/PASSWORD/DATABASE, drops the suite's objects from
//       the schema (default public; other objects are left alone) and builds them again.
//   quendral_suite_tool --sqlite FILE [--rows N] [--seed N] [--month yyyy-mm]
//       writes a new SQLite file.
//   quendral_suite_tool --help (or -h)
//       prints this usage on standard output.
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

// The usage text goes to stdout for --help and to stderr when no mode is given.
const char kUsage[] = "usage: quendral_suite_tool --postgres [--schema NAME] [--rows N] [--seed N] [--month yyyy-mm]\n"
                      "       quendral_suite_tool --sqlite FILE [--rows N] [--seed N] [--month yyyy-mm]\n"
                      "       quendral_suite_tool --help\n"
                      "--postgres connects with QUENDRAL_PG_HOST/PORT/USER/PASSWORD/DATABASE and builds the suite's\n"
                      "objects again in the schema (default public); --sqlite writes a new SQLite file.\n";

// It returns exit code 1, so main can `return failWith(...)` directly.
int failWith(const QString &text)
{
    std::fprintf(stderr, "quendral_suite_tool: %s\n", qPrintable(text));
    return 1;
}

// Statements run in order on one reused query and stop at the first failure. The error holds the
// driver's text plus the first 300 characters of the failing statement.
bool runAll(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            *error = query.lastError().text() + QLatin1Char('\n') + statement.left(300);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerSuiteProcedures();
    const QStringList args = app.arguments();
    // --help or -h anywhere in the arguments wins over every other option.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // An option's value is the next argument. Example: "--rows 50" gives "50", while a name that
    // is absent or last gives the fallback.
    auto option = [&](const QString &name, const QString &fallback) {
        const int at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    DemoOptions options = DemoOptions::forTests();
    // A non-numeric --rows becomes 0 and is rejected below. A non-numeric --seed becomes 0 and is
    // kept.
    options.workRows = option(QStringLiteral("--rows"), QString::number(options.workRows)).toInt();
    options.seed = option(QStringLiteral("--seed"), QString::number(options.seed)).toULongLong();
    const QString month = option(QStringLiteral("--month"), QString());
    if (!month.isEmpty())
        options.month = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!options.month.isValid() || options.workRows <= 0)
        return failWith(QStringLiteral("invalid --month or --rows"));

    QElapsedTimer timer;
    timer.start();
    QString error;
    // --sqlite is tested before --postgres, so it wins when both are given.
    if (args.contains(QStringLiteral("--sqlite"))) {
        const QString path = option(QStringLiteral("--sqlite"), QString());
        if (path.isEmpty())
            return failWith(QStringLiteral("--sqlite needs a file name"));
        // The old file is removed so the database is built from an empty file.
        QFile::remove(path);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(path);
        if (!db.open())
            return failWith(db.lastError().text());
        if (!createSuiteDatabase(db, options, &error))
            return failWith(error);
    } else if (args.contains(QStringLiteral("--postgres"))) {
        const QString schema = option(QStringLiteral("--schema"), QStringLiteral("public"));
        // The schema name is pasted into SQL text with arg(), so only lower-case identifiers pass.
        // "Sales" or "a-b" is refused.
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
        if (!plain.match(schema).hasMatch())
            return failWith(QStringLiteral("schema names are lower-case letters, digits and _"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
        db.setHostName(qEnvironmentVariable("QUENDRAL_PG_HOST", QStringLiteral("127.0.0.1")));
        db.setPort(qEnvironmentVariable("QUENDRAL_PG_PORT", QStringLiteral("5432")).toInt());
        db.setUserName(qEnvironmentVariable("QUENDRAL_PG_USER"));
        db.setPassword(qEnvironmentVariable("QUENDRAL_PG_PASSWORD"));
        db.setDatabaseName(qEnvironmentVariable("QUENDRAL_PG_DATABASE"));
        if (!db.open())
            return failWith(db.lastError().text());
        // Notices are silenced so IF NOT EXISTS and drop chatter stays out. The schema is created
        // before search_path points at it, so unqualified names below land there.
        QStringList prepare{QStringLiteral("SET client_min_messages TO warning"),
                            QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema),
                            QStringLiteral("SET search_path TO %1").arg(schema)};
        // The drops run after search_path is set, so they affect only the chosen schema's suite
        // objects.
        if (!runAll(db, prepare, &error) || !runAll(db, suiteDropStatements(), &error))
            return failWith(error);
        if (!createSuiteDatabase(db, options, &error))
            return failWith(error);
    } else {
        // With neither mode given, the usage goes to stderr and the exit code is 1.
        std::fputs(kUsage, stderr);
        return 1;
    }
    // The elapsed time is measured from before the connection opened to the end of the build.
    std::fprintf(stdout, "quendral_suite_tool: suite database built (%d work rows for %s) in %lld ms\n", options.workRows,
                 qPrintable(options.month.toString(QStringLiteral("MM/yyyy"))), static_cast<long long>(timer.elapsed()));
    return 0;
}
