#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/fortes_writer.h"
#include "layouts/layout_common.h"
#include "layouts/mm_writer.h"
#include "layouts/pipe_writer.h"
#include "layout_test_support.h"
#include "platform/ui/flex_grid.h"

namespace {

class GridWriters : public LayoutRunFixture {
protected:
    GridRow &add(const QString &filial, const QString &side, const QString &date, const QString &value,
                 const QString &reduzida, const QString &analitica, const QString &historico)
    {
        mRows.push_back(gridEntry(filial, side, date, value, reduzida, analitica, historico));
        return mRows.back();
    }
    void subtotal() { mRows.push_back(GridRow()); mSubtotals.insert(int(mRows.size()) - 1); }
    void fillGrid()
    {
        grid.clear();
        for (int i = 0; i < int(mRows.size()); ++i)
            grid << (mSubtotals.contains(i) ? subtotalRow(QStringLiteral("05/03/2024"), QStringLiteral("1.234,50"))
                                            : ReviewRow(mRows[size_t(i)]));
    }
    std::vector<GridRow> mRows;
    QSet<int> mSubtotals;
};

// "|L|" lines with the reduced account, "|C|" lines after a positive cost-centre value only (an
// empty or zero value writes none), a history cut to 100 before its clean-up, a "|" in a text
// written as a blank; the day-subtotal rows skipped.
TEST_F(GridWriters, PipeDelimitedLines)
{
    add("001", "D", "05/03/2024", "1.234,50", "1234", "3.1.1.01", "PAGTO FORNECEDOR");
    add("001", "C", "05/03/2024", "100,00", "5678", "1.1.1.02", "COM CENTRO")
        .set(ReviewCol::CodConta, "7")
        .set(ReviewCol::DescricaoCentroCusto, "ADMINISTRATIVO")
        .set(ReviewCol::VlrCentroCusto, "50,25");
    add("002", "D", "06/03/2024", "7,00", "9|9", "2.2", "CENTRO ZERO").set(ReviewCol::VlrCentroCusto, "0,00");
    subtotal();
    add("002", "C", "06/03/2024", "7,00", "8", "2.3", QString(45, QLatin1Char('x')) + QStringLiteral("|,") + QString(103, QLatin1Char('y')))
        .set(ReviewCol::VlrCentroCusto, "");
    fillGrid();
    run.contaReduzida = true;
    ExportarLayoutQuivra(run);
    expectGolden(written(), QStringLiteral("pipe_lines.txt"));
    EXPECT_EQ(boxes.texts(), QStringList{zembravelClosingMessage(false)});
    EXPECT_EQ(datas, (QStringList{"05/03/2024", "06/03/2024"}));
    EXPECT_EQ(filiais, (QStringList{"1", "2"}));
    EXPECT_EQ(lockedBranches(), (QStringList{"1", "2"}));

    run.contaReduzida = false;
    ExportarLayoutQuivra(run);
    EXPECT_TRUE(written().startsWith("|L|D|0001|20240305|3.1.1.01|1234,5|PAGTO FORNECEDOR|\r\n"));
}

// Debit and credit blocks, the cost centre only with a positive value, the value without its
// sign right-aligned in fifteen columns, the history cleaned and cut to 120; no lock.
TEST_F(GridWriters, MmFixedWidthLines)
{
    add("001", "D", "01/03/2024", "1.234,50", "123", "3.1", "Venda").set(ReviewCol::CodFilialContab, "5");
    add("001", "C", "01/03/2024", "-1.234,50", "45", "1.1", QStringLiteral("Crédito, ") + QString(130, QLatin1Char('h')))
        .set(ReviewCol::CodFilialContab, "5")
        .set(ReviewCol::ContaCentroCusto, "12")
        .set(ReviewCol::VlrCentroCusto, "10,00");
    add("002", "D", "02/03/2024", "5,00", "", "4.1", "Sem centro")
        .set(ReviewCol::CodFilialContab, "7")
        .set(ReviewCol::ContaCentroCusto, "99")
        .set(ReviewCol::VlrCentroCusto, "");
    subtotal();
    fillGrid();
    ExportarLayoutMM(run);
    expectGolden(written(), QStringLiteral("mm_lines.txt"));
    EXPECT_EQ(boxes.texts(), QStringList{msgArquivoGerado()});
    EXPECT_EQ(filiais, (QStringList{"1", "2"}));
    EXPECT_TRUE(lockedBranches().isEmpty());
}

// The header with the company code in four digits and the last search's period, an entry record
// of 115 columns, continuations for the pieces that hold more than blanks, the trailer's count,
// blanks and credit total.
TEST_F(GridWriters, FortesRecords)
{
    add("001", "D", "05/03/2024", "1.234,50", "1234", "1.1.01.001", "HISTORICO DE 20 CARA");
    add("001", "C", "05/03/2024", "0,25", "5678", "2.1.01.001", QString(40, QLatin1Char('a')) + QStringLiteral("bcdef"));
    add("003", "C", "06/03/2024", "1.234,25", "", "",
        QString(40, QLatin1Char('c')) + QString(40, QLatin1Char(' ')) + QStringLiteral("d,e,f"));
    subtotal();
    fillGrid();
    run.caminho = exportFolder() + QStringLiteral("Movimento010324.ct");
    run.empresaContabil = QStringLiteral(" 12 ");
    run.totalCredito = QStringLiteral("1.234,50");
    ExportarLayoutFortes(run);
    expectGolden(written(), QStringLiteral("fortes_file.ct"));
    EXPECT_TRUE(written().startsWith("05AC        QUIVRA    00122024030120240331 MOVIMENTO 20240301 a 20240331\r\n"));
    EXPECT_TRUE(written().contains("\r\n97    ")); // five records and the header and trailer
    for (const QByteArray &line : written().split('\n')) {
        if (line.startsWith("10050")) {
            EXPECT_EQ(line.size(), 116) << line.constData(); // 115 columns and the CR
        }
    }
    // The row without analytic account: warning and question, then the inconsistency message.
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], msgContinuarContasZeradas());
    EXPECT_EQ(texts[2], zembravelClosingMessage(true));
    EXPECT_EQ(lockedBranches(), (QStringList{"1", "3"}));
}

// A continuation piece gets its record when, as cut from the history, it holds anything but
// blanks, even when its clean-up leaves nothing of it.
TEST_F(GridWriters, FortesContinuationOfAPieceThatIsNotBlank)
{
    struct Case {
        const char *name;
        QString tail;          // the history after its first forty characters
        int continuations;
    };
    const Case cases[] = {
        {"commas only", QStringLiteral(",,,,"), 1},
        {"ordinal marks only", QStringLiteral("\u00AA\u00BA"), 1},
        {"blanks only", QString(40, QLatin1Char(' ')), 0},
        {"blank piece then text", QString(40, QLatin1Char(' ')) + QStringLiteral("x"), 1},
    };
    run.empresaContabil = QStringLiteral("12");
    run.totalCredito = QStringLiteral("1,00");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mRows.clear();
        add("001", "C", "05/03/2024", "1,00", "1", "1.1", QString(40, QLatin1Char('a')) + c.tail);
        fillGrid();
        ExportarLayoutFortes(run);
        int continuations = 0;
        for (const QByteArray &line : written().split('\n'))
            continuations += line.startsWith("10051") ? 1 : 0;
        EXPECT_EQ(continuations, c.continuations);
        EXPECT_TRUE(written().contains("\r\n9" + QByteArray::number(3 + c.continuations) + ' '));
    }
}

TEST_F(GridWriters, FortesEmptyGridHasHeaderAndTrailer)
{
    fillGrid();
    run.empresaContabil = QStringLiteral("12");
    run.totalCredito = QStringLiteral("0,00");
    ExportarLayoutFortes(run);
    const QList<QByteArray> lines = written().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // A row count of 1 (the heading) leaves eight blanks.
    EXPECT_EQ(lines[1], QByteArray("92") + QByteArray(8, ' ') + QByteArray(13, ' ') + " 0\r");
}

// The pipe-delimited and FORTES writers lock the branches of the file they close, not those that
// earlier exports of the window recorded; with nothing written they lock nothing.
TEST_F(GridWriters, LockOnlyTheBranchesOfTheFile)
{
    run.empresaContabil = QStringLiteral("12");
    for (const auto writer : {ExportarLayoutQuivra, ExportarLayoutFortes}) {
        db.exec({QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO")});
        datas.clear();
        filiais.clear();
        mRows.clear();
        mSubtotals.clear();
        add("001", "D", "05/03/2024", "1,00", "1", "1.1", "A");
        fillGrid();
        writer(run);
        EXPECT_EQ(lockedBranches(), QStringList{"1"});
        db.exec({QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO")});
        mRows.clear();
        add("002", "D", "05/03/2024", "1,00", "1", "1.1", "A");
        fillGrid();
        writer(run);
        EXPECT_EQ(filiais, (QStringList{"1", "2"}));
        EXPECT_EQ(lockedBranches(), QStringList{"2"});
        db.exec({QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO")});
        mRows.clear();
        subtotal();
        fillGrid();
        writer(run);
        EXPECT_TRUE(lockedBranches().isEmpty());
    }
}

} // namespace

namespace {

// The same rows as a grid that several threads may not read at once: its lines are written in one
// pass on the calling thread.
class OnePassCells final : public ReviewGridCells {
public:
    explicit OnePassCells(const QList<ReviewRow> &rows) : mRows(rows) {}
    int rowCount() const override { return mRows.rowCount(); }
    QString cell(int row, int col) const override { return mRows.cell(row, col); }

private:
    ReviewTableCells mRows;
};

using GridWriter = void (*)(LayoutRun &);

struct BlockCase {
    const char *name;
    GridWriter writer;
    bool fixedColumns; // refuses a value wider than its columns
};

class GridWriterBlocks : public LayoutRunFixture, public ::testing::WithParamInterface<BlockCase> {
protected:
    // A month of a few thousand rows, with day subtotals, cost centres, long and awkward
    // histories: more rows than one block formats.
    void fillMonth(int rows)
    {
        grid.clear();
        for (int i = 0; i < rows; ++i) {
            GridRow r = gridEntry(QStringLiteral("%1").arg(i / 300 % 7 + 1, 3, 10, QLatin1Char('0')),
                                  i % 2 ? QStringLiteral("C") : QStringLiteral("D"),
                                  QStringLiteral("%1/03/2024").arg(i * 28 / rows + 1, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("%1,%2").arg(i * 7 % 90000).arg(i % 100, 2, 10, QLatin1Char('0')),
                                  QString::number(1000 + i % 900), QStringLiteral("1.1.01.%1").arg(i % 97),
                                  QStringLiteral("PAGTO NF %1 | Fornecedor Ação, \"São João\" %2").arg(i).arg(QString(i % 150, QLatin1Char('x'))));
            // Now and then an earlier day again, and a row without analytic account (a warning).
            if (i % 777 == 776)
                r.set(ReviewCol::DataMov, QStringLiteral("01/03/2024"));
            if (i % 1000 == 999)
                r.set(ReviewCol::ContaContabil, QString());
            r.set(ReviewCol::CodFilialContab, QString::number(i % 40))
                .set(ReviewCol::ContaCentroCusto, QString::number(i % 300))
                .set(ReviewCol::VlrCentroCusto, i % 3 ? QStringLiteral("12,5") : QString())
                .set(ReviewCol::CodConta, QString::number(i % 11))
                .set(ReviewCol::DescricaoCentroCusto, QStringLiteral("LOJA | CENTRO"));
            grid << ReviewRow(r);
            if (i % 50 == 49)
                grid << subtotalRow(QStringLiteral("05/03/2024"), QStringLiteral("1.234,50"));
        }
    }

    // One run over `cells`: the file's bytes, the boxes shown, the window's collections after it.
    struct Outcome {
        QByteArray bytes;
        QStringList boxes, datas, filiais;
    };
    Outcome runOver(const ReviewGridCells &over)
    {
        boxes.clear();
        datas.clear();
        filiais.clear();
        QFile::remove(localFile(run.caminho));
        run.grid = &over;
        GetParam().writer(run);
        return {written(), boxes.texts(), datas, filiais};
    }
};

// Lines formatted in blocks on the thread pool are the bytes of one pass, with the same messages
// and the same dates and branches recorded, and so are those of the window's grid read as UTF-8;
// a value without room in a later block is refused with the same box, naming the same row, and
// keeps no file.
TEST_P(GridWriterBlocks, SameBytesAsOnePass)
{
    run.contaReduzida = true;
    run.semAvisoContaZerada = false;
    run.empresaContabil = QStringLiteral("12");
    run.totalCredito = QStringLiteral("1.234,50");
    fillMonth(6000);
    const Outcome blocks = runOver(cells);
    const OnePassCells onePass(grid);
    const Outcome single = runOver(onePass);
    EXPECT_GE(single.bytes.count("\r\n"), 6000);
    EXPECT_TRUE(blocks.bytes == single.bytes);
    EXPECT_EQ(blocks.boxes, single.boxes);
    EXPECT_EQ(blocks.datas, single.datas);
    EXPECT_EQ(blocks.filiais, single.filiais);
    // The window's own grid, whose cells are read as the UTF-8 it keeps them in.
    FlexGridModel model;
    model.setCols(ReviewCol::Count);
    model.setRows(1);
    for (const ReviewRow &r : grid)
        model.addRow(r.cells);
    const FlexGridCells window(model);
    const Outcome fromWindow = runOver(window);
    EXPECT_TRUE(fromWindow.bytes == single.bytes);
    EXPECT_EQ(fromWindow.boxes, single.boxes);
    EXPECT_EQ(fromWindow.datas, single.datas);
    EXPECT_EQ(fromWindow.filiais, single.filiais);

    if (!GetParam().fixedColumns)
        return;
    // Row 5,001 of the grid (below its heading) holds an account wider than every layout's columns.
    grid[5000].cells[ReviewCol::CntReduzida] = QStringLiteral("12345678901234567");
    grid[5000].cells[ReviewCol::ContaContabil] = QStringLiteral("1.1.01.001.000001");
    grid[5000].cells[ReviewCol::Valor] = QStringLiteral("1.000.000.000.000.000,00");
    const Outcome refusedBlocks = runOver(cells);
    const Outcome refusedSingle = runOver(onePass);
    EXPECT_EQ(refusedBlocks.bytes, QByteArray("<no file>"));
    EXPECT_FALSE(fileExists());
    EXPECT_EQ(refusedBlocks.boxes, refusedSingle.boxes);
    ASSERT_FALSE(refusedBlocks.boxes.isEmpty());
    EXPECT_TRUE(refusedBlocks.boxes.last().contains(QStringLiteral("na linha 5001 "))) << qPrintable(refusedBlocks.boxes.last());
    EXPECT_TRUE(refusedBlocks.datas.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Writers, GridWriterBlocks,
                         ::testing::Values(BlockCase{"Mm", ExportarLayoutMM, true},
                                           BlockCase{"Fortes", ExportarLayoutFortes, true},
                                           BlockCase{"Pipe", ExportarLayoutQuivra, false}),
                         [](const ::testing::TestParamInfo<BlockCase> &info) { return std::string(info.param.name); });

} // namespace
