/*
 * Grid helpers for the windows: editable grids get their array sized and bound and their column
 * value lists filled, drop-downs get rows from a query, and read-only flex grids are cleared,
 * summed, striped and copied to the clipboard. Each overload taking a control forwards to the same
 * routine on the model its grid() returns. A copy runs from the control overload through
 * copyKeepingWindowPainted, which hands a paint step down as letEventsRun, to buildCopyText and a
 * text builder, then to putOnClipboard and a message. Inside a routine a step's std::exception is
 * passed over, and only a failed allocation ends a copy.
 */
#include "common/widgets/grid_routines.h"

#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/core/window_thread.h"
#include "platform/db/recordset.h"
#include "platform/ui/input_gate.h"
#include "platform/ui/paint_pump.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <new>

namespace {
// Runs one step of a routine whose steps fail alone: the error of that step is passed over. A
// failed allocation is not a step's error: it ends the routine (a copy must never go on with
// part of its text).
template <typename Step>
void passOver(Step step)
{
    try {
        step();
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &) {
    }
}

// Runs a copy whose loop keeps the screen painted (paint and timer events every few tens of
// milliseconds, never per row) while `window` takes no input: the clicks, keys and window
// manager's closes aimed at it during the copy, its closing message included, are dropped rather
// than acted on after it. The gate's end runs the pending events once: the copy takes the
// hourglass away without a pass of its own.
template <typename Copy>
void copyKeepingWindowPainted(QWidget *window, Copy copy)
{
    const GatedWork gate(window);
    // The gate is declared first, so the pump is destroyed before it, and the gate's end, which
    // runs the pending events, comes last.
    PaintPump pump;
    copy([&pump] { pump.step(); });
}

// The default QLocale parses the trimmed text, so with a comma as decimal separator " 1,5 " gives
// 1.5 and true, while "abc" gives false; blank text fails before any parse.
bool isRegionalNumber(const QString &text, double &value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    value = QLocale().toDouble(trimmed, &ok);
    return ok;
}

// A null text leaves the clipboard cleared; a non-null one replaces its content. Without a
// clipboard nothing happens.
void putOnClipboard(const QString *text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    if (text)
        clipboard->setText(*text);
}

// The run-time error raised when a copy runs out of memory.
constexpr qint32 kOutOfMemory = 7;

// Builds a copy's text; when memory runs out, the clipboard is emptied (nothing partial stays
// there), the hourglass goes and the failure reaches the caller as a run-time error.
template <typename Build>
std::optional<QString> buildCopyText(Build build)
{
    try {
        std::optional<QString> text;
        // A std::exception other than bad_alloc thrown while building is passed over and leaves
        // text empty, so the caller treats the grid as having nothing to copy.
        passOver([&] { text = build(); });
        return text;
    } catch (const std::bad_alloc &) {
        putOnClipboard(nullptr);
        hideHourglass();
        throw RunTimeError(kOutOfMemory, programErrorSource(), QStringLiteral("Memória insuficiente"));
    }
}

} // namespace

// ---- editable grid arrays --------------------------------------------------------------------

void InicializaArrayGrid(ArrayGridModel &grade, ArrayGrid &matriz, qint32 linhas, qint16 &colunas, qint16 limpar)
{
    if (limpar != 0)
        matriz.clear();
    // colunas is an out-parameter read from the grid, so the array always gets the grid's column
    // count.
    colunas = qint16(grade.columnCount());
    matriz.redim(linhas, colunas);
    grade.bindArray(&matriz);
    grade.setAppearance(2);
}

void InicializaArrayGrid(EditableArrayGrid &grade, ArrayGrid &matriz, qint32 linhas, qint16 &colunas, qint16 limpar)
{
    InicializaArrayGrid(*grade.grid(), matriz, linhas, colunas, limpar);
}

void applyColumnValueList(ArrayGridModel &grade, qint16 coluna, const QList<GridValueRow> &linhas, bool modo,
                          qint16 maxItens)
{
    if (linhas.isEmpty())
        return;
    GridValueList &list = grade.valueList(coluna);
    list.items.clear();
    for (const GridValueRow &row : linhas)
        list.items.append({row.value, gridValueText(row.text)});
    list.presentation = 2;
    list.translate = true;
    list.validate = modo;
    list.cycleOnClick = false;
    // With the default maxItens 0, or any value up to 5, the drop-down keeps the item count it
    // had.
    if (maxItens > 5)
        list.maxComboItems = maxItens;
    grade.refresh();
}

void CarregaValoresColunaGrid(ArrayGridModel &grade, qint16 coluna, const QString &tabelas, const QString &criterio,
                              const QString &campoValor, const QString &campoTexto, bool modo, const QString &ordem,
                              const QString &sqlPronto, const Recordset *rs, qint16 usaRecordset, qint16 maxItens)
{
    QList<GridValueRow> rows;
    // Column 0 of each record is read as the stored value and column 1 as the shown text.
    auto take = [&](const Recordset &source) {
        for (int row = 0; row < source.recordCount(); ++row)
            rows.append({source.valueAt(row, 0), source.valueAt(row, 1)});
    };
    // Only -1 selects the caller's recordset; any other value, 0 included, runs a query of its
    // own.
    if (usaRecordset == -1) {
        if (!rs || rs->recordCount() == 0)
            throw RunTimeError(3021, programErrorSource(),
                               QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
        take(*rs);
    } else {
        Recordset own;
        // The field list is the two names joined by a comma: campoValor CD and campoTexto NM give
        // "CD,NM".
        if (!AbreRecordset(own, tabelas, campoValor + QLatin1Char(',') + campoTexto, criterio, ordem, false, false,
                           sqlPronto, false))
            return;
        take(own);
    }
    applyColumnValueList(grade, coluna, rows, modo, maxItens);
}

void CarregaValoresColunaGrid(EditableArrayGrid &grade, qint16 coluna, const QString &tabelas, const QString &criterio,
                              const QString &campoValor, const QString &campoTexto, bool modo, const QString &ordem,
                              const QString &sqlPronto, const Recordset *rs, qint16 usaRecordset, qint16 maxItens)
{
    CarregaValoresColunaGrid(*grade.grid(), coluna, tabelas, criterio, campoValor, campoTexto, modo, ordem, sqlPronto,
                             rs, usaRecordset, maxItens);
}

bool CarregaDataCombo(DataCombo &controle, const QString &tabelas, const QString &campos, const QString &criterio,
                      const QString &ordem, qint16 selecionaPrimeiro)
{
    // The former row source is detached first, so a failed query leaves the drop-down with none.
    controle.detachRowSource();
    Recordset rs;
    if (!AbreRecordset(rs, tabelas, campos, criterio, ordem, false, false, QString(), false))
        return false;
    // The drop-down gets rows built here from the values of rs, which is destroyed when the
    // routine returns.
    QStringList columns;
    for (const DbColumn &column : rs.columns())
        columns << column.name;
    std::vector<QVariantList> rows;
    rows.reserve(size_t(rs.recordCount()));
    for (int row = 0; row < rs.recordCount(); ++row) {
        QVariantList values;
        for (int col = 0; col < rs.fieldCount(); ++col)
            values << rs.valueAt(row, col);
        rows.push_back(std::move(values));
    }
    controle.setRowSource(columns, std::move(rows));
    if (selecionaPrimeiro == -1) {
        rs.moveFirst();
        controle.setText(rs.field(0).text());
    }
    return true;
}

void ConfirmaEdicaoGrid(EditableArrayGrid &grade)
{
    // The grid is the window's: a save's job hands the pending edit to the window's thread.
    onWindowThread([&] { passOver([&] { grade.commitEdit(); }); });
}

// ---- read-only flex grids --------------------------------------------------------------------

void LimpaGrid(FlexGridModel &grade, qint16 linhas)
{
    if (linhas == 0)
        linhas = 2;
    // Only rows that survive the resize are emptied, and row 0 never: a grid of 10 rows with
    // linhas 0 gets row 1 emptied and is cut to 2. Rows added when linhas exceeds the count are
    // not cleared here.
    const int keep = std::min<int>(grade.rows(), linhas);
    for (int row = 1; row < keep; ++row)
        for (int col = 0; col < grade.cols(); ++col)
            grade.setTextMatrix(row, col, QString());
    grade.setRows(linhas);
    grade.refresh();
}

void LimpaGrid(FlexGrid &grade, qint16 linhas)
{
    LimpaGrid(*grade.grid(), linhas);
}

double SomaColunaGrid(const FlexGridModel &grade, qint16 coluna, qint16 modoFiltro, const QString &valorFiltro,
                      qint16 colunaFiltro)
{
    const bool filterByValue = !valorFiltro.trimmed().isEmpty();
    double total = 0;
    for (int row = 1; row < grade.rows(); ++row) {
        double value = 0;
        // Cells that do not parse, blank ones included, are skipped before any filter is tried.
        if (!isRegionalNumber(grade.textMatrix(row, coluna), value))
            continue;
        // With -1 the row's data value decides and valorFiltro is ignored; otherwise a blank
        // valorFiltro lets every row through. Example: cells "1,5", "x" and "2" under a
        // comma-decimal locale, all passing, sum to 3.5.
        if (modoFiltro == -1) {
            if (grade.rowData(row) != 1)
                continue;
        } else if (filterByValue && grade.textMatrix(row, colunaFiltro).trimmed() != valorFiltro) {
            continue;
        }
        total += value;
    }
    return total;
}

double SomaColunaGrid(const FlexGrid &grade, qint16 coluna, qint16 modoFiltro, const QString &valorFiltro,
                      qint16 colunaFiltro)
{
    return SomaColunaGrid(*grade.grid(), coluna, modoFiltro, valorFiltro, colunaFiltro);
}

void ColoreLinhasGrid(FlexGridModel &grade, quint8 destacaUltima, qint16 linhaInicial, bool corFontePreta)
{
    MostraAmpulheta();
    // The painting reaches the views once, at the end, instead of once per cell.
    const bool redraw = grade.redraw();
    grade.setRedraw(false);

    const QColor white = GridColors::white();
    const QColor blue = GridColors::lightBlue();
    const QColor green = GridColors::keptGreen();
    auto paintRow = [&](int row, const QColor &color, bool bold) {
        for (int col = 0; col < grade.cols(); ++col) {
            // Each cell is set in its own step, so one failing cell leaves the rest of the row
            // painted. Pure green cells keep their background but still get bold and black text.
            passOver([&] {
                if (grade.backColor(row, col) != green)
                    grade.setBackColor(row, col, color);
                if (bold)
                    grade.setFontBold(row, col, true);
                if (corFontePreta)
                    grade.setForeColor(row, col, GridColors::black());
            });
        }
    };

    bool alternate = false;
    for (int row = linhaInicial; row < grade.rows(); ++row) {
        passOver([&] { grade.setRow(row); });
        // The loop's first row is on the white turn; a row on that turn already light blue in the
        // current column is left as it is, font included.
        if (!alternate) {
            bool alreadyBlue = false;
            passOver([&] { alreadyBlue = grade.backColor(row, grade.col()) == blue; });
            if (!alreadyBlue)
                paintRow(row, white, false);
            alternate = true;
        } else {
            // On the blue turn a row whose column 0 is already light blue is painted white
            // instead. Uncoloured rows 1, 2 and 3 come out white, blue, white.
            passOver([&] { grade.setCol(0); });
            bool firstBlue = false;
            passOver([&] { firstBlue = grade.backColor(row, 0) == blue; });
            paintRow(row, firstBlue ? white : blue, false);
            alternate = false;
        }
        // rows() is read again for each row, so the highlighted row is the last one when it is
        // reached.
        if (destacaUltima == 1 && row == grade.rows() - 1) {
            paintRow(row, GridColors::lightYellow(), true);
            alternate = false;
        }
    }

    grade.setRedraw(redraw);
    RetiraAmpulheta();
    // The pending events run once here, so the painting held off above can reach the screen.
    QCoreApplication::processEvents();
}

void ColoreLinhasGrid(FlexGrid &grade, quint8 destacaUltima, qint16 linhaInicial, bool corFontePreta)
{
    ColoreLinhasGrid(*grade.grid(), destacaUltima, linhaInicial, corFontePreta);
}

std::optional<QString> flexGridCopyText(const FlexGridModel &grade, bool incluiOcultas,
                                        const std::function<void()> &letEventsRun)
{
    bool anyText = false;
    // Column 0 is skipped and the scan stops at the first non-blank cell; the byte length is
    // tested first so empty cells are not read as text.
    for (int row = 0; row < grade.rows() && !anyText; ++row)
        for (int col = 1; col < grade.cols() && !anyText; ++col)
            if (grade.cellByteLength(row, col) > 0 && !grade.textMatrix(row, col).trimmed().isEmpty())
                anyText = true;
    if (!anyText)
        return std::nullopt;

    std::vector<int> taken;
    qint64 bytes = 0;
    for (int col = 0; col < grade.cols(); ++col)
        if (incluiOcultas || grade.colWidth(col) >= 1)
            taken.push_back(col);
    // Each cell's bytes plus one for its tab, and two per row for CR LF: 3 rows of 2 taken cells
    // of 4 bytes each reserve 3*2*5 + 3*2 = 36.
    for (int row = 0; row < grade.rows(); ++row)
        for (int col : taken)
            bytes += grade.cellByteLength(row, col) + 1;
    // One buffer for the whole text (UTF-8 bytes are never fewer than the UTF-16 units they make).
    QString text;
    reserveLargeText(text, qsizetype(bytes + qint64(grade.rows()) * 2));

    // The grid may change while messages run: its bounds are read again for each row.
    for (int row = 0; row < grade.rows(); ++row) {
        const int last = grade.cols() - 1;
        for (int col : taken) {
            // taken is ascending, so once one column lies beyond the grid's current last column
            // all the rest do too.
            if (col > last)
                break;
            passOver([&] { grade.appendCellText(text, row, col); });
            // Only the grid's last column goes without a tab; when that column is hidden, each row
            // ends with a tab.
            if (col != last)
                text.append(QLatin1Char('\t'));
        }
        text.append(QLatin1String("\r\n"));
        if (letEventsRun)
            letEventsRun();
    }
    return text;
}

void CopiaGridParaMemoria(const FlexGridModel &grade, bool incluiOcultas)
{
    // The window of the grid that shows the model is the one kept from input.
    const auto *view = qobject_cast<const QWidget *>(grade.parent());
    copyKeepingWindowPainted(view ? view->window() : nullptr, [&](const std::function<void()> &paintTurn) {
        CopiaGridParaMemoria(grade, incluiOcultas, paintTurn);
    });
}

void CopiaGridParaMemoria(const FlexGridModel &grade, bool incluiOcultas, const std::function<void()> &letEventsRun)
{
    const std::optional<QString> text =
        buildCopyText([&] { return flexGridCopyText(grade, incluiOcultas, letEventsRun); });
    // An empty result, from a grid without text or from a step error passed over in buildCopyText,
    // empties the clipboard and warns.
    if (!text) {
        putOnClipboard(nullptr);
        hideHourglass();
        MsgAdvertencia(msgGridSemRegistros());
        return;
    }
    putOnClipboard(&*text);
    MsgInformacao(msgDadosCopiados());
}

void CopiaGridParaMemoria(const FlexGrid &grade, bool incluiOcultas)
{
    copyKeepingWindowPainted(grade.window(), [&](const std::function<void()> &paintTurn) {
        CopiaGridParaMemoria(*grade.grid(), incluiOcultas, paintTurn);
    });
}

namespace {
// A first-column cell that makes an array row worth copying: any assigned value, but text only
// when it is not blank.
bool holdsValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString)
        return !value.toString().trimmed().isEmpty();
    return true;
}
} // namespace

std::optional<QString> arrayGridCopyText(const ArrayGridModel &grade, const ArrayGrid &matriz, bool incluiOcultas,
                                         const std::function<void()> &letEventsRun)
{
    // upperBound(1) is the last row and upperBound(2) the last column; an array without column 1
    // counts as empty.
    const int lastRow = matriz.upperBound(1);
    bool any = false;
    if (matriz.upperBound(2) >= 1)
        for (int row = 1; row <= lastRow && !any; ++row)
            any = holdsValue(matriz.value(row, 1));
    if (!any)
        return std::nullopt;

    std::vector<int> taken;
    // The columns, like the cell texts below, come from the grid, not from the array.
    for (int col = 0; col < grade.splitColumnCount(); ++col)
        if (incluiOcultas || grade.isColumnVisible(col))
            taken.push_back(col);

    QString text;
    auto endLine = [&](int row) {
        text.append(QLatin1String("\r\n"));
        // The extra LF follows every line ended while row equals lastRow, so with a single row the
        // caption line gets it too: "C\r\n\nV\r\n\n".
        if (row == lastRow)
            text.append(QLatin1Char('\n'));
    };
    for (int row = 1; row <= lastRow; ++row) {
        if (letEventsRun)
            letEventsRun();
        if (row == 1) {
            for (size_t i = 0; i < taken.size(); ++i) {
                if (i > 0)
                    text.append(QLatin1Char('\t'));
                // A caption written on two lines has its CR LF turned into a space, keeping the
                // caption line one line of the text.
                passOver([&] { text.append(grade.caption(taken[i]).replace(QLatin1String("\r\n"), QLatin1String(" "))); });
            }
            endLine(row);
        }
        for (size_t i = 0; i < taken.size(); ++i) {
            if (i > 0)
                text.append(QLatin1Char('\t'));
            passOver([&] { text.append(grade.cellText(row, taken[i])); });
        }
        endLine(row);
    }
    return text;
}

void CopiaTDBGridParaMemoria(EditableArrayGrid &grade, ArrayGrid &matriz, bool incluiOcultas)
{
    copyKeepingWindowPainted(grade.window(), [&](const std::function<void()> &paintTurn) {
        CopiaTDBGridParaMemoria(grade, matriz, incluiOcultas, paintTurn);
    });
}

void CopiaTDBGridParaMemoria(EditableArrayGrid &grade, ArrayGrid &matriz, bool incluiOcultas,
                             const std::function<void()> &letEventsRun)
{
    MostraAmpulheta();
    // Committing first makes the value in the cell still being edited count in the text.
    ConfirmaEdicaoGrid(grade);
    passOver([&] { grade.viewport()->update(); });

    const std::optional<QString> text =
        buildCopyText([&] { return arrayGridCopyText(*grade.grid(), matriz, incluiOcultas, letEventsRun); });
    if (!text) {
        putOnClipboard(nullptr);
        hideHourglass();
        MsgAdvertencia(msgGridSemRegistros());
        return;
    }
    // On success the clipboard is emptied and the message shown before the text is set, so the
    // clipboard holds the new text only after MsgInformacao returns.
    putOnClipboard(nullptr);
    hideHourglass();
    MsgInformacao(msgDadosCopiados());
    putOnClipboard(&*text);
}
