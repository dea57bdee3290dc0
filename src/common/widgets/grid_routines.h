#pragma once
// Shared routines of the windows' grids: sizing and binding the editable grids' arrays, their
// column value lists and pending edits, and, for the read-only flex grids, clearing, summing a
// column, alternate row colours and the copies to the clipboard.
//
// Each routine that takes a control has an overload on its model, which is what the routine
// works on; the clipboard texts are built by plain functions that need no display.
#include "platform/ui/array_grid.h"
#include "platform/ui/data_combo.h"
#include "platform/ui/flex_grid.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

// The in-memory array an editable grid shows: rows 1..n, columns 1..m.
using ArrayGrid = GridArray;

// ---- editable grid arrays --------------------------------------------------------------------

// Empties the array when `limpar` is non-zero, returns the grid's column count in `colunas`,
// sizes the array to rows 1..linhas and columns 1..colunas, binds it to the grid and sets the
// grid's appearance style 2.
void InicializaArrayGrid(ArrayGridModel &grade, ArrayGrid &matriz, qint32 linhas, qint16 &colunas, qint16 limpar);
void InicializaArrayGrid(EditableArrayGrid &grade, ArrayGrid &matriz, qint32 linhas, qint16 &colunas, qint16 limpar);

// One row of a column's value list: the stored value and the text shown for it.
struct GridValueRow {
    QVariant value;
    QVariant text;
};

// Gives grid column `coluna` the value list of `linhas` (steps 3 to 7 of CarregaValoresColunaGrid):
// the former list is replaced, shown as a drop-down combo that translates stored values into
// their texts, with the validation switch set to `modo`; `maxItens` above 5 sets the number of
// items the drop-down shows. An empty `linhas` leaves the former list in place.
void applyColumnValueList(ArrayGridModel &grade, qint16 coluna, const QList<GridValueRow> &linhas, bool modo,
                          qint16 maxItens);

class Recordset;

// Gives grid column `coluna` the value list of the rows of `rs` (when `usaRecordset` is -1; a
// recordset without rows raises error 3021) or of the query of campoValor and campoTexto (or
// `sqlPronto`); a query without rows leaves the former list. See applyColumnValueList.
void CarregaValoresColunaGrid(ArrayGridModel &grade, qint16 coluna, const QString &tabelas, const QString &criterio,
                              const QString &campoValor, const QString &campoTexto, bool modo,
                              const QString &ordem = QString(), const QString &sqlPronto = QString(),
                              const Recordset *rs = nullptr, qint16 usaRecordset = 0, qint16 maxItens = 0);
void CarregaValoresColunaGrid(EditableArrayGrid &grade, qint16 coluna, const QString &tabelas, const QString &criterio,
                              const QString &campoValor, const QString &campoTexto, bool modo,
                              const QString &ordem = QString(), const QString &sqlPronto = QString(),
                              const Recordset *rs = nullptr, qint16 usaRecordset = 0, qint16 maxItens = 0);

// Binds the drop-down to the rows of "Select campos From tabelas ..." and returns true; with no
// row it returns false and the drop-down stays without rows. With `selecionaPrimeiro` -1 the
// first column of the first row becomes the drop-down's text.
bool CarregaDataCombo(DataCombo &controle, const QString &tabelas, const QString &campos, const QString &criterio,
                      const QString &ordem, qint16 selecionaPrimeiro);

// Makes the grid commit the cell still being edited into its array. Errors are passed over.
void ConfirmaEdicaoGrid(EditableArrayGrid &grade);

// ---- read-only flex grids --------------------------------------------------------------------

// Colours of the alternate-row painting.
namespace GridColors {
inline QColor white() { return QColor(255, 255, 255); }
inline QColor lightBlue() { return QColor(226, 241, 248); }
inline QColor lightYellow() { return QColor(252, 244, 172); }
inline QColor keptGreen() { return QColor(0, 255, 0); }
inline QColor black() { return QColor(0, 0, 0); }
} // namespace GridColors

// The messages of the copies.
inline QString msgDadosCopiados() { return QStringLiteral("Os dados foram copiados para memória."); }
inline QString msgGridSemRegistros()
{
    return QStringLiteral("Grid não possui registros para serem copiados para a memória.");
}

// Empties every cell below the header and sets the row count to `linhas` (0 means 2).
void LimpaGrid(FlexGridModel &grade, qint16 linhas = 0);
void LimpaGrid(FlexGrid &grade, qint16 linhas = 0);

// Sums the regional numbers of column `coluna` over rows 1 to the last. With `modoFiltro` -1 only
// rows whose data value is 1 count; otherwise, when `valorFiltro` trimmed is not empty, only rows
// whose trimmed cell in `colunaFiltro` equals it.
double SomaColunaGrid(const FlexGridModel &grade, qint16 coluna, qint16 modoFiltro, const QString &valorFiltro,
                      qint16 colunaFiltro);
double SomaColunaGrid(const FlexGrid &grade, qint16 coluna, qint16 modoFiltro, const QString &valorFiltro,
                      qint16 colunaFiltro);

// Paints the rows from `linhaInicial` in alternating white and light blue (the last one light
// yellow and bold when `destacaUltima` is 1), keeping pure green cells; black text on request.
void ColoreLinhasGrid(FlexGridModel &grade, quint8 destacaUltima, qint16 linhaInicial, bool corFontePreta);
void ColoreLinhasGrid(FlexGrid &grade, quint8 destacaUltima, qint16 linhaInicial, bool corFontePreta);

// The clipboard text of a flex grid: every row from the header, tab after each taken cell but one
// of the grid's last column, CR LF after each row; hidden columns left out unless asked for.
// Empty when no cell outside column 0 holds text. `letEventsRun` is called between rows.
std::optional<QString> flexGridCopyText(const FlexGridModel &grade, bool incluiOcultas,
                                        const std::function<void()> &letEventsRun = {});

// Copies a flex grid to the clipboard, or warns when there is nothing to copy. The screen keeps
// painting during a long copy while the grid's window takes no input: what is clicked or typed
// into it meanwhile is dropped (the window is not disabled). The model's own road keeps the
// window of the grid that shows it from input (none for a model no grid shows).
void CopiaGridParaMemoria(const FlexGridModel &grade, bool incluiOcultas);
void CopiaGridParaMemoria(const FlexGrid &grade, bool incluiOcultas);
// The same with the caller's pause between rows. A copy that runs out of memory leaves the
// clipboard empty and raises run-time error 7.
void CopiaGridParaMemoria(const FlexGridModel &grade, bool incluiOcultas, const std::function<void()> &letEventsRun);

// The clipboard text of an array grid: a line of the column captions, then a line per array row,
// fields joined by tabs, CR LF after each line and one more LF after the lines built for the last
// array row; hidden columns left out unless asked for. Empty when no array row holds a value in
// its first column.
std::optional<QString> arrayGridCopyText(const ArrayGridModel &grade, const ArrayGrid &matriz, bool incluiOcultas,
                                         const std::function<void()> &letEventsRun = {});

// Commits the pending edit and copies an array grid to the clipboard, or warns when there is
// nothing to copy; the grid's window takes no input meanwhile, as in CopiaGridParaMemoria.
void CopiaTDBGridParaMemoria(EditableArrayGrid &grade, ArrayGrid &matriz, bool incluiOcultas);
void CopiaTDBGridParaMemoria(EditableArrayGrid &grade, ArrayGrid &matriz, bool incluiOcultas,
                             const std::function<void()> &letEventsRun);
