#pragma once
// The OLAP cube behind the dynamic report: dimensions placed on rows, columns or the filter area
// (date parts derived from a date dimension), facts aggregated from source fields, calculated
// facts, totals and subtotals on both axes, opening and closing of members, sorting by values,
// value and member filters.
//
// The cube copies its source once when it opens: each dimension column dictionary-encoded (codes
// in the narrowest integer type, members in value order, NULL a member of its own, last), each
// fact column as exact ten-thousandths (money and integers) or doubles. Every layout change,
// filter or sort recomputes from that copy: one group-by over packed member codes, totals and
// subtotals rolled up from the finest groups, calculated facts evaluated per cell when shown.
// Only observed member combinations make rows and columns; a cell without rows has no value.
//
// The values that the program passes to the cube control keep their numbers here:
//   placement  0 rows, 1 columns, 2 filter area, 3 hidden
//   aggregation 0 sum, 1 count, 2 minimum, 3 maximum
//   date part  1 year, 2 quarter, 3 month, 6 day of the week
//   value filter operator 1 "=", 4 ">", 132 "<"
//   member filter mode 2 keeps only the members added (any other mode drops them)
//   sort code  1 rows by the values of a column, 0 columns by the values of a row
// Facts are the innermost level of the column axis.
#include "platform/pivot/cube_source.h"
#include "platform/pivot/formula.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

namespace Pivot {

enum class Placement : int { Rows = 0, Columns = 1, Filter = 2, Hidden = 3 };
enum class Aggregation : int { Sum = 0, Count = 1, Minimum = 2, Maximum = 3 };
enum class DatePart : int { None = 0, Year = 1, Quarter = 2, Month = 3, Weekday = 6 };
enum class Axis : int { Rows = 0, Columns = 1 };
namespace ValueOperator {
constexpr int Equal = 1;
constexpr int Greater = 4;
constexpr int Less = 132;
} // namespace ValueOperator
namespace SortCode {
constexpr int ColumnsByRow = 0;
constexpr int RowsByColumn = 1;
} // namespace SortCode
constexpr int MemberFilterKeep = 2;

// Source of the errors the cube raises.
QString cubeErrorSource();
// A Windows colour value (red in the low byte) as 0xRRGGBB.
quint32 rgbFromWindowsColour(quint32 windowsColour);

// A column of a cube's copy of its source: built once when the cube opens and never changed, so
// cubes opened over the same copy share it instead of copying it.
template<typename T>
class SharedColumn {
public:
    SharedColumn() = default;
    explicit SharedColumn(std::vector<T> values)
        : mValues(std::make_shared<const std::vector<T>>(std::move(values))), mData(mValues->data()),
          mSize(mValues->size())
    {
    }
    const T &operator[](size_t row) const { return mData[row]; }
    const T *data() const { return mData; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    size_t storageBytes() const { return mValues ? mValues->capacity() * sizeof(T) : 0; }

private:
    std::shared_ptr<const std::vector<T>> mValues;
    const T *mData = nullptr;
    size_t mSize = 0;
};

// Member codes of one dimension, one a row, in the narrowest unsigned type their count allows.
class CodeColumn {
public:
    void assign(const std::vector<quint32> &codes, size_t memberCount);
    quint32 at(size_t row) const
    {
        switch (mWidth) {
        case 1: return m8[row];
        case 2: return m16[row];
        default: return m32[row];
        }
    }
    size_t size() const { return mSize; }
    int width() const { return mWidth; }
    size_t storageBytes() const { return m8.storageBytes() + m16.storageBytes() + m32.storageBytes(); }
    // keys[i] = keys[i] × radix + code of row first + i, for `count` rows (narrow keys where the
    // product of the radixes fits them).
    void mixInto(quint32 *keys, size_t first, size_t count, quint32 radix) const;
    void mixInto(quint64 *keys, size_t first, size_t count, quint64 radix) const;
    // groups[i] = -1 for every row first + i (of `count`) whose member is not allowed.
    void dropUnless(const std::vector<bool> &allowed, qint32 *groups, size_t first, size_t count) const;

private:
    template<typename Key>
    void mix(Key *keys, size_t first, size_t count, Key radix) const;

    int mWidth = 1;
    size_t mSize = 0;
    SharedColumn<quint8> m8;
    SharedColumn<quint16> m16;
    SharedColumn<quint32> m32;
};

struct Member {
    QVariant value; // null for the NULL member
    QString caption;
};

struct Dimension {
    QString name;
    QString sourceColumn;      // the column read (a date part: its date dimension's column)
    int sourceDimension = -1;  // date part: the date dimension it derives from
    DatePart part = DatePart::None;
    Placement placement = Placement::Rows;
    // The options that the program switches on; kept and stored with a layout.
    bool firstOption = false;
    bool secondOption = false;
    bool gridOption = false;
    // Member filter as set up; applied by applyFilters.
    int filterMode = 0;
    QVariantList filterValues;
    bool filtered = false;
    // After the cube opens.
    std::vector<Member> members;
    CodeColumn codes;
};

struct SourceField {
    QString name;
    QString column; // empty: the column named like the field
    Aggregation aggregation = Aggregation::Sum;
    // After the cube opens.
    bool exact = true;                // units (ten-thousandths) rather than doubles
    SharedColumn<qint64> units;
    SharedColumn<double> reals;
    SharedColumn<quint64> nulls;      // one bit a row
    bool anyNull = false;
    bool isNull(size_t row) const { return (nulls[row >> 6] >> (row & 63)) & 1u; }
};

struct Fact {
    QString name;
    QString caption;     // one caption, shown in the grid and listed by the formula editor
    QString sourceField; // a stored fact's field (empty: the field named like the fact)
    bool calculated = false;
    Formula formula;
    bool calculatedOption = false;
    // Display in the grid.
    bool visible = true;
    QString format;      // empty: the default format of the fact
    bool hasColour = false;
    quint32 colour = 0;  // Windows colour value
    bool bold = false;
};

// The title band and header above the cells, and the grid's switches.
struct GridSettings {
    QString title;
    int titleFontSize = 0;
    int titleAlignment = 0; // 2 centres the title
    QString header;
    int headerHeight = 0;   // pixels
    bool wordWrap = true;
    int gridOption = 0;
};

// A value of one cell: absent (no rows, a blank formula result), exact (ten-thousandths) or a
// double.
struct CellValue {
    bool present = false;
    bool exact = false;
    qint64 units = 0;
    double real = 0;
    double toDouble() const { return exact ? double(units) / 10000.0 : real; }
};

struct FormulaCheck {
    bool syntax = false; // the grammar, within the length and nesting limits
    bool fields = false; // every name resolves and no calculated fact refers back to itself
};

class Cube {
public:
    enum class PositionKind { Member, Subtotal, Total };
    // One row or column of the grid.
    struct Position {
        int node = 0;
        PositionKind kind = PositionKind::Total;
        int depth = 0;          // number of members on the path
        int fact = -1;          // columns: the fact shown
    };

    Cube();

    // ---- declaration ---------------------------------------------------------------------------
    int addDimension(const QString &name, const QString &sourceColumn, int placement);
    int addDatePart(const QString &name, const QString &sourceDimension, int partCode, int placement);
    int dimensionCount() const { return int(mDimensions.size()); }
    Dimension &dimension(int index);
    const Dimension &dimension(int index) const;
    int dimensionIndex(const QString &name) const; // exact; -1 when absent

    void addSourceField(const QString &name, const QString &column);
    void setAggregation(const QString &sourceField, int aggregation);
    int sourceFieldIndex(const QString &name) const;
    int sourceFieldCount() const { return int(mFields.size()); }
    const SourceField &sourceField(int index) const { return mFields.at(size_t(index)); }

    int addFact(const QString &name, const QString &sourceField);
    // A calculated fact; the formula must pass the grammar (names may be declared later).
    int addCalculatedFact(const QString &name, const QString &formula);
    int factCount() const { return int(mFacts.size()); }
    Fact &fact(int index);
    const Fact &fact(int index) const;
    int factIndex(const QString &name) const; // exact; -1 when absent
    // Why a new fact may not take this name (empty text when it may).
    QString refusalForNewFact(const QString &name) const;
    // The fact of that name; raises an error when the cube has none (settings addressed to a
    // fact the cube does not have).
    Fact &factByName(const QString &name);
    // Exact name, else the one fact whose name matches without regard to case; -1 otherwise.
    int resolveFact(const QString &name) const;
    void deleteFact(const QString &name);
    // Replaces a calculated fact's formula; raises an error, leaving it unchanged, for a formula
    // that fails either check level.
    void setFormula(const QString &factName, const QString &formula);
    // Checks a formula as the formula of a fact named `forName` (empty: a formula of no fact).
    FormulaCheck checkFormula(const QString &formula, const QString &forName = QString()) const;

    GridSettings &settings() { return mSettings; }
    const GridSettings &settings() const { return mSettings; }

    // ---- data -----------------------------------------------------------------------------------
    // Copies the source and computes the first view; raises an error for a column that is missing.
    void open(const CubeSource &source);
    bool isOpen() const { return mOpen; }
    int sourceRowCount() const { return mRowCount; }
    size_t storageBytes() const;

    // ---- layout ---------------------------------------------------------------------------------
    // Moves a dimension to an area at a position among that area's dimensions (-1: last).
    void setPlacement(int dimension, Placement placement, int position = -1);
    QList<int> dimensionsIn(Placement placement) const;
    // Exchanges rows and columns; a value sort stays with its members (see sortByValues).
    void exchangeAxes();
    void setTotals(Axis axis, bool on);
    bool totals(Axis axis) const { return mTotals[int(axis)]; }
    void setSubtotals(Axis axis, bool on);
    bool subtotals(Axis axis) const { return mSubtotals[int(axis)]; }
    void setTreeDisplay(bool on);
    bool treeDisplay() const { return mTree; }
    // Opens every member above `depth` on the axis and closes those at it and below.
    void expandToDepth(Axis axis, int depth);
    // Opens or closes the member of a row or column position (one that has children).
    void setExpanded(Axis axis, int position, bool open);
    bool isExpanded(Axis axis, int position) const;
    bool hasChildren(Axis axis, int position) const;

    // ---- filters and sort ---------------------------------------------------------------------
    void setFilterMode(int dimension, int mode);
    void addFilterValue(int dimension, const QVariant &value);
    // Drops a dimension's member filter (the program passes 1 with it).
    void dropFilter(const QString &dimensionName);
    // Puts the member filters as set up into force.
    void applyFilters();
    // Keeps the rows whose value in the column position passes against `value`; raises an error
    // when the column position does not exist or no dimension stands on the column axis.
    void setValueFilter(int columnPosition, double value, int op);
    void clearValueFilter();
    bool hasValueFilter() const { return mValueFilter.has_value(); }
    // Whether the value filter acts on the view: the layout shows its column's members on the
    // columns (it keeps rows) or, the axes exchanged, on the rows (it keeps columns). False
    // without a filter, and over a layout that lacks its column or its fact.
    bool valueFilterInForce() const { return mValueFilterInForce; }
    void setSortDescending(bool on) { mSortDescending = on; }
    bool sortDescending() const { return mSortDescending; }
    // Sorts by the values of a column (code 1: rows) or of a row (code 0: columns); siblings
    // within their parent, totals in place, ties in member order. Raises an error for a position
    // that does not exist.
    void sortByValues(int code, int column, int row);
    void removeSort();
    // Removes the sort of one sort code only.
    void removeSort(int code);
    bool rowsSorted() const { return mRowSort.has_value(); }
    bool columnsSorted() const { return mColumnSort.has_value(); }
    // Whether every value sort set acts on the view: its column (or row) still stands in the
    // layout, whatever dimensions were added below it or reordered above it. False over a layout
    // that lacks it; true without a sort.
    bool valueSortsInForce() const;

    // ---- the view ---------------------------------------------------------------------------------
    int rowCount() const { return int(mRowPositions.size()); }
    int columnCount() const { return int(mColumnPositions.size()); }
    const Position &rowPosition(int row) const { return mRowPositions[size_t(row)]; }
    const Position &columnPosition(int column) const { return mColumnPositions[size_t(column)]; }
    // The dimensions that stand on the view's axes (as at the last recompute).
    const std::vector<int> &axisDimensions(Axis axis) const { return mTrees[int(axis)].dims; }
    // Member caption at a level (0 outermost) of a position's path; the caption of a total or
    // subtotal position at its own level.
    QString caption(Axis axis, int position, int level) const;
    // Member code at a level of a position's path; -1 beyond the path.
    int memberAt(Axis axis, int position, int level) const;
    // Member codes of a position's path, outer first (empty for the total).
    QVector<quint32> memberPath(Axis axis, int position) const;
    CellValue cell(int row, int column) const;
    QString cellText(int row, int column) const;
    // The format a fact's values are shown with (its own or the default of its kind).
    QString effectiveFormat(int fact) const;
    QString formatValue(const CellValue &value, int fact) const;
    // Columns of the dimensions on a cell's path: row members outer to inner, then column
    // members; a date part gives its date's column.
    QStringList drillPath(int row, int column) const;
    // Finds a position by the captions of its members (outer first); a total when `captions`
    // is empty, a subtotal when `subtotal` is set. Columns also name the fact. -1 when absent.
    int findRow(const QStringList &captions, bool subtotal = false) const;
    int findColumn(const QStringList &captions, const QString &fact, bool subtotal = false) const;

    // The values of the grid row by row, column by column (columnCount() of them), as cell()
    // gives them, for a reader that walks the whole grid: what each column needs (its fact's
    // field, a formula's operands) is looked up once. The cube must stay unchanged while it is
    // read; several threads may read rows at once.
    class RowValues;

    // Recomputes the view from the cube's copy (after changes made through dimension()/fact()).
    void recompute();

    // ---- what a stored layout keeps and restores ----------------------------------------------------
    // Every dimension index once, in area order.
    const std::vector<int> &areaOrder() const { return mOrder; }
    // Raises an error for a list that is not every dimension index once.
    void setAreaOrder(const std::vector<int> &order);
    // Whether rows and columns stand exchanged (each exchangeAxes switches it).
    bool axesExchanged() const { return mExchanged; }
    void setAxesExchanged(bool on) { mExchanged = on; }
    int openDepth(Axis axis) const { return mDepth[int(axis)]; }
    // A member opened or closed on its own, named by the values of its path (outer first) over
    // the axis' dimensions.
    struct MemberState {
        QVariantList path;
        bool open = false;
    };
    // The members opened or closed one by one on an axis, over its dimensions as at the last
    // recompute; in no particular order.
    QList<MemberState> memberStates(Axis axis) const;
    // Sets an axis' open depth and its members' own states, over the axis' dimensions as they
    // stand; a path naming a value the data lacks is passed over.
    void setMemberStates(Axis axis, int depth, const QList<MemberState> &states);
    // Whether the cube's copy holds a column (as a dimension's or a source field's).
    bool holdsDimensionColumn(const QString &column) const;
    bool holdsFieldColumn(const QString &column) const;
    // Opens this cube, as declared, over the copy that another open cube holds: each dimension
    // and source field takes the other's copy of the same column (names compared without regard
    // to case); a date part the other lacks is derived again. Raises an error, leaving this cube
    // unopened, for a column the other cube does not hold.
    void openFrom(const Cube &data);
    // The sorts by values, the descending switch and the value filter as they stand (member
    // codes, which a cube opened over the same data gives again), and put back from such an
    // object; an object that does not read raises an error.
    QJsonObject sortsAndFilterJson() const;
    void restoreSortsAndFilter(const QJsonObject &object);

private:
    struct Node {
        int parent = -1;
        int depth = 0;
        quint32 member = 0;
        std::vector<int> children; // in member order
    };
    struct Tree {
        std::vector<int> dims;
        std::vector<Node> nodes;
        void reset(std::vector<int> d);
        int child(int node, quint32 member);
        int findChild(int node, quint32 member) const;
        // The member at a level (0 outermost) of a node's path; the level lies within its depth.
        quint32 memberOnPath(int node, int level) const
        {
            while (nodes[size_t(node)].depth > level + 1)
                node = nodes[size_t(node)].parent;
            return nodes[size_t(node)].member;
        }
    };
    struct Acc {
        qint64 i = 0;
        double d = 0;
        qint32 n = 0;
    };
    // A column or row of the view named by its members, so that it survives a recompute.
    struct Key {
        QVector<quint32> path;
        std::vector<int> dims;  // the axis' dimensions when the key was taken
        bool subtotal = false;
        QString fact;
        int setBy = -1; // for a value sort, the sort code that set it (it stays over an exchange)
    };
    struct ValueFilter {
        Key column;
        double value = 0;
        int op = 0;
    };

    void encodeDimension(Dimension &dim, const CubeSource &source, int column);
    void deriveDatePart(Dimension &dim);
    void loadField(SourceField &field, const CubeSource &source, int column);
    int sourceColumn(const CubeSource &source, const QString &name) const;
    void group();
    void buildCells(const std::vector<char> &keepGroups);
    // Drops from `keep` the groups whose row (or column) fails the value filter and builds the
    // cells again; leaves everything as it is where the layout cannot carry the filter.
    void applyValueFilter(std::vector<char> &keep);
    void buildPositions();
    void emitRows(int node, std::vector<Position> &out) const;
    void emitColumns(int node, std::vector<Position> &out, const std::vector<int> &facts) const;
    std::vector<int> orderedChildren(Axis axis, int node) const;
    bool nodeOpen(Axis axis, int node) const;
    QVector<quint32> pathOf(Axis axis, int node) const;
    // Whether a position of the axis is the member (or, with subtotal, the subtotal) named by
    // captions level by level, or the axis's total when captions is empty.
    bool positionNamed(Axis axis, const Position &p, const QStringList &captions, bool subtotal) const;
    int nodeOf(Axis axis, const QVector<quint32> &path) const;
    Key keyOf(Axis axis, int position) const;
    int positionOf(Axis axis, const Key &key) const;
    // The member of the axis a value sort's key names, over the axis' dimensions as they stand
    // now: -1 when its members are no longer those of one position of the axis.
    int sortNodeOf(Axis axis, const Key &key) const;
    const Acc *cellAcc(int rowNode, int columnNode) const;
    bool cellExists(int rowNode, int columnNode) const;
    CellValue factValue(int fact, int rowNode, int columnNode, int depth = 0) const;
    // A calculated fact in a cell that exists, given the cell's accumulators.
    CellValue calculatedValue(int fact, int rowNode, int columnNode, const Acc *acc, int depth) const;
    CellValue storedValue(int field, const Acc *acc) const;
    bool formulaCycles(int fact, QList<int> &trail) const;
    void merge(Acc &into, const Acc &from, Aggregation aggregation) const;
    int fieldOfFact(int fact) const;
    int operandFact(int fact, int node, const QString &name) const;
    void resolveFactReferences();
    QString memberCaption(int dimension, quint32 member) const;
    const Dimension *baseDimensionOfColumn(const QString &column) const;
    const SourceField *fieldOfColumn(const QString &column) const;

    bool mOpen = false;
    int mRowCount = 0;
    std::vector<Dimension> mDimensions;
    std::vector<int> mOrder; // dimensions in area order
    std::vector<SourceField> mFields;
    std::vector<Fact> mFacts;
    GridSettings mSettings;

    bool mTotals[2] = {true, true};
    bool mSubtotals[2] = {true, true};
    bool mTree = false;
    bool mExchanged = false;
    int mDepth[2] = {1 << 20, 1 << 20};
    QHash<QVector<quint32>, bool> mOpenState[2];

    std::optional<ValueFilter> mValueFilter;
    bool mValueFilterInForce = false;
    bool mSortDescending = false;
    std::optional<Key> mRowSort;    // rows ordered by the values of this column
    std::optional<Key> mColumnSort; // columns ordered by the values of this row (fact unused)

    // Result of the last recompute.
    std::vector<std::vector<bool>> mAllowed; // per dimension: members the member filters keep (empty: all)
    std::vector<int> mGroupRow, mGroupColumn;   // finest groups: their row and column leaf paths
    std::vector<QVector<quint32>> mGroupRowPath, mGroupColumnPath;
    std::vector<Acc> mGroupAcc;                 // per group and field
    std::vector<qint32> mRowGroups;             // scratch of the group-by: each row's group (-1: filtered out)
    Tree mTrees[2];
    size_t mColumnNodes = 0;
    bool mDenseCells = true;
    std::vector<qint32> mCellIndex;             // dense: row node × column nodes
    QHash<quint64, qint32> mCellHash;           // otherwise
    std::vector<Acc> mCellAcc;                  // per cell and field
    std::vector<Position> mRowPositions, mColumnPositions;
    int mRowSortNode = -1, mRowSortFact = -1;
    int mColumnSortNode = -1, mColumnSortFact = -1;
    // A name resolved to the index of the item that bears it. It holds copies of both names
    // (shared with the originals), so while each original still points at the same characters
    // neither has changed and the index stands, without comparing the texts.
    struct NameLink {
        int index = -1;
        QString from, to;
        bool holds(const QString &name, const QString &target) const
        {
            return name.constData() == from.constData() && name.size() == from.size()
                   && target.constData() == to.constData() && target.size() == to.size();
        }
    };
    // Names resolved when the positions were built, so a cell does not search for them: each
    // fact's source field and each calculated fact's operands (by formula node). A link that no
    // longer holds is passed by: the name is looked up.
    std::vector<NameLink> mFactField;
    std::vector<std::vector<NameLink>> mOperandFact;
};

class Cube::RowValues {
public:
    explicit RowValues(const Cube &cube);
    void read(int row, CellValue *out) const;

private:
    enum class FieldRead : quint8 { Count, Blank, Exact, Real };
    struct Column {
        enum Kind : quint8 { Blank, Stored, Binary, Formula } kind = Blank;
        Pivot::Formula::Op op = Pivot::Formula::Op::Number;
        int fact = -1;
        int node = 0;
        int left = -1;  // Stored: the field; Binary: the left operand's field
        int right = -1; // Binary: the right operand's field
    };
    CellValue stored(int field, const Cube::Acc *acc) const;

    const Cube &mCube;
    std::vector<FieldRead> mFields;
    std::vector<Column> mColumns;
    std::vector<int> mOperandFields; // per calculated fact and formula node
    std::vector<int> mOperandStart;  // per fact: where its nodes start in mOperandFields
};

} // namespace Pivot
