#include "common/error_road.h"
#include "common/sql_routines.h"
#include "export/export_lock.h"
#include "platform/core/run_time_error.h"
#include "writers_test_support.h"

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

// A failing insert ends the lock at that branch: the branches before it stay locked, the ones
// after it are not locked, and the database's error reaches the caller.
TEST_F(ExportLock, FailureStopsAtTheBranch)
{
    db.execDirect("CREATE TRIGGER REFUSE_TWO BEFORE INSERT ON CTB_CONTROLE_EXPORTACAO WHEN NEW.CD_FILIAL = 2"
                  " BEGIN SELECT RAISE(ABORT, 'filial 2 recusada'); END");
    try {
        GravarBloqueioMovimento(QStringList{"1", "2", "3"}, QStringLiteral("31/03/2026"));
        FAIL() << "the lock went on past a failure";
    } catch (const RunTimeError &error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("filial 2 recusada"))) << error.what();
    }
    EXPECT_EQ(locks(), QStringLiteral("1|1|2026-03-31|N|3|%1").arg(today()));
}

TEST_F(ExportLock, OnlyDigitsReachTheStatementAndEmptyWritesNothing)
{
    GravarBloqueioMovimento(QStringList{}, QStringLiteral("31/03/2026"));
    try {
        GravarBloqueioMovimento(QStringList{"1 OR 1=1"}, QStringLiteral("31/03/2026"));
        FAIL() << "a branch that is no number reached the statement";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), ERRO_DADOS_USUARIO);
        EXPECT_EQ(error.description(), msgProblemasBloqueio());
    }
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO"), QStringLiteral("0"));
}

} // namespace
