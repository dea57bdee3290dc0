#include "export/apportionment_panel.h"

#include "export/apportionment.h"
#include "platform/ui/flex_grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <initializer_list>

namespace {

FlexGridModel::ColumnAlignment gridAlignment(Qt::Alignment align)
{
    if (align & Qt::AlignHCenter)
        return FlexGridModel::ColumnAlignment::Center;
    if (align & Qt::AlignRight)
        return FlexGridModel::ColumnAlignment::Right;
    return FlexGridModel::ColumnAlignment::Left;
}

// The panel's blue for the text roles given, white for the background roles given.
void paintColours(QWidget &widget, std::initializer_list<QPalette::ColorRole> backgrounds,
                  std::initializer_list<QPalette::ColorRole> texts)
{
    QPalette palette = widget.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : backgrounds)
            palette.setColor(group, role, Qt::white);
        for (QPalette::ColorRole role : texts)
            palette.setColor(group, role, apportionmentTextColor());
    }
    widget.setPalette(palette);
}

} // namespace

void setUpApportionmentGrid(FlexGrid &view)
{
    FlexGridModel &grid = *view.grid();
    const QList<ApportionmentColumn> &columns = apportionmentColumns();
    const QStringList headers = apportionmentHeaderTexts();
    grid.setCols(int(columns.size()));
    grid.setRows(2);

    paintColours(view, {QPalette::Base}, {QPalette::Text});
    // The header keeps its own background; its captions take the same blue.
    QHeaderView *header = view.horizontalHeader();
    paintColours(*header, {}, {QPalette::ButtonText, QPalette::WindowText});

    // A column is as wide as its padded caption in the grid's font (or the header's, when that is
    // wider), with the room the header and the cells keep on either side of their text.
    const QFontMetrics cellMetrics(view.font());
    const QFontMetrics headerMetrics(header->font());
    const int margins = 2 * std::max(header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header),
                                     view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1)
                        + 2;
    int total = 0;
    for (int c = 0; c < columns.size(); ++c) {
        grid.setTextMatrix(0, c, headers.at(c));
        grid.setColAlignment(c, gridAlignment(columns.at(c).align));
        const int pixels = std::max(cellMetrics.horizontalAdvance(headers.at(c)),
                                    headerMetrics.horizontalAdvance(headers.at(c)))
                           + margins;
        grid.setColWidth(c, pixels * 15);
        total += FlexGrid::twipsToPixels(pixels * 15);
    }
    // Every column in view without scrolling sideways, with room for the vertical scroll bar.
    const int frame = 2 * view.frameWidth();
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.verticalScrollBar());
    view.setMinimumSize(total + frame + scrollBar, 160);
}
