#pragma once
// The grid of the dynamic report over a Pivot::Cube: a title and header band, the dimension
// captions in a filter area, a column area and a row area (moved between them by drag and drop;
// a dimension in the filter area lists its members to tick), and the cells below, with member
// headers that span their children and carry a +/- when they have children.
//
// Model/view: the model asks the cube for a cell's text only when the view paints it, so a cube
// at its finest level over a month-end table scrolls as fast as a small one.
#include "platform/pivot/cube.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <memory>

class QHBoxLayout;
class QLabel;
class QTableView;
class QToolButton;

namespace Pivot {

class FrozenHeaderTable;
class LaidOutGrid;
class TextWidths;

// The cells and the member headers as one table: the first rows hold the column members and
// the facts, the first columns the row members.
class PivotTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PivotTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setCube(const Cube *cube);
    void reload();
    int headerRows() const { return mHeaderRows; }
    int headerColumns() const { return mHeaderColumns; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString headerText(const QModelIndex &index) const;
    const Cube *mCube = nullptr;
    int mHeaderRows = 1;
    int mHeaderColumns = 1;
};

// One of the three dimension areas: its items are dimension names, moved by drag and drop.
class DimensionArea : public QListWidget {
    Q_OBJECT
public:
    DimensionArea(Placement placement, QWidget *parent = nullptr);
    Placement placement() const { return mPlacement; }
    static QString mimeType() { return QStringLiteral("application/x-quendral-dimension"); }

Q_SIGNALS:
    void dimensionDropped(const QString &name, Pivot::Placement placement, int position);

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void updateGeometries() override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // One line high, and the scroll bar's height more while the captions overflow the line.
    void fitHeight();
    Placement mPlacement;
};

class PivotGrid : public QWidget {
    Q_OBJECT
public:
    explicit PivotGrid(QWidget *parent = nullptr);
    ~PivotGrid() override;

    Cube &cube() { return *mCube; }
    const Cube &cube() const { return *mCube; }
    // Starts over with an empty cube.
    void resetCube();
    // Shows the cube as it stands (after a layout, filter, sort or fact change).
    void refresh();

    // The cells; the member headers stay in view above and to the left of them (frozenTable()).
    QTableView *table() const;
    FrozenHeaderTable *frozenTable() const { return mTable; }
    PivotTableModel *model() const { return mModel; }
    DimensionArea *area(Placement placement) const;
    QListWidget *memberList() const { return mMemberList; }
    QLabel *titleLabel() const { return mTitle; }
    QLabel *headerLabel() const { return mHeader; }

    // The active cell in the cube's positions (-1 when no data cell is active), and its fact.
    int activeRow() const;
    int activeColumn() const;
    int activeFact() const;
    void setActiveCell(int row, int column);

    // What a drop of a dimension caption does: the dimension moves to the area at the position.
    void dropDimension(const QString &name, Placement placement, int position);
    // Opens or closes the member of a row or column position.
    void toggleMember(Axis axis, int position);
    // Lists the members of a dimension of the filter area to tick; ticking sets its member filter.
    void showMemberList(const QString &dimension);
    QString memberListDimension() const { return mMemberListDimension; }
    QWidget *memberListFrame() const { return mMemberFrame; }
    QToolButton *memberListCloseButton() const { return mMemberClose; }
    // Hides the member list; the cells take its room back.
    void closeMemberList();

    // The view cell of a cube cell, and back (-1 for a header cell).
    QModelIndex viewIndex(int row, int column) const;

Q_SIGNALS:
    void activeCellChanged(int row, int column);
    void contextMenuRequested(const QPoint &globalPos);
    void drillThrough(int row, int column);
    // A member header was clicked: its dimension's name and the member's value.
    void memberClicked(const QString &dimension, const QVariant &value);

private:
    void onClicked(const QModelIndex &index);
    void onDoubleClicked(const QModelIndex &index);
    void applyMemberTicks();
    void rebuildAreas();
    void rebuildSpans(const LaidOutGrid *laidOut);
    // Each column as wide as the widest text it shows.
    void fitColumns(const LaidOutGrid &laidOut);
    bool headerCell(const QModelIndex &index, Axis &axis, int &position, int &level) const;

    std::unique_ptr<Cube> mCube;
    QLabel *mTitle = nullptr;
    QLabel *mHeader = nullptr;
    DimensionArea *mFilterArea = nullptr;
    DimensionArea *mColumnArea = nullptr;
    DimensionArea *mRowArea = nullptr;
    QHBoxLayout *mAreas = nullptr;
    QFrame *mMemberFrame = nullptr;
    QListWidget *mMemberList = nullptr;
    QToolButton *mMemberClose = nullptr;
    QString mMemberListDimension;
    FrozenHeaderTable *mTable = nullptr;
    PivotTableModel *mModel = nullptr;
    std::unique_ptr<TextWidths> mTextWidths;
    bool mFilling = false;
};

} // namespace Pivot
