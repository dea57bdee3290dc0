#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/settings.h"
#include "export/export_lock.h"
#include "export/review_grid.h"
#include "export/search_statement.h"
#include "export/zembravel_writer.h"
#include "platform/core/run_time_error.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"
#include "writers_test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <limits>
#include <tuple>

namespace {

const QString kFile = QStringLiteral("C:\\ExportacaoContabil\\ZembravelTeste.txt");
// What the writer says when a file stands where the export folder should be.
const QString kNoFolder = msgErroAbrirArquivoZembravel()
                          + QStringLiteral("\r\nNão foi possível gravar o arquivo \"C:\\ExportacaoContabil\\ZembravelTeste.txt\": "
                                           "uma parte do caminho é um arquivo, não uma pasta.");

ZembravelOptions options(bool reduzida = true, bool ignorar = false)
{
    ZembravelOptions o;
    o.caminho = kFile;
    o.dataFinal = QStringLiteral("31/03/2026");
    o.contaReduzida = reduzida;
    o.ignorarCentroCusto = ignorar;
    o.regional = RegionalSettings::brazilian();
    return o;
}

GridRow exampleRow()
{
    return gridEntry("001", "D", "05/03/2026", "1.234,50", "4321", "1.1.01", "NF 10/2026")
        .set(ReviewCol::NrDocumento, "889");
}

// Shares answered by the statement's entry number, as the database would.
ZembravelShareReader sharesFor(const QStringList &entries, QStringList *statements = nullptr)
{
    return [entries, statements](const BoundStatement &statement) {
        if (statements)
            *statements << statement.text();
        QList<ZembravelShare> out;
        for (const QString &e : entries) {
            if (statement.text().contains(QStringLiteral("CTB_EXP_MOV.CD_LANC = %1 ").arg(e))) {
                out << ZembravelShare{Money::fromCents(6000), "7", "501"} << ZembravelShare{Money::fromCents(4000), "8", "502"};
                break;
            }
        }
        return out;
    };
}

QList<ZembravelShare> noShares(const BoundStatement &) { return {}; }

struct GoldenCase {
    const char *name;
    QList<ReviewRow> rows;
    ZembravelOptions options;
    QStringList apportioned; // entry numbers whose statement returns two shares
    const char *golden;
};

void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }


class ZembravelGolden : public ::testing::TestWithParam<GoldenCase> {
protected:
    TestEnvironment env;
    ScriptedMessageBoxes boxes;
};

// The same bytes whether the rows are read from a row table or from the window's grid model
// (UTF-8 cells read several at a time).
TEST_P(ZembravelGolden, FileMatchesByteForByte)
{
    const GoldenCase &c = GetParam();
    QDir().mkpath(localFile(exportFolder()));
    ExportedItems exportados;
    const ZembravelOutcome out
        = writeZembravelFile(ReviewTableCells(c.rows), c.options, exportados, {}, sharesFor(c.apportioned));
    ASSERT_TRUE(out.written);
    EXPECT_EQ(readBytes(localFile(kFile)), goldenBytes(QString::fromLatin1(c.golden)));

    FlexGridModel grid;
    grid.setCols(ReviewCol::Count);
    grid.setRows(1);
    for (const ReviewRow &row : c.rows)
        grid.addRow(row.cells);
    ExportedItems fromGrid;
    const ZembravelOutcome gridOut = writeZembravelFile(FlexGridCells(grid), c.options, fromGrid, {}, sharesFor(c.apportioned));
    ASSERT_TRUE(gridOut.written);
    EXPECT_EQ(readBytes(localFile(kFile)), goldenBytes(QString::fromLatin1(c.golden)));
    EXPECT_EQ(fromGrid.datas, exportados.datas);
    EXPECT_EQ(fromGrid.filiais, exportados.filiais);
}

QList<GoldenCase> goldenCases()
{
    QList<GoldenCase> cases;
    cases << GoldenCase{"ReducedAccount", {exampleRow(), subtotalRow("05/03/2026", "0,00")}, options(true), {},
                        "zembravel_reduced_account.txt"};
    cases << GoldenCase{"AnalyticAccount", {exampleRow()}, options(false), {}, "zembravel_analytic_account.txt"};
    cases << GoldenCase{"CostCentresIgnored", {exampleRow()}, options(true, true), {}, "zembravel_eight_fields.txt"};

    const auto centre = [](const char *side, const char *reduzida, const char *vlrCentro, const char *centro) {
        return gridEntry("001", side, "06/03/2026", side[0] == 'C' ? "100,00" : "0,50", reduzida, "2.1", "ALUGUEL")
            .set(ReviewCol::VlrCentroCusto, vlrCentro)
            .set(ReviewCol::ContaCentroCustoReduzida, centro)
            .set(ReviewCol::ContaCentroCusto, "3.01.001")
            .set(ReviewCol::NrDocumento, "NF5");
    };
    cases << GoldenCase{"CostCentres",
                        {centre("C", "77", "100", "15"), centre("C", "77", "100", "0"), centre("D", "78", "0,50", "9")},
                        options(true), {}, "zembravel_cost_centres.txt"};

    const auto doc = [](const char *dp, const char *nrDoc, const char *banco) {
        return gridEntry("002", "D", "07/03/2026", "10,00", "11", "1.9", "TARIFA")
            .set(ReviewCol::NumControleDuplicatas, dp)
            .set(ReviewCol::NrDocumento, nrDoc)
            .set(ReviewCol::CdBcLanc, banco);
    };
    cases << GoldenCase{"DocumentFallback", {doc("0", "0", ""), doc("", "", "55"), doc("PG1234567", "NF9", "55")},
                        options(true), {}, "zembravel_document_fallback.txt"};

    const QString longHistory = QStringLiteral("Ação, João's nº 5/ ").repeated(11).left(200);
    cases << GoldenCase{"HistoryCutAfterCleaning",
                        {gridEntry("002", "D", "07/03/2026", "10,00", "11", "1.9", longHistory).set(ReviewCol::NrDocumento, "NF1")},
                        options(true), {}, "zembravel_history_cut.txt"};

    const auto apportioned = [](const char *side, const char *date, const char *reduzida, const char *lanc,
                                const char *docText) {
        return gridEntry("001", side, date, "100,00", reduzida, "2.2", "PAGTO FORN")
            .set(ReviewCol::CdLanc, lanc)
            .set(ReviewCol::NrDocumento, docText)
            .set(ReviewCol::CentroCusto, "Sim")
            .set(ReviewCol::VlrCentroCusto, "100")
            .set(ReviewCol::ContaCentroCustoReduzida, "5");
    };
    cases << GoldenCase{"CreditFirst",
                        {apportioned("C", "10/03/2026", "200", "11", "NF77"), apportioned("D", "10/03/2026", "300", "11", "NF77"),
                         gridEntry("001", "D", "10/03/2026", "5,00", "400", "4.4", "TARIFA")
                             .set(ReviewCol::CdLanc, "12")
                             .set(ReviewCol::NrDocumento, "TX1")},
                        options(true), {"11"}, "zembravel_credit_first.txt"};
    // Debit side first: its share lines take the credit account of the entry's credit row.
    cases << GoldenCase{"DebitFirst",
                        {apportioned("D", "11/03/2026", "300", "21", "NF88"), apportioned("C", "11/03/2026", "200", "21", "NF88"),
                         apportioned("D", "12/03/2026", "300", "23", "NF99"), apportioned("C", "12/03/2026", "210", "23", "NF99")},
                        options(true), {"21", "23"}, "zembravel_debit_first.txt"};
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lines, ZembravelGolden, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) { return std::string(info.param.name); });

class ZembravelWriter : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(localFile(exportFolder())); }
    // What one export of `grid` gives: the bytes, the messages, the progress and the collections.
    struct Run {
        QByteArray bytes;
        QStringList boxes;
        QList<QPair<int, int>> progress;
        ExportedItems items;
        ZembravelOutcome out;
    };
    Run exportOf(const ReviewGridCells &grid, int parallelFromRows, const QStringList &apportioned)
    {
        Run r;
        boxes.clear();
        ZembravelOptions o = options();
        o.parallelFromRows = parallelFromRows;
        r.out = writeZembravelFile(grid, o, r.items, [&](int v, int m) { r.progress << qMakePair(v, m); },
                                   sharesFor(apportioned));
        r.bytes = readBytes(localFile(kFile));
        r.boxes = boxes.texts();
        return r;
    }
    QStringList fileLines()
    {
        const QString text = Win1252::decode(readBytes(localFile(kFile)));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.last().isEmpty()); // CR LF after the last line too
        lines.removeLast();
        return lines;
    }
    TestEnvironment env;
    ScriptedMessageBoxes boxes;
};

// Without a document, the skip of the apportioned entry's other side keys on the entry number:
// the other side is left out, an unrelated row without a document is written.
TEST_F(ZembravelWriter, EmptyDocumentSkipsOnlyTheSameEntry)
{
    const auto row = [](const char *side, const char *lanc, const char *sim) {
        return gridEntry("001", side, "10/03/2026", "100,00", side[0] == 'C' ? "200" : "300", "2.2", "H")
            .set(ReviewCol::CdLanc, lanc)
            .set(ReviewCol::CentroCusto, sim);
    };
    const QList<ReviewRow> rows{row("C", "30", "Sim"), row("D", "30", "Sim"), row("D", "31", "Não"), row("C", "31", "Não")};
    ExportedItems items;
    ASSERT_TRUE(writeZembravelFile(ReviewTableCells(rows), options(), items, {}, sharesFor({"30"})).written);
    EXPECT_EQ(fileLines(),
              (QStringList{"\"\",\"501\",\"200\",\"10/03/2026\",\"60,00\",\"7\",\"\",\"\",\"H\",\"Nr. Doc. Não encontrado\"",
                           "\"\",\"502\",\"200\",\"10/03/2026\",\"40,00\",\"8\",\"\",\"\",\"H\",\"Nr. Doc. Não encontrado\"",
                           "\"\",\"300\",\"\",\"10/03/2026\",\"100,00\",\"\",\"\",\"\",\"H\",\"Nr. Doc. Não encontrado\"",
                           "\"\",\"\",\"200\",\"10/03/2026\",\"100,00\",\"\",\"\",\"\",\"H\",\"Nr. Doc. Não encontrado\""}));
}

// The credit index of an apportioned debit row reads every row of the grid: where two threads may
// read the grid it is built aside while the window's events (its paints, its timers) go on. Here
// the grid lets the index read its rows only once an event posted when the shares were read has
// run: on the window's thread without its events the build would wait for it in vain.
class RowsAfterEvents final : public ReviewGridCells {
public:
    explicit RowsAfterEvents(const QList<ReviewRow> &rows) : mRows(rows) {}
    int rowCount() const override { return mRows.rowCount(); }
    QString cell(int row, int col) const override { return mRows.cell(row, col); }
    bool cellIsEmpty(int row, int col) const override
    {
        if (col == ReviewCol::Filial && mArmed.exchange(false)) {
            QDeadlineTimer deadline(20000);
            while (!mEventsRan && !deadline.hasExpired())
                QThread::msleep(5);
            mReadAfterEvents = mEventsRan.load();
        }
        return mRows.cellIsEmpty(row, col);
    }
    bool concurrentReads() const override { return true; }

    // From now on the next row the index reads waits for the window's events to run once.
    void arm()
    {
        mArmed = true;
        QTimer::singleShot(0, [this] { mEventsRan = true; });
    }
    bool readAfterEvents() const { return mReadAfterEvents; }

private:
    ReviewTableCells mRows;
    mutable std::atomic<bool> mArmed{false};
    std::atomic<bool> mEventsRan{false};
    mutable std::atomic<bool> mReadAfterEvents{false};
};

TEST_F(ZembravelWriter, CreditIndexIsBuiltWhileTheWindowsEventsRun)
{
    const auto row = [](const char *side, const char *conta) {
        return gridEntry("001", side, "10/03/2026", "100,00", conta, "2.2", "H")
            .set(ReviewCol::CdLanc, "30")
            .set(ReviewCol::CentroCusto, "Sim");
    };
    const QList<ReviewRow> rows{row("D", "300"), row("C", "200")};
    RowsAfterEvents grid(rows);
    const ZembravelShareReader shares = sharesFor({"30"});
    ExportedItems items;
    ASSERT_TRUE(writeZembravelFile(grid, options(), items, {}, [&](const BoundStatement &statement) {
                    grid.arm();
                    return shares(statement);
                }).written);
    EXPECT_TRUE(grid.readAfterEvents());
    // The shares of the debit row carry the credit row's account, which the index found.
    EXPECT_EQ(fileLines(),
              (QStringList{"\"\",\"501\",\"200\",\"10/03/2026\",\"60,00\",\"7\",\"\",\"\",\"H\",\"Nr. Doc. Não encontrado\"",
                           "\"\",\"502\",\"200\",\"10/03/2026\",\"40,00\",\"8\",\"\",\"\",\"H\",\"Nr. Doc. Não encontrado\""}));
}

// The two sides of an apportioned entry share its number; the side the database marks as
// apportioned carries the keys its statement selects on, and the search may give either side
// first. Whichever comes first, the entry is written once as its shares, each with the entry's
// credit account, and the other side is left out; an unrelated row after it is written.
struct SidesCase {
    const char *name;
    const char *firstSide;    // "C" or "D"
    bool keyedFirst;          // the side with the apportionment comes first
    const char *keyedDoc;     // column 19 of the apportioned side
    const char *otherDoc;     // column 19 of the other side
    bool sharesFound;
    QStringList lines;
};

void PrintTo(const SidesCase &c, std::ostream *os) { *os << c.name; }

class ZembravelSides : public ::testing::TestWithParam<SidesCase> {
protected:
    void SetUp() override { QDir().mkpath(localFile(exportFolder())); }
    TestEnvironment env;
    ScriptedMessageBoxes boxes;
};

TEST_P(ZembravelSides, EntryIsSplitOnceWhicheverSideComesFirst)
{
    const SidesCase &c = GetParam();
    const auto side = [](const char *transa, bool keyed, const char *doc) {
        GridRow r = gridEntry("001", transa, "10/03/2026", "100,00", transa[0] == 'C' ? "200" : "300", "2.2", "H");
        r.set(ReviewCol::CdLanc, "30").set(ReviewCol::NrDocumento, doc).set(ReviewCol::CentroCusto, keyed ? "Sim" : "Não");
        if (keyed)
            r.set(ReviewCol::CodInterno, "900");
        return r;
    };
    const QString first = QString::fromLatin1(c.firstSide);
    const QString second = first == QLatin1String("C") ? QStringLiteral("D") : QStringLiteral("C");
    const char *firstDoc = c.keyedFirst ? c.keyedDoc : c.otherDoc;
    const char *secondDoc = c.keyedFirst ? c.otherDoc : c.keyedDoc;
    const QList<ReviewRow> rows{side(qPrintable(first), c.keyedFirst, firstDoc), side(qPrintable(second), !c.keyedFirst, secondDoc),
                                gridEntry("001", "D", "10/03/2026", "5,00", "400", "4.4", "T").set(ReviewCol::CdLanc, "31")};
    QStringList statements;
    const ZembravelShareReader reader = [&](const BoundStatement &statement) {
        statements << statement.text();
        QList<ZembravelShare> out;
        if (c.sharesFound && statement.text().contains(QStringLiteral("COD_INTERNO = 900 ")))
            out << ZembravelShare{Money::fromCents(6000), "7", "501"} << ZembravelShare{Money::fromCents(4000), "8", "502"};
        return out;
    };
    ExportedItems items;
    ASSERT_TRUE(writeZembravelFile(ReviewTableCells(rows), options(), items, {}, reader).written);
    const QString text = Win1252::decode(readBytes(localFile(kFile)));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    EXPECT_EQ(lines, c.lines);
    // One statement for the entry, the apportioned side's, run once.
    ASSERT_EQ(statements.size(), 1);
    EXPECT_TRUE(statements.first().contains(QStringLiteral("COD_INTERNO = 900 ")));
}

QList<SidesCase> sidesCases()
{
    const QString tail = QStringLiteral("\"\",\"400\",\"\",\"10/03/2026\",\"5,00\",\"\",\"\",\"\",\"T\",\"Nr. Doc. Não encontrado\"");
    const auto shares = [&](const char *doc) {
        const QString d = QString::fromUtf8(doc);
        return QStringList{"\"\",\"501\",\"200\",\"10/03/2026\",\"60,00\",\"7\",\"\",\"\",\"H\",\"" + d + "\"",
                           "\"\",\"502\",\"200\",\"10/03/2026\",\"40,00\",\"8\",\"\",\"\",\"H\",\"" + d + "\"", tail};
    };
    const QString credit = QStringLiteral("\"\",\"\",\"200\",\"10/03/2026\",\"100,00\",\"\",\"\",\"\",\"H\",\"Nr. Doc. Não encontrado\"");
    const QString debit = QStringLiteral("\"\",\"300\",\"\",\"10/03/2026\",\"100,00\",\"\",\"\",\"\",\"H\",\"Nr. Doc. Não encontrado\"");
    return {
        SidesCase{"ApportionedCreditFirst", "C", true, "NF5", "NF5", true, shares("NF5")},
        SidesCase{"ApportionedDebitFirst", "D", true, "", "", true, shares("Nr. Doc. Não encontrado")},
        SidesCase{"OtherCreditSideFirst", "C", false, "", "", true, shares("Nr. Doc. Não encontrado")},
        SidesCase{"OtherDebitSideFirst", "D", false, "NF5", "NF5", true, shares("NF5")},
        // The sides' documents differ (a bank entry's code on the apportioned side only).
        SidesCase{"DocumentsDifferApportionedFirst", "D", true, "77", "", true, shares("77")},
        SidesCase{"DocumentsDifferOtherFirst", "C", false, "77", "", true, shares("77")},
        // No share found: both sides as ordinary lines, the statement run once.
        SidesCase{"NoShareOtherFirst", "C", false, "", "", false, QStringList{credit, debit, tail}},
    };
}

INSTANTIATE_TEST_SUITE_P(Zembravel, ZembravelSides, ::testing::ValuesIn(sidesCases()),
                         [](const ::testing::TestParamInfo<SidesCase> &info) { return std::string(info.param.name); });

// An apportioned row whose statement finds no share is written as an ordinary line, and cost
// centres ignored means no statement at all.
TEST_F(ZembravelWriter, ApportionedRowWithoutSharesOrWithCentresIgnored)
{
    const QList<ReviewRow> rows{exampleRow().set(ReviewCol::CentroCusto, "Sim")};
    QStringList statements;
    ExportedItems items;
    ASSERT_TRUE(writeZembravelFile(ReviewTableCells(rows), options(), items, {}, sharesFor({}, &statements)).written);
    EXPECT_EQ(statements.size(), 1);
    EXPECT_EQ(readBytes(localFile(kFile)), goldenBytes("zembravel_reduced_account.txt"));
    statements.clear();
    ASSERT_TRUE(writeZembravelFile(ReviewTableCells(rows), options(true, true), items, {}, sharesFor({}, &statements)).written);
    EXPECT_TRUE(statements.isEmpty());
    EXPECT_EQ(readBytes(localFile(kFile)), goldenBytes("zembravel_eight_fields.txt"));
}

// A double quote inside a quoted field would end it early: it is written as a blank.
TEST_F(ZembravelWriter, DoubleQuotesBecomeBlanks)
{
    const QList<ReviewRow> rows{gridEntry("001", "D", "05/03/2026", "1,00", "9", "9", "PAGTO \"URGENTE\"")
                                    .set(ReviewCol::NrDocumento, "NF\"1")
                                    .set(ReviewCol::NumControleDuplicatas, "")};
    ExportedItems items;
    ASSERT_TRUE(writeZembravelFile(ReviewTableCells(rows), options(), items, {}, noShares).written);
    EXPECT_EQ(fileLines(), QStringList{"\"\",\"9\",\"\",\"05/03/2026\",\"1,00\",\"\",\"\",\"\",\"PAGTO  URGENTE \",\"NF 1\""});
}

// Dates and branches of the file: recorded each once, in the run's outcome (the lock's list) and
// in the window's collections, which keep what earlier exports put there. Branch codes above
// 32767 stay whole.
TEST_F(ZembravelWriter, RecordsTheFilesDatesAndBranches)
{
    const QList<ReviewRow> rows{gridEntry("007", "D", "05/03/2026", "1,00", "9", "9", "A"),
                                gridEntry("40000", "C", "05/03/2026", "1,00", "9", "9", "A"),
                                subtotalRow("05/03/2026", "1,00"),
                                gridEntry("007", "C", "06/03/2026", "1,00", "9", "9", "A")};
    ExportedItems items;
    items.filiais = QStringList{"3"};
    items.datas = QStringList{"01/02/2026"};
    QList<QPair<int, int>> progress;
    const ZembravelOutcome out = writeZembravelFile(ReviewTableCells(rows), options(), items,
                                                    [&](int v, int m) { progress << qMakePair(v, m); }, noShares);
    EXPECT_EQ(out.filiais, (QStringList{"7", "40000"}));
    EXPECT_EQ(out.datas, (QStringList{"05/03/2026", "06/03/2026"}));
    EXPECT_EQ(items.filiais, (QStringList{"3", "7", "40000"}));
    EXPECT_EQ(items.datas, (QStringList{"01/02/2026", "05/03/2026", "06/03/2026"}));
    EXPECT_EQ(out.lines, 3);
    // 0 of 4, one step per entry row (the subtotal row moves nothing), back to 0.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {0, 4}}));
}

// The zero-account warnings: shown for the first row, answered No, silent for the rest; answered
// Yes they go on; with CHK_MSG ticked none is shown. The run is inconsistent in every case.
TEST_F(ZembravelWriter, ZeroAccountWarnings)
{
    QList<ReviewRow> rows;
    for (const char *reduzida : {"0", "", "0,00"})
        rows << gridEntry("001", "D", "05/03/2026", "1.234,50", reduzida, "1.1", "NF 10/2026");
    ExportedItems items;

    boxes.answerNext(MessageBoxAnswer::Ok);
    boxes.answerNext(MessageBoxAnswer::No);
    ZembravelOutcome out = writeZembravelFile(ReviewTableCells(rows), options(), items, {}, noShares);
    EXPECT_TRUE(out.inconsistent);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Warning);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Existem contas reduzidas com código zero!\r\n\r\nFavor Verificar !"
                                                    "\r\n\r\nFilial.: 001\r\n\r\n\r\n\r\nNF 10 2026\r\n\r\nValor: 1.234,50"));
    EXPECT_EQ(boxes.shown()[1].text, msgContinuarContasZeradas());
    EXPECT_EQ(boxes.shown()[1].buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(out.lines, 3);

    boxes.clear();
    out = writeZembravelFile(ReviewTableCells(rows), options(), items, {}, noShares);
    EXPECT_EQ(boxes.shown().size(), 6); // answered Yes (the default) each time

    boxes.clear();
    ZembravelOptions quiet = options();
    quiet.semAvisoContaZerada = true;
    out = writeZembravelFile(ReviewTableCells(rows), quiet, items, {}, noShares);
    EXPECT_TRUE(out.inconsistent);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A grid large enough to have its lines formatted on several threads gives what the one-thread
// pass gives: the bytes, the messages, the progress and the collections. Apportioned entries (by
// document and by entry number), zero-account rows, subtotal rows, cost centres, bank entries and
// dates to rewrite are spread through it, across the edges of the blocks and of the windows.
TEST_F(ZembravelWriter, LargeGridOnSeveralThreadsMatchesOneThread)
{
    FlexGridModel grid;
    grid.setCols(ReviewCol::Count);
    grid.setRows(1);
    QStringList apportioned;
    for (int i = 0; i < 40000; ++i) {
        const int day = 1 + i / 1500;
        if (i % 61 == 60) {
            grid.addRow(subtotalRow(QStringLiteral("%1/03/2026").arg(day, 2, 10, QLatin1Char('0')), "1,00").cells);
            continue;
        }
        const int entry = i / 2; // a debit and its credit
        const QString lanc = QString::number(1000 + entry);
        GridRow row = gridEntry(QString::number(1 + entry % 7).rightJustified(3, QLatin1Char('0')), i % 2 ? "C" : "D",
                                i % 500 == 3 ? QStringLiteral("%1/3/2026").arg(day)
                                             : QStringLiteral("%1/03/2026").arg(day, 2, 10, QLatin1Char('0')),
                                QStringLiteral("%1,%2").arg(entry).arg(i % 100, 2, 10, QLatin1Char('0')),
                                i % 997 == 5 ? QStringLiteral("0") : QString::number(100 + i % 13), "1.1",
                                QStringLiteral("PAGTO \"%1\" / nº %2 ção").arg(entry).arg(i % 9));
        row.set(ReviewCol::CdLanc, lanc).set(ReviewCol::ContaCentroCustoReduzida, QString::number(i % 5));
        if (entry % 3 == 0)
            row.set(ReviewCol::NrDocumento, QString::number(entry));
        else if (entry % 3 == 1)
            row.set(ReviewCol::CdBcLanc, QString::number(entry % 4));
        if (i % 7 == 0)
            row.set(ReviewCol::VlrCentroCusto, "5,00");
        if (entry % 101 == 7) {
            row.set(ReviewCol::CentroCusto, "Sim");
            if (i % 2 == 0)
                apportioned << lanc;
        }
        grid.addRow(row.row.cells);
    }

    const Run one = exportOf(FlexGridCells(grid), std::numeric_limits<int>::max(), apportioned);
    const Run several = exportOf(FlexGridCells(grid), 1, apportioned);
    ASSERT_TRUE(one.out.written);
    ASSERT_TRUE(several.out.written);
    EXPECT_TRUE(several.bytes == one.bytes); // not printed: 4 MB
    EXPECT_EQ(several.out.lines, one.out.lines);
    EXPECT_EQ(several.out.inconsistent, one.out.inconsistent);
    EXPECT_EQ(several.out.datas, one.out.datas);
    EXPECT_EQ(several.out.filiais, one.out.filiais);
    EXPECT_EQ(several.items.datas, one.items.datas);
    EXPECT_EQ(several.boxes, one.boxes);
    EXPECT_EQ(several.progress, one.progress);
    // The grid holds what it should: shares written, the other sides skipped, warnings asked.
    EXPECT_TRUE(one.out.inconsistent);
    EXPECT_EQ(one.boxes.size(), 2 * 41);
    EXPECT_TRUE(one.bytes.contains("\"\",\"502\","));
    EXPECT_EQ(one.out.datas.size(), 27);
}

// The window's grid draws its entry rows from the search's recordset, and the writer reads the
// keys that pair an entry's sides (branch, side, entry number, apportionment) and its texts from
// the recordset's values rather than from formatted cells. What it writes is what it writes from
// the same cells held as text: the bytes, the messages, the progress and the collections. The
// month has apportioned entries whose credit side stands before, after or far from the debit, or
// shares only the document; empty and zero accounts, empty documents, and texts that are no
// whole numbers in the entry cell of the text grid.
TEST_F(ZembravelWriter, GridDrawnFromTheSearchWritesWhatItsTextGives)
{
    namespace S = SearchField;
    QList<DbColumn> columns;
    for (int f = 0; f < S::Count; ++f)
        columns << DbColumn{searchFieldName(f), f == S::VLR_LANC || f == S::VLR_CENTRO_CUSTO ? DbType::Decimal : DbType::Unknown};
    std::vector<RecordsetColumn> data;
    for (const DbColumn &c : columns)
        data.emplace_back(c.type);
    const auto text = [&](int f, const QString &value) {
        const QByteArray bytes = value.toUtf8();
        data[size_t(f)].appendUtf8(bytes.constData(), bytes.size());
    };
    QStringList apportioned;
    const int count = 6000;
    for (int i = 0; i < count; ++i) {
        const int entry = i / 2;
        const bool credit = (i % 2 == 1) != (entry % 5 == 2); // some entries give their credit first
        // An entry whose credit side stands 300 rows further on.
        const int lanc = entry % 97 == 11 && credit ? 900000 + (entry + 150) : 900000 + entry;
        for (int f = 0; f < S::Count; ++f) {
            RecordsetColumn &c = data[size_t(f)];
            switch (f) {
            case S::CD_FILIAL: c.appendInteger(1 + entry % 4); break;
            case S::TP_TRANSA: text(f, credit ? QStringLiteral("C") : QStringLiteral("D")); break;
            case S::DT_MOV: c.appendVariant(QDate(2026, 3, 1 + i / 400)); break;
            case S::CNT_CONTABIL: text(f, QStringLiteral("1.1.%1").arg(i % 3)); break;
            case S::CNT_REDUZIDA: i % 499 == 7 ? c.appendNull() : text(f, i % 613 == 5 ? QStringLiteral("0") : QString::number(100 + i % 11)); break;
            case S::HIST: text(f, QStringLiteral("PAGTO \"%1\" / nº %2 ção").arg(entry).arg(i % 9)); break;
            case S::VLR_LANC: c.appendVariant(QStringLiteral("%1.%2").arg(entry).arg(i % 100, 2, 10, QLatin1Char('0'))); break;
            case S::CD_LANC: c.appendInteger(lanc); break;
            case S::NR_DOC: entry % 3 == 0 ? text(f, QStringLiteral("NF%1").arg(entry / 2)) : c.appendNull(); break;
            case S::RATEIO_CENTRO_CUSTO: c.appendInteger(entry % 23 == 4 ? 1 : 0); break;
            case S::CD_BC_LANC: entry % 3 == 1 ? c.appendInteger(entry % 4) : c.appendNull(); break;
            case S::VLR_CENTRO_CUSTO: i % 7 == 0 ? c.appendVariant(QStringLiteral("5.00")) : c.appendNull(); break;
            case S::CD_CENTRO_CTB_REDU: c.appendInteger(i % 5); break;
            case S::CNT_CENTRO_CUSTO: text(f, QStringLiteral("3.01.%1").arg(i % 4)); break;
            default: c.appendNull(); break;
            }
        }
        if (entry % 23 == 4 && !credit)
            apportioned << QString::number(lanc);
    }
    const Recordset rs(columns, std::move(data));
    FlexGridModel drawn;
    setUpReviewGrid(drawn);
    fillReviewGrid(drawn, rs, RegionalSettings::brazilian());
    ASSERT_GT(drawn.sourceRowCount(), 0);
    // The same cells, held as text; one entry cell that is no whole number as the grid writes them.
    FlexGridModel held;
    held.setCols(ReviewCol::Count);
    held.setRows(1);
    for (int r = 1; r < drawn.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < ReviewCol::Count; ++c)
            cells << drawn.textMatrix(r, c);
        held.addRow(cells);
    }
    held.setTextMatrix(41, ReviewCol::CdLanc, QStringLiteral("0") + held.textMatrix(41, ReviewCol::CdLanc));
    drawn.setTextMatrix(41, ReviewCol::CdLanc, held.textMatrix(41, ReviewCol::CdLanc));

    const Run fromText = exportOf(FlexGridCells(held), std::numeric_limits<int>::max(), apportioned);
    const Run fromSearch = exportOf(FlexGridCells(drawn), 1, apportioned);
    ASSERT_TRUE(fromText.out.written);
    ASSERT_TRUE(fromSearch.out.written);
    EXPECT_TRUE(fromSearch.bytes == fromText.bytes); // not printed: hundreds of kilobytes
    EXPECT_EQ(fromSearch.out.lines, fromText.out.lines);
    EXPECT_EQ(fromSearch.out.datas, fromText.out.datas);
    EXPECT_EQ(fromSearch.out.filiais, fromText.out.filiais);
    EXPECT_EQ(fromSearch.items.datas, fromText.items.datas);
    EXPECT_EQ(fromSearch.boxes, fromText.boxes);
    EXPECT_EQ(fromSearch.progress, fromText.progress);
    // The month holds what it should: shares written with their credit accounts, zero accounts.
    EXPECT_TRUE(fromText.out.inconsistent);
    EXPECT_TRUE(fromText.bytes.contains("\"\",\"502\",\"10"));
    EXPECT_EQ(fromText.out.datas.size(), 15);
}

// An export folder that cannot hold the file: the writer's message, no file.
TEST_F(ZembravelWriter, UnwritableFolderLeavesNoFile)
{
    QDir(localFile(exportFolder())).removeRecursively();
    QFile blocker(localFile(QStringLiteral("C:\\ExportacaoContabil")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    ExportedItems items;
    const ZembravelOutcome out = writeZembravelFile(ReviewTableCells(QList<ReviewRow>{exampleRow()}), options(), items, {}, noShares);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(boxes.texts(), QStringList{kNoFolder});
    EXPECT_FALSE(QFile::exists(localFile(kFile)));
}

// Cells enter the share statements only as checked numbers or quoted literals.
TEST_F(ZembravelWriter, ShareStatementsTakeCheckedValues)
{
    GridRow r = gridEntry("001", "D", "05/03/2026", "1,00", "9", "9", "A");
    r.set(ReviewCol::CdLanc, "1234").set(ReviewCol::CodInterno, "").set(ReviewCol::CdBcLanc, "77 OR 1=1");
    const QList<ReviewRow> rows{r};
    const QString plain = zembravelSharesStatement(ReviewTableCells(rows), 0).text();
    EXPECT_TRUE(plain.contains(" WHERE CTB_EXP_MOV.COD_INTERNO = NULL AND CTB_EXP_MOV.CD_LANC = 1234 AND V.PARC = 1"));
    EXPECT_TRUE(plain.contains(" WHERE CTB_EXP_MOV.CD_LANC = 1234 AND CTB_EXP_MOV.CD_BC_LANC = NULL ORDER BY"));

    r.set(ReviewCol::TitParcelado, "1").set(ReviewCol::NumControleDuplicatas, "PG0012345").set(ReviewCol::AnoDp, "2026");
    const QList<ReviewRow> titled{r};
    EXPECT_TRUE(zembravelSharesStatement(ReviewTableCells(titled), 0)
                    .text()
                    .contains(" WHERE V.CD_FILIAL = 1 AND V.NR_DP = 0012345 AND V.ANO = 2026 GROUP BY"));
    r.set(ReviewCol::NumControleDuplicatas, "X'12345").set(ReviewCol::AnoDp, "");
    const QList<ReviewRow> quotedTitle{r};
    EXPECT_TRUE(zembravelSharesStatement(ReviewTableCells(quotedTitle), 0)
                    .text()
                    .contains(" AND V.NR_DP = 'X''12345' AND V.ANO = NULL GROUP BY"));
}

// ---- on the suite database ----------------------------------------------------------------------

// Apportioned rows of the statements' kinds: a payable (entry 41, parcel 900), a bank movement
// (entry 43, movement 77) and an instalment title (number 991234567 of 2026).
std::tuple<GridRow, GridRow, GridRow> apportionedRows()
{
    GridRow payable = gridEntry("001", "D", "01/03/2026", "100,00", "9", "9", "A");
    payable.set(ReviewCol::CdLanc, "41").set(ReviewCol::CodInterno, "900").set(ReviewCol::CdBcLanc, "");
    GridRow bank = gridEntry("001", "D", "02/03/2026", "30,00", "9", "9", "A");
    bank.set(ReviewCol::CdLanc, "43").set(ReviewCol::CodInterno, "0").set(ReviewCol::CdBcLanc, "77");
    GridRow title = payable;
    title.set(ReviewCol::TitParcelado, "1").set(ReviewCol::NumControleDuplicatas, "991234567").set(ReviewCol::AnoDp, "2026");
    return {payable, bank, title};
}

// Shares as "account/cost centre/value", blank-separated, in their order or sorted.
QString zembravelSharesText(const QList<ZembravelShare> &shares, bool sorted = false)
{
    QStringList out;
    for (const ZembravelShare &s : shares)
        out << s.conta + "/" + s.centroCusto + "/" + s.valor.toInvariantText();
    if (sorted)
        out.sort();
    return out.join(' ');
}

class ZembravelOnSuite : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(localFile(exportFolder())); }
    SuiteDatabase db;
    ScriptedMessageBoxes boxes;
};

// The share statements on the suite's views: a payable's centres, a bank movement's centres and
// an instalment title's expense shares.
TEST_F(ZembravelOnSuite, ShareStatementsReadTheApportionmentViews)
{
    db.exec({
        "INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_CENTRO_CTB)"
        " VALUES (1, 10, 110, 'LOJA', '3.1'), (1, 20, 120, 'ADM', '3.2')",
        "INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, CD_CNT_CTB_RED) VALUES (1, 5, 'ALUGUEL', 5005), (1, 6, 'LUZ', 5006)",
        "INSERT INTO PG_CRED VALUES (900, 1, 1, 1234567, 2026, 1, '2026-03-01', 55, 8, '2026-03-10', 100),"
        " (901, 1, 1, 1234567, 2026, 2, '2026-03-01', 55, 8, '2026-04-10', 100)",
        "INSERT INTO PG_DESP_RAT_CENTRO_CUSTO VALUES (900, 5, 10, 60), (900, 5, 20, 40)",
        "INSERT INTO PG_DESP_RAT_PG_CRED VALUES (1, 1, 1234567, 2026, 5, 150), (1, 1, 1234567, 2026, 6, 50)",
        "INSERT INTO BC_LANC VALUES (77, 1, 1, '2026-03-02', 30, 'TARIFA')",
        "INSERT INTO BC_LANC_RAT_CENTRO_CUSTO VALUES (77, 6, 10, 12.5), (77, 6, 20, 17.5)",
        "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_LANC, TP_TRANSA, COD_INTERNO, CD_BC_LANC, NR_DP, ANO)"
        " VALUES (1, 1, 41, 'D', 900, NULL, '991234567', 2026), (1, 1, 43, 'D', NULL, 77, NULL, NULL)",
        "INSERT INTO CTB_EXP_MOV_CENTRO_CUSTO VALUES (43, 10), (43, 20)",
    });
    const auto sharesText = [](const QList<ZembravelShare> &shares) { return zembravelSharesText(shares, true); };
    const auto [payable, bank, title] = apportionedRows();
    const QList<ReviewRow> rows{payable, bank, title};
    const ReviewTableCells cells(rows);

    EXPECT_EQ(sharesText(readZembravelShares(zembravelSharesStatement(cells, 0)).value()), "5005/110/60 5005/120/40");
    EXPECT_EQ(sharesText(readZembravelShares(zembravelSharesStatement(cells, 1)).value()), "5006/110/12.5 5006/120/17.5");
    EXPECT_EQ(sharesText(readZembravelShares(zembravelSharesStatement(cells, 2)).value()),
              "5005/110/150 5005/120/150 5006/0/50");
    // What the program shows of the statement is its text with the values written in.
    EXPECT_EQ(gSQL, zembravelSharesStatement(cells, 2).text());
    EXPECT_TRUE(db.errors.isEmpty());
}

// The shares of many rows read together are each row's own statement's, in the same order: the
// order of the share tables' keys, whatever order the rows were stored in (here the reverse). A
// payable met through both sides of its entry comes once a side; a title whose number is not made
// of digits, a title without a year and an entry without shares keep what their own statements
// give.
TEST_F(ZembravelOnSuite, SharesReadTogetherAreEachRowsOwnInTheOrderOfTheKeys)
{
    db.exec({
        "INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_CENTRO_CTB)"
        " VALUES (1, 30, 130, 'CD', '3.3'), (1, 20, 120, 'ADM', '3.2'), (1, 10, 110, 'LOJA', '3.1')",
        "INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, CD_CNT_CTB_RED) VALUES (1, 6, 'LUZ', 5006), (1, 5, 'ALUGUEL', 5005)",
        "INSERT INTO PG_CRED VALUES (901, 1, 1, 1234567, 2026, 2, '2026-03-01', 55, 8, '2026-04-10', 100),"
        " (900, 1, 1, 1234567, 2026, 1, '2026-03-01', 55, 8, '2026-03-10', 100)",
        "INSERT INTO PG_DESP_RAT_CENTRO_CUSTO VALUES (901, 6, 30, 5), (901, 5, 20, 20), (901, 5, 10, 30),"
        " (900, 6, 30, 5), (900, 5, 20, 20), (900, 5, 10, 30)",
        "INSERT INTO PG_DESP_RAT_PG_CRED VALUES (1, 1, 1234567, 2026, 6, 10), (1, 1, 1234567, 2026, 5, 100)",
        "INSERT INTO BC_LANC VALUES (77, 1, 1, '2026-03-02', 30, 'TARIFA')",
        "INSERT INTO BC_LANC_RAT_CENTRO_CUSTO VALUES (77, 6, 20, 17.5), (77, 6, 10, 12.5)",
        "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_LANC, TP_TRANSA, COD_INTERNO, CD_BC_LANC, NR_DP, ANO)"
        " VALUES (1, 1, 44, 'D', NULL, NULL, NULL, NULL), (1, 1, 43, 'D', NULL, 77, NULL, NULL),"
        " (1, 1, 41, 'D', 900, NULL, '991234567', 2026), (1, 1, 41, 'C', 900, NULL, '991234567', 2026)",
        "INSERT INTO CTB_EXP_MOV_CENTRO_CUSTO VALUES (43, 20), (43, 10)",
    });
    const auto text = [](const std::optional<QList<ZembravelShare>> &shares) {
        return shares ? zembravelSharesText(*shares) : QStringLiteral("failed");
    };
    const auto [payable, bank, title] = apportionedRows();
    GridRow lettered = title;
    lettered.set(ReviewCol::NumControleDuplicatas, "99A234567");
    GridRow noYear = title;
    noYear.set(ReviewCol::AnoDp, "");
    GridRow none = bank;
    none.set(ReviewCol::CdLanc, "44").set(ReviewCol::CdBcLanc, "");
    const QList<ReviewRow> rows{payable, bank, title, lettered, noYear, none};
    const ReviewTableCells cells(rows);
    const QList<int> all{0, 1, 2, 3, 4, 5};

    const ZembravelShareSets together = readZembravelSharesOfRows(cells, all);
    ASSERT_EQ(together.size(), all.size());
    for (int row : all) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text(together.value(row)), text(readZembravelShares(zembravelSharesStatement(cells, row))));
    }
    EXPECT_EQ(text(together.value(0)), "5005/110/30 5005/110/30 5005/120/20 5005/120/20 5006/130/5 5006/130/5");
    EXPECT_EQ(text(together.value(1)), "5006/110/12.5 5006/120/17.5");
    EXPECT_EQ(text(together.value(2)), "5005/110/100 5005/120/100 5006/130/10");
    EXPECT_EQ(text(together.value(3)), "");
    EXPECT_EQ(text(together.value(4)), "");
    EXPECT_EQ(text(together.value(5)), "");
    // One statement for the titles and one for the entries, and the lettered title's own.
    EXPECT_EQ(zembravelShareStatementsOfRows(cells, all).size(), 3);
    EXPECT_TRUE(db.errors.isEmpty());
}

// The writer's procedure: the setting, the file, the lock of exactly the file's branches at the
// end date, the closing message in its two forms. An unwritable folder writes no lock.
TEST_F(ZembravelOnSuite, LocksTheFilesBranchesAndCloses)
{
    const QList<ReviewRow> rows{exampleRow(), gridEntry("002", "C", "05/03/2026", "1.234,50", "55", "2.1", "NF 10/2026")};
    ExportedItems items;
    items.filiais = QStringList{"9"}; // recorded by an earlier export of the window
    ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, noShares);
    EXPECT_EQ(db.rows("SELECT CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO, CD_USU_FECHAMENTO FROM CTB_CONTROLE_EXPORTACAO"
                      " ORDER BY CD_FILIAL"),
              QStringLiteral("1|1|2026-03-31|N|3;1|2|2026-03-31|N|3"));
    EXPECT_EQ(boxes.texts(), QStringList{zembravelClosingMessage(false)});
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Information);

    // The setting turns cost centres off; a zero account gives the warning form at the end.
    db.exec({"INSERT INTO PRC_EMP_CONFIG VALUES (1, 'IGNORAR_CENTRO_CUSTO_EXP_CONTABIL', '1')"});
    boxes.clear();
    ZembravelOptions quiet = options();
    quiet.semAvisoContaZerada = true;
    const QList<ReviewRow> zero{exampleRow().set(ReviewCol::CntReduzida, "0")};
    ExportarLayoutZembravel(ReviewTableCells(zero), quiet, items, {}, noShares);
    EXPECT_EQ(boxes.texts(), QStringList{zembravelClosingMessage(true)});
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_EQ(Win1252::decode(readBytes(localFile(kFile))),
              QStringLiteral("\"\",\"0\",\"\",\"05/03/2026\",\"1234,50\",\"\",\"NF 10 2026\",\"889\"\r\n"));

    // No file, no lock.
    db.exec({"DELETE FROM CTB_CONTROLE_EXPORTACAO"});
    QDir(localFile(exportFolder())).removeRecursively();
    QFile blocker(localFile(QStringLiteral("C:\\ExportacaoContabil")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    boxes.clear();
    ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, noShares);
    EXPECT_EQ(boxes.texts(), QStringList{kNoFolder});
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("0"));
}

// A share statement that fails ends the export: no file (an earlier one of the name stays as it
// was), no lock, the window's collections as they were, and the writer's message after the
// statement's own error road. A statement error (a view gone) and a lost link (which the
// statement routine passes over without a message) take the same road.
struct ShareFailureCase {
    const char *name;
    bool dropView;
    int errorDialogs;
    bool setWise; // the writer's own read of all the shares, else each row's statement
};

void PrintTo(const ShareFailureCase &c, std::ostream *os) { *os << c.name; }

class ZembravelShareFailure : public ZembravelOnSuite, public ::testing::WithParamInterface<ShareFailureCase> {};

TEST_P(ZembravelShareFailure, EndsTheExportWithoutFileOrLock)
{
    const ShareFailureCase &c = GetParam();
    if (c.dropView)
        db.execDirect("DROP VIEW V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL");
    {
        QFile earlier(localFile(kFile));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
    }
    const QList<ReviewRow> rows{exampleRow(), gridEntry("001", "D", "06/03/2026", "30,00", "9", "4.1", "TARIFAS")
                                                  .set(ReviewCol::CdLanc, "43")
                                                  .set(ReviewCol::CdBcLanc, "77")
                                                  .set(ReviewCol::CentroCusto, "Sim")};
    const ZembravelShareReader reader = [&](const BoundStatement &statement) {
        if (!c.dropView)
            gConexao->database().close(); // the link to the server is lost
        return readZembravelShares(statement);
    };
    ExportedItems items;
    items.filiais = QStringList{"9"};
    items.datas = QStringList{"28/02/2026"};
    if (c.setWise)
        ExportarLayoutZembravel(ReviewTableCells(rows), options(), items);
    else
        ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, reader);
    EXPECT_EQ(readBytes(localFile(kFile)), QByteArray("earlier\r\n"));
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("0"));
    EXPECT_EQ(items.filiais, QStringList{"9"});
    EXPECT_EQ(items.datas, QStringList{"28/02/2026"});
    EXPECT_EQ(boxes.texts(), QStringList{msgErroLerRateio(QStringLiteral("43"))});
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Critical);
    EXPECT_EQ(int(db.errors.size()), c.errorDialogs);
}

INSTANTIATE_TEST_SUITE_P(Zembravel, ZembravelShareFailure,
                         ::testing::Values(ShareFailureCase{"StatementError", true, 1, false},
                                           ShareFailureCase{"LostLink", false, 0, false},
                                           ShareFailureCase{"SetWiseStatementError", true, 1, true}),
                         [](const ::testing::TestParamInfo<ShareFailureCase> &info) { return std::string(info.param.name); });

// The link is lost after the file was written, where the branch's lock row exists: the lock
// writes nothing and the writer warns that the file stands and its period is open, in place of
// its closing message. The next lock, on the connection opened anew, closes that row again and
// writes no second one.
TEST_F(ZembravelOnSuite, LockAfterALostLinkWarnsAndWritesNoSecondRow)
{
    db.exec({"INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2026-03-31', 'S', 9, '2026-01-01', 9, '2026-02-01')"});
    const QList<ReviewRow> rows{exampleRow().set(ReviewCol::CentroCusto, "Sim").set(ReviewCol::CdLanc, "41")};
    const ZembravelShareReader dropLink = [](const BoundStatement &) {
        gConexao->database().close();
        return std::optional<QList<ZembravelShare>>(QList<ZembravelShare>());
    };
    ExportedItems items;
    ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, dropLink);
    EXPECT_EQ(boxes.texts(), QStringList{msgMovimentoNaoBloqueado(msgConexaoPerdidaBloqueio())});
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_EQ(readBytes(localFile(kFile)), goldenBytes("zembravel_reduced_account.txt"));
    EXPECT_EQ(db.rows("SELECT CD_FILIAL, DT_EXPORT, LIBERADO FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("1|2026-03-31|S"));

    EXPECT_TRUE(bloqueiaMovimentoExportado(QStringList{"1"}, QStringLiteral("31/03/2026")));
    EXPECT_EQ(db.rows("SELECT CD_FILIAL, DT_EXPORT, LIBERADO, CD_USU_FECHAMENTO FROM CTB_CONTROLE_EXPORTACAO"),
              QStringLiteral("1|2026-03-31|N|3"));
}

} // namespace

namespace {

// The company setting is the export's first read. Read after a lost link it comes back empty, which
// would be taken for 0 and change the file: the export ends instead (no file, an earlier one of the
// name as it was, no lock, the message that the export was not completed, not that the setting
// was unreadable), and the next export runs on the reopened connection.
TEST_F(ZembravelOnSuite, ASettingThatCouldNotBeReadEndsTheExportBeforeTheFile)
{
    db.exec({"INSERT INTO PRC_EMP_CONFIG VALUES (1, 'IGNORAR_CENTRO_CUSTO_EXP_CONTABIL', '1')"});
    {
        QFile earlier(localFile(kFile));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
    }
    const QList<ReviewRow> rows{exampleRow()};
    ExportedItems items;
    gConexao->database().close();  // the link is lost while the window stands idle
    ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, noShares);
    EXPECT_EQ(boxes.texts(), QStringList{msgExportacaoInterrompida()});
    EXPECT_EQ(readBytes(localFile(kFile)), QByteArray("earlier\r\n"));
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("0"));
    EXPECT_TRUE(items.filiais.isEmpty());
    EXPECT_TRUE(db.errors.isEmpty());

    boxes.clear();
    ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, noShares);
    EXPECT_EQ(boxes.texts(), QStringList{zembravelClosingMessage(false)});
    EXPECT_EQ(readBytes(localFile(kFile)), goldenBytes("zembravel_eight_fields.txt"));
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("1"));
}

} // namespace
