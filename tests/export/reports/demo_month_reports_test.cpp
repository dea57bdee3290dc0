/*
 * Builds a SQLite demo database with the suite generator and runs the generation statements for
 * one month over every branch of company 1. It then reopens that file through the program's global
 * connection and drives the print panel's reports, turning each report into PDF text with
 * pdftotext. SetUp fixes the regional settings, records error dialogs and cancels them, and pins
 * the server date. TearDown undoes these steps and drops the global connection. The tests compare
 * the printed totals with sums taken straight from the work table, and check page footers and the
 * returns report for a day that has returns.
 */
#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "export/reports/print_panel.h"
#include "export/reports/report_layouts.h"
#include "platform/db/db_connection.h"
#include "platform/ini/private_profile.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_run.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"
#include "suite/demo_generator.h"
#include "suite/suite_generation.h"
#include "suite/suite_procedures.h"
#include "database_fixture.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the laid-out document to a PDF file, then runs pdftotext with -layout so columns keep
// their spacing, and "-" so the text goes to standard output. If the tool is absent or fails, the
// result is empty text, which the callers assert against.
QString pdfText(const ReportDocument &doc, const QString &file)
{
    EXPECT_TRUE(ReportPainter::writePdf(doc, file));
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    // Waits at most 60 seconds; after a timeout, only what was already read is returned.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The print panel's reports on the demo chain's month (March 2026) after a generation of every
// branch of the company, through the program's own connection.
class DemoMonthReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Brazilian settings give day/month dates and comma decimals, which every expected string
        // below relies on.
        Regional::setCurrent(RegionalSettings::brazilian());
        // Called before the database is built and before any connection is opened.
        registerSuiteProcedures();
        const QString file = env.dataDir() + QStringLiteral("/demo.sqlite");
        {
            // This named connection is used only inside this block. Its QSqlDatabase handle goes
            // out of scope before removeDatabase, because Qt warns about, and keeps, a connection
            // that is still referenced.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("h13-demo"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(createSuiteDatabase(db, DemoOptions::forTests(), &error)) << error.toStdString();
            QSqlQuery q(db);
            // The ascending branch codes of company 1 feed both the generation and the selection's
            // branch list built later.
            ASSERT_TRUE(q.exec("SELECT CD_FILIAL FROM PRC_FILIAL WHERE CD_EMP = 1 ORDER BY CD_FILIAL"));
            while (q.next())
                branches << q.value(0).toInt();
            // Company 1, the month's first and last days, and the following day as the third date.
            for (const QString &sql :
                 generationStatements(1, branches, QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 4, 1))) {
                QSqlQuery g(db);
                // Any failing statement aborts SetUp and prints the statement that failed.
                ASSERT_TRUE(g.exec(sql)) << sql.toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("h13-demo"));
        // The ini points the program's connection code at the same SQLite file, so ConectaBanco
        // opens the generated data.
        writeSuiteIni(env.iniPath(), TestBackend::Sqlite, file);
        gConexao = std::make_shared<DbConnection>();
        ConectaBanco(*gConexao);
        ASSERT_TRUE(gConexao->isOpen());
        // Must match the company whose branches were generated above.
        gCdEmp = 1;
        // Error dialogs are not shown. Their details are collected for failure messages, and the
        // chosen action is cancel. The previous runner is kept so TearDown can put it back.
        mPrevRunner = setErrorDialogRunner([this](const ErrorDialogContent &c) {
            errors << c.details;
            gAcaoErro = AcaoErro::cancelar();
        });
        QStringList codes;
        for (int b : branches)
            codes << QString::number(b);
        // Built as a parenthesised SQL IN list, for example branches 1, 2 and 3 give "(1,2,3)".
        selection.filiais = "(" + codes.join(',') + ")";
        QStringList kinds;
        // Ticks movement kinds 1 through 28, giving "(1,2,...,28)".
        for (int k = 1; k <= 28; ++k)
            kinds << QString::number(k);
        selection.movimentos = "(" + kinds.join(',') + ")";
        selection.dataInicial = "01/03/2026";
        selection.dataFinal = "31/03/2026";
        // Pins the server date to the day after the month, so the issue date and header dates are
        // fixed.
        mPrevDate = setServerDateSource([] { return QStringLiteral("01/04/2026"); });
    }

    // Restores the date source and error runner saved in SetUp, then closes and drops the global
    // connection so no test inherits it.
    void TearDown() override
    {
        setServerDateSource(mPrevDate);
        setErrorDialogRunner(mPrevRunner);
        if (gConexao)
            gConexao->close();
        gConexao.reset();
    }

    // Returns the first field of the first row as text, or an empty string when the query returns
    // no rows. Tests use it to derive expected values from the database.
    QString scalar(const QString &sql)
    {
        Recordset rs = gConexao->openRecordset(sql);
        return rs.recordCount() ? rs.field(0).textOrEmpty() : QString();
    }

    TestEnvironment env;
    // Scripted message boxes; their texts go into failure messages and show what the panel
    // reported.
    ScriptedMessageBoxes boxes;
    QList<int> branches;
    PrintSelection selection;
    QStringList errors;
    ErrorDialogRunner mPrevRunner;
    ServerDateSource mPrevDate;
    // Temporary directory for the PDF files; it is removed with the fixture.
    QTemporaryDir dir;
};

// Option 1 is the balances report. The preview callback lays it out to the end, counts its pages
// and reads its PDF text.
TEST_F(DemoMonthReports, BalancesReportTotalsMatchTheWorkTable)
{
    QString text;
    int pages = 0;
    ImprimirOpcao(1, selection, nullptr, "x", [&](Report &report, const QString &, qint16) {
        ReportRun run(report);
        run.runToEnd();
        pages = run.document().pageCount();
        text = pdfText(run.document(), dir.filePath("saldo.pdf"));
    });
    ASSERT_FALSE(text.isEmpty()) << errors.join('|').toStdString() << boxes.texts().join('|').toStdString();
    // The expected debit total is formatted with the "Standard" format, which gives grouping and
    // two decimals under the Brazilian settings. This makes it read like the report's TOTAL line.
    const QString debit = Vb::formatDecimal(
        scalar("SELECT SUM(VLR_LANC) FROM CTB_EXP_MOV WHERE TP_TRANSA = 'D' AND CD_EMP = 1"), "Standard");
    const QString credit = Vb::formatDecimal(
        scalar("SELECT SUM(VLR_LANC) FROM CTB_EXP_MOV WHERE TP_TRANSA = 'C' AND CD_EMP = 1"), "Standard");
    // The amounts are escaped because their dots and commas would otherwise act as regex syntax.
    EXPECT_TRUE(text.contains(QRegularExpression("TOTAL\\.+: +" + QRegularExpression::escape(debit) + " +"
                                                 + QRegularExpression::escape(credit))))
        << debit.toStdString() << " " << credit.toStdString();
    // \b stops a page count such as 1 from also matching the start of 12.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Página +1 +de +%1\\b").arg(pages))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Página +%1 +de +%1\\b").arg(pages))));
    EXPECT_TRUE(text.contains("Data de Emissão: 01/04/2026"));
}

// The entries report reads the search recordset directly. More than 100 rows are required so the
// report spans several pages.
TEST_F(DemoMonthReports, EntriesReportOfTheMonthPaginatesWithItsFooter)
{
    // OPERACAO takes the credit operation for 'C' rows and the debit operation otherwise, so each
    // row carries the name of its own side.
    Recordset rs = gConexao->openRecordset(
        "SELECT CD_FILIAL_EXPORT, MOVIMENTO, CASE WHEN TP_TRANSA = 'C' THEN OPERACAO ELSE OPERACAO_DEBITO END AS OPERACAO,"
        " CD_LANC, CD_FILIAL, DT_MOV, CD_CNT_RED, CD_CNT, CD_CNT_RED_DEBITO, CD_CNT_DEBITO, HIST, VLR_LANC, TP_TRANSA,"
        " ORIG_CONTA, COD_CONTA, CNT_CENTRO_CUSTO, DS_CENTRO_CUSTO, VLR_CENTRO_CUSTO FROM CTB_EXP_MOV"
        " WHERE VLR_LANC > 0 ORDER BY CD_FILIAL_EXPORT, CD_MOVIMENTO, CD_LANC");
    ASSERT_GT(rs.recordCount(), 100);
    QString text;
    int pages = 0;
    ImprimirMovimento(&rs, "Contabilidade - Exportar movimento contábil - Zembravel",
                      [&](Report &report, const QString &, qint16) {
                          // The report reads the search's rows in place, not a copy of them.
                          EXPECT_NE(dynamic_cast<const RecordsetReportRows *>(&report.rows()), nullptr);
                          EXPECT_EQ(report.rows().rowCount(), rs.recordCount());
                          ReportRun run(report);
                          run.runToEnd();
                          pages = run.document().pageCount();
                          text = pdfText(run.document(), dir.filePath("movimento.pdf"));
                      });
    ASSERT_GT(pages, 1);
    // The lasting report keeps no reference to the search once the preview is over.
    EXPECT_EQ(est100().rows().rowCount(), 0);
    // Exactly one "Página n EST100" footer appears per page.
    EXPECT_EQ(text.count(QRegularExpression("Página +\\d+ +EST100")), pages);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Página +%1 +EST100").arg(pages))));
    EXPECT_TRUE(text.contains("FORMA DE MOVIMENTAÇÃO:"));
    // The grand total line must show an amount with dot grouping and two comma decimals.
    EXPECT_TRUE(text.contains(QRegularExpression("Total +.+===> +[0-9.]+,\\d\\d")));
}

TEST_F(DemoMonthReports, ReturnsReportOfADayWithReturns)
{
    // A day with returned sales: the view's rows are its 'CRÉDITO' lines.
    const QString day = scalar("SELECT MIN(DT_DEVO) FROM V_EST_NF_ENT_EXPORT_CONTABIL WHERE CD_EMP = 1");
    ASSERT_FALSE(day.isEmpty()) << "the demo chain's month holds returned sales";
    bool ok = false;
    // The stored date text is parsed under the regional settings and then reformatted as
    // dd/MM/yyyy, the form the selection uses.
    const QDateTime when = Regional::parseDateTime(day, &ok);
    ASSERT_TRUE(ok) << day.toStdString();
    // Only the start date is set. The returns statement filters on the start date alone, so the
    // end date can stay as SetUp left it.
    selection.dataInicial = when.date().toString("dd/MM/yyyy");
    QString text;
    ImprimirOpcao(2, selection, nullptr, "x", [&](Report &report, const QString &title, qint16) {
        EXPECT_EQ(title, "Movimentos de devolução de vendas");
        ReportRun run(report);
        run.runToEnd();
        text = pdfText(run.document(), dir.filePath("devolucao.pdf"));
    });
    ASSERT_FALSE(text.isEmpty()) << boxes.texts().join('|').toStdString() << errors.join('|').toStdString();
    EXPECT_TRUE(text.contains("CRÉDITO"));
    EXPECT_TRUE(text.contains("Total operação"));
    // The returns header prints the bare server date with no "Data de Emissão" label.
    EXPECT_TRUE(text.contains("01/04/2026"));
    EXPECT_FALSE(text.contains("Data de Emissão"));
}

} // namespace
