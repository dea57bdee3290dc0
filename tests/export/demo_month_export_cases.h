#pragma once
// The demo month's export as a user runs it, group by group: the Zembravel file books each
// apportioned entry once (no share twice, every share line with the entry's credit account) and
// its debit and credit totals are the review grid's; the apportionment panel of every apportioned
// entry lists each share once and totals the entry's value; the entries report shows one entry
// header per entry, with its credit and its debit account. Included by the SQLite and the
// PostgreSQL test programs.
#include "export/apportionment.h"
#include "export/reports/print_panel.h"
#include "export/zembravel_writer.h"
#include "export_window_fixture.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_run.h"
#include "platform/system/paths.h"
#include "platform/ui/popup_menu.h"
#include "platform/text/win1252.h"
#include "platform/ui/popup_menu.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace demomonth {

class DemoMonthExport : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        if (!IsSkipped() && !HasFatalFailure() && GetParam() == TestBackend::Postgres)
            gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2026-03-31'"));
    }
    void TearDown() override
    {
        setPopupMenuHandler({});
        ExportWindowOnDatabase::TearDown();
    }

    // Each group in turn, searched as searchMonthOfGroup() does, its export button enabled, handed to
    // `exportGroup`; a fatal failure in one group ends the round.
    template <class ExportGroup>
    void forEachGroup(ExportGroup exportGroup)
    {
        QString previous;
        for (const QString &group : {QStringLiteral("GRUPO SUL"), QStringLiteral("GRUPO NORTE"), QStringLiteral("GRUPO LOGISTICA")}) {
            SCOPED_TRACE(group.toStdString());
            CTB_EXP_LANCTO_CONT *w = searchMonthOfGroup(group, previous);
            previous = group;
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->CMDEXPORTAR->isEnabled()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
            exportGroup(w);
            if (HasFatalFailure())
                return;
        }
    }

    static QStringList fields(const QString &line)
    {
        return line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
    }

    static qint64 cents(const QString &text) { return exporttest::centsOf(text); }

    // Debit and credit totals of the grid's entry rows, in cents.
    static QPair<qint64, qint64> gridTotals(const FlexGridModel &grid)
    {
        qint64 debit = 0, credit = 0;
        for (int r = 1; r < grid.rows(); ++r) {
            if (grid.cellByteLength(r, ReviewCol::Filial) == 0)
                continue;
            const qint64 value = cents(grid.textMatrix(r, ReviewCol::Valor));
            (grid.textMatrix(r, ReviewCol::Transa) == QLatin1String("C") ? credit : debit) += value;
        }
        return {debit, credit};
    }
};

// Each group's file: the window's export and the writer run over the same grid give the same
// bytes; every share the statements give is written once, with the entry's credit account; the
// file's debit and credit totals equal the grid's.
TEST_P(DemoMonthExport, ZembravelFileOfEachGroupBooksEachShareOnceAndBalances)
{
    int apportionedGroups = 0;
    forEachGroup([&](CTB_EXP_LANCTO_CONT *w) {
        w->CHK_MSG->setChecked(true);
        boxes.clear();
        boxes.answerNext(MessageBoxAnswer::Yes);
        clickButton(w->CMDEXPORTAR);
        ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.first().details);
        const QString closing = boxes.shown().isEmpty() ? QString() : boxes.shown().last().text;
        ASSERT_TRUE(closing == zembravelClosingMessage(false) || closing == zembravelClosingMessage(true))
            << qPrintable(boxes.texts().join(QLatin1Char('|')));
        QFile written(Paths::localPath(w->LBL_CAMINHO->text()));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << qPrintable(w->LBL_CAMINHO->text());
        const QByteArray bytes = written.readAll();
        written.close();

        // The same run with the share statements recorded: each share of a title or a bank
        // movement comes once over the whole file.
        const FlexGridModel &grid = w->reviewGrid();
        QHash<QString, int> shares;
        // Shares of an expense item without a reduced account: their lines have no debit account.
        int withoutAccount = 0;
        qint64 withoutAccountCents = 0;
        int statements = 0;
        const ZembravelShareReader recorded = [&](const BoundStatement &statement) {
            ++statements;
            std::optional<QList<ZembravelShare>> rows = readZembravelShares(statement);
            static const QRegularExpression key(QStringLiteral("(COD_INTERNO = \\d+|CD_BC_LANC = \\d+|V\\.NR_DP = \\S+)"));
            QStringList keys;
            for (auto it = key.globalMatch(statement.text()); it.hasNext();)
                keys << it.next().captured(1);
            for (const ZembravelShare &s : rows.value_or(QList<ZembravelShare>())) {
                if (s.conta.isEmpty()) {
                    ++withoutAccount;
                    withoutAccountCents += s.valor.units() / 100;
                }
                ++shares[keys.join(QLatin1Char(' ')) + QLatin1Char('|') + s.conta + QLatin1Char('|') + s.centroCusto
                         + QLatin1Char('|') + s.valor.toInvariantText()];
            }
            return rows;
        };
        ZembravelOptions options;
        options.caminho = QStringLiteral("C:\\ExportacaoContabil\\ZembravelDireto.txt");
        options.dataFinal = QStringLiteral("31/03/2026");
        options.contaReduzida = w->CHK_CNT_REDUZIDA->isChecked();
        options.semAvisoContaZerada = true;
        const std::optional<bool> ignorar = ignorarCentroCustoExportacao();
        ASSERT_TRUE(ignorar.has_value());
        options.ignorarCentroCusto = *ignorar;
        options.regional = RegionalSettings::brazilian();
        ExportedItems items;
        const ZembravelOutcome out = writeZembravelFile(FlexGridCells(grid), options, items, {}, recorded);
        ASSERT_TRUE(out.written);
        QFile direct(Paths::localPath(options.caminho));
        ASSERT_TRUE(direct.open(QIODevice::ReadOnly));
        EXPECT_TRUE(direct.readAll() == bytes);
        for (auto it = shares.cbegin(); it != shares.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << "share written " << it.value() << " times: " << qPrintable(it.key());

        // Lines: an ordinary line has one account, a share line the share's account and the
        // entry's credit account.
        const QStringList lines = Win1252::decode(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        qint64 debit = 0, credit = 0;
        int both = 0;
        for (const QString &line : lines) {
            const QStringList f = fields(line);
            ASSERT_GE(f.size(), 8) << qPrintable(line);
            const qint64 value = cents(f.at(4));
            if (!f.at(1).isEmpty())
                debit += value;
            if (!f.at(2).isEmpty())
                credit += value;
            if (!f.at(1).isEmpty() && !f.at(2).isEmpty())
                ++both;
        }
        int shareLines = 0;
        for (int n : shares)
            shareLines += n;
        EXPECT_EQ(both + withoutAccount, shareLines);
        const auto [gridDebit, gridCredit] = gridTotals(grid);
        EXPECT_EQ(debit + withoutAccountCents, gridDebit);
        EXPECT_EQ(credit, gridCredit);
        EXPECT_EQ(gridDebit, gridCredit);
        if (!shares.isEmpty())
            ++apportionedGroups;
        EXPECT_GE(statements, shares.isEmpty() ? 0 : 1);
    });
    EXPECT_GE(apportionedGroups, 1);
}

// A first export of the demo month with the messages shown, every question answered "Sim": the
// one entry the demo keeps without a reduced account on purpose is the only zero-account warning
// over the three groups.
TEST_P(DemoMonthExport, FirstExportWarnsOnceOfAnAccountWithoutReducedNumber)
{
    int warnings = 0;
    forEachGroup([&](CTB_EXP_LANCTO_CONT *w) {
        ASSERT_FALSE(w->CHK_MSG->isChecked());
        boxes.clear();
        for (int i = 0; i < 3; ++i)
            boxes.answerNext(MessageBoxAnswer::Yes);
        clickButton(w->CMDEXPORTAR);
        ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.first().details);
        for (const QString &text : boxes.texts())
            warnings += text.startsWith(QStringLiteral("Existem contas reduzidas com código zero!")) ? 1 : 0;
    });
    EXPECT_EQ(warnings, 1);
}

// The panel of every apportioned entry that is not a title in instalments: each share once, the
// total the entry's value.
TEST_P(DemoMonthExport, ApportionmentPanelOfEveryApportionedEntryTotalsItsValue)
{
    CTB_EXP_LANCTO_CONT *w = searchMonthOfGroup(QStringLiteral("GRUPO SUL"));
    ASSERT_NE(w, nullptr);
    setPopupMenuHandler([](QWidget *, const QPoint &, const QList<PopupMenuItem> &) { return kMenuVisualisarCentroCusto; });
    FlexGridModel &grid = w->reviewGrid();
    int panels = 0;
    for (int r = 1; r < grid.rows(); ++r) {
        if (grid.cellByteLength(r, ReviewCol::Filial) == 0 || grid.textMatrix(r, ReviewCol::CentroCusto) != QLatin1String("Sim")
            || grid.textMatrix(r, ReviewCol::TitParcelado) != QLatin1String("0"))
            continue;
        SCOPED_TRACE(QStringLiteral("entry %1").arg(grid.textMatrix(r, ReviewCol::CdLanc)).toStdString());
        rightClickGridCell(w->Flex_Mov_Geral, r);
        ASSERT_TRUE(w->PF_RateioCentroCusto->isVisibleTo(w));
        const FlexGridModel &cc = *w->MSHFlexGridCentroCusto->grid();
        QSet<QString> seen;
        qint64 sum = 0;
        for (int s = 1; s < cc.rows(); ++s) {
            const QString share = cc.textMatrix(s, 0) + QLatin1Char('|') + cc.textMatrix(s, 1);
            EXPECT_FALSE(seen.contains(share)) << "share shown twice: " << qPrintable(share);
            seen << share;
            sum += cents(cc.textMatrix(s, 4));
        }
        EXPECT_GE(seen.size(), 1);
        EXPECT_EQ(sum, cents(grid.textMatrix(r, ReviewCol::Valor)));
        EXPECT_EQ(cents(w->LBL_TOT_C_CUSTO->text()), sum);
        clickButton(w->CMD_FecharConfigPont);
        ++panels;
    }
    EXPECT_GE(panels, 2);
    EXPECT_TRUE(errors.isEmpty());
}

// The entries report of the search: both sides of an entry carry its number, and every entry
// header shows the entry's credit account, then its debit account. (The header repeats where
// the operation group changes between the two sides, as the report's groups nest.)
TEST_P(DemoMonthExport, EntriesReportHeadsEachEntryWithItsCreditAndDebitAccounts)
{
    CTB_EXP_LANCTO_CONT *w = searchMonthOfGroup(QStringLiteral("GRUPO LOGISTICA"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->mRsMovimento);
    Recordset &rs = *w->mRsMovimento;
    ASSERT_GT(rs.recordCount(), 10);
    const auto col = [&](const char *name) { return rs.fieldIndex(QString::fromLatin1(name)); };
    const int lanc = col("CD_LANC"), side = col("TP_TRANSA"), credito = col("CD_CNT"), debito = col("CD_CNT_DEBITO");
    const int filial = col("CD_FILIAL_EXPORT"), movimento = col("MOVIMENTO"), operacao = col("OPERACAO");
    // Each entry number on one credit and one debit row; the headers the report's groups give, in
    // order, with the accounts each must show.
    QHash<QString, QString> sides;
    QStringList expected;
    QString last;
    for (int r = 0; r < rs.recordCount(); ++r) {
        sides[rs.valueAt(r, lanc).toString()] += rs.valueAt(r, side).toString();
        const QString group = rs.valueAt(r, filial).toString() + QLatin1Char('|') + rs.valueAt(r, movimento).toString()
                              + QLatin1Char('|') + rs.valueAt(r, operacao).toString() + QLatin1Char('|')
                              + rs.valueAt(r, lanc).toString();
        if (group != last)
            expected << rs.valueAt(r, credito).toString() + QLatin1Char(' ') + rs.valueAt(r, debito).toString();
        last = group;
    }
    for (auto it = sides.cbegin(); it != sides.cend(); ++it)
        EXPECT_TRUE(it.value() == QLatin1String("CD") || it.value() == QLatin1String("DC")) << qPrintable(it.key());
    EXPECT_LT(expected.size(), rs.recordCount() + 1);

    QTemporaryDir dir;
    QString text;
    ImprimirMovimento(&rs, w->windowTitle(), [&](Report &report, const QString &, qint16) {
        ReportRun run(report);
        run.runToEnd();
        const QString pdf = dir.filePath(QStringLiteral("est100.pdf"));
        EXPECT_TRUE(ReportPainter::writePdf(run.document(), pdf));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        text = QString::fromUtf8(p.readAllStandardOutput());
    });
    ASSERT_FALSE(text.isEmpty());
    // An entry header: branch, date, the credit pair (reduced, analytic), the debit pair.
    static const QRegularExpression header(
        QStringLiteral("^ *\\d+ +\\d\\d/\\d\\d/\\d\\d +(\\d+ +)?(\\d\\.\\d\\.\\d\\d\\.\\d\\d\\d) +(\\d+ +)?(\\d\\.\\d\\.\\d\\d\\.\\d\\d\\d) "),
        QRegularExpression::MultilineOption);
    QStringList shown;
    for (auto it = header.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        shown << m.captured(2) + QLatin1Char(' ') + m.captured(4);
    }
    EXPECT_EQ(shown, expected);
}

} // namespace demomonth
