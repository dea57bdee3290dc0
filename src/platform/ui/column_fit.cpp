#include "platform/ui/column_fit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// Cells read for a column's width: enough to cover what a grid shows at once.
constexpr int kSampledRows = 200;

class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView *view, int stretchColumn) : QObject(view), mView(view), mStretch(stretchColumn)
    {
        view->installEventFilter(this);
        // The viewport narrows when the vertical scroll bar comes, without the view changing size.
        view->viewport()->installEventFilter(this);
        mTimer.setSingleShot(true);
        mTimer.setInterval(0);
        connect(&mTimer, &QTimer::timeout, this, [this] { fit(); });
        watch(view->model());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched == mView || watched == mView->viewport()) && (event->type() == QEvent::Resize || event->type() == QEvent::Show
                                 || event->type() == QEvent::FontChange))
            schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QAbstractItemModel *model)
    {
        if (!model)
            return;
        connect(model, &QAbstractItemModel::modelReset, this, [this] { schedule(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { schedule(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { schedule(); });
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { schedule(); });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { schedule(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { schedule(); });
    }

    void schedule()
    {
        if (!mTimer.isActive())
            mTimer.start();
    }

    void fit() { fitColumns(mView, mStretch); }

    QTableView *mView;
    int mStretch;
    QTimer mTimer;
};

} // namespace

int headerSectionWidth(const QFont &font, const QString &text)
{
    // A header shows the sections of the selected cells in bold: the text is measured so.
    QFont bold = font;
    bold.setBold(true);
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_HeaderMargin);
    return QFontMetrics(bold).horizontalAdvance(text) + 2 * margin + 4;
}

std::vector<int> fittedWidths(const std::vector<int> &needed, const std::vector<int> &least, int room, int stretchColumn)
{
    std::vector<int> widths = needed;
    int total = 0;
    for (int w : widths)
        total += w;
    const int columns = int(widths.size());
    const bool stretch = stretchColumn >= 0 && stretchColumn < columns && widths[size_t(stretchColumn)] > 0;
    if (total <= room) {
        if (stretch)
            widths[size_t(stretchColumn)] += room - total;
        return widths;
    }
    // Too wide for the room: the column of names gives way first, then the widest columns, each
    // down to a common width (the long descriptions narrow; short codes stay whole); none
    // narrower than its header. When not even the headers fit, the columns keep what they need
    // and the grid scrolls: narrowing them all would cut every one.
    int headers = 0;
    for (int c = 0; c < columns; ++c)
        headers += std::min(least[size_t(c)], widths[size_t(c)]);
    if (headers > room)
        return widths;
    int excess = total - room;
    if (stretch) {
        const int give = std::clamp(widths[size_t(stretchColumn)] - least[size_t(stretchColumn)], 0, excess);
        widths[size_t(stretchColumn)] -= give;
        excess -= give;
    }
    if (excess <= 0)
        return widths;
    auto cappedTotal = [&](int cap) {
        int sum = 0;
        for (int c = 0; c < columns; ++c)
            sum += widths[size_t(c)] > cap ? std::max(cap, least[size_t(c)]) : widths[size_t(c)];
        return sum;
    };
    // The largest cap that brings the columns within the room (or the least they can take).
    int low = 0;
    int high = *std::max_element(widths.begin(), widths.end());
    while (low < high) {
        const int cap = (low + high + 1) / 2;
        if (cappedTotal(cap) <= room)
            low = cap;
        else
            high = cap - 1;
    }
    for (int c = 0; c < columns; ++c)
        if (widths[size_t(c)] > low)
            widths[size_t(c)] = std::max(low, least[size_t(c)]);
    return widths;
}

int fitColumns(QTableView *view, int stretchColumn, int maxContentWidth)
{
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return 0;
    QHeaderView *header = view->horizontalHeader();
    const QFontMetrics cells(view->font());
    const int columns = model->columnCount();
    const int rows = std::min(model->rowCount(), kSampledRows);
    std::vector<int> widths(size_t(std::max(columns, 0)), 0);
    std::vector<int> least(widths.size(), 0);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        if (view->isColumnHidden(c) || header->sectionSize(c) == 0)
            continue;
        // Blanks after a caption widen its column as the design sizes it; when the grid has no
        // room for that, the caption's own text is the least the column keeps.
        const QString text = model->headerData(c, Qt::Horizontal).toString();
        const QVariant design = model->headerData(c, Qt::Horizontal, kDesignCaptionRole);
        const int caption = headerSectionWidth(header->font(), design.isValid() ? design.toString() : text);
        int content = 0;
        for (int r = 0; r < rows; ++r)
            content = std::max(content, cells.horizontalAdvance(model->index(r, c).data().toString()));
        widths[size_t(c)] = std::max(caption, std::min(content + 12, maxContentWidth));
        least[size_t(c)] = std::min(widths[size_t(c)], headerSectionWidth(header->font(), text.trimmed()));
        total += widths[size_t(c)];
    }
    widths = fittedWidths(widths, least, view->viewport()->width(), stretchColumn);
    for (int c = 0; c < columns; ++c)
        if (widths[size_t(c)] > 0)
            view->setColumnWidth(c, widths[size_t(c)]);
    return total;
}

void keepColumnsFitted(QTableView *view, int stretchColumn)
{
    if (view)
        new ColumnFitter(view, stretchColumn);
}
