#pragma once
// The grid of a cube as the user sees it, as one table of cells: the header rows on top (one a
// level of the column axis, then the facts), the header columns on the left (one a level of the
// row axis), the values below and to the right. Member headers span the positions that share
// them; a covered cell is blank. Every export and the print read the grid through this, so they
// all show the same texts in the same places.
//
// Texts are asked of the cube cell by cell as they are read, so laying out a grid of 300,000
// rows holds only the span runs (one integer a position and level), never the texts.
#include "platform/pivot/cube.h"

#include <QString>
#include <vector>

namespace Pivot {

class LaidOutGrid {
public:
    enum class Kind { Corner, ColumnHeader, RowHeader, Value };
    struct Cell {
        Kind kind = Kind::Corner;
        QString text;
        int rowSpan = 1;
        int columnSpan = 1;
        bool covered = false; // inside another cell's span: shows nothing
        // Values: the value, its fact and whether it belongs to a total or subtotal.
        CellValue value;
        int fact = -1;
        bool total = false;
    };

    // The cube must stay unchanged while the grid is read.
    explicit LaidOutGrid(const Cube &cube);

    const Cube &cube() const { return mCube; }
    int headerRows() const { return mHeaderRows; }
    int headerColumns() const { return mHeaderColumns; }
    int rowCount() const { return mHeaderRows + mCube.rowCount(); }
    int columnCount() const { return mHeaderColumns + mCube.columnCount(); }
    // withText false leaves a value cell's text empty (for a writer that writes the value itself).
    Cell cell(int row, int column, bool withText = true) const;

    // Span of the header cell of a position at a level: the run length at the run's first
    // position, 0 for the others.
    int span(Axis axis, int position, int level) const;

    // The Excel number format of a fact's values (the same picture the grid formats with).
    QString numberFormat(int fact) const { return mCube.effectiveFormat(fact); }

private:
    void computeRuns(Axis axis, int count, int levels);

    const Cube &mCube;
    int mHeaderRows = 1;
    int mHeaderColumns = 1;
    // Per axis and level: the run length at the start of each run, 0 elsewhere.
    std::vector<std::vector<int>> mRuns[2];
};

} // namespace Pivot
