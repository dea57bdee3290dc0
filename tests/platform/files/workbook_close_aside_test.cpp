// A laid-out workbook closed beside its caller (ExcelWorkbook::writeFile with its turns): the
// caller's thread takes its turns while the sheet is compressed, and a workbook given up in a turn
// leaves nothing behind, the earlier file of that name as it was.
#include "platform/files/excel_workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// A sheet of numbers large enough that its compression takes a good many turns.
QString fillNumbers(lxw_workbook *workbook)
{
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    for (int row = 0; row < 8000; ++row)
        for (int col = 0; col < 6; ++col)
            worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), row * 7.25 + col, nullptr);
    return QString();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WorkbookCloseAside : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("planilha anterior");
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("grade.xlsx"));
};

TEST_F(WorkbookCloseAside, TheCallerTakesItsTurnsWhileTheWorkbookCloses)
{
    const QThread *caller = QThread::currentThread();
    int turns = 0;
    bool onCaller = true;
    QString error;
    const bool written = ExcelWorkbook::writeFile(target, fillNumbers, &error, nullptr, [&] {
        ++turns;
        onCaller = onCaller && QThread::currentThread() == caller;
        return true;
    });
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_GE(turns, 3) << "the close held the caller";
    EXPECT_TRUE(onCaller);
    EXPECT_TRUE(readAll(target).startsWith("PK"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("grade.xlsx")});
}

TEST_F(WorkbookCloseAside, GivenUpInATurnLeavesTheEarlierFile)
{
    int turns = 0;
    QString error = QStringLiteral("não mudou");
    int reason = -1;
    EXPECT_FALSE(ExcelWorkbook::writeFile(target, fillNumbers, &error, &reason, [&] { return ++turns < 2; }));
    // The close goes on to its end, its turns with it, and then the workbook is dropped.
    EXPECT_GE(turns, 2);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(readAll(target), QByteArray("planilha anterior"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("grade.xlsx")});
}

} // namespace
