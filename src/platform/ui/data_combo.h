#pragma once
// The data-bound drop-down: its rows come from a row source (the columns and rows of a query);
// each row shows the value of the list field and carries the value of the bound column. Without
// a list field the first column shows; without a bound column the list field is bound.
#include <QComboBox>
#include <QStringList>
#include <QVariant>
#include <vector>

class DataCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DataCombo(QWidget *parent = nullptr);

    void setListField(const QString &name);
    QString listField() const { return mListField; }
    void setBoundColumn(const QString &name);
    QString boundColumn() const { return mBoundColumn; }

    // Replaces the rows (nothing chosen afterwards); detachRowSource() leaves the drop-down empty.
    void setRowSource(const QStringList &columns, std::vector<QVariantList> rows);
    void detachRowSource();
    bool hasRowSource() const { return mAttached; }
    int rowCount() const { return int(mRows.size()); }
    const QStringList &columns() const { return mColumns; }
    QVariant rowValue(int row, int column) const;

    // The shown text (may be typed) and the bound value of the chosen row (invalid for none).
    QString text() const { return currentText(); }
    void setText(const QString &text);
    QVariant boundText() const;

private:
    int columnIndex(const QString &name, int fallback) const;
    void fillItems();

    QString mListField;
    QString mBoundColumn;
    QStringList mColumns;
    std::vector<QVariantList> mRows;
    bool mAttached = false;
};
