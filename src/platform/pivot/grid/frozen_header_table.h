#pragma once
// A table whose first rows and columns (the member headers) stay in view while the cells scroll:
// the column headers above scroll only across, the row headers to the left only down, and the
// corner where both meet not at all. The frozen parts are views of the same model over the
// table's frame, sharing its selection; the table itself shows the cells only. Column widths set
// through setColumnWidthEverywhere hold in every part, and the user drags a width at a column's
// edge in the headers. The frozen columns together take at most half the table's width: wider,
// they give way (the widest first) and their captions are cut short, whole under the mouse.
#include <QTableView>
#include <vector>

namespace Pivot {

class FrozenHeaderTable : public QTableView {
    Q_OBJECT
public:
    explicit FrozenHeaderTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Freezes the model's first rows and columns, and shows again those frozen until now beyond
    // them; call again after every reset of the model.
    void setFrozen(int rows, int columns);
    int frozenRows() const { return mRows; }
    int frozenColumns() const { return mColumns; }

    QTableView *columnHeads() const { return mColumnHeads; }
    QTableView *rowHeads() const { return mRowHeads; }
    QTableView *corner() const { return mCorner; }

    void setColumnWidthEverywhere(int column, int width);
    void setRowHeightEverywhere(int height);
    void setWordWrapEverywhere(bool on);

Q_SIGNALS:
    // A header cell was clicked or double-clicked, or asked for its menu (at a point of the table).
    void headerClicked(const QModelIndex &index);
    void headerDoubleClicked(const QModelIndex &index);

protected:
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *makePart();
    void placeParts();
    // Sets a column's width in the table and its parts.
    void showColumnWidth(int column, int width);
    // The most the frozen columns take together.
    int frozenWidthLimit() const;
    // The column whose right edge lies at x of a part's viewport (-1 when none).
    int edgeColumn(QTableView *part, int x) const;

    QTableView *mColumnHeads = nullptr;
    QTableView *mRowHeads = nullptr;
    QTableView *mCorner = nullptr;
    int mRows = 0;
    int mColumns = 0;
    // The widths asked for the frozen columns; shown narrower where they do not fit their share.
    std::vector<int> mWantedWidths;
    // A width being dragged.
    QTableView *mDragPart = nullptr;
    int mDragColumn = -1;
    int mDragStartX = 0;
    int mDragStartWidth = 0;
};

} // namespace Pivot
