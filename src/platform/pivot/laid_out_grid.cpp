/*
 * Turns a cube into one flat table of header and value cells, working out ahead of time only the
 * run lengths that let a member header span its neighbours. The constructor sizes the header band
 * from the axis dimensions and fills the runs through computeRuns. span reads those runs back, and
 * cell asks the cube for each caption, value and text only when that cell is read.
 */
#include "platform/pivot/laid_out_grid.h"

#include <algorithm>

namespace Pivot {

LaidOutGrid::LaidOutGrid(const Cube &cube) : mCube(cube)
{
    if (!cube.isOpen())
        return;
    // One header row per column dimension plus the facts row, and at least one header column even
    // when the row axis has no dimension.
    mHeaderRows = int(cube.axisDimensions(Axis::Columns).size()) + 1;
    mHeaderColumns = std::max(1, int(cube.axisDimensions(Axis::Rows).size()));
    // Rows pass one level fewer than their header columns, or none in the tree display. Columns
    // pass one level per column dimension.
    computeRuns(Axis::Rows, cube.rowCount(), cube.treeDisplay() ? 0 : mHeaderColumns - 1);
    computeRuns(Axis::Columns, cube.columnCount(), mHeaderRows - 1);
}

void LaidOutGrid::computeRuns(Axis axis, int count, int levels)
{
    // Runs of positions that share their members down to a level span one header cell; a total,
    // a subtotal at or above the level and a position without a member there stand alone. The
    // innermost level (and, in the tree display, every row level) never spans.
    auto &runs = mRuns[int(axis)];
    const int allLevels = axis == Axis::Rows ? mHeaderColumns : mHeaderRows - 1;
    // Every level starts at span 1, so a level left out below never spans.
    runs.assign(size_t(allLevels), std::vector<int>(size_t(count), 1));
    if (levels <= 0 || count == 0)
        return;
    std::vector<QVector<quint32>> paths(static_cast<size_t>(count));
    std::vector<char> alone(size_t(count) * size_t(levels), 0);
    for (int p = 0; p < count; ++p) {
        const Cube::Position &pos = axis == Axis::Rows ? mCube.rowPosition(p) : mCube.columnPosition(p);
        paths[size_t(p)] = mCube.memberPath(axis, p);
        for (int level = 0; level < levels; ++level)
            alone[size_t(p) * size_t(levels) + size_t(level)] =
                pos.kind == Cube::PositionKind::Total
                || (pos.kind == Cube::PositionKind::Subtotal && pos.depth - 1 <= level)
                || level >= paths[size_t(p)].size();
    }
    // Two positions share a header at a level only if neither stands alone there and their member
    // paths match at that level and at every level above it.
    auto same = [&](int a, int b, int level) {
        if (alone[size_t(a) * size_t(levels) + size_t(level)] || alone[size_t(b) * size_t(levels) + size_t(level)])
            return false;
        for (int l = 0; l <= level; ++l)
            if (paths[size_t(a)][l] != paths[size_t(b)][l])
                return false;
        return true;
    };
    for (int level = 0; level < levels; ++level) {
        std::vector<int> &run = runs[size_t(level)];
        int start = 0;
        // p runs one past the end so that the last run gets closed. Example: level-0 members A, A,
        // B give runs 2, 0, 1.
        for (int p = 1; p <= count; ++p) {
            if (p < count && same(start, p, level)) {
                run[size_t(p)] = 0;
                continue;
            }
            run[size_t(start)] = p - start;
            start = p;
        }
    }
}

int LaidOutGrid::span(Axis axis, int position, int level) const
{
    const auto &runs = mRuns[int(axis)];
    // A cube that is not open leaves the runs empty, so every span reads as 1.
    if (level < 0 || size_t(level) >= runs.size())
        return 1;
    return runs[size_t(level)][size_t(position)];
}

LaidOutGrid::Cell LaidOutGrid::cell(int row, int column, bool withText) const
{
    Cell out;
    const bool headerRow = row < mHeaderRows;
    const bool headerColumn = column < mHeaderColumns;
    if (headerRow && headerColumn)
        return out;
    if (headerRow) {
        out.kind = Kind::ColumnHeader;
        const int position = column - mHeaderColumns;
        // The last header row names the column's fact, by its caption or else by its name.
        if (row == mHeaderRows - 1) {
            const Fact &f = mCube.fact(mCube.columnPosition(position).fact);
            out.text = f.caption.isEmpty() ? f.name : f.caption;
            return out;
        }
        const int length = span(Axis::Columns, position, row);
        out.covered = length == 0;
        out.columnSpan = std::max(1, length);
        if (!out.covered)
            out.text = mCube.caption(Axis::Columns, position, row);
        return out;
    }
    if (headerColumn) {
        out.kind = Kind::RowHeader;
        const int position = row - mHeaderRows;
        const int length = span(Axis::Rows, position, column);
        out.covered = length == 0;
        out.rowSpan = std::max(1, length);
        if (!out.covered)
            out.text = mCube.caption(Axis::Rows, position, column);
        return out;
    }
    out.kind = Kind::Value;
    const int r = row - mHeaderRows;
    const int c = column - mHeaderColumns;
    out.fact = mCube.columnPosition(c).fact;
    out.value = mCube.cell(r, c);
    if (withText)
        out.text = mCube.formatValue(out.value, out.fact);
    // A value counts as a total when either its row position or its column position is anything
    // other than a plain member.
    out.total = mCube.rowPosition(r).kind != Cube::PositionKind::Member
                || mCube.columnPosition(c).kind != Cube::PositionKind::Member;
    return out;
}

} // namespace Pivot
