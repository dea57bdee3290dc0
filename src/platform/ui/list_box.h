#pragma once
// The selection list of the windows: items with a text and a 32-bit item data, several of which
// may be selected. In the check-box style an item is selected when it is ticked; in the standard
// style when it is highlighted (extended multiple selection).
//
// listClicked() is the list's click. The user's click reaches it once, when the gesture is over:
// the clicked item is then current and highlighted and, in the check-box style, ticked as the
// user asked: a click on the box toggles the tick, a click on the text ticks the item (a ticked
// item stays ticked), the space bar toggles the tick of the current item. The arrow keys and the
// other keys that move the current item click the item they move to, its tick unchanged. A click
// on the empty part of the list does nothing.
// A change of the current item made by code (setListIndex) clicks too, because the windows rely
// on a current item set from code running the same handling as a user's click; so does setting
// the same item again. Changing an item's selection from code does not click, nor does the focus
// entering the list.
#include <QListWidget>

class ListBox : public QListWidget {
    Q_OBJECT
public:
    enum class Style { Standard, CheckBox };

    explicit ListBox(QWidget *parent = nullptr, Style style = Style::CheckBox);

    Style style() const { return mStyle; }
    void setStyle(Style style);

    int listCount() const { return count(); }
    // Appends an item and returns its index.
    int addEntry(const QString &text);
    QString entryText(int index) const;
    qint32 itemData(int index) const;
    void setItemData(int index, qint32 data);
    bool selected(int index) const;
    void setSelected(int index, bool selected);

    // The current item; -1 when there is none.
    int listIndex() const { return currentRow(); }
    void setListIndex(int index);

    // Removes every item (the current item becomes -1 without a click).
    void clearList();

Q_SIGNALS:
    void listClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QListWidgetItem *checkedItem(int index) const;
    // What the user's gesture changed so far; the click runs once, when the gesture ends.
    struct Gesture {
        bool currentMoved = false;
        bool tickChanged = false;
        bool selectionChanged = false;
    };
    void beginInput();
    Gesture endInput();

    Style mStyle;
    int mInput = 0;       // depth of user input being handled
    int mQuiet = 0;       // depth of changes that click nothing (the focus entering)
    Gesture mGesture;
    int mPressRow = -1;   // the item under the mouse press; -1 for none
    bool mIgnoredPress = false;  // a press that does nothing (off the items, not the left button)
    bool mClearing = false;
};
