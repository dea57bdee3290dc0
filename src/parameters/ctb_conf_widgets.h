#pragma once
// Small builders of the parameters window's controls: each gives the control its object name
// (the system's own name) and the settings the window's pages share.
#include "platform/ui/list_box.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class ArrayGridModel;
class EditableArrayGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ctbconf {

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QString &toolTip = QString());
// A text box that takes no control character and, with `maxLength` > 0, no more characters.
QLineEdit *textBox(QWidget *parent, const QString &name, int maxLength = 0);
QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption);
QLabel *label(QWidget *parent, const QString &name, const QString &caption = QString());
ListBox *listBox(QWidget *parent, const QString &name, ListBox::Style style);
// An editable array grid with its columns' captions (its account columns limited and the others
// read-only but `chosenColumns`, as by limitAccountColumns); `hidden` are grid columns not shown.
EditableArrayGrid *arrayGrid(QWidget *parent, const QString &name, const QStringList &captions,
                             const QList<int> &hidden = {}, const QStringList &chosenColumns = {});

// What a user types into a grid's reduced-account cell: blank, or a whole number of at most nine
// digits. Anything else is refused with a message that names the cell (grid row from 1 and the
// column's caption).
bool reducedCellAccepted(int row, const QString &caption, const QVariant &typed);
// The same check on an apply or account box before its text is used: a refusal names the box by
// its caption, and the focus goes back to the box.
bool reducedBoxAccepted(QLineEdit *box, const QString &caption);
// Installs that check on every column captioned "Reduzida" of `grid` (the grid's own before-update
// handler is replaced: grids with a handler of their own call reducedCellAccepted themselves).
void checkReducedColumns(EditableArrayGrid &grid);
// The lengths of the account columns every grid of the window holds, as their tables store them:
// the reduced account, a whole number of up to nine digits, and the analytic account, text(30).
inline constexpr int kReducedAccountLength = 9;
inline constexpr int kAnalyticAccountLength = 30;
// Gives the grid's account columns ("Reduzida", "Conta Analítica", "Conta contabil") their lengths.
// The columns that show what the lists read (codes, names, descriptions) are read-only; only the
// account columns and those named in `chosenColumns` (whose values the user picks or types, each
// limited by its page) take edits.
void limitAccountColumns(ArrayGridModel &grid, const QStringList &chosenColumns = {});
} // namespace ctbconf
