#pragma once
// The bare side of a read on PostgreSQL: `psql \copy` of the statement as the driver receives it,
// its rows written to nowhere, on the server of the environment (QUENDRAL_PG_*), with `schema`
// first on the search path. The time covers psql's start and its link to the server, the
// statement and the rows' transfer: what the server and a plain client need for the rows.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace benchsuite {

// The milliseconds of one `psql \copy` of `statement`, or -1 when psql could not run it.
inline double psqlCopyMs(const QString &statement, const QString &schema)
{
    QString oneLine = statement;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    QProcess psql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QUENDRAL_PG_PASSWORD"));
    psql.setProcessEnvironment(environment);
    psql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), qEnvironmentVariable("QUENDRAL_PG_HOST"), QStringLiteral("-p"),
                qEnvironmentVariable("QUENDRAL_PG_PORT"), QStringLiteral("-U"), qEnvironmentVariable("QUENDRAL_PG_USER"),
                QStringLiteral("-d"), qEnvironmentVariable("QUENDRAL_PG_DATABASE"), QStringLiteral("-c"),
                QStringLiteral("SET search_path TO %1, public").arg(schema), QStringLiteral("-c"),
                QStringLiteral("\\copy (%1) TO STDOUT").arg(oneLine)});
    if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
        std::fprintf(stderr, "psql \\copy failed: %s\n", psql.readAllStandardError().constData());
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// The fixed part of psqlCopyMs: psql's start, its link and a one-row copy.
inline double psqlStartMs(const QString &schema)
{
    return psqlCopyMs(QStringLiteral("SELECT 1"), schema);
}

// A benchmark's loop over psqlCopyMs of `statement`, with psql's start and link timed apart
// (counter psql_start_ms): the copy less that is the statement's own time.
inline void timePsqlCopy(benchmark::State &state, const QString &statement, const QString &schema)
{
    double startMs = 0;
    for (auto _ : state) {
        if (psqlCopyMs(statement, schema) < 0) {
            state.SkipWithError("psql \\copy failed");
            return;
        }
        state.PauseTiming();
        startMs += psqlStartMs(schema);
        state.ResumeTiming();
    }
    state.counters["psql_start_ms"] = benchmark::Counter(startMs, benchmark::Counter::kAvgIterations);
}

} // namespace benchsuite
