#pragma once
// The bare side of a read on PostgreSQL: `psql \copy` of the statement as the driver receives it,
// its rows written to nowhere, on the server of the environment (QUENDRAL_PG_*), with `schema`
// first on the search path. The time is the one psql reports for the copy (`\timing`) once it is
// connected: the statement and the rows' transfer to a plain client, without psql's start and its
// link to the server, which the program's own timings do not include either.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace benchsuite {

// The milliseconds of one `psql \copy` of `statement` as psql times it, or -1 when psql could not
// run it.
inline double psqlCopyMs(const QString &statement, const QString &schema)
{
    QString oneLine = statement;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    QProcess psql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QUENDRAL_PG_PASSWORD"));
    psql.setProcessEnvironment(environment);
    // The rows go to the query output (-o), the timing to the standard output.
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), qEnvironmentVariable("QUENDRAL_PG_HOST"), QStringLiteral("-p"),
                qEnvironmentVariable("QUENDRAL_PG_PORT"), QStringLiteral("-U"), qEnvironmentVariable("QUENDRAL_PG_USER"),
                QStringLiteral("-d"), qEnvironmentVariable("QUENDRAL_PG_DATABASE"), QStringLiteral("-o"),
                QProcess::nullDevice(), QStringLiteral("-c"), QStringLiteral("SET search_path TO %1, public").arg(schema),
                QStringLiteral("-c"), QStringLiteral("\\timing on"), QStringLiteral("-c"),
                QStringLiteral("\\copy (%1) TO STDOUT").arg(oneLine)});
    if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
        std::fprintf(stderr, "psql \\copy failed: %s\n", psql.readAllStandardError().constData());
        return -1;
    }
    // "Time: 123.456 ms", the decimal mark as psql's locale writes it.
    static const QRegularExpression timing(QStringLiteral("^Time: ([0-9]+[.,]?[0-9]*) ms"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = timing.match(QString::fromLocal8Bit(psql.readAllStandardOutput()));
    if (!match.hasMatch()) {
        std::fprintf(stderr, "psql \\copy gave no timing\n");
        return -1;
    }
    return match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The milliseconds of `psql \copy` of each of `statements` in turn on one psql session, as psql
// times them, added; `setup` runs first on that session outside the timing (a temporary table the
// statements read, for one). -1 when psql could not run them.
inline double psqlCopiesMs(const QStringList &setup, const QStringList &statements, const QString &schema)
{
    QStringList arguments{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-h"), qEnvironmentVariable("QUENDRAL_PG_HOST"), QStringLiteral("-p"),
                          qEnvironmentVariable("QUENDRAL_PG_PORT"), QStringLiteral("-U"), qEnvironmentVariable("QUENDRAL_PG_USER"),
                          QStringLiteral("-d"), qEnvironmentVariable("QUENDRAL_PG_DATABASE"), QStringLiteral("-o"),
                          QProcess::nullDevice(), QStringLiteral("-c"), QStringLiteral("SET search_path TO %1, public").arg(schema)};
    const auto oneLine = [](QString text) {
        return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    };
    for (const QString &statement : setup)
        arguments << QStringLiteral("-c") << oneLine(statement);
    arguments << QStringLiteral("-c") << QStringLiteral("\\timing on");
    for (const QString &statement : statements)
        arguments << QStringLiteral("-c") << QStringLiteral("\\copy (%1) TO STDOUT").arg(oneLine(statement));
    QProcess psql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QUENDRAL_PG_PASSWORD"));
    psql.setProcessEnvironment(environment);
    psql.start(QStringLiteral("psql"), arguments);
    if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
        std::fprintf(stderr, "psql \\copy failed: %s\n", psql.readAllStandardError().constData());
        return -1;
    }
    static const QRegularExpression timing(QStringLiteral("^Time: ([0-9]+[.,]?[0-9]*) ms"), QRegularExpression::MultilineOption);
    double ms = 0;
    int copies = 0;
    for (QRegularExpressionMatchIterator it = timing.globalMatch(QString::fromLocal8Bit(psql.readAllStandardOutput()));
         it.hasNext(); ++copies)
        ms += it.next().captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    if (copies != statements.size()) {
        std::fprintf(stderr, "psql \\copy gave %d timings for %d statements\n", copies, int(statements.size()));
        return -1;
    }
    return ms;
}

// A benchmark's loop over psqlCopyMs of `statement`, each iteration's time the copy's as psql
// reports it (the benchmark registered with UseManualTime).
inline void timePsqlCopy(benchmark::State &state, const QString &statement, const QString &schema)
{
    for (auto _ : state) {
        const double ms = psqlCopyMs(statement, schema);
        if (ms < 0) {
            state.SkipWithError("psql \\copy failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

} // namespace benchsuite
