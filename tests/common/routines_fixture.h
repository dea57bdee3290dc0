/*
 * RoutinesOnDatabase builds on SuiteDatabaseFixture: its SetUp switches the query log off in the
 * configuration file, connects, on PostgreSQL enters the test's own schema and creates a
 * case-insensitive collation, then creates the tables every test uses and clears gSQL. The tests
 * call the global routines and check their effects in three places: the SQL text left in gSQL, the
 * rows read back with rowsOf, and today's log file read by logText. setLog rewrites the same key
 * SetUp wrote, so a test that needs the log turns it on after connecting. Error dialogs land in
 * shown, plain message boxes in boxes.
 */
#pragma once
// The SQL routines, the SQL log and the settings on a real database, opened the way the program
// opens it (VELMO2.INI and ConectaBanco). The same tests run on SQLite and on PostgreSQL: each
// test program instantiates them for its back end.
#include "common/connection.h"
#include "common/date_literals.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/settings.h"
#include "common/sql_log.h"
#include "common/sql_routines.h"
#include "database_fixture.h"
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/ini/private_profile.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

class RoutinesOnDatabase : public SuiteDatabaseFixture {
protected:
    void SetUp() override
    {
        SuiteDatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The switch is written before connecting, so every test starts with the log off.
        setLog(QStringLiteral("0"));
        // SQLite gets a fresh empty database file; PostgreSQL passes no file name and takes its
        // target from the suite.
        connectSuite(postgres() ? QString() : emptySqliteFile());
        // An assertion that fails inside a helper only leaves the helper, so this check is what
        // stops SetUp before any table is created.
        ASSERT_FALSE(HasFatalFailure());
        if (postgres()) {
            // The schema is entered first so that the collation and the tables below are created
            // in it.
            enterOwnSchema();
            // A nondeterministic ICU collation at strength level 2 compares text without regard to
            // case, the counterpart of SQLite's NOCASE chosen below; the key columns use it, so a
            // lookup with 'glb_imp_ctb' finds a row stored as 'GLB_IMP_CTB'.
            gConexao->execute(QStringLiteral(
                "CREATE COLLATION ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"));
        }
        // The leading space is needed because the clause is appended straight after VARCHAR(100)
        // in each statement.
        const QString ci = postgres() ? QStringLiteral(" COLLATE ci") : QStringLiteral(" COLLATE NOCASE");
        // Column B of T defaults to 'padrao', which the insert test reads back for rows whose B
        // value was dropped from the statement.
        const QStringList tables{
            QStringLiteral("CREATE TABLE T (A INT, B VARCHAR(20) DEFAULT 'padrao', C VARCHAR(20))"),
            QStringLiteral("CREATE TABLE K (CD INT, TXT VARCHAR(10))"),
            QStringLiteral("CREATE TABLE PRC_EMP_CONFIG (CD_EMP INT, CD_CHAVE VARCHAR(100)%1, VALOR VARCHAR(255))").arg(ci),
            QStringLiteral("CREATE TABLE PRC_FILIAL_CONFIG (CD_EMP INT, CD_FILIAL INT, CD_CHAVE VARCHAR(100)%1, VALOR VARCHAR(255))").arg(ci),
            QStringLiteral("CREATE TABLE GLB_FRMS (CD_FRM INT, NM_FRM VARCHAR(100)%1)").arg(ci),
            QStringLiteral("CREATE TABLE GLB_CHAVE_FRM (CD_FRM INT, CD_CHAVE VARCHAR(100)%1, TIPO_PARAMETRO INT)").arg(ci),
            QStringLiteral("CREATE TABLE GLB_QUIVRA_SETTING (CD_USU INT, NM_FRM VARCHAR(100)%1, NM_CTRL VARCHAR(100)%1, "
                           "VALOR VARCHAR(255))").arg(ci)};
        execAll(tables);
        // Cleared after the table statements, so no text from SetUp is left in gSQL when a test
        // starts.
        gSQL.clear();
    }

    // Writes the log switch into the test's configuration file; the routines read that file on
    // each call, so a new value counts from the next call.
    void setLog(const QString &value)
    {
        PrivateProfile::writeString(QStringLiteral("Outros Parametros"), QStringLiteral("Gerar Log Consulta"), value,
                                    env.iniPath());
    }

    // A missing file, as when the log is off, gives an empty text, so a contains check on it
    // returns false instead of failing to read.
    QString logText() const
    {
        QFile file(sqlLogFile(QDate::currentDate()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll());
    }

    // A reference to errorDialogs, not a copy, so it holds the dialogs raised after SetUp.
    QList<ErrorDialogContent> &shown = errorDialogs;
};

TEST_P(RoutinesOnDatabase, InsertMarkersUpperCaseAndUpdateNull)
{
    // An empty value drops its column from the insert, so row 1 gets B's default; with the fourth
    // argument false the whole statement is in capitals, values included, so 'x' is written as
    // 'X'.
    gArrCampos = QStringList{"A", "B", "C"};
    gArrValores = QStringList{"1", "", "'x'"};
    EXPECT_TRUE(IncluiRegistro("T", gArrCampos, gArrValores, false, false, QString()));
    EXPECT_EQ(gSQL, QStringLiteral("INSERT INTO T(A,C) VALUES (1,'X')"));
    // With the fourth argument true the keywords come out as Insert Into and 'y' keeps its case;
    // NULL drops the column as an empty value does, so row 2 also gets 'padrao'.
    EXPECT_TRUE(IncluiRegistro("T", gArrCampos, QStringList{"2", "NULL", "'y'"}, true, false, QString()));
    EXPECT_EQ(gSQL, QStringLiteral("Insert Into T(A,C) Values (2,'y')"));
    // "##" drops the column too; C has no default, so row 3 reads NULL there.
    EXPECT_TRUE(IncluiRegistro("T", gArrCampos, QStringList{"3", "'b'", "##"}, true, false, QString()));
    EXPECT_EQ(rowsOf("SELECT A, B, C FROM T ORDER BY A"), QStringLiteral("1|padrao|X;2|padrao|y;3|b|NULL"));
    // Letters beyond ASCII take the full case mapping, as a text in capitals does.
    EXPECT_TRUE(IncluiRegistro("T", {"A", "C"}, {"4", "'São joão ß'"}, false, false, QString()));
    // The full case mapping can lengthen the text: ß becomes SS.
    EXPECT_EQ(gSQL, QStringLiteral("INSERT INTO T(A,C) VALUES (4,'SÃO JOÃO SS')"));
    // Row 4 is removed so that the update of every row below counts 3.
    gConexao->execute("DELETE FROM T WHERE A = 4");

    // Starting at -1 shows that the routine writes the count itself.
    qint32 afetados = -1;
    // In an update NULL is written as NULL, unlike in an insert, while "##" still leaves C out of
    // the SET list.
    EXPECT_TRUE(AlteraRegistro("T", gArrCampos, QStringList{"1", "NULL", "##"}, "A = 1", afetados, false, false));
    EXPECT_EQ(gSQL, QStringLiteral("UPDATE T SET A = 1,B = NULL WHERE A = 1"));
    EXPECT_EQ(afetados, 1);
    // A successful call leaves the time-out at 60, while the failed read in the recordset test
    // leaves 500.
    EXPECT_EQ(gConexao->commandTimeout(), 60);
    // An empty criterion gives no WHERE, so every row is updated and afetados is 3.
    EXPECT_TRUE(AlteraRegistro("T", QStringList{"C"}, QStringList{"'todos'"}, QString(), afetados, true, true));
    EXPECT_EQ(afetados, 3);
    EXPECT_EQ(rowsOf("SELECT A, B, C FROM T ORDER BY A"), QStringLiteral("1|NULL|todos;2|padrao|todos;3|b|todos"));

    // Starting at 5 shows that a successful delete writes 0 into retorno.
    qint16 retorno = 5;
    EXPECT_TRUE(ExcluiRegistro("T", "A = 3", retorno, false));
    EXPECT_EQ(retorno, 0);
    EXPECT_EQ(gSQL, QStringLiteral("DELETE FROM T WHERE A = 3"));
    // An empty criterion deletes every row.
    EXPECT_TRUE(ExcluiRegistro("T", QString(), retorno, false));
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM T"), QStringLiteral("0"));
}

TEST_P(RoutinesOnDatabase, FailedInsertRaisesTheProviderErrorToTheCaller)
{
    try {
        // An empty first value is not dropped as later ones are: it leaves nothing before the
        // comma, the provider rejects the text, and its error reaches the caller as
        // ErrorsInCommand with no dialog shown.
        IncluiRegistro("T", QStringList{"A", "B"}, QStringList{"", "'x'"}, false, false, QString());
        FAIL() << "an insert without its first value ran";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand);
    }
    // gSQL keeps the failing text even though the call threw.
    EXPECT_EQ(gSQL, QStringLiteral("INSERT INTO T(A,B) VALUES (,'X')"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_P(RoutinesOnDatabase, ReadyMadeInsertKeepsCaseTimeoutAndStaysOutOfTheLog)
{
    // A ready-made statement runs as given: its lower-case text is kept, the caller's time-out of
    // 77 is not reset, and it is not written to the log even with the switch on.
    setLog("1");
    gConexao->setCommandTimeout(77);
    EXPECT_TRUE(IncluiRegistro("T", {}, {}, false, false, "insert into T (A, C) values (9, 'minusc')"));
    EXPECT_EQ(gConexao->commandTimeout(), 77);
    EXPECT_EQ(rowsOf("SELECT C FROM T WHERE A = 9"), QStringLiteral("minusc"));
    EXPECT_FALSE(logText().contains(QStringLiteral("minusc")));
}

TEST_P(RoutinesOnDatabase, AbreRecordsetRowsNoRowsAndFailure)
{
    gConexao->execute("INSERT INTO T (A, C) VALUES (1, 'a')");
    gConexao->execute("INSERT INTO T (A, C) VALUES (2, 'b')");
    Recordset rs;
    // A ready-made text of only spaces counts as none, so the statement is built from the parts;
    // the last argument true adds top 1, and with A DESC the single row kept is A = 2, C = 'b'.
    EXPECT_TRUE(AbreRecordset(rs, "T", "A, C", "A > 0", "A DESC", false, false, "   ", true));
    EXPECT_EQ(gSQL, QStringLiteral("Select top 1 A, C From T Where A > 0 Order By A DESC"));
    EXPECT_EQ(rs.recordCount(), 1);
    // The field lookup ignores case: "c" finds column C.
    EXPECT_EQ(rs.field("c").text(), QStringLiteral("b"));
    EXPECT_EQ(gConexao->commandTimeout(), 60);
    EXPECT_FALSE(lastRecordsetOpenFailed());

    // No matching row returns false but leaves the recordset open at eof, and it is not counted as
    // a failed open, so no dialog appears.
    EXPECT_FALSE(AbreRecordset(rs, "T", "A", "A > 5", QString(), false, true, QString(), false));
    EXPECT_TRUE(rs.isOpen());
    EXPECT_TRUE(rs.eof());
    EXPECT_FALSE(lastRecordsetOpenFailed());
    EXPECT_TRUE(shown.isEmpty());

    // A criterion of only spaces still adds Where, so the statement is invalid; this counts as a
    // failed open and shows one dialog that offers cancel but not repeat.
    EXPECT_FALSE(AbreRecordset(rs, "T", "A", "  ", QString(), false, false, QString(), false));
    EXPECT_EQ(gSQL, QStringLiteral("Select A From T Where   "));
    EXPECT_TRUE(lastRecordsetOpenFailed());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().cancelEnabled);
    EXPECT_FALSE(shown.first().repeatEnabled);
    EXPECT_EQ(gConexao->commandTimeout(), 500);  // the failure left the time-out it had set
}

TEST_P(RoutinesOnDatabase, LostConnectionReopensAndReturnsFalseOnceWithoutMessage)
{
    // Outside a transaction the lost link costs one false return with no dialog and no box; the
    // same read then succeeds on a reopened connection.
    dropLink();
    Recordset rs;
    EXPECT_FALSE(AbreRecordset(rs, "T", "A", QString(), QString(), false, false, "SELECT 1 AS X", false));
    EXPECT_TRUE(lastRecordsetOpenFailed());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(AbreRecordset(rs, "T", "A", QString(), QString(), false, false, "SELECT 1 AS X", false));
    EXPECT_FALSE(lastRecordsetOpenFailed());
}

TEST_P(RoutinesOnDatabase, LostConnectionInsideATransactionReachesTheCaller)
{
    // Inside a transaction the routine does not reopen behind the caller's back: it raises Fail
    // instead of returning false, and still marks the open as failed.
    gConexao->beginTrans();
    dropLink();
    Recordset rs;
    try {
        AbreRecordset(rs, "T", "A", QString(), QString(), false, false, "SELECT 1 AS X", false);
        ADD_FAILURE() << "the lost link was not raised";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), RunTimeErrorNumber::Fail);
    }
    EXPECT_TRUE(lastRecordsetOpenFailed());
    EXPECT_TRUE(shown.isEmpty());
    // The caller's error road ends the transaction, which the lost link took with it (nothing to
    // undo, no error); the connection knows its link is gone, so the next read reopens it first.
    EXPECT_NO_THROW(gConexao->rollbackTrans());
    EXPECT_TRUE(AbreRecordset(rs, "T", "A", QString(), QString(), false, false, "SELECT 1 AS X", false));
    EXPECT_FALSE(lastRecordsetOpenFailed());
}

TEST_P(RoutinesOnDatabase, BuscaValorCampoValueNoRowAndNull)
{
    gConexao->execute("INSERT INTO T (A, B, C) VALUES (1, 'um', NULL)");
    EXPECT_EQ(BuscaValorCampo("T", "B", "A = 1", false, false).toString(), QStringLiteral("um"));
    EXPECT_EQ(gSQL, QStringLiteral("Select B From T Where A = 1"));
    EXPECT_EQ(BuscaValorCampo("T", "A", "A = 1", false, false).toLongLong(), 1);
    // No row, a NULL value and a missing table all give an invalid QVariant, but only the missing
    // table shows a dialog, and that one offers repeat.
    EXPECT_FALSE(BuscaValorCampo("T", "B", "A = 2", false, false).isValid());
    EXPECT_FALSE(BuscaValorCampo("T", "C", "A = 1", false, false).isValid());
    EXPECT_FALSE(BuscaValorCampo("NAO_EXISTE", "C", "A = 1", false, false).isValid());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().repeatEnabled);
}

TEST_P(RoutinesOnDatabase, BuscaProximaChaveIsMaximumPlusOne)
{
    // The next key is the maximum plus one: an empty table gives 1, rows 41 and 7 give 42, the
    // criterion TXT = '7' leaves CD 7 and gives 8, a criterion matching nothing gives 1 as an
    // empty table does, and an expression works as the field, CAST(TXT) of row 41 giving 42.
    EXPECT_EQ(BuscaProximaChave("K", "CD", QString(), false, false), QStringLiteral("1"));
    gConexao->execute("INSERT INTO K VALUES (41, '41')");
    gConexao->execute("INSERT INTO K VALUES (7, '7')");
    EXPECT_EQ(BuscaProximaChave("K", "CD", QString(), false, false), QStringLiteral("42"));
    EXPECT_EQ(gSQL, QStringLiteral("SELECT Max(CD) as ID FROM K"));
    EXPECT_EQ(BuscaProximaChave("K", "CD", "TXT = '7'", false, false), QStringLiteral("8"));
    EXPECT_EQ(BuscaProximaChave("K", "CD", "CD > 100", false, false), QStringLiteral("1"));
    EXPECT_EQ(BuscaProximaChave("K", "CAST(TXT AS INT)", "CD = 41", false, false), QStringLiteral("42"));
}

TEST_P(RoutinesOnDatabase, ExisteTabelaFindsATemporaryTableOfTheConnection)
{
    // gSQL is set beforehand to show that ExisteTabela leaves it untouched, and a missing table
    // leaves no error on the connection.
    gSQL = QStringLiteral("antes");
    EXPECT_FALSE(ExisteTabela("#MOV"));
    EXPECT_TRUE(gConexao->errors().isEmpty());
    // The '#' table name and the MONEY and DATETIME types are accepted on either back end; the
    // table is found before and after TRUNCATE, and in lower case too.
    gConexao->execute(" CREATE TABLE #MOV (CD_EMP INT, VLR_LANC MONEY, DT_MOV DATETIME)");
    EXPECT_TRUE(ExisteTabela("#MOV"));
    gConexao->execute("TRUNCATE TABLE #MOV");
    EXPECT_TRUE(ExisteTabela("#mov"));
    EXPECT_EQ(gSQL, QStringLiteral("antes"));
}

TEST_P(RoutinesOnDatabase, LogWritesTwoLineEntriesOnlyWhenSwitchedOn)
{
    // Only 1 and 1.5 turn the log on; empty, 0, 0.4, 0.5 and a word all leave it off.
    const struct {
        const char *value;
        bool writes;
    } switches[] = {{"", false}, {"0", false}, {"0.4", false}, {"0.5", false}, {"uma palavra", false},
                    {"1", true},  {"1.5", true}};
    for (const auto &s : switches) {
        // The folder is removed first, so its existence afterwards shows whether this call wrote
        // to the log.
        QDir(sqlLogFolder()).removeRecursively();
        setLog(QString::fromUtf8(s.value));
        Recordset rs;
        AbreRecordset(rs, "T", "A", QString(), QString(), false, false, QString(), false);
        EXPECT_EQ(QDir(sqlLogFolder()).exists(), s.writes) << s.value;
    }
    setLog("1");
    Recordset rs;
    // The file's lines are checked in order: 100 dashes, the time and the statement with its line
    // break turned into a space, 100 dashes again, then the time and the statement as written, so
    // "From T" falls on a line of its own.
    AbreRecordset(rs, "T", "A", QString(), QString(), false, false, "Select A\r\nFrom T", false);
    const QStringList lines = logText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.at(0), QString(100, QLatin1Char('-')));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} - Select A From T$"))
                    .match(lines.at(1)).hasMatch()) << lines.at(1).toStdString();
    EXPECT_EQ(lines.at(2), QString(100, QLatin1Char('-')));
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral(" - Select A")));
    EXPECT_EQ(lines.at(4), QStringLiteral("From T"));
}

// Each routine reads the configuration file when it is called: a switch turned on or off by
// another program (the file rewritten in place, same size) between two calls counts from the
// next call on, whichever routine it is.
TEST_P(RoutinesOnDatabase, TheLogSwitchChangedBetweenTwoCallsCountsForTheNextCall)
{
    // Replaces only the character just after "Gerar Log Consulta=" and writes the bytes back from
    // the start, so the file keeps its size; SetUp wrote "0" there, a single character.
    auto switchInPlace = [this](char value) {
        QFile file(env.iniPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const QByteArray key("Gerar Log Consulta=");
        const qsizetype at = bytes.indexOf(key);
        ASSERT_GE(at, 0);
        bytes[at + key.size()] = value;
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // logged is text found in the log only when the call was logged: the upper-cased value for
    // insert and update, the criterion for the others.
    const struct {
        const char *name;
        std::function<void()> call;
        const char *logged;
    } routines[] = {
        {"IncluiRegistro", [] { IncluiRegistro("T", {"A", "C"}, {"1", "'um'"}, false, false, QString()); }, "'UM'"},
        {"AlteraRegistro", [] { qint32 n = 0; AlteraRegistro("T", {"C"}, {"'dois'"}, "A = 1", n, false, false); }, "'DOIS'"},
        {"ExcluiRegistro", [] { qint16 r = 0; ExcluiRegistro("T", "A = 9", r, false); }, "A = 9"},
        {"AbreRecordset", [] { Recordset rs; AbreRecordset(rs, "T", "C", "A = 8", QString(), false, false, QString(), false); }, "A = 8"},
        {"BuscaValorCampo", [] { BuscaValorCampo("T", "C", "A = 7", false, false); }, "A = 7"},
    };
    // Each routine runs three times: with the log off its text is absent, switched on in place it
    // appears, switched off again with the folder removed no folder is created.
    for (const auto &routine : routines) {
        SCOPED_TRACE(routine.name);
        QDir(sqlLogFolder()).removeRecursively();
        routine.call();
        ASSERT_FALSE(logText().contains(QString::fromUtf8(routine.logged)));
        switchInPlace('1');
        routine.call();
        EXPECT_TRUE(logText().contains(QString::fromUtf8(routine.logged)));
        switchInPlace('0');
        QDir(sqlLogFolder()).removeRecursively();
        routine.call();
        EXPECT_FALSE(QDir(sqlLogFolder()).exists());
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_P(RoutinesOnDatabase, LogSwitchOutOfRangeShowsTheErrorAndTheStatementRuns)
{
    // An out-of-range switch shows the "Estouro" box, writes no log, and the statement still runs.
    setLog("70000");
    gConexao->execute("INSERT INTO T (A) VALUES (1)");
    Recordset rs;
    EXPECT_TRUE(AbreRecordset(rs, "T", "A", QString(), QString(), false, false, QString(), false));
    EXPECT_TRUE(AbreRecordset(rs, "T", "A", QString(), QString(), false, false, QString(), false));
    // Both calls show the box, so the bad value is read again and reported on every call.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("Erro ao registrar o log do Sistema.\r\nErro : 6-Estouro"));
    EXPECT_FALSE(QDir(sqlLogFolder()).exists());
}

TEST_P(RoutinesOnDatabase, BuscaParametroReadsAndRegistersTheKeyOnce)
{
    gCdEmp = 1;
    gCdFilial = 3;
    setLog("1");
    gConexao->execute("INSERT INTO GLB_FRMS VALUES (5, 'CTB_EXP_LANCTO_CONT')");
    gConexao->execute("INSERT INTO PRC_FILIAL_CONFIG VALUES (1, 3, 'IGNORAR_CENTRO_CUSTO_EXP_CONTABIL', 'S')");
    gConexao->execute("INSERT INTO PRC_EMP_CONFIG VALUES (1, 'SERVIDOR_SMTP_ZOLM', 'smtp.local')");
    gConexao->execute("INSERT INTO PRC_EMP_CONFIG VALUES (1, 'NULO', NULL)");
    qint32 filial = 0;
    // Form and key are matched ignoring case and the spaces around the key; at branch level the
    // routine returns the branch in filial and reads PRC_FILIAL_CONFIG with gCdEmp and gCdFilial,
    // as the logged statement shows.
    EXPECT_EQ(BuscaParametro("ctb_exp_lancto_cont", "IGNORAR_CENTRO_CUSTO_EXP_CONTABIL", NivelFilial, filial),
              QStringLiteral("S"));
    EXPECT_EQ(filial, 3);
    EXPECT_TRUE(logText().contains(QStringLiteral(
        " - Select VALOR From PRC_FILIAL_CONFIG Where CD_EMP = 1 AND CD_FILIAL=3 AND CD_CHAVE = 'IGNORAR_CENTRO_CUSTO_EXP_CONTABIL'\r\n")));
    filial = 0;
    EXPECT_EQ(BuscaParametro("CTB_EXP_LANCTO_CONT", "  servidor_smtp_zolm ", NivelEmpresa, filial), QStringLiteral("smtp.local"));
    EXPECT_EQ(BuscaParametro("CTB_EXP_LANCTO_CONT", "SERVIDOR_SMTP_ZOLM", NivelEmpresa, filial), QStringLiteral("smtp.local"));
    // A key with no row returns empty but is still registered under the form, once per key however
    // many calls: TIPO_PARAMETRO is 1 at branch level and 0 at company level, and a form missing
    // from GLB_FRMS registers nothing.
    EXPECT_EQ(BuscaParametro("CTB_EXP_LANCTO_CONT", "SEM_LINHA", NivelEmpresa, filial), QString());
    EXPECT_EQ(BuscaParametro("JANELA_FORA_DO_REGISTRO", "SEM_LINHA", NivelEmpresa, filial), QString());
    EXPECT_EQ(rowsOf("SELECT CD_FRM, CD_CHAVE, TIPO_PARAMETRO FROM GLB_CHAVE_FRM ORDER BY CD_CHAVE"),
              QStringLiteral("5|IGNORAR_CENTRO_CUSTO_EXP_CONTABIL|1;5|SEM_LINHA|0;5|SERVIDOR_SMTP_ZOLM|0"));
    EXPECT_TRUE(shown.isEmpty());

    // A NULL value shows error 94, returns empty, and leaves the key unregistered.
    EXPECT_EQ(BuscaParametro("CTB_EXP_LANCTO_CONT", "NULO", NivelEmpresa, filial), QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().number, 94);
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM GLB_CHAVE_FRM WHERE CD_CHAVE = 'NULO'"), QStringLiteral("0"));
}

TEST_P(RoutinesOnDatabase, PerUserSettingsUpsertInCapitalsAndReadBackIgnoringCase)
{
    EXPECT_EQ(BuscaConfiguracaoUsuario(7, "GLB_IMP_CTB", "CHK_X"), QString());
    // A second write for the same user, form and control replaces the first instead of adding a
    // row; values are stored in capitals, and the criterion left in gStrCriterio uses the
    // upper-case names.
    EXPECT_TRUE(GravaConfiguracaoUsuario(7, "Glb_Imp_Ctb", "chk_x", " d'Ávila "));
    EXPECT_TRUE(GravaConfiguracaoUsuario(7, "GLB_IMP_CTB", "CHK_X", "segundo"));
    EXPECT_EQ(gStrTabelas, QStringLiteral("GLB_QUIVRA_SETTING"));
    EXPECT_EQ(gStrCriterio, QStringLiteral("CD_USU = 7 AND NM_FRM = 'GLB_IMP_CTB' AND NM_CTRL = 'CHK_X'"));
    EXPECT_EQ(rowsOf("SELECT CD_USU, NM_FRM, NM_CTRL, VALOR FROM GLB_QUIVRA_SETTING"),
              QStringLiteral("7|GLB_IMP_CTB|CHK_X|SEGUNDO"));
    EXPECT_TRUE(GravaConfiguracaoUsuario(8, "GLB_IMP_CTB", "CHK_X", "d'Ávila"));
    // A quote inside the value survives the round trip and comes back in capitals.
    EXPECT_EQ(BuscaConfiguracaoUsuario(8, "glb_imp_ctb", "chk_x"), QStringLiteral("D'ÁVILA"));
    EXPECT_EQ(BuscaConfiguracaoUsuario(7, "GLB_IMP_CTB", "CHK_X"), QStringLiteral("SEGUNDO"));
}

TEST_P(RoutinesOnDatabase, ServerDateAndTimeComeFromTheDatabase)
{
    const bool postgres = this->postgres();
    // gTipoBanco picks the dialect of the date text; with no date given, the server's date is
    // used.
    gTipoBanco = postgres ? QStringLiteral("POSTGRESQL") : QStringLiteral("SQLITE");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(FormataDataSQL(), QStringLiteral("'") + today + QStringLiteral("'"));
    // With -1 as the second argument the date is unquoted and day-first, for example 25/12/2023
    // instead of '2023-12-25'.
    EXPECT_EQ(FormataDataSQL(QVariant(), -1), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^'%1 \\d{2}:\\d{2}:\\d{2}'$").arg(today)).match(FormataHoraSQL()).hasMatch())
        << FormataHoraSQL().toStdString();
    // With the time asked for, the server's date comes with its current time.
    const QString dayFirst = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // A third argument of -1 adds the server's current time to the unquoted, day-first date.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1 \\d{2}:\\d{2}:\\d{2}$").arg(dayFirst))
                    .match(FormataDataSQL(QVariant(), -1, -1, 0)).hasMatch())
        << FormataDataSQL(QVariant(), -1, -1, 0).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^'%1 \\d{2}:\\d{2}:\\d{2}'$").arg(today))
                    .match(FormataDataSQL(QVariant(), 0, -1, 0)).hasMatch())
        << FormataDataSQL(QVariant(), 0, -1, 0).toStdString();
    // The SQL Server kind asks GETDATE(), which the dialect layer answers on this back end.
    gTipoBanco = QStringLiteral("SQL SERVER");
    // This lower-case mask is the month-first format; the last check shows the calls leave it
    // unchanged.
    gFormatoData = QStringLiteral("mm/dd/yyyy");
    // A last argument of -1 gives the end of the day, 23:59:59, instead of the current time.
    EXPECT_EQ(FormataDataSQL(QVariant(), 0, 0, -1),
              QStringLiteral("'") + QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" 23:59:59'"));
    // A date text that carries its own time keeps it; the server's time is not added.
    EXPECT_EQ(FormataDataSQL(QStringLiteral("25/12/2023 14:30:00"), 0, -1, 0), QStringLiteral("'12/25/2023 14:30:00'"));
    // A QDate carries no time of its own, so the server's current time is added to 12/25/2023.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^'12/25/2023 \\d{2}:\\d{2}:\\d{2}'$"))
                    .match(FormataDataSQL(QDate(2023, 12, 25), 0, -1, 0)).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2} $"))
                    .match(FormataDataSQL(QVariant(), -1)).hasMatch()) << FormataDataSQL(QVariant(), -1).toStdString();
    EXPECT_EQ(gFormatoData, QStringLiteral("mm/dd/yyyy"));
}
