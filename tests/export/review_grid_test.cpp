#include "export/review_grid.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using Align = FlexGridModel::ColumnAlignment;

struct AlignmentCase {
    const char *name;
    int col;
    Align align;
};

class ReviewGridAlignment : public ::testing::TestWithParam<AlignmentCase> {};

// The header marks of the columns, applied to the grid: left, centre, right, or general (texts
// left, numbers right).
TEST_P(ReviewGridAlignment, ColumnTakesItsHeaderMark)
{
    FlexGridModel grid;
    setUpReviewGrid(grid);
    EXPECT_EQ(grid.colAlignment(GetParam().col), GetParam().align);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ReviewGridAlignment,
    ::testing::Values(AlignmentCase{"Filial", ReviewCol::Filial, Align::Left},
                      AlignmentCase{"Transa", ReviewCol::Transa, Align::Right},
                      AlignmentCase{"Operacao", ReviewCol::Operacao, Align::Left},
                      AlignmentCase{"DataMov", ReviewCol::DataMov, Align::Center},
                      AlignmentCase{"CntReduzida", ReviewCol::CntReduzida, Align::Left},
                      AlignmentCase{"Historico", ReviewCol::Historico, Align::Left},
                      AlignmentCase{"Valor", ReviewCol::Valor, Align::Right},
                      AlignmentCase{"CdLanc", ReviewCol::CdLanc, Align::Right},
                      AlignmentCase{"Movimento", ReviewCol::Movimento, Align::General},
                      AlignmentCase{"Procedure", ReviewCol::Procedure, Align::Left},
                      AlignmentCase{"NrDocumento", ReviewCol::NrDocumento, Align::General},
                      AlignmentCase{"CentroCusto", ReviewCol::CentroCusto, Align::General},
                      AlignmentCase{"DataGeracao", ReviewCol::DataGeracao, Align::General},
                      AlignmentCase{"TitParcelado", ReviewCol::TitParcelado, Align::General}),
    [](const ::testing::TestParamInfo<AlignmentCase> &info) { return std::string(info.param.name); });

// What the view is told for the cells of an entry row and a day subtotal: the marked columns
// whatever their text, the general ones by whether the text reads as a number.
TEST(ReviewGridAlignmentOfCells, MarkedAndGeneralColumns)
{
    FlexGridModel grid;
    setUpReviewGrid(grid);
    QStringList entry(ReviewCol::Count, QString());
    entry[ReviewCol::Filial] = QStringLiteral("001");
    entry[ReviewCol::Transa] = QStringLiteral("C");
    entry[ReviewCol::DataMov] = QStringLiteral("05/03/2026");
    entry[ReviewCol::CntReduzida] = QStringLiteral("15");
    entry[ReviewCol::Valor] = QStringLiteral("1.234,50");
    entry[ReviewCol::Movimento] = QStringLiteral("MOVIMENTO DE VENDAS");
    entry[ReviewCol::NrDocumento] = QStringLiteral("4711");
    entry[ReviewCol::CentroCusto] = QStringLiteral("Não");
    entry[ReviewCol::DataGeracao] = QStringLiteral("31/03/2026");
    entry[ReviewCol::TitParcelado] = QStringLiteral("0");
    grid.setRows(1);
    grid.addRow(entry);
    grid.addRow(daySubtotalCells(QStringLiteral("05/03/2026"), Money::fromUnits(1234 * Money::UnitsPerWhole)));

    const auto horizontal = [&](int modelRow, int col) {
        const QVariant value = grid.data(grid.index(modelRow, col), Qt::TextAlignmentRole);
        return Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    };
    struct Cell {
        int col;
        Qt::Alignment align;
    };
    const Cell entryCells[] = {
        {ReviewCol::Filial, Qt::AlignLeft},      {ReviewCol::Transa, Qt::AlignRight},
        {ReviewCol::DataMov, Qt::AlignHCenter},  {ReviewCol::CntReduzida, Qt::AlignLeft},
        {ReviewCol::Valor, Qt::AlignRight},      {ReviewCol::Movimento, Qt::AlignLeft},
        {ReviewCol::NrDocumento, Qt::AlignRight}, {ReviewCol::CentroCusto, Qt::AlignLeft},
        {ReviewCol::DataGeracao, Qt::AlignLeft}, {ReviewCol::TitParcelado, Qt::AlignRight},
    };
    for (const Cell &cell : entryCells)
        EXPECT_EQ(horizontal(0, cell.col), cell.align) << cell.col;
    // The subtotal's caption stays left and its amount right.
    EXPECT_EQ(horizontal(1, ReviewCol::Historico), Qt::AlignLeft);
    EXPECT_EQ(horizontal(1, ReviewCol::Valor), Qt::AlignRight);
}

} // namespace

namespace {

// Each shown column as wide as its header text in the grid's font, with the header's margins:
// wide enough to read it whole, and not much wider.
TEST(ReviewGridWidths, ColumnsFitTheirHeaderTextsInTheGridsFont)
{
    for (const int pointSize : {8, 11}) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QFont bold = font;
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        FlexGridModel grid;
        setUpReviewGrid(grid, font);
        for (int c = 0; c < grid.cols(); ++c) {
            if (grid.isColumnHidden(c))
                continue;
            const int text = metrics.horizontalAdvance(grid.textMatrix(0, c));
            const int width = FlexGrid::twipsToPixels(grid.colWidth(c));
            EXPECT_GE(width, text) << qPrintable(grid.textMatrix(0, c)) << " at " << pointSize << " pt";
            EXPECT_LE(width, text + 16) << qPrintable(grid.textMatrix(0, c)) << " at " << pointSize << " pt";
        }
    }
}

} // namespace
