#include "platform/ui/file_dialog_columns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace {

// The columns of Qt's file list: name, size, kind, date modified.
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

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
            return modified.isValid() ? QLocale().toString(modified, QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void showRegionalFileColumns(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RegionalFileColumns(&dialog));
    // The date and time whole in their column.
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const int width = list->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 24;
        if (list->header()->sectionSize(kDateColumn) < width)
            list->header()->resizeSection(kDateColumn, width);
    }
}
