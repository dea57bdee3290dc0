#include "common/error_road.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "export/export_lock.h"
#include "platform/core/run_time_error.h"
#include "writers_test_support.h"

#include "db_test_support.h"
#include "immutable_file.h"
#include "platform/db/database_file_identity.h"
#include "platform/db/provider.h"
#include "sqlite_write_hold.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>

namespace {

class ExportLock : public ::testing::Test {
protected:
    QString locks()
    {
        return db.rows("SELECT CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO, CD_USU_FECHAMENTO, DT_FECHAMENTO"
                       " FROM CTB_CONTROLE_EXPORTACAO ORDER BY CD_FILIAL, DT_EXPORT");
    }
    QString today() const { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    SuiteDatabase db;
    ScriptedMessageBoxes boxes;
};

TEST_F(ExportLock, InsertsOneRowPerBranchAtTheEndDate)
{
    GravarBloqueioMovimento(QStringList{"1", "2"}, QStringLiteral("31/03/2026"));
    EXPECT_EQ(gSQL, QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO(CD_EMP,CD_FILIAL,DT_EXPORT,LIBERADO,"
                                   "CD_USU_FECHAMENTO,DT_FECHAMENTO) VALUES (1,2,'2026-03-31','N',3,'%1')")
                        .arg(today()));
    EXPECT_EQ(locks(), QStringLiteral("1|1|2026-03-31|N|3|%1;1|2|2026-03-31|N|3|%1").arg(today()));
    EXPECT_EQ(exportLockCondition(1, 2, "'2026-03-31'"),
              QStringLiteral("CD_EMP = 1 AND CD_FILIAL = 2 AND DT_EXPORT = '2026-03-31' "));
}

TEST_F(ExportLock, ClosesAReleasedDayAgain)
{
    db.exec({"INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 1, '2026-03-31', 'S', 9, '2026-01-01', 9, '2026-02-01')",
             "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, '2026-03-15', 'S')"});
    GravarBloqueioMovimento(QStringList{"1"}, QStringLiteral("31/03/2026"));
    EXPECT_EQ(gSQL, QStringLiteral("UPDATE CTB_CONTROLE_EXPORTACAO SET LIBERADO = 'N',CD_USU_FECHAMENTO = 3,"
                                   "DT_FECHAMENTO = '%1' WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND DT_EXPORT = '2026-03-31' ")
                        .arg(today()));
    EXPECT_EQ(locks(), QStringLiteral("1|1|2026-03-15|S|NULL|NULL;1|1|2026-03-31|N|3|%1").arg(today()));
    EXPECT_EQ(db.rows("SELECT CD_USU_LIBERACAO FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT = '2026-03-31'"),
              QStringLiteral("9"));
}

// One look finds the rows of the day among the branches: the branch with a row is closed again,
// the others get theirs, whatever another company or another day holds; a branch named twice is
// locked once.
TEST_F(ExportLock, BranchesWithAndWithoutARowAtTheDay)
{
    db.exec({"INSERT INTO CTB_CONTROLE_EXPORTACAO VALUES (1, 2, '2026-03-31', 'S', 9, '2026-01-01', 9, '2026-02-01')",
             "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 3, '2026-03-30', 'S')",
             "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (2, 1, '2026-03-31', 'S')"});
    GravarBloqueioMovimento(QStringList{"1", "2", "3", " 1"}, QStringLiteral("31/03/2026"));
    EXPECT_EQ(db.rows("SELECT CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO, CD_USU_FECHAMENTO, DT_FECHAMENTO, CD_USU_LIBERACAO"
                      " FROM CTB_CONTROLE_EXPORTACAO ORDER BY CD_EMP, CD_FILIAL, DT_EXPORT"),
              QStringLiteral("1|1|2026-03-31|N|3|%1|NULL;1|2|2026-03-31|N|3|%1|9;1|3|2026-03-30|S|NULL|NULL|NULL;"
                             "1|3|2026-03-31|N|3|%1|NULL;2|1|2026-03-31|S|NULL|NULL|NULL")
                  .arg(today()));
}

// A failing insert undoes the whole lock: no branch of the file is locked, the user is warned
// that the file stands and its period is open (with the database's reason), and the next run
// locks every branch.
TEST_F(ExportLock, FailureLocksNoBranchAndSaysTheFileStands)
{
    db.execDirect("CREATE TRIGGER REFUSE_TWO BEFORE INSERT ON CTB_CONTROLE_EXPORTACAO WHEN NEW.CD_FILIAL = 2"
                  " BEGIN SELECT RAISE(ABORT, 'filial 2 recusada'); END");
    EXPECT_FALSE(bloqueiaMovimentoExportado(QStringList{"1", "2", "3"}, QStringLiteral("31/03/2026")));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text,
              msgMovimentoNaoBloqueado(msgProblemasBloqueio() + QStringLiteral("\r\nfilial 2 recusada")));
    EXPECT_EQ(boxes.shown().first().icon, MessageBoxIcon::Warning);
    EXPECT_EQ(locks(), QString());
    EXPECT_FALSE(gConexao->inTransaction());

    db.execDirect("DROP TRIGGER REFUSE_TWO");
    boxes.clear();
    EXPECT_TRUE(bloqueiaMovimentoExportado(QStringList{"1", "2", "3"}, QStringLiteral("31/03/2026")));
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(locks(), QStringLiteral("1|1|2026-03-31|N|3|%1;1|2|2026-03-31|N|3|%1;1|3|2026-03-31|N|3|%1").arg(today()));
}

// Another program holding the database's write lock: the lock waits a bounded time, painting
// meanwhile, then writes nothing and says so; the connection keeps its own busy time-out.
TEST_F(ExportLock, AWriterHoldingTheDatabaseIsWaitedForABoundedTime)
{
    const ExportLockWait previous = setExportLockWait({400});
    EXPECT_EQ(db.rows("PRAGMA busy_timeout"), QStringLiteral("5000"));
    const QString other = QStringLiteral("export-lock-other-writer");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        writer.setDatabaseName(db.path());
        ASSERT_TRUE(writer.open());
        QSqlQuery hold(writer);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(hold.exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO)"
                                             " VALUES (1, 2, '2026-03-31', 'S')")));
        bool painted = false;
        QTimer::singleShot(0, [&painted] { painted = true; });
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(bloqueiaMovimentoExportado(QStringList{"1", "2"}, QStringLiteral("31/03/2026")));
        EXPECT_LT(clock.elapsed(), 4000);
        EXPECT_TRUE(painted);
        EXPECT_EQ(boxes.texts(), QStringList{msgMovimentoNaoBloqueado(msgBloqueioEmUso())});
        ASSERT_TRUE(hold.exec(QStringLiteral("COMMIT")));
        writer.close();
    }
    QSqlDatabase::removeDatabase(other);
    EXPECT_EQ(db.rows("PRAGMA busy_timeout"), QStringLiteral("5000"));
    EXPECT_EQ(locks(), QStringLiteral("1|2|2026-03-31|S|NULL|NULL"));

    // The writer is gone: the next run closes its row again and adds the other branch.
    boxes.clear();
    EXPECT_TRUE(bloqueiaMovimentoExportado(QStringList{"1", "2"}, QStringLiteral("31/03/2026")));
    EXPECT_EQ(locks(), QStringLiteral("1|1|2026-03-31|N|3|%1;1|2|2026-03-31|N|3|%1").arg(today()));
    setExportLockWait(previous);
}

// Another program writing the database file while the lock runs (a generation): the lock waits
// for it, the windows painting meanwhile, and is written once it ends, whether the other holds the
// database's write lock or, its changes grown past its cache, the whole file.
TEST_F(ExportLock, AnotherWriterOfTheFileIsWaitedForAndTheLockWrittenWhenItEnds)
{
    const char *const begins[] = {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"};
    for (const char *begin : begins) {
        SCOPED_TRACE(begin);
        db.exec({"DELETE FROM CTB_CONTROLE_EXPORTACAO"});
        boxes.clear();
        db.errors.clear();
        QElapsedTimer clock;
        clock.start();
        {
            SqliteWriteHold other(db.path(), QString::fromLatin1(begin),
                                  QStringLiteral("INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP)"
                                                 " VALUES (1, 9, '2026-03-01', 0)"),
                                  1200);
            ASSERT_TRUE(other.held());
            EXPECT_TRUE(bloqueiaMovimentoExportado(QStringList{"1", "2"}, QStringLiteral("31/03/2026")));
            EXPECT_TRUE(other.released()) << "the lock did not wait for the other writer";
        }
        EXPECT_GE(clock.elapsed(), 1000);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        EXPECT_TRUE(db.errors.isEmpty()) << qPrintable(db.errors.value(0).explanation);
        EXPECT_EQ(locks(), QStringLiteral("1|1|2026-03-31|N|3|%1;1|2|2026-03-31|N|3|%1").arg(today()));
        EXPECT_FALSE(gConexao->inTransaction());
    }
}

// A database file that refuses writes (immutable, which holds for root too): the lock is not
// written, and the one box says so after the file's sentence with the cause in Portuguese, naming
// the database file; the driver's own text stays under the box's details. Once the file takes
// writes again, the next run locks.
TEST_F(ExportLock, ADatabaseFileThatRefusesWritesIsNamedWithItsCause)
{
    const QString file = db.path();
    ASSERT_EQ(db.rows("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("0"));
    if (!setImmutable(file, true)) {
        reportMissingService(QStringLiteral("a file system that makes a file immutable"));
        GTEST_SKIP() << "this machine cannot make the database file immutable";
    }
    struct Writable {
        QString file;
        ~Writable() { setImmutable(file, false); }
    } writable{file};
    EXPECT_FALSE(bloqueiaMovimentoExportado(QStringList{"1", "2"}, QStringLiteral("31/03/2026")));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, msgMovimentoNaoBloqueado(msgArquivoDadosSomenteLeitura(file)));
    EXPECT_EQ(boxes.shown().first().icon, MessageBoxIcon::Warning);
    const QString details = boxes.shown().first().details;
    EXPECT_FALSE(details.isEmpty());
    EXPECT_FALSE(boxes.shown().first().text.contains(details.section(QStringLiteral(" - "), 1)))
        << qPrintable(details);

    ASSERT_TRUE(setImmutable(file, false));
    boxes.clear();
    EXPECT_TRUE(bloqueiaMovimentoExportado(QStringList{"1", "2"}, QStringLiteral("31/03/2026")));
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(locks(), QStringLiteral("1|1|2026-03-31|N|3|%1;1|2|2026-03-31|N|3|%1").arg(today()));
}

// The database file moved away, replaced or deleted at the moment the lock commits: its rows went
// into the file the connection held. The export's file stands, but the one box says the movement
// was NOT locked and names the database file ("bloqueado" is never said); once the file is back,
// the next export locks in it.
TEST_F(ExportLock, AFileMovedAtTheCommitIsNeverSaidLocked)
{
    const QString file = db.path();
    const QString aside = file + QStringLiteral(".aside");
    const QString kept = file + QStringLiteral(".kept");
    struct Move {
        const char *name;
        std::function<bool()> move;
        int rowsAside; // lock rows in the file moved away (-1: none is left)
        int rowsAtThePath;
    };
    const QList<Move> moves{
        {"RenamedAway", [&] { return QFile::rename(file, aside); }, 2, -1},
        {"ReplacedByACopy", [&] { return QFile::rename(file, aside) && QFile::copy(aside, file); }, 2, 0},
        {"Deleted", [&] { return QFile::remove(file); }, -1, -1},
    };
    const auto locksIn = [](const QString &path) {
        if (!QFile::exists(path))
            return -1;
        DbConnection look;
        look.open(dbtest::sqliteTarget(path));
        return look.openRecordset(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO")).value(0).toInt();
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(QFile::copy(file, kept));
        bool moved = false;
        setBeforeMainFileCommit([&] {
            if (!moved)
                moved = m.move();
        });
        boxes.clear();
        EXPECT_EQ(bloqueiaMovimentoDoArquivo(QStringList{"1", "2"}, QStringLiteral("31/03/2026"), [] { return true; }),
                  FileLock::NotLocked);
        setBeforeMainFileCommit({});
        ASSERT_TRUE(moved);
        EXPECT_EQ(boxes.texts(), QStringList{msgMovimentoNaoBloqueado(msgGravacaoForaDoArquivoDados(file))});
        EXPECT_EQ(locksIn(aside), m.rowsAside);
        EXPECT_EQ(locksIn(file), m.rowsAtThePath);
        EXPECT_FALSE(gConexao->inTransaction());

        QFile::remove(file);
        QFile::remove(aside);
        ASSERT_TRUE(QFile::rename(kept, file));
        boxes.clear();
        EXPECT_EQ(bloqueiaMovimentoDoArquivo(QStringList{"1", "2"}, QStringLiteral("31/03/2026"), [] { return true; }),
                  FileLock::Locked);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(locksIn(file), 2);
        db.exec({"DELETE FROM CTB_CONTROLE_EXPORTACAO"});
    }
}

TEST_F(ExportLock, OnlyDigitsReachTheStatementAndEmptyWritesNothing)
{
    GravarBloqueioMovimento(QStringList{}, QStringLiteral("31/03/2026"));
    try {
        GravarBloqueioMovimento(QStringList{"1 OR 1=1"}, QStringLiteral("31/03/2026"));
        FAIL() << "a branch that is no number reached the statement";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), ERRO_DADOS_USUARIO);
        EXPECT_EQ(error.description(), msgMovimentoNaoBloqueado(msgProblemasBloqueio()));
    }
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("0"));
}

} // namespace

// A wait for another session's rows that lasts says so after a second and a half, in the words
// the parameters window uses for its own wait, and stops saying it when the wait ends.
TEST_F(ExportLock, AWaitThatLastsShowsTheWaitingCaptionUntilItEnds)
{
    const ExportLockWait previous = setExportLockWait({2500});
    QStringList captions;
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    const ExportLockWaitCaption previousCaption = setExportLockWaitCaption([&](const QString &caption) {
        if (!caption.isEmpty())
            shownAfter = clock.elapsed();
        captions << caption;
    });
    const QString other = QStringLiteral("export-lock-caption-writer");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        writer.setDatabaseName(db.path());
        ASSERT_TRUE(writer.open());
        QSqlQuery hold(writer);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        clock.start();
        EXPECT_FALSE(bloqueiaMovimentoExportado(QStringList{"1"}, QStringLiteral("31/03/2026")));
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        writer.close();
    }
    QSqlDatabase::removeDatabase(other);
    EXPECT_EQ(captions, QStringList({msgAguardandoLiberacaoDados(2500), QString()}));
    EXPECT_GE(shownAfter, 1400);
    EXPECT_EQ(boxes.texts(), QStringList{msgMovimentoNaoBloqueado(msgBloqueioEmUso())});

    // A lock that does not wait says nothing.
    captions.clear();
    EXPECT_TRUE(bloqueiaMovimentoExportado(QStringList{"1"}, QStringLiteral("31/03/2026")));
    EXPECT_TRUE(captions.isEmpty()) << qPrintable(captions.join('|'));
    setExportLockWaitCaption(previousCaption);
    setExportLockWait(previous);
}
