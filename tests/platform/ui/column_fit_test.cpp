// Columns fitted to their grid's visible width: the room left goes to the column of names; a
// grid narrower than its columns narrows the names first, then the widest columns, never a
// column below its header, so no column is scrolled out of view while the grid has room.
#include "platform/ui/column_fit.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>
#include <numeric>

namespace {

struct FitCase {
    const char *name;
    std::vector<int> needed;
    std::vector<int> least;
    int room;
    int stretch;
    std::vector<int> expected;
};

class FittedWidths : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedWidths, TakeTheRoom)
{
    const FitCase &c = GetParam();
    EXPECT_EQ(fittedWidths(c.needed, c.least, c.room, c.stretch), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedWidths,
    ::testing::Values(
        // Room to spare: the names' column takes it; without one, nothing changes.
        FitCase{"RoomToTheNames", {60, 200, 80}, {40, 60, 50}, 400, 1, {60, 260, 80}},
        FitCase{"RoomLeftWithoutNames", {60, 200, 80}, {40, 60, 50}, 400, -1, {60, 200, 80}},
        // Too narrow: the names give way first, down to what is too much.
        FitCase{"NamesGiveWay", {60, 200, 80}, {40, 60, 50}, 300, 1, {60, 160, 80}},
        // Names at their header, then the widest narrow to a common width; codes stay whole.
        FitCase{"WidestNarrow", {60, 200, 300, 80}, {40, 60, 70, 50}, 400, 1, {60, 60, 200, 80}},
        FitCase{"TwoWideShareTheCut", {60, 250, 250, 50}, {40, 60, 60, 40}, 410, -1, {60, 150, 150, 50}},
        // Hidden columns (0) stay hidden; no column below its header.
        FitCase{"HiddenStayHidden", {0, 300, 0, 100}, {0, 90, 0, 60}, 200, -1, {0, 100, 0, 100}},
        FitCase{"NeverBelowTheHeader", {100, 300}, {90, 95}, 200, -1, {100, 100}},
        // Not even the headers fit: the columns keep what they need and the grid scrolls.
        FitCase{"HeadersBeyondTheRoomScroll", {100, 100}, {90, 95}, 100, 0, {100, 100}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeepColumnsFitted, ColumnsFillTheVisibleWidthOfANarrowGrid)
{
    // A code, a long description, a short amount and a long name: 700 px and more in 400.
    QStandardItemModel model(3, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Conta Analítica"),
                                     QStringLiteral("Valor"), QStringLiteral("Centro de custo")});
    const QString longText(30, QLatin1Char('W'));
    for (int r = 0; r < 3; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("101")));
        model.setItem(r, 1, new QStandardItem(longText));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("1.234,56")));
        model.setItem(r, 3, new QStandardItem(longText));
    }
    QTableView view;
    view.setModel(&model);
    view.resize(400, 200);
    keepColumnsFitted(&view, 3);
    view.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    int total = 0;
    for (int c = 0; c < 4; ++c) {
        total += view.columnWidth(c);
        EXPECT_GE(view.columnWidth(c), headerSectionWidth(view.horizontalHeader()->font(),
                                                          model.headerData(c, Qt::Horizontal).toString()))
            << c;
    }
    EXPECT_LE(total, view.viewport()->width());
    // The short columns whole.
    const QFontMetrics metrics(view.font());
    EXPECT_GE(view.columnWidth(2), metrics.horizontalAdvance(QStringLiteral("1.234,56")));
    EXPECT_EQ(view.horizontalHeader()->sectionViewportPosition(3) + view.columnWidth(3) <= view.viewport()->width(), true);

    // Wider again: the names' column takes the room.
    view.resize(1400, 200);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_GE(view.columnWidth(3), metrics.horizontalAdvance(longText));
    EXPECT_GE(view.columnWidth(1), metrics.horizontalAdvance(longText));
}

} // namespace
