#pragma once
// Pieces the client and supplier pages build alike: their boxes and labels, the look-up's labels,
// the busy state of a list or an apply, and the error road of their handlers.
#include "parameters/party_account_rows.h"

#include <QList>
#include <QString>
#include <functional>

class QEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A text box named `name`, at most `maxLength` characters (0: no limit).
QLineEdit *partyBox(QWidget *parent, const QString &name, int maxLength, bool rightAligned = false);
// A read-only value label named `name`, bordered.
QLabel *partyValueLabel(QWidget *parent, const QString &name);
QPushButton *partyButton(QWidget *parent, const QString &name, const QString &caption,
                         const QString &toolTip = QString());
// Adds "caption" and the value label as one row of `grid`.
void addLabelledRow(QGridLayout *grid, int row, const QString &caption, QWidget *value);

// Whether `event` is the control losing the focus to another control of the program (not to a
// message box or another window, which the user did not move to).
bool lostFocusToControl(const QEvent *event);

// The six labels of a look-up, in the order name, trade name, tax number, state registration,
// address, city: filled from what was found, or emptied.
void showLookupLabels(const QList<QLabel *> &labels, const PartyLookup &found);

// While alive: the hourglass, the window of `page` disabled (it takes no click) and told through
// `windowBusy` (when set) that work runs, pending window messages let run once. Ends enabling the
// window and taking the hourglass away.
class PageBusy {
public:
    PageBusy(QWidget *page, const std::function<void(bool)> &windowBusy);
    ~PageBusy();
    PageBusy(const PageBusy &) = delete;
    PageBusy &operator=(const PageBusy &) = delete;

private:
    QWidget *mWindow;
    std::function<void(bool)> mWindowBusy;
};

// Runs a handler of a page; an error that reaches it goes to the error dialog with only the
// cancel choice. False when it did.
bool runPageHandler(const std::function<void()> &handler);
