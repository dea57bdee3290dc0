#pragma once
// Column widths measured in a view's own font, not in a fixed number of pixels a character.
#include <QString>
#include <Qt>
#include <vector>

class QFont;
class QHeaderView;
class QTableView;

// The header role under which a model gives a column's caption as laid out, blanks after it
// included: the blanks widen the column to its design width, which the shown caption leaves out.
constexpr int kDesignCaptionRole = Qt::UserRole + 0x4c0;

// Pixels a header section needs to show `text` whole in `font`: the text's width (in bold, as a
// header shows the sections of the selected cells) plus the header's margins on both sides and
// the grid line.
int headerSectionWidth(const QFont &font, const QString &text);

// The widths the columns take in `room` pixels, from the widths they need (`needed`, 0 for a
// hidden column) and the least each may have (its header's): when they fit, the room left goes
// to `stretchColumn` (-1: to none); when they do not, `stretchColumn` gives way first, then the
// widest columns narrow to a common width (short codes stay whole), so that the columns fill the
// visible width and none is scrolled out of view while the grid has room for the headers; when
// it has not, the columns keep the widths they need and the grid scrolls.
std::vector<int> fittedWidths(const std::vector<int> &needed, const std::vector<int> &least, int room, int stretchColumn);

// Fits the shown columns of `view` once, as keepColumnsFitted does, and returns the width they
// need before any room is handed out (a column's contents count up to `maxContentWidth` pixels).
int fitColumns(QTableView *view, int stretchColumn = -1, int maxContentWidth = 420);

// Keeps the shown columns of `view` fitted to its visible width (fittedWidths): each as wide as
// its header text (its design caption, when the model gives one) or the widest of its first
// cells, whichever is wider (hidden columns stay
// hidden); the room the viewport has left goes to `stretchColumn` (-1: to none), and when the
// viewport is narrower than the columns they narrow to it, none below its header. Refits after
// the model is reset, its data change or the view or its viewport is resized; a width the user
// drags stays until the next of these.
void keepColumnsFitted(QTableView *view, int stretchColumn = -1);
