#pragma once
// Pieces the client and supplier pages build alike: their boxes and labels, the look-up's labels,
// the busy state of a list or an apply, and the error road of their handlers.
#include "parameters/party_account_rows.h"
#include "parameters/window_work.h"
#include "platform/ui/array_grid.h"
#include "platform/ui/window_keys.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QEvent;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the client and supplier pages share: the grid's array (the window's or the page's own),
// the hooks the window sets and what the save road asks of the page. Its saves run through the
// save road of the window that shows it: the "&Gravar" buttons only ask for it (saveRequested).
class PartyAccountsPage : public QWidget {
    Q_OBJECT
public:
    // The page's part of the window's reset: lists and boxes as at the opening, the by-type
    // buttons disabled, the grid at its opening size.
    virtual void limpar() = 0;
    // The page's part of LimpaGrades: every cell of the grid emptied, its size kept.
    virtual void clearGrid() = 0;
    // The window's LimpaGrades (every grid of the window), which the list and the save's reset
    // run; left unset, the page's own grid.
    std::function<void()> clearAllGrids;
    // The window's busy switch, through which a list or an apply runs (PageBusy); left unset, the
    // page's work holds a road of its own on its window.
    std::function<void(bool)> windowBusy;

    // What the save road asks of the page: the sub-page shown, its save routine (the pending
    // grid edit committed first) and the reset after a committed save.
    virtual int currentSubPage() const = 0;
    virtual bool runSaveRoutine(int subPage) = 0;
    virtual void resetAfterSave(int subPage) = 0;

    // The boxes' key filters (called by the window's key preview for the page's boxes).
    virtual void previewKey(QWidget *target, qint16 &keyAscii) = 0;

    // The account rows the by-type grid's last list stands for, as read before it, for the
    // grid's save to compare; a clearing of the grid ends it.
    LoadedRows listedRows;
    // The account row of the party last looked up, as the look-up read it into the boxes.
    LoadedRows lookedUpRows;

    // What the save of the sub-page shown writes (ParameterSaveHost::loadedRows): the rows the
    // by-type grid's list stands for, or the account row of the party the code box names,
    // compared with the look-up that filled the boxes when it was of that party. A grid typed
    // without a list, or a party never looked up, writes only what was typed: locked only.
    LoadedRows savedRows() const;
    // After a committed save: what the save left of them, which the page now stands for.
    void keepSavedRows(const LoadedRows &rows);

Q_SIGNALS:
    void saveRequested();

protected:
    explicit PartyAccountsPage(QWidget *parent);
    // The account row of the party the code box names (individualAccountRows).
    virtual LoadedRows individualRows() const = 0;
    // The grid's array: the window's when it keeps it (it sizes and empties it), else the page's.
    GridArray &arrayOf(GridArray *array) { return array ? *array : mOwnArray; }
    // Installs the program's key handling on the page, ending in previewKey (a page standing
    // alone; a window that shows it calls previewKey from its own preview instead).
    void installOwnKeyPreview();

private:
    GridArray mOwnArray;
};

// A text box named `name`, at most `maxLength` characters (0: no limit).
QLineEdit *partyBox(QWidget *parent, const QString &name, int maxLength, bool rightAligned = false);
// A read-only value label named `name`, bordered.
QLabel *partyValueLabel(QWidget *parent, const QString &name);
QPushButton *partyButton(QWidget *parent, const QString &name, const QString &caption,
                         const QString &toolTip = QString());
// Adds "caption" and the value label as one row of `grid`.
void addLabelledRow(QGridLayout *grid, int row, const QString &caption, QWidget *value);

// A control of a page: the member that receives it and its object name.
template <typename Control>
struct PartyControl {
    Control *&member;
    QString name;
};

// The sub-page for one client or supplier: the code box with its search button, the six look-up
// labels (name, trade name, tax number, state registration, address, city), the two account boxes
// and the save button.
struct PartySingleControls {
    QString caption; // the code box's caption
    PartyControl<QLineEdit> code;
    PartyControl<QPushButton> search;
    std::array<PartyControl<QLabel>, 6> labels;
    PartyControl<QLineEdit> analytic, reduced;
    int reducedLength;
    PartyControl<QPushButton> save;
};
// Lays the sub-page out on `grid` of `page` from `row` on, the account boxes in a group "Contas"
// (returned) and the "&Gravar" button under it. `row` ends on the row after the button.
QGroupBox *addPartySingleRows(QWidget *page, QGridLayout *grid, int &row, const PartySingleControls &controls);

// The six labels of a look-up, in the order name, trade name, tax number, state registration,
// address, city: filled from what was found, or emptied.
void showLookupLabels(const QList<QLabel *> &labels, const PartyLookup &found);

// Runs a handler of a page; an error that reaches it goes to the error dialog with only the
// cancel choice. False when it did.
bool runPageHandler(const std::function<void()> &handler);
