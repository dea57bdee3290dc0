// "Gerar" after a lost link, on the SQLite demo suite.
#include "lost_link_generation_cases.h"

#include "export/generation_statements.h"
#include "platform/db/provider.h"

#include "immutable_file.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <iostream>

INSTANTIATE_TEST_SUITE_P(Sqlite, GenerationLostLink, ::testing::Values(TestBackend::Sqlite), testBackendName);

namespace {

// What happens to the database file while the window is open, and how it is put right.
struct FileFault {
    const char *name;
    // Breaks the file; false when this machine cannot (the case is then left out).
    std::function<bool(const QString &file)> breakFile;
    std::function<bool(const QString &file)> repair;
    // The sentence that names the file in the press's message.
    std::function<QString(const QString &file)> sentence;
    // Whether the message is the connection routine's error dialog (the connection could not be
    // opened again on the file), rather than the failed generation's box.
    bool toldByTheReopen;
};

QString movedAway(const QString &file)
{
    return file + QStringLiteral(".fora");
}

} // namespace

// A generation that cannot reach the database file says so once a press, naming the file: a file
// moved away through the error dialog of the connection that cannot be opened again on it (the
// dialog answered "Cancelar"), a file that refuses writes through the failed generation's box.
// Once the file is put right, the next "Gerar" generates on the connection opened again, without
// a restart.
TEST_P(GenerationLostLink, AFileThatCannotBeWrittenIsNamedOnceAPressAndTheNextGenerationWritesAgain)
{
    const QList<FileFault> faults{
        {"MovedAwayAndBack", [](const QString &file) { return QFile::rename(file, movedAway(file)); },
         [](const QString &file) { return QFile::rename(movedAway(file), file); },
         [](const QString &file) { return msgArquivoDadosNaoEncontrado(file); }, true},
        {"MovedAwayAndACopyPutBack", [](const QString &file) { return QFile::rename(file, movedAway(file)); },
         [](const QString &file) { return QFile::copy(movedAway(file), file) && QFile::remove(movedAway(file)); },
         [](const QString &file) { return msgArquivoDadosNaoEncontrado(file); }, true},
        {"MadeReadOnlyInPlace", [](const QString &file) { return setImmutable(file, true); },
         [](const QString &file) { return setImmutable(file, false); },
         [](const QString &file) { return msgArquivoDadosSomenteLeitura(file); }, false},
    };
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    for (const FileFault &fault : faults) {
        SCOPED_TRACE(fault.name);
        if (!fault.breakFile(file)) {
            reportMissingService(QStringLiteral("a file system and rights that break the file so (%1)")
                                     .arg(QLatin1String(fault.name)));
            std::cout << "[ left out ] " << fault.name << ": this machine cannot break the file so\n";
            continue;
        }
        // Whatever happens below, the file is put right for the next case and for the clean-up.
        struct Repair {
            const FileFault &fault;
            const QString &file;
            bool done = false;
            ~Repair()
            {
                if (!done)
                    fault.repair(file);
            }
        } repair{fault, file};
        // Two presses while the file is at fault: each is told once, naming the file.
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            boxes.clear();
            errors.clear();
            clickButton(w->CMD_GERAR);
            QStringList told = boxes.texts();
            for (const ErrorDialogContent &error : errors)
                told << error.explanation;
            ASSERT_EQ(told.size(), 1) << qPrintable(told.join('|'));
            EXPECT_EQ(told.first().count(file), 1) << qPrintable(told.first());
            EXPECT_EQ(w->LstMovimento->listCount(), 0);
            EXPECT_TRUE(w->isEnabled());
            if (press > 1)
                continue;
            EXPECT_TRUE(told.first().contains(fault.sentence(file))) << qPrintable(told.first());
            if (fault.toldByTheReopen) {
                ASSERT_EQ(errors.size(), 1);
                EXPECT_TRUE(errors.first().repeatEnabled);
            } else {
                EXPECT_TRUE(told.first().startsWith(msgGeracaoNaoRealizada())) << qPrintable(told.first());
                EXPECT_TRUE(errors.isEmpty()) << "no reopen is tried in the press that failed";
            }
        }

        ASSERT_TRUE(fault.repair(file));
        repair.done = true;
        errors.clear();
        expectQuietGeneration(w);
    }
}

namespace {

// Runs `sql` on the database file now at `file`, through a session of the test's own; the first
// column of its first row (-1 when it failed).
qint64 inFile(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("file-at-the-path");
    qint64 value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql))
                value = q.next() ? q.value(0).toLongLong() : 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

const QString kMarch = QStringLiteral(" WHERE DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'");

// Whether the program holds a database file of the path `file` that was deleted since.
bool holdsADeletedFile(const QString &file)
{
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == file + QStringLiteral(" (deleted)"))
            return true;
    }
    return false;
}

} // namespace

// The database file swapped under the open window, between two presses of "Gerar": another file
// put in its place, then that one removed and the first put back. Each press writes into the file
// the path leads to, on the connection opened again on it without a word, never into the file it
// held before (moved aside or deleted).
TEST_P(GenerationLostLink, AFileSwappedUnderTheConnectionIsWrittenWhereThePathLeads)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    const QString aside = file + QStringLiteral(".original");
    struct Swap {
        const char *name;
        std::function<bool()> swap;
    };
    const QList<Swap> swaps{
        {"ACopyInPlaceOfTheFileMovedAside",
         [&] { return QFile::rename(file, aside) && QFile::copy(aside, file); }},
        {"TheCopyRemovedAndTheFirstPutBack", [&] { return QFile::remove(file) && QFile::rename(aside, file); }},
        {"NothingChangedSince", [] { return true; }},
    };
    struct PutBack {
        QString file, aside;
        ~PutBack()
        {
            if (QFile::exists(aside)) {
                QFile::remove(file);
                QFile::rename(aside, file);
            }
        }
    } putBack{file, aside};
    for (const Swap &swap : swaps) {
        SCOPED_TRACE(swap.name);
        ASSERT_TRUE(swap.swap());
        // March in the file at the path is marked: the generation stamps the period's rows again.
        ASSERT_EQ(inFile(file, QStringLiteral("UPDATE CTB_EXP_MOV SET NM_PROJETO = 'FORA'") + kMarch), 0);
        expectQuietGeneration(w);
        EXPECT_GT(inFile(file, QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV") + kMarch), 0);
        EXPECT_EQ(inFile(file, QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV") + kMarch
                                   + QStringLiteral(" AND NM_PROJETO = 'FORA'")),
                  0)
            << "the generation wrote elsewhere";
        EXPECT_FALSE(holdsADeletedFile(QFileInfo(file).canonicalFilePath()));
    }
}

// Another program holds a write lock on the database file when "Gerar" is clicked: one box says
// that the generation failed and that the file is in use by another program, naming it once, and
// no reopen is tried; once the other program has let go, the next "Gerar" generates.
TEST_P(GenerationLostLink, ADatabaseFileAnotherProgramHoldsIsSaidOnceAndTheNextGenerationWritesAgain)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    const QString otherProgram = QStringLiteral("other-program");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherProgram);
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE"))) << qPrintable(hold.lastError().text());
        // The wait for the file is kept short: the other program does not let go while it lasts.
        gConexao->execute(QStringLiteral("PRAGMA busy_timeout = 100"));
        boxes.clear();
        errors.clear();
        QElapsedTimer clock;
        clock.start();
        clickButton(w->CMD_GERAR);
        EXPECT_LT(clock.elapsed(), 3000) << "the generation waited long for the file";
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        other.close();

        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
        const QString text = boxes.texts().first();
        EXPECT_TRUE(text.startsWith(msgGeracaoNaoRealizada())) << qPrintable(text);
        EXPECT_TRUE(text.contains(msgArquivoDadosEmUso(file))) << qPrintable(text);
        EXPECT_EQ(text.count(file), 1) << qPrintable(text);
        // The driver's own text goes under the box's details.
        EXPECT_TRUE(boxes.shown().first().details.contains(QStringLiteral("locked")))
            << qPrintable(boxes.shown().first().details);
        EXPECT_TRUE(errors.isEmpty()) << "no reopen is tried in the click that failed";
        EXPECT_EQ(w->LstMovimento->listCount(), 0);
    }
    QSqlDatabase::removeDatabase(otherProgram);
    expectQuietGeneration(w);
}

