/*
 * Fills an editable drop-down from a row source: each row becomes an item whose text is its
 * list-field value, trimmed, and whose data is its bound-column value. Changing the list field,
 * bound column or rows rebuilds every item and leaves nothing chosen.
 */
#include "platform/ui/data_combo.h"

#include <QLineEdit>

DataCombo::DataCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text never becomes a new item.
    setInsertPolicy(QComboBox::NoInsert);
}

void DataCombo::setListField(const QString &name)
{
    mListField = name;
    fillItems();
}

void DataCombo::setBoundColumn(const QString &name)
{
    mBoundColumn = name;
    fillItems();
}

int DataCombo::columnIndex(const QString &name, int fallback) const
{
    // An empty or unmatched name gives `fallback`; names match case-insensitively.
    if (name.isEmpty())
        return fallback;
    for (int i = 0; i < mColumns.size(); ++i)
        if (mColumns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return fallback;
}

void DataCombo::setRowSource(const QStringList &columns, std::vector<QVariantList> rows)
{
    mColumns = columns;
    mRows = std::move(rows);
    mAttached = true;
    fillItems();
}

void DataCombo::detachRowSource()
{
    mColumns.clear();
    mRows.clear();
    mAttached = false;
    fillItems();
}

QVariant DataCombo::rowValue(int row, int column) const
{
    if (row < 0 || row >= int(mRows.size()) || column < 0 || column >= mRows[size_t(row)].size())
        return {};
    return mRows[size_t(row)][column];
}

void DataCombo::fillItems()
{
    clear();
    const int shown = columnIndex(mListField, 0);
    // Falls back to the shown column, so without a bound column each item carries its list-field
    // value.
    const int bound = columnIndex(mBoundColumn, shown);
    for (int r = 0; r < int(mRows.size()); ++r)
        addItem(rowValue(r, shown).toString().trimmed(), rowValue(r, bound));
    setCurrentIndex(-1);
    if (lineEdit())
        lineEdit()->clear();
}

void DataCombo::setText(const QString &text)
{
    // With no match, `found` is -1, so nothing is chosen, yet the edit still shows `text`.
    const int found = findText(text, Qt::MatchFixedString);
    setCurrentIndex(found);
    if (lineEdit())
        lineEdit()->setText(text);
}

QVariant DataCombo::boundText() const
{
    const int index = currentIndex();
    // Typed text that differs from the chosen item's text yields an invalid value.
    if (index < 0 || itemText(index) != currentText())
        return {};
    return itemData(index);
}
