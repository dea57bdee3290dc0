// A parameters save whose SQLite database file is moved away, replaced or deleted at its commit:
// the rows went into the file the connection held, not into the one at the path. The save is not
// "atualizada com sucesso": the error dialog names the file, the page keeps what the clerk
// entered, and once the file is back the next save writes there without another word.
#include "parameters_fixture.h"

#include "platform/db/database_file_identity.h"
#include "platform/ui/array_grid.h"

#include <QFile>

namespace paramtest {
namespace {

const QString kAsk = QStringLiteral("Deseja Salvar o Registro Atual?");
const QString kDone = QStringLiteral("Informações atualizadas com sucesso.");

enum class Move { RenamedAway, ReplacedByACopy, Deleted };

struct MoveCase {
    const char *name;
    Move move;
};

class MovedFileSave : public ParametersOnDatabase {};

INSTANTIATE_TEST_SUITE_P(Sqlite, MovedFileSave, ::testing::Values(TestBackend::Sqlite), testBackendName);

// The rows of branch 50 and kind `kind` in the SQLite file at `path`; -1 when no file is there.
int savedRowsIn(const QString &path, int kind)
{
    if (!QFile::exists(path))
        return -1;
    DbConnection look;
    look.open(dbtest::sqliteTarget(path));
    return look
        .openRecordset(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL = 50 AND TP_CNT_CTB = %1")
                           .arg(kind))
        .value(0)
        .toInt();
}

TEST_P(MovedFileSave, AFileMovedAtTheCommitIsToldNamingItAndNeverSaidSaved)
{
    const QString file = gConexao->target().database;
    const QString aside = file + QStringLiteral(".aside");
    const QString kept = file + QStringLiteral(".kept");
    const QList<MoveCase> cases{{"RenamedAway", Move::RenamedAway},
                                {"ReplacedByACopy", Move::ReplacedByACopy},
                                {"Deleted", Move::Deleted}};
    int kind = 0;
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        ++kind;
        ASSERT_TRUE(QFile::copy(file, kept));
        bool moved = false;
        setBeforeMainFileCommit([&] {
            if (moved)
                return;
            switch (c.move) {
            case Move::RenamedAway:
                moved = QFile::rename(file, aside);
                break;
            case Move::ReplacedByACopy:
                moved = QFile::rename(file, aside) && QFile::copy(aside, file);
                break;
            case Move::Deleted:
                moved = QFile::remove(file);
                break;
            }
        });
        boxes.clear();
        errorDialogs.clear();
        ScriptedHost host;
        host.page = ParameterPage::ContasBancarias;
        host.routine = [this, kind](bool) {
            exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 50, %1, 'X', 1, NULL)").arg(kind));
            return true;
        };
        EXPECT_FALSE(GravaParametrosAba(host));
        setBeforeMainFileCommit({});
        ASSERT_TRUE(moved);
        EXPECT_EQ(boxes.texts(), QStringList{kAsk});
        ASSERT_EQ(errorDialogs.size(), 1);
        EXPECT_TRUE(errorDialogs.first().explanation.contains(msgGravacaoForaDoArquivoDados(file)))
            << qPrintable(errorDialogs.first().explanation);
        EXPECT_EQ(host.calls, QStringList({"events before", "routine 2.0"})) << "the page was reset as saved";
        EXPECT_FALSE(host.busy);
        EXPECT_FALSE(gConexao->inTransaction());
        // Where the row went: the file held, never the one at the path.
        EXPECT_EQ(savedRowsIn(aside, kind), c.move == Move::Deleted ? -1 : 1);
        EXPECT_EQ(savedRowsIn(file, kind), c.move == Move::ReplacedByACopy ? 0 : -1);

        // The file put back: the next save writes into it, quietly.
        QFile::remove(file);
        QFile::remove(aside);
        ASSERT_TRUE(QFile::rename(kept, file));
        boxes.clear();
        errorDialogs.clear();
        ScriptedHost again;
        again.page = ParameterPage::ContasBancarias;
        again.routine = host.routine;
        EXPECT_TRUE(GravaParametrosAba(again));
        EXPECT_EQ(boxes.texts(), QStringList({kAsk, kDone}));
        EXPECT_TRUE(errorDialogs.isEmpty()) << qPrintable(errorDialogs.value(0).explanation);
        EXPECT_EQ(savedRowsIn(file, kind), 1);
    }
}

// A grid loaded from the file that a save's commit then found moved away, with another file put
// at the path meanwhile whose rows differ: the next press says what happened to the file, not
// that another clerk changed the rows; a load from the file now at the path saves as usual.
TEST_P(MovedFileSave, ThePressAfterASaveToldAsLandingInAMovedFileSaysTheFileChanged)
{
    const QString file = gConexao->target().database;
    const QString aside = file + QStringLiteral(".aside");
    const QString replacement = file + QStringLiteral(".replacement");
    ASSERT_TRUE(QFile::copy(file, replacement));
    {
        DbConnection other;
        other.open(dbtest::sqliteTarget(replacement));
        other.execute(QStringLiteral("UPDATE PRC_FILIAL_CNT_CTB SET CD_CTB_CNT_RED = 555 WHERE CD_EMP = 1 AND CD_FILIAL = 1"
                                     " AND TP_CNT_CTB = 5"));
    }
    GridArray array;
    array.redim(100, 7);
    ScriptedHost host;
    ASSERT_TRUE(CarregaContasFilial(array, 1, false, &host.loaded, QStringList{"1"}));
    array.setValue(1, 2, QStringLiteral("1099"));
    useBranchPage(host, {"1"}, branchAccountRows(array));
    bool moved = false;
    setBeforeMainFileCommit([&] {
        if (!moved)
            moved = QFile::rename(file, aside) && QFile::rename(replacement, file);
    });
    EXPECT_FALSE(GravaParametrosAba(host));
    setBeforeMainFileCommit({});
    ASSERT_TRUE(moved);
    ASSERT_EQ(errorDialogs.size(), 1);
    EXPECT_TRUE(errorDialogs.first().explanation.contains(msgGravacaoForaDoArquivoDados(file)));

    boxes.clear();
    errorDialogs.clear();
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, msgCarregadoDeOutroArquivo(file)}));
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(errorDialogs.isEmpty()) << qPrintable(errorDialogs.value(0).explanation);
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT_RED FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 1"
                                    " ORDER BY TP_CNT_CTB")),
              QStringLiteral("1002;555"));

    // Loaded again, from the file now at the path: saved.
    boxes.clear();
    ASSERT_TRUE(CarregaContasFilial(array, 1, false, &host.loaded, QStringList{"1"}));
    array.setValue(1, 2, QStringLiteral("1099"));
    useBranchPage(host, {"1"}, branchAccountRows(array));
    EXPECT_TRUE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, kDone}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT_RED FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 1"
                                    " ORDER BY TP_CNT_CTB")),
              QStringLiteral("1099;555"));
    QFile::remove(aside);
}

} // namespace
} // namespace paramtest
