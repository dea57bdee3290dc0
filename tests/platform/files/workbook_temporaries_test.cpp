// A run killed while it builds a workbook, for real: a process of its own (workbook_child) is
// stopped with SIGKILL midway, and the folder it wrote into is looked at before and after the
// next run writes a workbook there.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Road {
    const char *name;
    const char *argument;  // the child's road
    const char *temporary; // the name filter of its temporary files
};

void PrintTo(const Road &road, std::ostream *os)
{
    *os << road.name;
}

class WorkbookTemporaries : public ::testing::TestWithParam<Road> {
protected:
    QString target(const char *name) const { return mDir.filePath(QString::fromLatin1(name)); }

    QStringList temporaries() const
    {
        return QDir(mDir.path()).entryList({QString::fromLatin1(GetParam().temporary)},
                                           QDir::Files | QDir::Hidden | QDir::System);
    }

    // A child building `file`; with `hold`, returned once it says its workbook is open.
    std::unique_ptr<QProcess> start(const QString &file, bool hold)
    {
        auto child = std::make_unique<QProcess>();
        child->start(QStringLiteral(QUENDRAL_WORKBOOK_CHILD),
                     {QString::fromLatin1(GetParam().argument), file,
                      hold ? QStringLiteral("hold") : QStringLiteral("write")});
        EXPECT_TRUE(child->waitForStarted(60000)) << qPrintable(child->errorString());
        if (hold) {
            while (!child->canReadLine() && child->state() == QProcess::Running)
                child->waitForReadyRead(60000);
            EXPECT_EQ(child->readLine().trimmed(), QByteArray("open"))
                << child->readAllStandardError().toStdString();
        }
        return child;
    }

    static void expectFinished(QProcess &child)
    {
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }

    // A whole workbook: a zip archive with the workbook's parts.
    static void expectWorkbook(const QString &file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("PK\x03\x04")) << qPrintable(file);
        EXPECT_TRUE(bytes.contains("xl/workbook.xml")) << qPrintable(file);
    }

    QTemporaryDir mDir;
};

// A run killed midway leaves its temporary file in the clerk's folder; the next run that writes a
// workbook there removes it, and nothing else.
TEST_P(WorkbookTemporaries, WhatAKilledRunLeftIsRemovedByTheNextWriteThere)
{
    {
        QFile earlier(target("Lancamentos.xlsx"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("anterior");
    }
    std::unique_ptr<QProcess> killed = start(target("Lancamentos.xlsx"), true);
    ASSERT_EQ(temporaries().size(), 1);
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(60000));
    ASSERT_EQ(killed->exitStatus(), QProcess::CrashExit);
    // The kill left the temporary file, and the earlier workbook as it was.
    ASSERT_EQ(temporaries().size(), 1);
    QFile earlier(target("Lancamentos.xlsx"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("anterior"));

    std::unique_ptr<QProcess> next = start(target("Outro.xlsx"), false);
    expectFinished(*next);
    EXPECT_EQ(temporaries(), QStringList());
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("Lancamentos.xlsx"), QStringLiteral("Outro.xlsx")}));
    expectWorkbook(target("Outro.xlsx"));
}

// A workbook still being built by a run that lives (another clerk's, into the same folder) is
// not taken for a stray: its temporary file stays, and its workbook arrives whole.
TEST_P(WorkbookTemporaries, AWorkbookStillBeingBuiltIsLeftAlone)
{
    std::unique_ptr<QProcess> building = start(target("Lancamentos.xlsx"), true);
    const QStringList held = temporaries();
    ASSERT_EQ(held.size(), 1);

    std::unique_ptr<QProcess> other = start(target("Outro.xlsx"), false);
    expectFinished(*other);
    EXPECT_EQ(temporaries(), held);

    building->write("\n");
    building->closeWriteChannel();
    expectFinished(*building);
    EXPECT_EQ(temporaries(), QStringList());
    expectWorkbook(target("Lancamentos.xlsx"));
    expectWorkbook(target("Outro.xlsx"));
}

INSTANTIATE_TEST_SUITE_P(Roads, WorkbookTemporaries,
                         ::testing::Values(Road{"CellByCell", "cells", ".export-*.xlsx"},
                                           Road{"LaidOut", "laid-out", ".report-*.xlsx"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
