// "Gerar" after a lost link, on the SQLite demo suite.
#include "lost_link_generation_cases.h"

#include "export/generation_statements.h"
#include "platform/db/provider.h"

#include "immutable_file.h"

#include <QElapsedTimer>
#include <QFile>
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
    // The sentence that names the file in the failed generation's message.
    std::function<QString(const QString &file)> sentence;
};

QString movedAway(const QString &file)
{
    return file + QStringLiteral(".fora");
}

} // namespace

// A generation that cannot write because of the database file itself says so once, naming the
// file, and asks nothing else (no reopen in the same click); once the file is put right, the next
// "Gerar" generates on the connection opened again, without a restart.
TEST_P(GenerationLostLink, AFileThatCannotBeWrittenIsNamedOnceAndTheNextGenerationWritesAgain)
{
    const QList<FileFault> faults{
        {"MovedAwayAndBack", [](const QString &file) { return QFile::rename(file, movedAway(file)); },
         [](const QString &file) { return QFile::rename(movedAway(file), file); },
         [](const QString &file) { return msgArquivoDadosNaoEncontrado(file); }},
        {"MovedAwayAndACopyPutBack", [](const QString &file) { return QFile::rename(file, movedAway(file)); },
         [](const QString &file) { return QFile::copy(movedAway(file), file) && QFile::remove(movedAway(file)); },
         [](const QString &file) { return msgArquivoDadosNaoEncontrado(file); }},
        {"MadeReadOnlyInPlace", [](const QString &file) { return setImmutable(file, true); },
         [](const QString &file) { return setImmutable(file, false); },
         [](const QString &file) { return msgArquivoDadosSomenteLeitura(file); }},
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
        boxes.clear();
        errors.clear();
        clickButton(w->CMD_GERAR);
        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
        const QString text = boxes.texts().first();
        EXPECT_TRUE(text.startsWith(msgGeracaoNaoRealizada())) << qPrintable(text);
        EXPECT_TRUE(text.contains(fault.sentence(file))) << qPrintable(text);
        EXPECT_EQ(text.count(file), 1) << qPrintable(text);
        EXPECT_TRUE(errors.isEmpty()) << "no reopen is tried in the click that failed";
        EXPECT_EQ(w->LstMovimento->listCount(), 0);
        EXPECT_TRUE(w->isEnabled());

        ASSERT_TRUE(fault.repair(file));
        repair.done = true;
        expectQuietGeneration(w);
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
