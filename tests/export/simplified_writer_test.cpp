/*
 * Drives ExportarLayoutSimplificado, which calls P_GERA_MOV_VENDAS_DOMINIO once per kind and
 * branch and writes the returned rows as ';'-separated lines to the file in SimplifiedOptions. The
 * fixture's runner replaces the procedure call. It records each statement, fails any that contains
 * a chosen text, and otherwise answers with procedureRow for the statement's kind and branch.
 * Tests compare the written bytes with golden files, the message boxes shown and the calls made.
 * They also check that appendSimplifiedLines gives the same lines however its rows are split, and
 * run the suite's real procedure.
 */
#include "common/message_boxes.h"
#include "export/simplified_writer.h"
#include "platform/db/recordset.h"
#include "writers_test_support.h"

namespace {

// A Windows-style target path; the tests read the written bytes back through localFile.
const QString kFile = QStringLiteral("C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt");

SimplifiedOptions options(QList<qint64> kinds, QList<qint64> branches)
{
    SimplifiedOptions o;
    o.caminho = kFile;
    o.movimentos = std::move(kinds);
    o.filiais = std::move(branches);
    o.dataInicial = QStringLiteral("01/03/2026");
    o.dataFinal = QStringLiteral("31/03/2026");
    // Brazilian regional settings write values with a decimal comma, as in '1234,5' below.
    o.regional = RegionalSettings::brazilian();
    return o;
}

class SimplifiedWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(localFile(exportFolder()));
        db.exec({}); // opens the connection for the date literals
    }
    SimplifiedRunner runner(const QString &failOn = QString())
    {
        return [this, failOn](Recordset &rs, const QString &sql) {
            calls << sql;
            if (!failOn.isEmpty() && sql.contains(failOn))
                return ProcedureRun::Failed;
            // Skips "EXEC " and the procedure name, then splits the arguments. For "EXEC
            // P_GERA_MOV_VENDAS_DOMINIO 3,'2026-03-01','2026-03-31',5", parts[0] is "3", the
            // branch, and parts[3] is "5", the kind.
            const QStringList parts = sql.mid(sql.indexOf(' ', 5) + 1).split(',');
            rs = procedureRow(parts.value(3).toLongLong(), parts.value(0).toLongLong());
            return ProcedureRun::Rows;
        };
    }
    SuiteDatabase db;
    ScriptedMessageBoxes boxes;
    QStringList calls;
    // Receives the statement ExportarLayoutSimplificado ran last.
    QString mSql;
};

// Kinds 1 and 5, branches 2 and 3: four calls kind by kind, branch by branch; zero padding, the
// regional value, ";" after every field, blanks for ";" and line breaks inside a field.
TEST_F(SimplifiedWriter, LinesInCallOrder)
{
    QList<QPair<int, int>> progress;
    const SimplifiedResult result = ExportarLayoutSimplificado(options({1, 5}, {2, 3}), mSql,
                                                               [&](int v, int m) { progress << qMakePair(v, m); }, runner());
    EXPECT_EQ(result, SimplifiedResult::Written);
    // Kinds form the outer loop and branches the inner one. The dd/MM/yyyy option dates arrive as
    // SQL date literals.
    EXPECT_EQ(calls, (QStringList{"EXEC P_GERA_MOV_VENDAS_DOMINIO 2,'2026-03-01','2026-03-31',1",
                                  "EXEC P_GERA_MOV_VENDAS_DOMINIO 3,'2026-03-01','2026-03-31',1",
                                  "EXEC P_GERA_MOV_VENDAS_DOMINIO 2,'2026-03-01','2026-03-31',5",
                                  "EXEC P_GERA_MOV_VENDAS_DOMINIO 3,'2026-03-01','2026-03-31',5"}));
    EXPECT_EQ(mSql, calls.last());
    EXPECT_EQ(readBytes(localFile(kFile)), goldenBytes("simplified_lines.txt"));
    EXPECT_EQ(boxes.texts(), QStringList{msgArquivoGerado()});
    EXPECT_EQ(progress.mid(1, 3), (QList<QPair<int, int>>{{0, 2}, {1, 2}, {0, 2}}));
    EXPECT_EQ(progress.last(), qMakePair(0, 0));
}

// A failing call keeps no file (an earlier one stays as it was) and is reported, not passed off as
// success.
TEST_F(SimplifiedWriter, FailedCallKeepsNoFile)
{
    ASSERT_EQ(ExportarLayoutSimplificado(options({1}, {2}), mSql, {}, runner()), SimplifiedResult::Written);
    const QByteArray before = readBytes(localFile(kFile));
    boxes.clear();
    // ",5" matches only the kind 5 calls, so the third call (branch 2, kind 5) fails after two
    // have succeeded. The message names kind 5 and branch 2.
    EXPECT_EQ(ExportarLayoutSimplificado(options({1, 5}, {2, 3}), mSql, {}, runner(",5")), SimplifiedResult::CallFailed);
    // The first run's file must be left byte for byte as it was, so a failed run leaves no partial
    // output in its place.
    EXPECT_EQ(readBytes(localFile(kFile)), before);
    EXPECT_EQ(boxes.texts(), QStringList{msgFalhaProcedimento(5, 2)});
    EXPECT_FALSE(boxes.texts().contains(msgArquivoGerado()));
}

TEST_F(SimplifiedWriter, NothingTickedOrNoRows)
{
    // With no kind ticked, no procedure is called, nothing is written and only the no-data message
    // is shown.
    EXPECT_EQ(ExportarLayoutSimplificado(options({}, {2}), mSql, {}, runner()), SimplifiedResult::NoData);
    EXPECT_EQ(readBytes(localFile(kFile)), QByteArray());
    EXPECT_EQ(boxes.texts(), QStringList{msgSemDados()});
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SimplifiedWriter, UnwritableFolder)
{
    QDir(localFile(exportFolder())).removeRecursively();
    // A plain file where the export folder should be makes opening the output fail. Because no
    // call is recorded, the file is opened before any procedure runs.
    QFile blocker(localFile(QStringLiteral("C:\\ExportacaoContabil")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(ExportarLayoutSimplificado(options({1}, {2}), mSql, {}, runner()), SimplifiedResult::OpenFailed);
    EXPECT_EQ(boxes.texts(), QStringList{msgErroAbrirArquivoSimplificado()
                                         + QStringLiteral("\r\nNão foi possível gravar o arquivo "
                                                          "\"C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt\": "
                                                          "uma parte do caminho é um arquivo, não uma pasta.")});
    EXPECT_TRUE(calls.isEmpty());
}

// A large procedure result is formatted in blocks at once; its lines are the same, in the same
// order, as those of the same rows handed over in small results one after the other, and the rows
// are reported one by one in order. The rows mix runs of repeated values (which reuse the bytes of
// the row above), NULLs and texts to be cleaned.
TEST_F(SimplifiedWriter, LargeResultsGiveTheLinesOfSmallOnes)
{
    const QList<DbColumn> columns = procedureColumns();
    const auto rows = [&](int from, int to) {
        RecordsetValues values;
        for (int i = from; i < to; ++i) {
            // The date changes every 700 rows, the second column is NULL on every 97th row, and
            // other columns repeat in runs of 50 or 300 rows. Two of every three texts hold ';'
            // and CR LF.
            values.push(QVariant(QDate(2026, 3, i / 700 + 1)));
            values.push(i % 97 == 0 ? QVariant() : QVariant(qint64(1000 + i % 900)));
            values.push(QVariant(qint64(2000 + i / 50)));
            values.push(QVariant(Money::fromCents(-5000 + i * 7).toInvariantText()));
            values.push(QVariant(qint64(i / 300)));
            values.push(QVariant(i % 3 ? QStringLiteral("VENDA; LOJA %1\r\nAÇÃO").arg(i % 40) : QStringLiteral("FIXO")));
            values.push(QVariant(qint64(i % 500 == 0)));
            values.push(QVariant(qint64(i % 40 + 1)));
            values.push(QVariant(qint64(i % 60)));
            values.push(QVariant(qint64(0)));
        }
        return Recordset(columns, std::move(values));
    };
    const int total = 20000;
    const QString large = exportFolder() + QStringLiteral("large.txt");
    const QString small = exportFolder() + QStringLiteral("small.txt");
    QList<int> reported;
    {
        ExportFile file(large);
        ASSERT_TRUE(file.open());
        // One call gets all 20000 rows and a per-row callback.
        appendSimplifiedLines(file, rows(0, total), RegionalSettings::brazilian(), [&](int n) { reported << n; });
        EXPECT_EQ(file.lines(), total);
        ASSERT_TRUE(file.commit());
    }
    {
        ExportFile file(small);
        ASSERT_TRUE(file.open());
        for (int from = 0; from < total; from += 1000)
            appendSimplifiedLines(file, rows(from, from + 1000), RegionalSettings::brazilian());
        ASSERT_TRUE(file.commit());
    }
    const QByteArray expected = readBytes(localFile(small));
    // One CR LF per row shows that the CR LF inside the texts was blanked rather than written.
    EXPECT_EQ(expected.count("\r\n"), total);
    EXPECT_TRUE(readBytes(localFile(large)) == expected);
    ASSERT_EQ(reported.size(), total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ(reported[i], i + 1);
}

// The suite's own procedure on the embedded database, through AbreRecordset.
TEST_F(SimplifiedWriter, RunsTheSuiteProcedure)
{
    // Account 1.1 (reduced 123) is the debit and 2.1 (reduced 45) the credit. Branch 2's
    // accounting branch is 42, and kind 2's history code is 7.
    db.exec({"INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CD_FILIAL_CONTAB) VALUES (1, 2, 42)",
             "INSERT INTO CTB_PLANO_CONTAS VALUES (1, '1.1', 123, 'CAIXA'), (1, '2.1', 45, 'VENDAS')",
             "INSERT INTO CTB_MOVIMENTO (CD_MOVIMENTO, DS_MOVIMENTO, COD_HISTORICO, FLAG_DOMINIO) VALUES (2, 'VENDAS', 7, 1)",
             "INSERT INTO CTB_MOV_ORIGEM (CD_MOV_ORIGEM, CD_EMP, CD_FILIAL, DT_MOV, CD_MOVIMENTO, CD_CNT_CRED, CD_CNT_DEB,"
             " HIST, VLR_LANC, PRIMEIRO_LADO) VALUES (1, 1, 2, '2026-03-05', 2, '2.1', '1.1', 'VENDA; DIA', 1234.5, 'C')"});
    EXPECT_EQ(ExportarLayoutSimplificado(options({2}, {2}), mSql), SimplifiedResult::Written);
    EXPECT_EQ(Win1252::decode(readBytes(localFile(kFile))),
              QStringLiteral("05/03/2026;000123;000045;1234,5;007;VENDA  DIA;1;042;000;000;\r\n"));
    EXPECT_TRUE(db.errors.isEmpty());
}

} // namespace
