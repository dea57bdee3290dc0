#pragma once
// The selection list of the windows: items with a text and a 32-bit item data, several of which
// may be selected. In the check-box style an item is selected when it is ticked; in the standard
// style when it is highlighted (extended multiple selection).
//
// listClicked() is the list's click: it runs when the user clicks an item and whenever the
// current item changes, also when code sets it (setListIndex), because the windows rely on a
// current item set from code running the same handling as a user's click. Changing an item's
// selection from code does not run it.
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

private:
    QListWidgetItem *checkedItem(int index) const;

    Style mStyle;
    int mRowAtPress = -1;
    bool mClearing = false;
};
