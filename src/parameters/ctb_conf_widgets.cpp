/*
 * Builds the window's child controls, each parented and given its object name, and checks the
 * reduced-account values typed into grids and boxes. arrayGrid sets a grid's captions and then
 * hands the grid to limitAccountColumns, which bounds the account columns and makes the others
 * read-only. checkReducedColumns installs reducedCellAccepted as the grid's before-update handler.
 * reducedBoxAccepted runs the same check on a box and puts the focus back on it when the text is
 * refused.
 */
#include "parameters/ctb_conf_widgets.h"

#include "common/message_boxes.h"
#include "common/widgets/text_routines.h"
#include "parameters/parameter_statements.h"
#include "platform/ui/array_grid.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/text_input.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ctbconf {

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QString &toolTip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!toolTip.isEmpty())
        b->setToolTip(toolTip);
    // With auto-default off, the button does not become a dialog's default when it has focus, so
    // Enter does not press it.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *textBox(QWidget *parent, const QString &name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    limitTextInput(e, maxLength);
    return e;
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QLabel *label(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    // An empty name leaves the label without an object name.
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

ListBox *listBox(QWidget *parent, const QString &name, ListBox::Style style)
{
    auto *l = new ListBox(parent, style);
    l->setObjectName(name);
    return l;
}

EditableArrayGrid *arrayGrid(QWidget *parent, const QString &name, const QStringList &captions,
                             const QList<int> &hidden, const QStringList &chosenColumns)
{
    auto *g = new EditableArrayGrid(parent);
    g->setObjectName(name);
    g->grid()->setColumns(captions);
    // Must follow setColumns: limitAccountColumns reads the captions, and before that there are no
    // columns to limit.
    limitAccountColumns(*g->grid(), chosenColumns);
    // Tab (which Enter becomes) leaves the grid for the next control.
    g->setTabKeyNavigation(false);
    // Hidden columns are indexes into the captions list; they keep any length or read-only setting
    // given above.
    for (int col : hidden)
        g->grid()->setColumnVisible(col, false);
    return g;
}

bool reducedCellAccepted(int row, const QString &caption, const QVariant &typed)
{
    const QString text = typed.toString();
    if (isReducedAccountText(text))
        return true;
    // For row 3 and caption "Reduzida", the cell is named as Linha 3, coluna "Reduzida".
    MsgInconsistencia(msgContaReduzidaInvalida(QStringLiteral("Linha %1, coluna \"%2\"").arg(row).arg(caption), text));
    return false;
}

bool reducedBoxAccepted(QLineEdit *box, const QString &caption)
{
    if (isReducedAccountText(box->text()))
        return true;
    MsgInconsistencia(msgContaReduzidaInvalida(QStringLiteral("Campo \"%1\"").arg(caption), box->text()));
    SetaFoco(box);
    // The refused text is selected, so typing replaces it.
    SelecionaTexto(box);
    return false;
}

void checkReducedColumns(EditableArrayGrid &grid)
{
    ArrayGridModel *model = grid.grid();
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->caption(c) == QLatin1String("Reduzida"))
            columns << c;
    // A grid with no "Reduzida" column keeps whatever before-update handler it already had.
    if (columns.isEmpty())
        return;
    // The lambda holds the model pointer and its own copy of the column list, and it replaces any
    // earlier handler. Setting cancel refuses the edit.
    model->setBeforeColUpdate([model, columns](int row, int col, const QVariant &, QVariant &newValue, bool &cancel) {
        if (columns.contains(col) && !reducedCellAccepted(row, model->caption(col), newValue))
            cancel = true;
    });
}

void limitAccountColumns(ArrayGridModel &grid, const QStringList &chosenColumns)
{
    for (int col = 0; col < grid.columnCount(); ++col) {
        const QString caption = grid.caption(col);
        // The tests run in order: "Reduzida" gets 9, any analytic-account caption (with or without
        // accent, or "Conta contabil") gets 30, and the rest are read-only unless chosen. For
        // example, Código, Entidade doação, Reduzida and Conta Analítica with nothing chosen leave
        // the first two read-only.
        if (caption == QLatin1String("Reduzida"))
            grid.setMaxLength(col, kReducedAccountLength);
        else if (caption == QStringLiteral("Conta Analítica") || caption == QLatin1String("Conta Analitica")
                 || caption == QLatin1String("Conta contabil"))
            grid.setMaxLength(col, kAnalyticAccountLength);
        else if (!chosenColumns.contains(caption))
            grid.setColumnReadOnly(col, true);
    }
}

} // namespace ctbconf
