// Qt's file dialog lists a folder's kind and the dates in Portuguese and the regional form,
// whatever the system's language.
#include "platform/ui/file_dialog_columns.h"

#include "platform/ui/column_fit.h"
#include "test_support.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// A file of `bytes` bytes last modified at `modified`.
bool writeFile(const QString &path, int bytes, const QDateTime &modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray(bytes, 'x'));
    file.flush(); // the write would set the time again
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

TEST(FileDialogColumns, FolderKindAndDatesReadInPortuguese)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Exportacao")));
    // A month whose English and Portuguese names differ.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("lancamentos.txt")), 1, QDateTime(QDate(2026, 3, 9), QTime(14, 5))));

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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return row(QStringLiteral("Exportacao")) >= 0 && row(QStringLiteral("lancamentos.txt")) >= 0; }, 20000));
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

// The columns read whole in the fonts and settings of any machine: each as wide as its caption,
// the dates whole in their column and every column in view without scrolling, whatever font the
// program draws with and whatever widths a former dialog left in the user's settings.
struct DialogCase {
    const char *name;
    const char *family;
    int pointSize;
    QSize size;
    // Widths a former dialog left in the settings: a wide name, a narrow date.
    bool formerWidths;
};

void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileDialogColumnsRead : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override
    {
        mFont = QApplication::font();
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    }
    void TearDown() override
    {
        QApplication::setFont(mFont);
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    }
    QFont mFont;
};

TEST_P(FileDialogColumnsRead, InAnyFontAndAfterAnyFormerDialog)
{
    const DialogCase &c = GetParam();
    if (!QFontDatabase::families().contains(QString::fromLatin1(c.family))) {
        reportMissingService(QStringLiteral("the font ") + QString::fromLatin1(c.family));
        GTEST_SKIP() << c.family << " is not installed";
    }
    QFont font(QString::fromLatin1(c.family));
    font.setPointSize(c.pointSize);
    QApplication::setFont(font);
    if (c.formerWidths) {
        // The dialog keeps its columns' widths in the user's settings when it closes.
        QFileDialog former;
        former.setOption(QFileDialog::DontUseNativeDialog);
        auto *list = former.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        list->header()->resizeSection(0, 900);
        list->header()->resizeSection(3, 40);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Exportacao")));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("lancamentos_contabeis_de_agosto_de_2026_grupo_sul.txt")), 3000000,
                          QDateTime(QDate(2026, 8, 28), QTime(23, 58))));

    QFileDialog dialog;
    showRegionalFileColumns(dialog);
    dialog.setDirectory(dir.path());
    dialog.resize(c.size);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    // The list fills from a thread of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 2; }, 20000));
    ASSERT_EQ(model->rowCount(view->rootIndex()), 2);
    QTest::qWait(50);

    QHeaderView *header = view->header();
    const int room = view->viewport()->width();
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    for (int col = 0; col < header->count(); ++col) {
        const QString caption = model->headerData(col, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(col), headerSectionWidth(header->font(), caption)) << qPrintable(caption);
        EXPECT_LE(header->sectionPosition(col) + header->sectionSize(col), room) << qPrintable(caption) << " out of view";
        for (int r = 0; col > 0 && r < model->rowCount(view->rootIndex()); ++r) {
            const QString text = model->index(r, col, view->rootIndex()).data().toString();
            EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + 8, header->sectionSize(col)) << qPrintable(text);
        }
    }
    EXPECT_EQ(model->index(0, 3, view->rootIndex()).data().toString().size(), 16);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FileDialogColumnsRead,
    ::testing::Values(DialogCase{"SansAtNinePoints", "DejaVu Sans", 9, QSize(700, 420), false},
                      DialogCase{"SerifAtTwelvePoints", "DejaVu Serif", 12, QSize(760, 460), false},
                      DialogCase{"LatoAtElevenPoints", "Lato", 11, QSize(640, 420), false},
                      DialogCase{"MonospaceAfterAFormerDialog", "DejaVu Sans Mono", 10, QSize(760, 420), true},
                      DialogCase{"SansAfterAFormerDialog", "Lato", 10, QSize(640, 420), true}),
    [](const ::testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.name); });

} // namespace
