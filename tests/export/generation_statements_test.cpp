/*
 * Checks the pieces the export window's generation step is built from, without a window: the check
 * of the generation filters, the building of the procedure call with its four typed parameters and
 * its refusals, the run of that call on a connection, the SQL texts that stamp and list the
 * generated rows, the kind filters, the time labels and the reading of the server clock's text.
 * Most tests are tables of cases run in one loop, each failure tagged with its case's name.
 */
#include "export/generation_statements.h"

#include "export_test_rows.h"
#include "platform/db/db_connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The branch count is checked before the date, so zero branches gives NoBranch even with an empty
// date. The date must be a real calendar day (31/02/2026 fails, 29/02/2028 passes as a leap day).
// One-digit parts and a two-digit year are accepted, and the mask's blank "__/__/____" counts as
// empty.
TEST(ValidarFiltrosGeracao, BranchThenStartDate)
{
    struct Case {
        const char *name;
        int branches;
        QString start;
        GenerationCheck expected;
    };
    const QList<Case> cases = {
        {"ok", 1, "01/03/2026", GenerationCheck::Ok},
        {"no branch", 0, "01/03/2026", GenerationCheck::NoBranch},
        {"no branch wins over bad date", 0, "", GenerationCheck::NoBranch},
        {"empty date", 2, "", GenerationCheck::InvalidStartDate},
        {"masked empty", 2, "__/__/____", GenerationCheck::InvalidStartDate},
        {"31 February", 1, "31/02/2026", GenerationCheck::InvalidStartDate},
        {"29 February leap", 1, "29/02/2028", GenerationCheck::Ok},
        {"month 13", 1, "01/13/2026", GenerationCheck::InvalidStartDate},
        {"one-digit day", 1, "1/3/2026", GenerationCheck::Ok},
        {"two-digit year", 1, "01/03/26", GenerationCheck::Ok},
        {"letters", 1, "ab/cd/efgh", GenerationCheck::InvalidStartDate},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ValidarFiltrosGeracao(c.branches, c.start), c.expected) << c.name;
    EXPECT_EQ(msgInformeUmaFilial(), QStringLiteral("Informe uma filial."));
}

TEST(GerarRegistros, ProcedureCallWithFourArguments)
{
    // The branches become one comma-joined wide text parameter sized 10000, and the dd/mm/yyyy
    // texts become QDate values.
    const GenerationCall call = buildGenerationCall(1, {1, 2, 3}, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    ASSERT_TRUE(call.ok());
    EXPECT_EQ(call.commandText, QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"));
    ASSERT_EQ(call.parameters.size(), 4);
    EXPECT_EQ(call.parameters[0].kind, ParameterKind::Integer32);
    EXPECT_EQ(call.parameters[0].value, QVariant(qint32(1)));
    EXPECT_EQ(call.parameters[1].kind, ParameterKind::WideText);
    EXPECT_EQ(call.parameters[1].size, 10000);
    EXPECT_EQ(call.parameters[1].value, QVariant(QStringLiteral("1,2,3")));
    EXPECT_EQ(call.parameters[2].kind, ParameterKind::Date);
    EXPECT_EQ(call.parameters[2].value, QVariant(QDate(2026, 3, 1)));
    EXPECT_EQ(call.parameters[3].value, QVariant(QDate(2026, 3, 31)));
}

TEST(GerarRegistros, ArgumentThatCannotBeBuiltStopsTheCall)
{
    struct Case {
        const char *name;
        QList<qint32> branches;
        QString start, end;
        QString error;
    };
    // Worked size: 2100 five-digit codes joined by 2099 commas make 2100*5 + 2099 = 12599
    // characters, past the 10000 the branch parameter holds.
    QList<qint32> many;
    for (int i = 0; i < 2100; ++i)
        many << 10000 + i;
    const QList<Case> cases = {
        {"end date no date", {1}, "01/03/2026", "31/02/2026", "Data final inválida."},
        {"end date empty", {1}, "01/03/2026", "", "Data final inválida."},
        {"start date no date", {1}, "xx", "31/03/2026", "Data inicial inválida!"},
        {"branch list too long", many, "01/03/2026", "31/03/2026", "Lista de filiais excede 10000 caracteres."},
    };
    // A call that cannot be built carries only its error text and an empty parameter list, never
    // some of its parameters.
    for (const Case &c : cases) {
        const GenerationCall call = buildGenerationCall(1, c.branches, c.start, c.end);
        EXPECT_FALSE(call.ok()) << c.name;
        EXPECT_EQ(call.error, c.error) << c.name;
        EXPECT_TRUE(call.parameters.isEmpty()) << c.name;
    }
}

TEST(GerarRegistros, RunOfTheCall)
{
    const GenerationCall good = buildGenerationCall(1, {1}, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    ASSERT_TRUE(good.ok());
    // Nothing runs without its arguments or without a connection.
    GenerationRun run = runGenerationCall(nullptr, buildGenerationCall(1, {1}, QStringLiteral("01/03/2026"), QString()));
    EXPECT_FALSE(run.ran);
    EXPECT_EQ(run.failure, QStringLiteral("Data final inválida."));
    run = runGenerationCall(nullptr, good);
    EXPECT_FALSE(run.ran);
    EXPECT_EQ(run.failure, QStringLiteral("Conexão com o banco de dados não disponível."));

    // A database without the procedure's tables: the error's text, the time-out back to 60 seconds.
    QTemporaryDir dir;
    // An empty file opened as SQLite has no tables, so the procedure call is bound to fail with a
    // database error.
    const QString path = dir.filePath(QStringLiteral("empty.db"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ConnectionTarget target;
    target.provider = DbProvider::Sqlite;
    target.kind = QStringLiteral("SQLITE");
    target.database = path;
    DbConnection connection;
    connection.open(target);
    // The time-out is set to 30 before the run; reading 60 afterwards shows the failed run still
    // set the time-out to 60.
    connection.setCommandTimeout(30);
    run = runGenerationCall(&connection, good);
    EXPECT_FALSE(run.ran);
    EXPECT_FALSE(run.failure.isEmpty());
    EXPECT_EQ(connection.commandTimeout(), 60);

    // The shown message is a fixed first line, a blank line, then the database's error text
    // unchanged.
    EXPECT_EQ(generationFailureMessage(run.failure),
              QStringLiteral("Não foi possível gerar o movimento contábil.\n\n") + run.failure);
}

TEST(CarregarMovimentosGerados, StampAndKindListStatements)
{
    // The date literals are pasted in as given, so the caller picks the back end's date pattern.
    // Two blanks come before the AND, and the same condition text feeds both the stamp and the
    // kind list.
    const QString cond = generatedRowsCondition(QStringLiteral("'2026-03-01'"), QStringLiteral("'2026-03-31'"), {1, 2, 3});
    EXPECT_EQ(cond, QStringLiteral("DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'  AND CD_FILIAL_EXPORT IN (1,2,3)"));
    EXPECT_EQ(stampStatement(cond),
              QStringLiteral("UPDATE CTB_EXP_MOV SET NM_PROJETO = 'QUENDRAL' WHERE DT_MOV BETWEEN '2026-03-01' "
                             "AND '2026-03-31'  AND CD_FILIAL_EXPORT IN (1,2,3)"));
    EXPECT_EQ(generatedKindsQuery(cond),
              QStringLiteral("Select DISTINCT top 32767 MOVIMENTO,CD_MOVIMENTO From CTB_EXP_MOV Where DT_MOV BETWEEN "
                             "'2026-03-01' AND '2026-03-31'  AND CD_FILIAL_EXPORT IN (1,2,3) Order By MOVIMENTO"));
    // The SQL Server pattern of the date literal.
    EXPECT_EQ(generatedRowsCondition(QStringLiteral("'03/01/2026'"), QStringLiteral("'03/31/2026'"), {7}),
              QStringLiteral("DT_MOV BETWEEN '03/01/2026' AND '03/31/2026'  AND CD_FILIAL_EXPORT IN (7)"));

    // With neither flag there is no filter at all; with both flags set, the first flag's kind list
    // is used and the second's is ignored.
    EXPECT_EQ(kindModeCondition(false, false), QString());
    EXPECT_EQ(kindModeCondition(true, false), QStringLiteral("  AND CD_MOVIMENTO IN (2,4,8,10,11,12,13,14)"));
    EXPECT_EQ(kindModeCondition(false, true),
              QStringLiteral("  AND CD_MOVIMENTO IN (3,6,15,16,18,20,21,22,23,24,25,26,27,28)"));
    EXPECT_EQ(kindModeCondition(true, true), QStringLiteral("  AND CD_MOVIMENTO IN (2,4,8,10,11,12,13,14)"));
}

TEST(GerarRegistros, TimeLabels)
{
    EXPECT_EQ(generationStartLabel(QTime(9, 41, 7)), QStringLiteral("Início do processo de geração: 09:41:07"));
    EXPECT_EQ(generationElapsedLabel(QTime(9, 41, 7), QTime(9, 44, 32)),
              QStringLiteral("Tempo do processo de geração: 00:03:25"));
    // The elapsed time wraps past midnight: 23:59:00 to 00:01:30 is 2 min 30 s rather than a
    // negative span.
    EXPECT_EQ(generationElapsedLabel(QTime(23, 59, 0), QTime(0, 1, 30)),
              QStringLiteral("Tempo do processo de geração: 00:02:30"));
}

TEST(GerarRegistros, TimeOfTheServersClockText)
{
    struct Case {
        const char *name;
        QString text;
        QTime expected; // invalid: the workstation's clock is used instead
    };
    // Quotes and a leading date are skipped and a one-digit hour is read. Points as separators, an
    // empty text and hour 25 all give an invalid time.
    const QList<Case> cases = {
        {"quoted time", "'14:30:05'", QTime(14, 30, 5)},
        {"date and one-digit hour", "2026-12-15 9:05:01", QTime(9, 5, 1)},
        {"points instead of colons", "'14.30.05'", QTime()},
        {"empty", "", QTime()},
        {"hour out of range", "25:00:00", QTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timeOfClockText(c.text), c.expected) << c.name;
}

} // namespace
