#pragma once
// Whether the apportionment panel's grid, as it stands on the screen, shows each header caption
// and each cell text whole: every column in view without scrolling sideways and wide enough for
// its texts with the room the header and the cells keep around them.
#include "platform/ui/flex_grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <gtest/gtest.h>

inline void expectGridReadsWhole(const FlexGrid &view)
{
    const FlexGridModel &grid = *view.grid();
    const QHeaderView *header = view.horizontalHeader();
    const int headerRoom = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellRoom = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    const QFontMetrics headerMetrics(header->font());
    const QFontMetrics cellMetrics(view.font());
    for (int c = 0; c < grid.cols(); ++c) {
        const int size = header->sectionSize(c);
        const int right = header->sectionViewportPosition(c) + size;
        EXPECT_LE(right, view.viewport()->width()) << "column " << c << " lies beyond the grid's edge";
        const QString caption = grid.textMatrix(0, c).trimmed();
        EXPECT_GE(size, headerMetrics.horizontalAdvance(caption) + headerRoom) << qPrintable(caption);
        for (int r = 1; r < grid.rows(); ++r) {
            const QString text = grid.textMatrix(r, c);
            EXPECT_GE(size, cellMetrics.horizontalAdvance(text) + cellRoom) << qPrintable(text);
        }
    }
}
