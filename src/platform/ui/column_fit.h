#pragma once
// Column widths measured in a view's own font, not in a fixed number of pixels a character.
#include <QString>

class QFont;
class QHeaderView;
class QTableView;

// Pixels a header section needs to show `text` whole in `font`: the text's width (in bold, as a
// header shows the sections of the selected cells) plus the header's margins on both sides and
// the grid line.
int headerSectionWidth(const QFont &font, const QString &text);

// Fits the shown columns of `view` once, as keepColumnsFitted does, and returns the width they
// need before any room is handed out (a column's contents count up to `maxContentWidth` pixels).
int fitColumns(QTableView *view, int stretchColumn = -1, int maxContentWidth = 420);

// Keeps the shown columns of `view` fitted: each as wide as its header text or the widest of its
// first cells, whichever is wider (hidden columns stay hidden); the room the viewport has left
// goes to `stretchColumn` (-1: to none), so that a column of names is not cut while the grid has
// room. Refits after the model is reset, its data change or the view is resized; a width the
// user drags stays until the next of these.
void keepColumnsFitted(QTableView *view, int stretchColumn = -1);
