#include "platform/core/run_time_error.h"
#include "platform/ui/flex_grid.h"
#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>


TEST(FlexGridModel, TextMatrixKeepsEachCellApartWhateverItsLength)
{
    FlexGridModel grid;
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cols(), 2);
    grid.setCols(4);
    grid.setRows(3);
    grid.setTextMatrix(0, 0, QStringLiteral("Filial"));
    grid.setTextMatrix(1, 2, QStringLiteral("Ação São João"));
    grid.setTextMatrix(1, 0, QStringLiteral("1"));
    grid.setTextMatrix(1, 3, QStringLiteral("x"));
    grid.setTextMatrix(1, 2, QStringLiteral("longer text than before \t with a tab"));
    grid.setTextMatrix(1, 3, QString());
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("Filial"));
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("longer text than before \t with a tab"));
    EXPECT_EQ(grid.textMatrix(1, 3), QString());
    EXPECT_EQ(grid.textMatrix(2, 3), QString());
    EXPECT_EQ(grid.cellByteLength(1, 0), 1);

    QString out = QStringLiteral(">");
    grid.setTextMatrix(2, 1, QStringLiteral("Mês €"));
    grid.appendCellText(out, 2, 1);
    grid.appendCellText(out, 1, 0);
    EXPECT_EQ(out, QStringLiteral(">Mês €1"));
    // The same cells as their UTF-8 bytes, without a copy; empty cells (also beyond the last
    // stored cell of a row) are empty views, and a bad position raises as textMatrix does.
    EXPECT_EQ(grid.cellBytes(2, 1), QByteArrayView("M\xC3\xAAs \xE2\x82\xAC"));
    EXPECT_EQ(grid.cellBytes(1, 2), QByteArrayView("longer text than before \t with a tab"));
    EXPECT_TRUE(grid.cellBytes(1, 1).isEmpty());
    EXPECT_TRUE(grid.cellBytes(1, 3).isEmpty());
    EXPECT_TRUE(grid.cellBytes(2, 3).isEmpty());
    EXPECT_ANY_THROW(grid.cellBytes(1, 4));

    // Shrinking the columns drops their cells; growing again brings empty ones.
    grid.setCols(2);
    grid.setCols(4);
    EXPECT_EQ(grid.textMatrix(1, 2), QString());
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("1"));
}

TEST(FlexGridModel, AddItemSplitsAtTabsInsertsAndRemovesRows)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.addItem(QStringLiteral("a\tb\tc\textra"));
    grid.addItem(QStringLiteral("\t\tz"));
    grid.addItem(QStringLiteral("first"), 1);
    ASSERT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("first"));
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
    EXPECT_EQ(grid.textMatrix(2, 0), QString());   // the blank row 1 moved down
    EXPECT_EQ(grid.textMatrix(3, 2), QStringLiteral("c"));
    EXPECT_EQ(grid.textMatrix(4, 0), QString());
    EXPECT_EQ(grid.textMatrix(4, 2), QStringLiteral("z"));
    grid.addRow({QStringLiteral("p"), QStringLiteral("q")});
    EXPECT_EQ(grid.textMatrix(5, 1), QStringLiteral("q"));

    grid.removeItem(2);
    EXPECT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("a"));
}

TEST(FlexGridModel, OutOfRangeAccessRaisesTheControlsErrors)
{
    FlexGridModel grid;
    EXPECT_EQ(errorNumberOf([&] { grid.textMatrix(2, 0); }), 381);
    EXPECT_EQ(errorNumberOf([&] { grid.setTextMatrix(0, 2, QStringLiteral("x")); }), 381);
    EXPECT_EQ(errorNumberOf([&] { grid.setRow(5); }), 381);
    EXPECT_EQ(errorNumberOf([&] { grid.setRows(0); }), 380);
    EXPECT_EQ(errorNumberOf([&] { grid.removeItem(0); }), 381);
    EXPECT_EQ(errorNumberOf([&] { grid.removeItem(1); }), 30015);   // the last non-fixed row stays
}

TEST(FlexGridModel, ColumnWidthBelowOneHidesAndMinusOneRestoresDefault)
{
    FlexGridModel grid;
    grid.setCols(3);
    EXPECT_EQ(grid.colWidth(1), FlexGridModel::DefaultColWidth);
    grid.setColWidth(1, 0);
    EXPECT_TRUE(grid.isColumnHidden(1));
    grid.setColWidth(1, -5);
    EXPECT_TRUE(grid.isColumnHidden(1));
    grid.setColWidth(1, -1);
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.colWidth(1), FlexGridModel::DefaultColWidth);
}

TEST(FlexGridModel, CellFormattingIsPerCellAndShownThroughTheModelRoles)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setRows(4);
    EXPECT_EQ(grid.backColor(2, 1), QColor(255, 255, 255));
    EXPECT_EQ(grid.foreColor(2, 1), QColor(0, 0, 0));
    EXPECT_FALSE(grid.fontBold(2, 1));

    grid.setRow(2);
    grid.setCol(1);
    grid.setCellBackColor(QColor(255, 255, 192));
    grid.setCellFontBold(true);
    grid.setCellForeColor(QColor(200, 0, 0));
    EXPECT_EQ(grid.cellBackColor(), QColor(255, 255, 192));
    EXPECT_TRUE(grid.cellFontBold());
    EXPECT_EQ(grid.backColor(2, 0), QColor(255, 255, 255));
    EXPECT_EQ(grid.backColor(1, 1), QColor(255, 255, 255));

    grid.fillBackColor(3, 0, 3, 2, QColor(10, 20, 30));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid.backColor(3, c), QColor(10, 20, 30));

    const QModelIndex painted = grid.index(1, 1);   // grid row 2
    EXPECT_EQ(painted.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 192));
    EXPECT_EQ(painted.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
    EXPECT_TRUE(painted.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid.index(0, 0).data(Qt::BackgroundRole).isValid());

    // Growing the columns after painting keeps the painted cells and leaves new ones plain.
    grid.setCols(5);
    EXPECT_EQ(grid.backColor(2, 1), QColor(255, 255, 192));
    EXPECT_EQ(grid.backColor(2, 4), QColor(255, 255, 255));
    grid.setBackColor(2, 4, QColor(1, 2, 3));
    EXPECT_EQ(grid.backColor(2, 4), QColor(1, 2, 3));
    EXPECT_EQ(grid.backColor(2, 1), QColor(255, 255, 192));
}

TEST(FlexGridModel, RowDataAndHeaderRowAsQtModel)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.setTextMatrix(0, 1, QStringLiteral("Valor"));
    grid.addItem(QStringLiteral("x\t10,00"));
    grid.setRowData(2, 1);
    EXPECT_EQ(grid.rowData(2), 1);
    EXPECT_EQ(grid.rowData(1), 0);
    EXPECT_EQ(grid.rowCount(), 2);   // rows 1 and 2; row 0 is the header
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Valor"));
    EXPECT_EQ(grid.index(1, 1).data().toString(), QStringLiteral("10,00"));
}

TEST(FlexGridModel, ModelStaysConsistentUnderTheTesterThroughEveryChange)
{
    FlexGridModel grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setCols(5);
    grid.setRows(10);
    grid.setTextMatrix(3, 2, QStringLiteral("x"));
    grid.addItem(QStringLiteral("a\tb"));
    grid.addItem(QStringLiteral("c"), 1);
    grid.removeItem(4);
    grid.setRedraw(false);
    for (int i = 0; i < 100; ++i)
        grid.addItem(QStringLiteral("row\t%1").arg(i));
    grid.setBackColor(5, 1, Qt::red);
    grid.setRedraw(true);
    grid.setCols(3);
    grid.setRows(2);
    grid.fillBackColor(1, 0, 1, 2, Qt::blue);
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST(FlexGridModel, RedrawOffReplacesPerRowNotificationsByOneReset)
{
    FlexGridModel grid;
    grid.setCols(3);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);

    grid.setRedraw(false);
    for (int i = 0; i < 500; ++i)
        grid.addItem(QStringLiteral("%1\tC").arg(i));
    EXPECT_EQ(reset.count(), 0);
    grid.setRedraw(true);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(grid.rowCount(), 501);

    // Painting only, with redraw off: one repaint of everything, no reset.
    grid.setRedraw(false);
    for (int r = 1; r < grid.rows(); ++r)
        grid.setBackColor(r, 0, Qt::yellow);
    grid.setRedraw(true);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    grid.addItem(QStringLiteral("last"));
    EXPECT_EQ(inserted.count(), 1);
}

TEST(FlexGrid, ViewHidesZeroWidthColumnsAndFollowsTheCurrentCell)
{
    FlexGrid view;
    FlexGridModel &grid = *view.grid();
    grid.setCols(4);
    grid.setColWidth(2, 0);
    grid.addItem(QStringLiteral("a\tb\tc\td"));
    view.resize(400, 200);
    view.show();
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_FALSE(view.isColumnHidden(1));
    EXPECT_EQ(view.columnWidth(1), FlexGridModel::DefaultColWidth / 15);
    grid.setColWidth(2, 1500);
    EXPECT_FALSE(view.isColumnHidden(2));
    EXPECT_EQ(view.columnWidth(2), 100);

    grid.setRow(2);
    grid.setCol(3);
    EXPECT_EQ(view.currentIndex(), grid.index(1, 3));

    view.setCurrentIndex(grid.index(0, 1));
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 1);

    const QRect cell = view.visualRect(grid.index(1, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 0);
}

// A row removed from a list the clerk has clicked in: the row the grid reads as current and the
// line the view shows as current stay one, whichever row goes (the list's empty first line, as a
// list filler drops it, the current line itself, a line above or below it).
TEST(FlexGrid, ARemovedRowNeverLeavesTheCurrentRowAndTheViewsApart)
{
    struct Case {
        const char *name;
        int clicked;  // the data row clicked first
        int removed;
        QString currentText;  // the current line's first cell after the removal
    };
    const QList<Case> cases{
        {"TheCurrentLine", 1, 1, QStringLiteral("b")},
        {"ALineAboveTheCurrent", 3, 1, QStringLiteral("c")},
        {"ALineBelowTheCurrent", 2, 3, QStringLiteral("b")},
        {"TheCurrentLastLine", 4, 4, QStringLiteral("c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid view;
        FlexGridModel &grid = *view.grid();
        grid.setCols(2);
        grid.setRows(2);
        for (const char *text : {"a", "b", "c", "d"})
            grid.addItem(QString::fromLatin1(text) + QStringLiteral("\tx"));
        grid.removeItem(1);  // the empty first line
        view.resize(300, 200);
        view.show();
        const QRect cell = view.visualRect(grid.index(c.clicked - 1, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(grid.row(), c.clicked);

        grid.removeItem(c.removed);
        ASSERT_TRUE(view.currentIndex().isValid());
        EXPECT_EQ(view.currentIndex().row() + 1, grid.row());
        EXPECT_EQ(grid.textMatrix(grid.row(), 0), c.currentText);
        EXPECT_EQ(view.currentIndex().data().toString(), c.currentText);
    }
}

// The rows live in blocks shared by the whole grid: rewritten and removed rows leave waste that
// is compacted away, rows move in the row table. Random edits are checked against a plain matrix
// of texts and colours after every step that can move or compact the rows.
namespace {
// A row source over a table of texts, as a search's rows would be: row r's cells are
// texts[r]; it counts the rows it formats.
class TableSource final : public FlexGridRowSource {
public:
    explicit TableSource(std::vector<QStringList> texts) : mTexts(std::move(texts)) {}
    int rowCount() const override { return int(mTexts.size()); }
    void formatRow(int row, FlexGridRowText &out) const override
    {
        ++mFormatted;
        for (const QString &cell : mTexts[size_t(row)]) {
            out.append(QStringView(cell));
            out.endCell();
        }
    }
    const QStringList &row(int r) const { return mTexts[size_t(r)]; }
    int formatted() const { return mFormatted; }

private:
    std::vector<QStringList> mTexts;
    mutable std::atomic<int> mFormatted{0};
};
} // namespace

// Every change the grid allows, at random, on stored rows and rows drawn from a source alike,
// against a plain matrix of texts.
TEST(FlexGridModel, RandomEditsKeepEveryCellAsAPlainMatrixWould)
{
    struct Shadow {
        std::vector<QStringList> text;   // [row][col]
        std::vector<std::vector<QRgb>> back;
        std::vector<qint32> data;
        int cols = 2;
    };
    FlexGridModel grid;
    Shadow s;
    s.text.assign(2, QStringList{QString(), QString()});
    s.back.assign(2, std::vector<QRgb>(2, 0xFFFFFFFF));
    s.data.assign(2, 0);

    quint32 seed = 12345;
    const auto next = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(bound));
    };
    const QString pieces[] = {QStringLiteral("VENDA A VISTA"), QStringLiteral("Ação"), QStringLiteral("€"),
                              QStringLiteral("1.234,56"), QString(), QStringLiteral("x")};
    const auto someText = [&] {
        QString t;
        const int parts = next(40);
        for (int i = 0; i < parts; ++i)
            t += pieces[next(6)];
        return t;
    };
    const auto check = [&](int step) {
        ASSERT_EQ(grid.rows(), int(s.text.size())) << "step " << step;
        ASSERT_EQ(grid.cols(), s.cols);
        for (int r = 0; r < grid.rows(); ++r) {
            ASSERT_EQ(grid.rowData(r), s.data[size_t(r)]) << "step " << step << " row " << r;
            for (int c = 0; c < s.cols; ++c) {
                const QString &want = s.text[size_t(r)][c];
                ASSERT_EQ(grid.textMatrix(r, c), want) << "step " << step << " cell " << r << "," << c;
                QString appended = QStringLiteral("|");
                grid.appendCellText(appended, r, c);
                ASSERT_EQ(appended, QLatin1Char('|') + want);
                ASSERT_EQ(QString::fromUtf8(grid.cellBytes(r, c)), want);
                ASSERT_EQ(grid.cellByteLength(r, c), int(want.toUtf8().size()));
                ASSERT_EQ(grid.backColor(r, c).rgb(), s.back[size_t(r)][size_t(c)]);
            }
        }
    };

    grid.setCols(6);
    s.cols = 6;
    for (auto &row : s.text)
        row = QStringList(6, QString());
    for (auto &row : s.back)
        row.assign(6, 0xFFFFFFFF);

    // Two sources of up to nine cells a row (some rows shorter than the grid, some longer).
    std::shared_ptr<TableSource> sources[2];
    for (auto &source : sources) {
        std::vector<QStringList> table;
        for (int r = 0; r < 50; ++r) {
            QStringList cells;
            const int count = next(10);
            for (int c = 0; c < count; ++c)
                cells << someText();
            table.push_back(cells);
        }
        source = std::make_shared<TableSource>(std::move(table));
    }
    int currentSource = 0;
    int drawnRows = 0;

    for (int step = 0; step < 6000; ++step) {
        const int op = next(100);
        const int rows = int(s.text.size());
        if (op < 30) {   // append or insert a row
            QStringList cells;
            for (int c = 0; c < s.cols + 1; ++c)
                cells << someText();
            const int at = next(3) == 0 ? 1 + next(rows) : -1;
            const int pos = at < 0 ? rows : at;
            if (next(2))
                grid.addItem(cells.join(QLatin1Char('\t')), at);
            else
                grid.addRow(cells, at);
            cells = cells.mid(0, s.cols);
            s.text.insert(s.text.begin() + pos, cells);
            s.back.insert(s.back.begin() + pos, std::vector<QRgb>(size_t(s.cols), 0xFFFFFFFF));
            s.data.insert(s.data.begin() + pos, 0);
        } else if (op < 65) {   // rewrite a cell, the header included
            const int r = next(rows), c = next(s.cols);
            const QString t = someText();
            grid.setTextMatrix(r, c, t);
            s.text[size_t(r)][c] = t;
        } else if (op < 75 && rows > 2) {
            const int r = 1 + next(rows - 1);
            grid.removeItem(r);
            s.text.erase(s.text.begin() + r);
            s.back.erase(s.back.begin() + r);
            s.data.erase(s.data.begin() + r);
        } else if (op < 85) {   // paint a cell or a whole row
            const int r = next(rows);
            const QRgb colour = qRgb(next(4) * 60, 200, 10);
            if (next(2)) {
                const int c = next(s.cols);
                grid.setBackColor(r, c, QColor::fromRgb(colour));
                s.back[size_t(r)][size_t(c)] = colour;
            } else {
                grid.fillBackColor(r, 0, r, s.cols - 1, QColor::fromRgb(colour));
                s.back[size_t(r)].assign(size_t(s.cols), colour);
            }
        } else if (op < 92) {
            const int r = next(rows);
            grid.setRowData(r, step);
            s.data[size_t(r)] = step;
        } else if (op < 95) {   // fewer or more columns
            const int cols = 2 + next(6);
            grid.setCols(cols);
            for (auto &row : s.text)
                row = cols < s.cols ? row.mid(0, cols) : row + QStringList(cols - s.cols, QString());
            for (auto &row : s.back)
                row.resize(size_t(cols), 0xFFFFFFFF);
            s.cols = cols;
        } else if (op < 97) {   // cleared (as a new search does) or shortened
            const int keep = next(3) == 0 ? 1 : 1 + next(rows);
            grid.setRows(keep);
            grid.setRows(std::max(keep, 2));
            s.text.resize(size_t(keep));
            s.back.resize(size_t(keep));
            s.data.resize(size_t(keep));
            s.text.resize(size_t(std::max(keep, 2)), QStringList(s.cols, QString()));
            s.back.resize(size_t(std::max(keep, 2)), std::vector<QRgb>(size_t(s.cols), 0xFFFFFFFF));
            s.data.resize(size_t(std::max(keep, 2)), 0);
        } else if (op < 98) {   // another source: the drawn rows keep their texts
            currentSource = 1 - currentSource;
            grid.setRowSource(sources[currentSource]);
        } else {   // append or insert a row drawn from the source
            if (grid.rowSource() != sources[currentSource])
                grid.setRowSource(sources[currentSource]);
            const int sourceRow = next(50);
            const int at = next(3) == 0 ? 1 + next(rows) : -1;
            const int pos = at < 0 ? rows : at;
            grid.addSourceRow(sourceRow, at);
            ++drawnRows;
            QStringList cells = sources[currentSource]->row(sourceRow).mid(0, s.cols);
            while (cells.size() < s.cols)
                cells << QString();
            s.text.insert(s.text.begin() + pos, cells);
            s.back.insert(s.back.begin() + pos, std::vector<QRgb>(size_t(s.cols), 0xFFFFFFFF));
            s.data.insert(s.data.begin() + pos, 0);
        }
        if (op >= 65 || step % 500 == 0) {
            ASSERT_NO_FATAL_FAILURE(check(step));
        }
    }
    ASSERT_NO_FATAL_FAILURE(check(-1));
    EXPECT_GT(drawnRows, 50);
}

namespace {
std::shared_ptr<TableSource> numberedSource(int rows, int cols)
{
    std::vector<QStringList> table;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << QStringLiteral("r%1 ação c%2").arg(r).arg(c);
        table.push_back(cells);
    }
    return std::make_shared<TableSource>(std::move(table));
}

// A grid of `cols` columns whose rows 2 on are drawn from a numbered source of `rows` rows.
std::shared_ptr<TableSource> fillDrawn(FlexGridModel &grid, int rows, int cols)
{
    grid.setCols(cols);
    const auto source = numberedSource(rows, cols);
    grid.setRowSource(source);
    for (int r = 0; r < rows; ++r)
        grid.addSourceRow(r);
    return source;
}
} // namespace

// A reader may keep the views of a few drawn rows at once (a row and the next); what others read
// meanwhile (the view painting, a copy, textMatrix) does not cut them short, and a row read again
// is not formatted again.
TEST(FlexGridModel, ViewsOfDrawnRowsHoldForAFewRowsWhateverElseIsRead)
{
    FlexGridModel grid;
    const auto source = fillDrawn(grid, 20, 3);
    const QByteArrayView first = grid.cellBytes(2, 0);
    const QByteArrayView firstLast = grid.cellBytes(2, 2);
    for (int r = 3; r < 2 + FlexGridModel::kFormattedRowsKept; ++r)
        EXPECT_EQ(QString::fromUtf8(grid.cellBytes(r, 1)), source->row(r - 2).at(1));
    const int formatted = source->formatted();
    for (int r = 1; r < grid.rows(); ++r) {
        for (int c = 0; c < 3; ++c) {
            QString copy;
            grid.appendCellText(copy, r, c);
            EXPECT_EQ(copy, grid.textMatrix(r, c));
            EXPECT_EQ(grid.data(grid.index(r - 1, c), Qt::DisplayRole).toString(), copy);
            grid.data(grid.index(r - 1, c), Qt::TextAlignmentRole);
        }
    }
    EXPECT_EQ(QString::fromUtf8(first), source->row(0).at(0));
    EXPECT_EQ(QString::fromUtf8(firstLast), source->row(0).at(2));
    // Each other cell formatted once for its copy, its text and its roles.
    EXPECT_LE(source->formatted() - formatted, 3 * 20);
    // A kept cell is read again without formatting; more cells of a kept row leave the views of
    // its other cells as they are.
    const int before = source->formatted();
    EXPECT_EQ(grid.cellBytes(2, 0).data(), first.data());
    EXPECT_EQ(source->formatted(), before);
    EXPECT_EQ(QString::fromUtf8(grid.cellBytes(2, 1)), source->row(0).at(1));
    EXPECT_EQ(QString::fromUtf8(first), source->row(0).at(0));
    EXPECT_EQ(QString::fromUtf8(firstLast), source->row(0).at(2));
}

// The writers read the grid's cells on several threads at once: every thread reads every drawn
// row's bytes as they are.
TEST(FlexGridModel, DrawnRowsReadTheSameOnSeveralThreadsAtOnce)
{
    FlexGridModel grid;
    const auto source = fillDrawn(grid, 3000, 4);
    grid.addRow({QStringLiteral("subtotal"), QString(), QStringLiteral("9,99")});
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 2 + t; r < grid.rows(); r += 1 + t % 3) {
                const bool stored = r == grid.rows() - 1;
                for (int c = 0; c < 4; ++c) {
                    const QByteArrayView bytes = grid.cellBytes(r, c);
                    const QString want = stored ? QStringList{QStringLiteral("subtotal"), QString(),
                                                              QStringLiteral("9,99"), QString()}
                                                      .at(c)
                                                : source->row(r - 2).at(c);
                    if (QString::fromUtf8(bytes) != want)
                        ++wrong;
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Writing a cell of a drawn row gives the row its text first; the model shares the source only
// while a row is drawn from it, and a source's rows are named within it.
TEST(FlexGridModel, DrawnRowTakesItsTextWhenWrittenAndTheSourceGoesWithItsLastRow)
{
    FlexGridModel grid;
    grid.setCols(3);
    auto source = numberedSource(5, 2);
    const std::weak_ptr<TableSource> watch = source;
    EXPECT_EQ(errorNumberOf([&] { grid.addSourceRow(0); }), 381); // no source yet
    grid.setRowSource(source);
    source.reset();
    EXPECT_EQ(errorNumberOf([&] { grid.addSourceRow(5); }), 381);
    for (int r = 0; r < 5; ++r)
        grid.addSourceRow(r);
    grid.fillBackColor(3, 0, 3, 2, Qt::yellow);
    grid.setRowData(3, 7);

    grid.setTextMatrix(3, 1, QStringLiteral("novo"));
    EXPECT_FALSE(grid.isSourceRow(3));
    EXPECT_EQ(grid.textMatrix(3, 0), QStringLiteral("r1 ação c0"));
    EXPECT_EQ(grid.textMatrix(3, 1), QStringLiteral("novo"));
    EXPECT_EQ(grid.textMatrix(3, 2), QString());
    EXPECT_EQ(grid.backColor(3, 2), QColor(Qt::yellow));
    EXPECT_EQ(grid.rowData(3), 7);
    EXPECT_EQ(grid.sourceRowCount(), 4);
    // The same text written again leaves a drawn row drawn.
    grid.setTextMatrix(4, 0, QStringLiteral("r2 ação c0"));
    EXPECT_TRUE(grid.isSourceRow(4));

    grid.removeItem(2);
    EXPECT_FALSE(watch.expired());
    grid.setRows(4); // the header, the blank row, the written row and one drawn row
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(grid.isSourceRow(3));
    EXPECT_EQ(grid.textMatrix(2, 1), QStringLiteral("novo"));
    grid.setRows(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(grid.rowSource(), nullptr);

    // Another source's row 0 is not the former's row 0, though a thread formatted that last.
    const auto other = numberedSource(1, 1);
    grid.setRowSource(other);
    grid.addSourceRow(0);
    EXPECT_EQ(QString::fromUtf8(grid.cellBytes(1, 0)), QStringLiteral("r0 ação c0"));
    EXPECT_EQ(grid.textMatrix(1, 1), QString());
}

// Rewriting cells over and over leaves waste behind each time; the grid compacts it, so its
// storage stays near what the live texts need however long a window keeps editing it.
TEST(FlexGridModel, RepeatedRewritesAndRefillsKeepStorageBounded)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setRows(50);
    const QString text(200, QLatin1Char('a'));
    for (int round = 0; round < 2000; ++round)
        for (int r = 1; r < 50; r += 7)
            grid.setTextMatrix(r, round % 3, text + QString::number(round));
    EXPECT_LT(grid.storageBytes(), 2 * 1024 * 1024);
    EXPECT_EQ(grid.textMatrix(43, 1999 % 3), text + QStringLiteral("1999"));
    EXPECT_EQ(grid.textMatrix(43, 1998 % 3), text + QStringLiteral("1998"));

    // A large grid cleared and filled again (each search of the review window) takes about the
    // same room as the first fill: the cleared rows' room is taken again, not added to.
    grid.setCols(31);
    qint64 firstFill = 0;
    for (int fill = 0; fill < 3; ++fill) {
        grid.setRedraw(false);
        grid.setRows(1);
        grid.setRows(2);
        for (int i = 0; i < 120000; ++i)
            grid.addItem(QStringLiteral("%1\tC\tVENDA A VISTA\t%2").arg(i).arg(fill));
        grid.removeItem(1);
        grid.setRedraw(true);
        ASSERT_EQ(grid.rows(), 120001);
        EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("0"));
        EXPECT_EQ(grid.textMatrix(120000, 0), QStringLiteral("119999"));
        EXPECT_EQ(grid.textMatrix(60000, 3), QString::number(fill));
        if (fill == 0)
            firstFill = grid.storageBytes();
        else
            EXPECT_LT(grid.storageBytes(), firstFill + firstFill / 10);
    }
}

TEST(FlexGridModel, ColumnAlignmentGeneralPutsNumbersRightAndTextsLeft)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setRows(3);
    grid.setTextMatrix(1, 0, QStringLiteral("1.234,50"));
    grid.setTextMatrix(2, 0, QStringLiteral("LOJA 1"));
    grid.setTextMatrix(1, 1, QStringLiteral("1.234,50"));
    grid.setColAlignment(1, FlexGridModel::ColumnAlignment::Center);
    grid.setColAlignment(2, FlexGridModel::ColumnAlignment::Right);
    const auto alignment = [&](int row, int col) {
        return grid.data(grid.index(row - 1, col), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(grid.colAlignment(0), FlexGridModel::ColumnAlignment::General);
    EXPECT_EQ(alignment(1, 0), Qt::AlignRight);
    EXPECT_EQ(alignment(2, 0), Qt::AlignLeft);
    EXPECT_EQ(alignment(1, 1), Qt::AlignHCenter);
    EXPECT_EQ(alignment(2, 2), Qt::AlignRight);
    EXPECT_EQ(errorNumberOf([&] { grid.setColAlignment(3, FlexGridModel::ColumnAlignment::Left); }), 381);
}

TEST(FlexGridModel, FormatStringSetsColumnsCaptionsAlignmentAndWidths)
{
    FlexGridModel grid;
    grid.setRows(3);
    grid.setTextMatrix(1, 0, QStringLiteral("kept"));
    grid.setFormatString(QStringLiteral("> Código   |< Nome  |^Meio|Cidade "),
                         [](const QString &caption) { return int(caption.size()) * 100; });
    ASSERT_EQ(grid.cols(), 4);
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("kept"));
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral(" Código   "));
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral(" Nome  "));
    EXPECT_EQ(grid.textMatrix(0, 3), QStringLiteral("Cidade "));
    EXPECT_EQ(grid.colAlignment(0), FlexGridModel::ColumnAlignment::Right);
    EXPECT_EQ(grid.colAlignment(1), FlexGridModel::ColumnAlignment::Left);
    EXPECT_EQ(grid.colAlignment(2), FlexGridModel::ColumnAlignment::Center);
    EXPECT_EQ(grid.colAlignment(3), FlexGridModel::ColumnAlignment::General);
    EXPECT_EQ(grid.colWidth(0), 1000);
    EXPECT_EQ(grid.colWidth(1), 700);
    EXPECT_EQ(grid.colWidth(3), 700);

    // The view measures captions in its font: the padded caption is the wider column.
    FlexGrid view;
    view.setFormatString(QStringLiteral(">A|>A          "));
    EXPECT_LT(view.grid()->colWidth(0), view.grid()->colWidth(1));
}

TEST(FlexGridModel, GenericSortIsStableAndComparesNumbersAsNumbers)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.setRows(1);
    const QStringList keys{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("beta"), QStringLiteral("1.000,5"),
                           QStringLiteral("Alfa"), QStringLiteral("9"), QString()};
    for (int i = 0; i < keys.size(); ++i)
        grid.addRow({keys[i], QString::number(i)});
    grid.setForeColor(2, 1, Qt::red); // row of "9" (#1) keeps its colour through the sort
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto column = [&](int col) {
        QStringList out;
        for (int r = 1; r < grid.rows(); ++r)
            out << grid.textMatrix(r, col);
        return out.join(QLatin1Char(' '));
    };
    grid.sortGeneric(0, true);
    // An empty cell is a text, and texts compare as texts with numbers (digits before letters).
    EXPECT_EQ(column(1), QStringLiteral("6 1 5 0 3 4 2"));
    EXPECT_EQ(grid.foreColor(2, 1), QColor(Qt::red));
    grid.sortGeneric(0, false);
    EXPECT_EQ(column(1), QStringLiteral("2 4 3 0 1 5 6"));
    EXPECT_LT(FlexGridModel::compareGeneric(QStringLiteral("9"), QStringLiteral("10")), 0);
    EXPECT_GT(FlexGridModel::compareGeneric(QStringLiteral("9"), QStringLiteral("10A")), 0);
    EXPECT_EQ(errorNumberOf([&] { grid.sortGeneric(2, true); }), 381);
}
