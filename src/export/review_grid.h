#pragma once
// The review grid of the export window as a grid model: its 31 headed columns with the
// technical ones hidden, the second (never filled) grid, and the fill of a search result with
// its day subtotals, exact totals and credit rows painted. Works on the model only, so the fill
// runs and is measured without a display.
#include "export/review_fill.h"
#include "platform/ui/flex_grid.h"

#include <QFont>

class Recordset;

// Width in twips the grid gives a column headed `header`: the header text's width in the grid's
// font `font`, with the header's margins.
int reviewColumnWidthTwips(const QString &header, const QFont &font);

// The grid alignment of a column's header mark (Default: texts left, numbers right).
FlexGridModel::ColumnAlignment reviewGridAlignment(ColumnAlign align);

// Columns, header texts, widths (in the grid's font `font`) and alignments of Flex_Mov_Geral;
// the hidden technical columns get width 0.
void setUpReviewGrid(FlexGridModel &grid, const QFont &font = QFont());
// The same for the hidden grid Flex_Mov_Dominio (28 columns).
void setUpDominioGrid(FlexGridModel &grid, const QFont &font = QFont());

// The width in pixels of the history column that lets the columns up to the amount read whole in
// `room` pixels (the grid's visible width) when the other columns up to it take `others`: its
// design width `design` when they fit, narrower when they do not, never below `least` (its
// header's width).
int fittedHistoryWidth(int others, int design, int least, int room);

// Keeps the history column of `view` (a grid set up by setUpReviewGrid) as wide as
// fittedHistoryWidth gives for the view's visible width, whenever that width changes (a vertical
// scroll bar that comes with the rows narrows it).
void keepAmountInView(FlexGrid *view);

// The forty fields of the result's row `row` (0-based), in field order.
SearchRow searchRowAt(const Recordset &rs, int row);

// Fills the grid from every row of the search result: the grid holds its header and the blank
// row the emptying left; redraw stays off while rows are appended and credit rows painted, the
// blank row 1 is removed at the end. Gives the totals and their label texts (no rows in
// ReviewTable::rows). The entry rows are drawn from the result (ReviewRowSource), which the grid
// shares until they go: the caller may close, replace or delete `rs` meanwhile.
ReviewTable fillReviewGrid(FlexGridModel &grid, const Recordset &rs, const RegionalSettings &regional = Regional::current());
// The same from a result whose fields are found by name rather than by position (the temporary
// table's 35 columns): a field the result lacks (COD_INTERNO, LOTE, TIT_PARCELADO) shows empty.
ReviewTable fillReviewGridByName(FlexGridModel &grid, const Recordset &rs,
                                 const RegionalSettings &regional = Regional::current());

// Paints every row whose column 1 is exactly "C" with the credit colour (through the model, with
// redraw off), leaving the current cell on the last column of the last credit row.
void DestacarLancamentosCredito(FlexGridModel &grid);

inline QColor creditRowColor() { return QColor(CreditRowRed, CreditRowGreen, CreditRowBlue); }
