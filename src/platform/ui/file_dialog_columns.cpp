#include "platform/ui/file_dialog_columns.h"

#include "platform/ui/column_fit.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace {

// The columns of Qt's file list: name, size, kind, date modified.
constexpr int kNameColumn = 0;
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

const QString &dateFormat()
{
    static const QString format = QStringLiteral("dd/MM/yyyy HH:mm");
    return format;
}

// Rows of the listed folder read for a column's width.
constexpr int kSampledRows = 200;
// The room a cell leaves around its text.
constexpr int kCellMargin = 12;

class RegionalFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kKindColumn && files->isDir(source)) {
            const QFileInfo info = files->fileInfo(source);
            return info.isRoot() ? QStringLiteral("Unidade") : QStringLiteral("Pasta");
        }
        if (index.column() == kDateColumn) {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? QLocale().toString(modified, dateFormat()) : QString();
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The longest a date and time of the list can be in `metrics`: the widest digit in every place.
QString widestDateTime(const QFontMetrics &metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    QString text = dateFormat();
    for (QChar &c : text)
        if (c.isLetter())
            c = widest;
    return text;
}

// Keeps the columns of the file list as wide as their captions and what the listed folder shows
// in them, measured in the list's own fonts; the name takes the room left, and gives way first
// when the list is narrow. The widths a former dialog left in the user's settings count for
// nothing. Refits when the list is resized or another folder is listed.
class FileColumnFitter : public QObject {
public:
    explicit FileColumnFitter(QTreeView *view) : QObject(view), mView(view)
    {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        mTimer.setSingleShot(true);
        mTimer.setInterval(0);
        connect(&mTimer, &QTimer::timeout, this, &FileColumnFitter::fit);
        if (QAbstractItemModel *model = view->model()) {
            connect(model, &QAbstractItemModel::rowsInserted, this, &FileColumnFitter::schedule);
            connect(model, &QAbstractItemModel::modelReset, this, &FileColumnFitter::schedule);
            connect(model, &QAbstractItemModel::layoutChanged, this, &FileColumnFitter::schedule);
        }
        fit();
    }

    void fit()
    {
        QHeaderView *header = mView->header();
        QAbstractItemModel *model = mView->model();
        if (!model)
            return;
        const QFontMetrics cells(mView->font());
        const int columns = header->count();
        const QModelIndex root = mView->rootIndex();
        const int rows = std::min(model->rowCount(root), kSampledRows);
        std::vector<int> needed(size_t(columns), 0);
        std::vector<int> least(size_t(columns), 0);
        for (int c = 0; c < columns; ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            least[size_t(c)] = headerSectionWidth(header->font(), caption);
            int content = 0;
            if (c == kDateColumn)
                content = cells.horizontalAdvance(widestDateTime(cells));
            else if (c != kNameColumn)
                for (int r = 0; r < rows; ++r)
                    content = std::max(content, cells.horizontalAdvance(model->index(r, c, root).data().toString()));
            needed[size_t(c)] = std::max(least[size_t(c)], content + kCellMargin);
        }
        const std::vector<int> widths = fittedWidths(needed, least, mView->viewport()->width(), kNameColumn);
        for (int c = 0; c < columns; ++c)
            if (widths[size_t(c)] > 0 && header->sectionSize(c) != widths[size_t(c)])
                header->resizeSection(c, widths[size_t(c)]);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::FontChange)
            schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    void schedule()
    {
        if (!mTimer.isActive())
            mTimer.start();
    }

    QTreeView *mView;
    QTimer mTimer;
};

} // namespace

void showRegionalFileColumns(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RegionalFileColumns(&dialog));
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        new FileColumnFitter(list);
}
