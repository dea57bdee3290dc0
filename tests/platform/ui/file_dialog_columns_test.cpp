// Qt's file dialog lists a folder's kind and the dates in Portuguese and the regional form,
// whatever the system's language.
#include "platform/ui/file_dialog_columns.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

TEST(FileDialogColumns, FolderKindAndDatesReadInPortuguese)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Exportacao")));
    // A month whose English and Portuguese names differ.
    const QDateTime march(QDate(2026, 3, 9), QTime(14, 5));
    {
        QFile file(dir.filePath(QStringLiteral("lancamentos.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1");
        file.flush(); // the write would set the time again
        ASSERT_TRUE(file.setFileTime(march, QFileDevice::FileModificationTime));
    }

    QFileDialog dialog;
    showRegionalFileColumns(dialog);
    dialog.setDirectory(dir.path());
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    auto row = [&](const QString &name) {
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
            if (model->index(r, 0, view->rootIndex()).data().toString() == name)
                return r;
        return -1;
    };
    // The list fills from a thread of its own.
    for (int i = 0; i < 200 && (row(QStringLiteral("Exportacao")) < 0 || row(QStringLiteral("lancamentos.txt")) < 0); ++i)
        QTest::qWait(50);
    ASSERT_GE(row(QStringLiteral("lancamentos.txt")), 0);
    const int folder = row(QStringLiteral("Exportacao"));
    EXPECT_EQ(model->index(folder, 2, view->rootIndex()).data().toString(), QStringLiteral("Pasta"));
    const QString fileDate = model->index(row(QStringLiteral("lancamentos.txt")), 3, view->rootIndex()).data().toString();
    EXPECT_EQ(fileDate, QStringLiteral("09/03/2026 14:05")) << fileDate.toStdString();
    EXPECT_GE(view->columnWidth(3), view->fontMetrics().horizontalAdvance(fileDate));
    EXPECT_NE(model->index(row(QStringLiteral("lancamentos.txt")), 2, view->rootIndex()).data().toString(),
              QStringLiteral("Pasta"));
    QLocale::setDefault(previous);
}

} // namespace
