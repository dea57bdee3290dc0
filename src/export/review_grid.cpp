/*
 * Prepares the export window's grids and fills the review grid from a search result. The setUp
 * functions write the header row, size each column to its header text, set alignments and give
 * hidden columns width 0. fillFromSource builds the rows through a ReviewTableBuilder whose sink
 * appends them straight to the grid. Entry rows are drawn from a shared ReviewRowSource, subtotals
 * hold their own text, and credit rows are painted afterwards. AmountInView watches the view's
 * viewport and narrows or widens the history column whenever the visible width changes. Redraw is
 * switched off around each bulk change of the model.
 */
#include "export/review_grid.h"

#include "export/review_source.h"
#include "platform/db/recordset.h"
#include "platform/ui/column_fit.h"

#include <QEvent>
#include <algorithm>

int reviewColumnWidthTwips(const QString &header, const QFont &font)
{
    return FlexGrid::pixelsToTwips(headerSectionWidth(font, header));
}

FlexGridModel::ColumnAlignment reviewGridAlignment(ColumnAlign align)
{
    switch (align) {
    case ColumnAlign::Left:
        return FlexGridModel::ColumnAlignment::Left;
    case ColumnAlign::Center:
        return FlexGridModel::ColumnAlignment::Center;
    case ColumnAlign::Right:
        return FlexGridModel::ColumnAlignment::Right;
    // Default falls through to General, which leaves the choice to the grid.
    case ColumnAlign::Default:
        break;
    }
    return FlexGridModel::ColumnAlignment::General;
}

void setUpReviewGrid(FlexGridModel &grid, const QFont &font)
{
    // The caller's redraw setting is restored at the end, so a setup inside a larger batch does
    // not trigger a repaint.
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    grid.setCols(ReviewCol::Count);
    if (grid.rows() < 2)
        grid.setRows(2);
    const QStringList headers = reviewHeaderTexts();
    for (int c = 0; c < ReviewCol::Count; ++c) {
        grid.setTextMatrix(0, c, headers.at(c));
        grid.setColWidth(c, reviewColumnWidthTwips(headers.at(c), font));
        grid.setColAlignment(c, reviewGridAlignment(reviewColumns()[size_t(c)].align));
    }
    // Applied after the header widths, so width 0 overrides them.
    for (int c : hiddenReviewColumns())
        grid.setColWidth(c, 0);
    grid.setRedraw(redraw);
}

void setUpDominioGrid(FlexGridModel &grid, const QFont &font)
{
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    const QStringList &captions = dominioGridCaptions();
    grid.setCols(int(captions.size()));
    if (grid.rows() < 2)
        grid.setRows(2);
    for (int c = 0; c < captions.size(); ++c) {
        grid.setTextMatrix(0, c, captions.at(c));
        grid.setColWidth(c, reviewColumnWidthTwips(captions.at(c), font));
    }
    for (int c : hiddenDominioColumns())
        grid.setColWidth(c, 0);
    grid.setRedraw(redraw);
}

// With others 600, design 300, least 80 and room 800, the width is min(300, 200) = 200. With room
// 650 it is min(300, 50) = 50, then raised to 80.
int fittedHistoryWidth(int others, int design, int least, int room)
{
    return std::max(least, std::min(design, room - others));
}

namespace {

class AmountInView : public QObject {
public:
    // Parented to the view, so it is deleted with it. It filters the viewport because that is the
    // part whose width changes when a scroll bar appears.
    explicit AmountInView(FlexGrid *view) : QObject(view), mView(view)
    {
        view->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mView->viewport() && event->type() == QEvent::Resize)
            fit();
        // Observes only: the resize still reaches the viewport.
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        FlexGridModel &grid = *mView->grid();
        // A grid with too few columns has no history or amount column to fit.
        if (grid.cols() <= ReviewCol::Valor)
            return;
        int others = 0;
        // The width taken by the columns up to the amount, apart from the history column itself,
        // in pixels.
        for (int c = 0; c <= ReviewCol::Valor; ++c)
            if (c != ReviewCol::Historico)
                others += FlexGrid::twipsToPixels(grid.colWidth(c));
        const QFont font = mView->font();
        const int design = FlexGrid::twipsToPixels(reviewColumnWidthTwips(reviewHeaderText(ReviewCol::Historico), font));
        const int least = headerSectionWidth(font, reviewHeaderText(ReviewCol::Historico).trimmed());
        const int width = fittedHistoryWidth(others, design, least, mView->viewport()->width());
        // Written only when the pixel width actually differs, so an unchanged resize leaves the
        // model alone.
        if (FlexGrid::twipsToPixels(grid.colWidth(ReviewCol::Historico)) != width)
            grid.setColWidth(ReviewCol::Historico, FlexGrid::pixelsToTwips(width));
    }

    FlexGrid *mView;
};

} // namespace

void keepAmountInView(FlexGrid *view)
{
    // Not kept anywhere: the view owns it through its parent.
    new AmountInView(view);
}

SearchRow searchRowAt(const Recordset &rs, int row)
{
    SearchRow values;
    const int count = qMin(rs.fieldCount(), int(SearchField::Count));
    values.reserve(SearchField::Count);
    for (int f = 0; f < count; ++f)
        values.append(rs.valueAt(row, f));
    // A result with fewer fields is padded with nulls, so callers can always index every field.
    while (values.size() < SearchField::Count)
        values.append(QVariant());
    return values;
}

namespace {

// The fill of both forms: every result row becomes a row the grid draws from `source` (no text
// of its own), between them the day subtotals as rows holding their text.
ReviewTable fillFromSource(FlexGridModel &grid, const std::shared_ptr<const ReviewRowSource> &source,
                           const RegionalSettings &regional)
{
    grid.setRedraw(false);
    // The header and one blank row, as the emptying leaves them.
    if (grid.rows() != 2 || grid.isSourceRow(1)) {
        grid.setRows(1);
        grid.setRows(2);
    }
    const int rows = source->rowCount();
    if (rows > 0)
        grid.setRowSource(source);
    QList<int> creditRows;
    ReviewTableBuilder builder(
        [&grid, &creditRows](ReviewRow &&row) {
            if (row.sourceRow >= 0)
                grid.addSourceRow(row.sourceRow);
            else
                grid.addRow(row.cells);
            if (row.creditHighlight)
                creditRows.append(grid.rows() - 2); // row 1 (the blank row) goes away below
        },
        regional);
    // An entry row per result row and at most as many day subtotals.
    grid.reserve(grid.rows() + 2 * rows);
    // Consecutive rows mostly share their date: its text is made once a run.
    QString dateText;
    for (int r = 0; r < rows; ++r) {
        // sameDate treats rows as equal when the result has no date field, so then only row 0's
        // date text is read.
        if (r == 0 || !source->sameDate(r, r - 1))
            dateText = source->cellText(r, ReviewCol::DataMov);
        builder.addSourceRow(r, dateText, source->amount(r), source->isCredit(r));
    }
    ReviewTable table = builder.finish();
    // When nothing was appended, the blank row stays, leaving the header and one empty row.
    if (grid.rows() > 2)
        grid.removeItem(1);
    // Credit rows, painted through the model: every cell of the row takes the credit colour.
    const QColor credit = creditRowColor();
    const int lastCol = grid.cols() - 1;
    for (int r : creditRows)
        grid.fillBackColor(r, 0, r, lastCol, credit);
    // The current cell moves to the last credit row's last column.
    if (!creditRows.isEmpty()) {
        grid.setRow(creditRows.last());
        grid.setCol(lastCol);
    }
    grid.setRedraw(true);
    return table;
}

} // namespace

ReviewTable fillReviewGrid(FlexGridModel &grid, const Recordset &rs, const RegionalSettings &regional)
{
    return fillFromSource(grid, std::make_shared<ReviewRowSource>(rs, ReviewRowSource::byPosition(rs), regional),
                          regional);
}

ReviewTable fillReviewGridByName(FlexGridModel &grid, const Recordset &rs, const RegionalSettings &regional)
{
    return fillFromSource(grid, std::make_shared<ReviewRowSource>(rs, ReviewRowSource::byName(rs), regional),
                          regional);
}

// Paints from the texts already in the grid, unlike the fill, which records credit rows as it
// appends them.
void DestacarLancamentosCredito(FlexGridModel &grid)
{
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    const QColor credit = creditRowColor();
    const int rows = grid.rows();
    const int lastCol = grid.cols() - 1;
    int lastCredit = -1;
    for (int r = 0; r < rows; ++r) {
        // A credit needs a cell exactly one byte long and equal to "C". Longer texts such as "CR"
        // are left unpainted.
        if (grid.cellByteLength(r, ReviewCol::Transa) != 1 || grid.textMatrix(r, ReviewCol::Transa) != QLatin1String("C"))
            continue;
        grid.fillBackColor(r, 0, r, lastCol, credit);
        lastCredit = r;
    }
    if (lastCredit >= 0) {
        grid.setRow(lastCredit);
        grid.setCol(lastCol);
    }
    grid.setRedraw(redraw);
}
