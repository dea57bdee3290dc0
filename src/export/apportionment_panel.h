#pragma once
// The look of the apportionment panel's grid MSHFlexGridCentroCusto: white background with dark
// blue text and header, the five captions each padded to its width in the grid's font, every
// column aligned as its caption says ("Despesa" and "Código" centred, "Conta" and "Centro de
// custo" left, "Valor" right), and the grid at least as wide as its columns, so that the panel
// shows every caption, code and amount whole.
#include <QColor>

class FlexGrid;

// The panel grid's text and header colour: red 0, green 0, blue 192.
inline QColor apportionmentTextColor() { return QColor(0, 0, 192); }

// Columns, header texts, widths, alignments and colours of the panel's grid; its rows are left
// as the header and one blank row.
void setUpApportionmentGrid(FlexGrid &grid);
