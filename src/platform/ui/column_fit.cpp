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
        mTimer.setSingleShot(true);
        mTimer.setInterval(0);
        connect(&mTimer, &QTimer::timeout, this, [this] { fit(); });
        watch(view->model());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mView && (event->type() == QEvent::Resize || event->type() == QEvent::Show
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
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        if (view->isColumnHidden(c) || header->sectionSize(c) == 0)
            continue;
        int width = headerSectionWidth(header->font(), model->headerData(c, Qt::Horizontal).toString());
        int content = 0;
        for (int r = 0; r < rows; ++r)
            content = std::max(content, cells.horizontalAdvance(model->index(r, c).data().toString()));
        width = std::max(width, std::min(content + 12, maxContentWidth));
        widths[size_t(c)] = width;
        total += width;
    }
    const int room = view->viewport()->width();
    if (stretchColumn >= 0 && stretchColumn < columns && widths[size_t(stretchColumn)] > 0 && total < room)
        widths[size_t(stretchColumn)] += room - total;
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
