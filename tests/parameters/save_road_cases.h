#pragma once
// The save road and the branch-account saves on a database. Instantiated for SQLite here and for
// PostgreSQL in postgres/.
#include "parameters_fixture.h"

#include "paint_watch.h"
#include "platform/core/run_time_error.h"
#include "parameters/window_work.h"
#include "platform/db/lock_wait.h"
#include "platform/ui/array_grid.h"
#include "window_system_input.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <optional>

namespace paramtest {

enum class Routine { Succeeds, ReportsFailure, RaisesValidation, RaisesDatabaseError, SecondReportsFailure };

struct SaveRoadCase {
    const char *name;
    int page;
    int subPage;
    QStringList branches;
    QList<MessageBoxAnswer> answers;
    bool allowed;
    Routine routine;
    bool committed;
    QStringList boxes;
    qint32 errorNumber;  // 0: no error dialog
    QStringList calls;   // what the road asked of the window, in order
};

const QString kAsk = QStringLiteral("Deseja Salvar o Registro Atual?");
const QString kDone = QStringLiteral("Informações atualizadas com sucesso.");
const QString kNotDone = QStringLiteral("Transação não efetuada.");
const QString kBranches12 = QStringLiteral("Serão alterados os dados das filiais 1,2\r\n deseja prosseguir?");
constexpr auto Yes = MessageBoxAnswer::Yes;
constexpr auto No = MessageBoxAnswer::No;

const SaveRoadCase kSaveRoadCases[] = {
    {"NoToTheFirstQuestion", 2, 0, {"1", "2"}, {No}, true, Routine::Succeeds, false, {kAsk}, 0, {}},
    {"NoToTheBranchQuestion", 1, 0, {"1", "2"}, {Yes, No}, true, Routine::Succeeds, false, {kAsk, kBranches12}, 0, {}},
    {"BranchQuestionOnAnotherPage", 2, 0, {"1", "2"}, {}, true, Routine::Succeeds, true, {kAsk, kBranches12, kDone}, 0,
     {"events before", "routine 2.0", "reset 2.0 after"}},
    {"OneBranchAsksNothingMore", 3, 0, {"4"}, {}, true, Routine::Succeeds, true, {kAsk, kDone}, 0,
     {"events before", "routine 3.0", "reset 3.0 after"}},
    {"NoBranchQuestionOnTheNaturePage", 11, 0, {"1", "2"}, {}, true, Routine::Succeeds, true, {kAsk, kDone}, 0,
     {"events before", "routine 11.0", "between 11", "routine 11.0 second", "reset 11.0 after"}},
    {"SubPageOfTheSupplierPage", 9, 1, {}, {}, true, Routine::Succeeds, true, {kAsk, kDone}, 0,
     {"events before", "routine 9.1", "reset 9.1 after"}},
    {"RoutineReportsFailure", 4, 0, {}, {}, true, Routine::ReportsFailure, false, {kAsk, kNotDone}, 0,
     {"events before", "routine 4.0"}},
    {"SecondRoutineReportsFailure", 11, 0, {}, {}, true, Routine::SecondReportsFailure, false, {kAsk, kNotDone}, 0,
     {"events before", "routine 11.0", "between 11", "routine 11.0 second"}},
    {"LockPageNeverSaves", 7, 0, {}, {}, true, Routine::Succeeds, false, {kAsk, kNotDone}, 0, {"events before"}},
    {"ValidationErrorTakesTheErrorRoad", 6, 0, {}, {}, true, Routine::RaisesValidation, false, {kAsk}, 9999,
     {"events before", "routine 6.0"}},
    {"DatabaseErrorTakesTheErrorRoad", 0, 0, {}, {}, true, Routine::RaisesDatabaseError, false, {kAsk}, -1,
     {"events before", "routine 0.0"}},
    {"RefusedRightRunsNoRoutine", 2, 0, {}, {}, false, Routine::Succeeds, false, {kAsk}, 9999, {"events before"}},
};

class SaveRoadOnDatabase : public ParametersOnDatabase {};

TEST_P(SaveRoadOnDatabase, EveryAnswerAndOutcomeAsATable)
{
    int index = 0;
    for (const SaveRoadCase &c : kSaveRoadCases) {
        SCOPED_TRACE(c.name);
        ++index;
        boxes.clear();
        errorDialogs.clear();
        for (MessageBoxAnswer a : c.answers)
            boxes.answerNext(a);
        ScriptedHost host;
        host.page = c.page;
        host.subPage = c.subPage;
        host.branches = c.branches;
        host.allowed = c.allowed;
        // Every routine writes a row of its own first, so the table shows what was committed.
        host.routine = [&, index](bool second) {
            if (!second)
                exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 50, %1, 'X', 1, NULL)").arg(index));
            switch (c.routine) {
            case Routine::ReportsFailure:
                return false;
            case Routine::SecondReportsFailure:
                return !second;
            case Routine::RaisesValidation:
                throw RunTimeError(ERRO_DADOS_USUARIO, QStringLiteral("Parametrização de contas contábeis"),
                                   QStringLiteral("Informe o código do cliente."));
            case Routine::RaisesDatabaseError:
                exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB_SEM_TABELA VALUES (1)"));
                return true;
            case Routine::Succeeds:
                break;
            }
            return true;
        };
        const bool committed = GravaParametrosAba(host);
        EXPECT_EQ(committed, c.committed);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL = 50 AND TP_CNT_CTB = %1")
                             .arg(index)),
                  c.committed ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_EQ(host.calls, c.calls);
        ASSERT_EQ(errorDialogs.size(), c.errorNumber ? 1 : 0);
        if (c.errorNumber > 0) {
            EXPECT_EQ(errorDialogs.first().number, c.errorNumber);
        }
        if (c.errorNumber) {
            EXPECT_TRUE(errorDialogs.first().cancelEnabled);
            EXPECT_FALSE(errorDialogs.first().repeatEnabled);
        }
        if (c.page != ParameterPage::NaturezasMovimentacao && !c.answers.startsWith(No)) {
            EXPECT_EQ(host.codes, c.branches);
        }
        EXPECT_EQ(host.everBusy, !c.calls.isEmpty());
        EXPECT_EQ(host.hourglassAtEvents, !c.calls.isEmpty());
        EXPECT_FALSE(host.busy);
        EXPECT_FALSE(hourglassShown());
        EXPECT_FALSE(gConexao->inTransaction());
    }
}

// Every write of the window on the road: one that names no rows it writes is refused before its
// transaction, whatever the page or the button (nothing runs, nothing is written, the window is
// free again); one that names them runs, its page reset after the commit, with its own question
// and message.
struct NamedWriteCase {
    const char *name;
    ParameterWrite write;
    int page;
    bool named;
    QStringList boxes;
    QStringList calls;
};

TEST_P(SaveRoadOnDatabase, EveryWriteNamesItsRowsOrIsRefusedBeforeItsTransaction)
{
    const QString refused = msgGravacaoSemRegistros();
    const QString askDelete = QStringLiteral("Deseja excluir o registro Atual?");
    const QString askLinkDelete = QStringLiteral("Deseja excluir Esse vínculo?");
    const QString linkDone = QStringLiteral("Vinculo Gravado com sucesso.");
    const auto write = [](ParameterWrite w) { return QStringLiteral("write %1").arg(int(w)); };
    const auto after = [](ParameterWrite w) { return QStringLiteral("after write %1 after").arg(int(w)); };
    QList<NamedWriteCase> cases;
    for (int page = ParameterPage::EntidadesDoacao; page <= ParameterPage::NaturezasMovimentacao; ++page)
        cases << NamedWriteCase{"SaveOfAPageNamingNothing", ParameterWrite::Save, page, false, {kAsk, refused},
                                {"events before"}};
    cases << NamedWriteCase{"CashPairDeleteNamingNothing", ParameterWrite::CashPairDelete, ParameterPage::ContasCaixa,
                            false, {askDelete, refused}, {"events before"}}
          << NamedWriteCase{"NatureLinkSaveNamingNothing", ParameterWrite::NatureLinkSave,
                            ParameterPage::NaturezasMovimentacao, false, {refused}, {"events before"}}
          << NamedWriteCase{"NatureLinkDeleteNamingNothing", ParameterWrite::NatureLinkDelete,
                            ParameterPage::NaturezasMovimentacao, false, {askLinkDelete, refused}, {"events before"}}
          << NamedWriteCase{"CashPairDelete", ParameterWrite::CashPairDelete, ParameterPage::ContasCaixa, true,
                            {askDelete, kDone},
                            {"events before", write(ParameterWrite::CashPairDelete), after(ParameterWrite::CashPairDelete)}}
          << NamedWriteCase{"NatureLinkSave", ParameterWrite::NatureLinkSave, ParameterPage::NaturezasMovimentacao, true,
                            {linkDone},
                            {"events before", write(ParameterWrite::NatureLinkSave), after(ParameterWrite::NatureLinkSave)}}
          << NamedWriteCase{"NatureLinkDelete", ParameterWrite::NatureLinkDelete, ParameterPage::NaturezasMovimentacao,
                            true, {askLinkDelete},
                            {"events before", write(ParameterWrite::NatureLinkDelete),
                             after(ParameterWrite::NatureLinkDelete)}};
    int index = 0;
    for (const NamedWriteCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 (page %2)").arg(QString::fromLatin1(c.name)).arg(c.page).toStdString());
        ++index;
        boxes.clear();
        errorDialogs.clear();
        ScriptedHost host;
        host.page = c.page;
        const LoadedRows rows =
            c.named ? rowsToLock(QStringLiteral("PRC_FILIAL_CNT_CTB"), QStringLiteral("CD_EMP = 1 AND CD_FILIAL = 50"))
                    : LoadedRows();
        host.named = [rows] { return rows; };
        host.written = [rows](ParameterWrite) { return rows; };
        // Every routine writes a row of its own, so the table shows what was committed.
        const auto writeRow = [&, index] {
            exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 50, %1, 'X', 1, NULL)").arg(index));
            return true;
        };
        host.routine = [&](bool second) { return second || writeRow(); };
        host.write = [&](ParameterWrite) { return writeRow(); };
        EXPECT_EQ(GravaParametrosAba(host, c.write), c.named);
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_TRUE(errorDialogs.isEmpty());
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL = 50 AND TP_CNT_CTB = %1")
                             .arg(index)),
                  c.named ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_FALSE(host.busy);
        EXPECT_FALSE(hourglassShown());
        EXPECT_FALSE(gConexao->inTransaction());
    }
}

TEST_P(SaveRoadOnDatabase, ALostLinkAtTheCommitKeepsThePageAndWritesNothing)
{
    ScriptedHost host;
    host.page = ParameterPage::ContasBancarias;
    host.routine = [this](bool) {
        exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 50, 1, 'X', 1, NULL)"));
        dropLink();
        return true;
    };
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_EQ(host.calls, QStringList({"events before", "routine 2.0"})) << "no reset before a commit that failed";
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_EQ(boxes.texts().value(0), kAsk);
    EXPECT_FALSE(boxes.texts().contains(kDone));
    EXPECT_FALSE(host.busy);

    // What another connection sees: nothing of the save.
    DbConnection check;
    check.open(postgres() ? dbtest::postgresTarget() : gConexao->target());
    if (postgres())
        dbtest::useOwnSchema(check);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL = 50");
    Recordset rs = check.openRecordset(count);
    EXPECT_EQ(dbtest::rows(rs), QStringLiteral("0"));

    // The next save runs on a connection opened again, without closing the window.
    host.calls.clear();
    host.routine = [this](bool) {
        exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 50, 1, 'X', 1, NULL)"));
        return true;
    };
    EXPECT_TRUE(GravaParametrosAba(host));
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_TRUE(boxes.texts().contains(kDone));
    rs = check.openRecordset(count);
    EXPECT_EQ(dbtest::rows(rs), QStringLiteral("1"));
    if (postgres())
        dbtest::dropOwnSchema(check);
}

// A save of many statements whose link is lost in its middle: the first statement on the lost link
// ends it, told once (one error dialog), nothing of it is written, and its statements all ran on
// one thread.
TEST_P(SaveRoadOnDatabase, ALinkLostInTheMiddleOfALongSaveIsToldOnceAndWritesNothing)
{
    const quint64 threadsBefore = gConexao->asideThreadsStarted();
    ScriptedHost host;
    host.page = ParameterPage::ContasBancarias;
    int sent = 0;
    host.routine = [&](bool) {
        for (int i = 1; i <= 400; ++i) {
            if (i == 200)
                dropLink();
            exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, %1, 1, 'X', 1, NULL)").arg(1000 + i));
            ++sent;
        }
        return true;
    };
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_EQ(sent, 199);
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_EQ(boxes.texts(), QStringList{kAsk});
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(gConexao->asideThreadsStarted() - threadsBefore, 1u);

    DbConnection check;
    check.open(postgres() ? dbtest::postgresTarget() : gConexao->target());
    if (postgres())
        dbtest::useOwnSchema(check);
    Recordset rs = check.openRecordset(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL > 1000"));
    EXPECT_EQ(dbtest::rows(rs), QStringLiteral("0"));
    if (postgres())
        dbtest::dropOwnSchema(check);
}

// ---- the branch-accounts page ----------------------------------------------------------------

BranchAccountCells row(const char *kind, const char *reduced, const char *analytic = "", const char *code = "",
                       const char *internal = "")
{
    return {QString::fromUtf8(kind), QString::fromUtf8(reduced), QString::fromUtf8(analytic), QString::fromUtf8(code),
            QString::fromUtf8(internal)};
}

TEST_P(SaveRoadOnDatabase, ThreeBranchesEndWithExactlyTheGridsRows)
{
    ScriptedHost host;
    useBranchPage(host, {"1", "2", "3"},
                  {row("0", "1002", "1.1.01.002", "000503", "3"), row("1", "", "1.1.02.001"), row("2", "0", "x"),
                   row("3", "  ", "x"), row("4", "12", "abc.d", "000000", "3"), row("5", "1023", "", "", "")});
    ASSERT_TRUE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, QStringLiteral("Serão alterados os dados das filiais 1,2,3\r\n deseja prosseguir?"),
                                          kDone}));
    QStringList expected;
    for (const char *b : {"1", "2", "3"})
        expected << QStringLiteral("1|%1|0|1.1.01.002|1002|3;1|%1|4|ABC.D|12|NULL;1|%1|5||1023|NULL").arg(QString::fromLatin1(b));
    expected << QStringLiteral("2|1|0|2.2|22|NULL");
    EXPECT_EQ(table(), expected.join(QLatin1Char(';')));
}

TEST_P(SaveRoadOnDatabase, AGridLoadedByTheFilterKeepsTheHiddenKinds)
{
    ScriptedHost host;
    // Branch 1 shown with the filter: kinds 0 and 5 are mapped and not listed.
    useBranchPage(host, {"1", "2"}, {row("1", "1011", "1.1.02.001"), row("7", ""), row("8", "")},
                  QStringList{"1", "7", "8"});
    ASSERT_TRUE(GravaParametrosAba(host));
    EXPECT_EQ(table(), QStringLiteral("1|1|0|1.1.01.002|1002|3;1|1|1|1.1.02.001|1011|NULL;1|1|5|1.1.03.003|1023|NULL;"
                                      "1|2|0|9.9|99|NULL;1|2|1|1.1.02.001|1011|NULL;"
                                      "1|3|1|8.1|81|2;2|1|0|2.2|22|NULL"))
        << "branch 2 loses its kind 7, listed without account, and keeps its kind 0";
}

TEST_P(SaveRoadOnDatabase, NoBranchSelectedWritesNothing)
{
    const QString before = table();
    ScriptedHost host;
    useBranchPage(host, {}, {row("0", "5", "X")});
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, kNotDone}));
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_EQ(table(), before);
}

TEST_P(SaveRoadOnDatabase, ARowRefusedInTheMiddleLeavesEveryBranchAsItWas)
{
    const QString before = table();
    refuseInsert(2, 4);
    ScriptedHost host;
    useBranchPage(host, {"1", "2", "3"}, {row("0", "1"), row("4", "2"), row("6", "3")});
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Serão alterados os dados das filiais 1,2,3\r\n deseja prosseguir?"));
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(table(), before);
}

TEST_P(SaveRoadOnDatabase, AKindChosenTwiceIsRefusedByTheKey)
{
    const QString before = table();
    ScriptedHost host;
    useBranchPage(host, {"1"}, {row("3", "1"), row("3", "2")});
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_EQ(boxes.texts().last(), msgGravadoPorOutroUsuario());
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(table(), before);
}

// Text typed into a cell that the save writes as a number: error 13 and nothing written; in the
// text cell, a literal.
struct HostileCell {
    const char *name;
    BranchAccountCells cells;
    QStringList branches;
    bool refused;
};

TEST_P(SaveRoadOnDatabase, HostileTextInEveryCellIsRefusedOrQuoted)
{
    const QString longText(10000, QLatin1Char('9'));
    const HostileCell cases[] = {
        {"KindWithCondition", row("5 OR 1=1", "3"), {"1"}, true},
        {"KindWithStatement", row("1;DELETE FROM RC_CLI_CNT_CTB", "3"), {"1"}, true},
        {"ReducedWithApostrophe", row("1", "O'BRIEN"), {"1"}, true},
        {"ReducedWithLetter", row("1", "12a"), {"1"}, true},
        {"ReducedWithThousands", row("1", "1.000"), {"1"}, true},
        {"ReducedWithComma", row("1", "12,5"), {"1"}, true},
        {"ReducedTooLong", {QStringLiteral("1"), longText, {}, {}, {}}, {"1"}, true},
        {"ReducedWithTab", row("1", "1\t2"), {"1"}, true},
        {"ReducedWithLineFeed", row("1", "1\n2"), {"1"}, true},
        {"CentreCodeWithCondition", row("1", "3", "", "000501", "1 OR 1=1"), {"1"}, true},
        {"BranchWithCondition", row("1", "3"), {"1) OR (1=1"}, true},
        {"AnalyticWithStatement", row("1", "3", "1';DELETE FROM RC_CLI;--"), {"1"}, false},
    };
    for (const HostileCell &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL = 1 AND CD_EMP = 1"));
        exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 1, 9, 'KEEP', 9, NULL)"));
        const QString before = table();
        errorDialogs.clear();
        ScriptedHost host;
        useBranchPage(host, c.branches, {c.cells});
        EXPECT_EQ(GravaParametrosAba(host), !c.refused) << gSQL.toStdString();
        if (c.refused) {
            ASSERT_EQ(errorDialogs.size(), 1);
            EXPECT_EQ(errorDialogs.first().number, RunTimeErrorNumber::TypeMismatch);
            EXPECT_EQ(table(), before);
        } else {
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 1")),
                      QStringLiteral("1';DELETE FROM RC_CLI;--"));
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB")), QStringLiteral("5"));
        }
    }
}

// ---- the copy between branches ---------------------------------------------------------------

TEST_P(SaveRoadOnDatabase, TheCopyReplacesTheDestinationsWithTheOriginsRowsAndOneCostCentre)
{
    ASSERT_TRUE(ReplicaContasFiliais(1, {"2", "4"}, 6));
    EXPECT_EQ(table(), QStringLiteral("1|1|0|1.1.01.002|1002|3;1|1|5|1.1.03.003|1023|NULL;"
                                      "1|2|0|1.1.01.002|1002|6;1|2|5|1.1.03.003|1023|6;"
                                      "1|3|1|8.1|81|2;"
                                      "1|4|0|1.1.01.002|1002|6;1|4|5|1.1.03.003|1023|6;"
                                      "2|1|0|2.2|22|NULL"))
        << "company 2's row of branch 1 is not copied";
    EXPECT_FALSE(gConexao->inTransaction());
}

TEST_P(SaveRoadOnDatabase, AnOriginWithoutRowsEmptiesTheDestinations)
{
    ASSERT_TRUE(ReplicaContasFiliais(7, {"3"}, 6));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL = 3")), QStringLiteral("0"));
}

TEST_P(SaveRoadOnDatabase, ACopyFailingAtTheSecondDestinationLeavesTheFirstAsWell)
{
    const QString before = table();
    refuseInsert(3, 5);
    EXPECT_FALSE(ReplicaContasFiliais(1, {"2", "3"}, 6));
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(table(), before);
}

TEST_P(SaveRoadOnDatabase, ACopyWithoutDestinationOrWithABadCodeWritesNothing)
{
    const QString before = table();
    EXPECT_FALSE(ReplicaContasFiliais(1, {}, 6));
    EXPECT_FALSE(ReplicaContasFiliais(1, {"2", "3 OR 1=1"}, 6));
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_EQ(table(), before);
    EXPECT_FALSE(gConexao->inTransaction());
}

// ---- two clerks on one branch ------------------------------------------------------------------

// Branch 1 loaded into the page's grid as the window loads it, its kind 0 typed over with 1099 (its
// cost centre 3 is no centre of the empty suite: the save writes none).
struct LoadedBranchGrid {
    LoadedBranchGrid() { array.redim(100, 7); }
    GridArray array;
    LoadedRows loaded;
};

void loadBranchOneAndType(LoadedBranchGrid &grid, const std::optional<QStringList> &selected = std::nullopt)
{
    ASSERT_TRUE(CarregaContasFilial(grid.array, 1, false, &grid.loaded, selected));
    ASSERT_TRUE(grid.loaded.kept());
    ASSERT_EQ(grid.array.value(1, 2).toString(), QStringLiteral("1002"));
    grid.array.setValue(1, 2, QStringLiteral("1099"));
}

const QString kStartRows = QStringLiteral("1|1|0|1.1.01.002|1002|3;1|1|5|1.1.03.003|1023|NULL;1|2|0|9.9|99|NULL;"
                                          "1|2|7|9.7|97|NULL;1|3|1|8.1|81|2;2|1|0|2.2|22|NULL");

struct TwoClerksCase {
    const char *name;
    QStringList branches;     // this clerk's save; its grid holds branch 1
    QStringList other;        // the other clerk's statements
    bool whileThisWaits;      // held until this save waits for them, then committed
    bool saved;
    QString after;            // the table afterwards
};

// Two clerks on one database: this one loaded branch 1 and typed; the other saved since, or saves
// while this save waits for the rows. A save whose loaded rows the other changed writes nothing
// and says why; one whose loaded rows are as they were goes through.
TEST_P(SaveRoadOnDatabase, AnotherClerksSaveSinceTheLoadIsNeverUndone)
{
    const QString kind5 = QStringLiteral("UPDATE PRC_FILIAL_CNT_CTB SET CD_CTB_CNT_RED = 555 WHERE CD_EMP = 1 AND CD_FILIAL = %1"
                                         " AND TP_CNT_CTB = %2");
    const TwoClerksCase cases[] = {
        {"OtherChangedAnotherKindOfTheLoadedBranch", {"1"}, {kind5.arg(1).arg(5)}, false, false,
         QStringLiteral("1|1|0|1.1.01.002|1002|3;1|1|5|1.1.03.003|555|NULL;1|2|0|9.9|99|NULL;1|2|7|9.7|97|NULL;"
                        "1|3|1|8.1|81|2;2|1|0|2.2|22|NULL")},
        {"OtherAddedAKindToTheLoadedBranch", {"1"},
         {QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 1, 9, '5.5', 555, NULL)")}, false, false,
         QStringLiteral("1|1|0|1.1.01.002|1002|3;1|1|5|1.1.03.003|1023|NULL;1|1|9|5.5|555|NULL;1|2|0|9.9|99|NULL;"
                        "1|2|7|9.7|97|NULL;1|3|1|8.1|81|2;2|1|0|2.2|22|NULL")},
        {"OtherEmptiedTheLoadedBranch", {"1", "2"},
         {QStringLiteral("DELETE FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 1")}, false, false,
         QStringLiteral("1|2|0|9.9|99|NULL;1|2|7|9.7|97|NULL;1|3|1|8.1|81|2;2|1|0|2.2|22|NULL")},
        {"OtherChangedABranchThisSaveDoesNotWrite", {"1"}, {kind5.arg(3).arg(1)}, false, true,
         QStringLiteral("1|1|0|1.1.01.002|1099|NULL;1|1|5|1.1.03.003|1023|NULL;1|2|0|9.9|99|NULL;1|2|7|9.7|97|NULL;"
                        "1|3|1|8.1|555|2;2|1|0|2.2|22|NULL")},
        {"OtherChangesTheLoadedBranchWhileThisSaveWaits", {"1"}, {kind5.arg(1).arg(5)}, true, false,
         QStringLiteral("1|1|0|1.1.01.002|1002|3;1|1|5|1.1.03.003|555|NULL;1|2|0|9.9|99|NULL;1|2|7|9.7|97|NULL;"
                        "1|3|1|8.1|81|2;2|1|0|2.2|22|NULL")},
        {"OtherChangedAnotherSelectedBranch", {"1", "2"}, {kind5.arg(2).arg(0)}, false, false,
         QStringLiteral("1|1|0|1.1.01.002|1002|3;1|1|5|1.1.03.003|1023|NULL;1|2|0|9.9|555|NULL;1|2|7|9.7|97|NULL;"
                        "1|3|1|8.1|81|2;2|1|0|2.2|22|NULL")},
        {"OtherChangesAnotherSelectedBranchWhileThisSaveWaits", {"1", "2"}, {kind5.arg(2).arg(7)}, true, false,
         QStringLiteral("1|1|0|1.1.01.002|1002|3;1|1|5|1.1.03.003|1023|NULL;1|2|0|9.9|99|NULL;1|2|7|9.7|555|NULL;"
                        "1|3|1|8.1|81|2;2|1|0|2.2|22|NULL")},
    };
    for (const TwoClerksCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM PRC_FILIAL_CNT_CTB"));
        insertStartRows();
        ASSERT_EQ(table(), kStartRows);
        boxes.clear();
        errorDialogs.clear();

        // The grid loaded with the branches of the save selected.
        LoadedBranchGrid grid;
        loadBranchOneAndType(grid, c.branches);
        ASSERT_FALSE(HasFatalFailure());
        std::unique_ptr<OtherClerk> other = otherClerk();
        if (c.whileThisWaits)
            other->hold(c.other);
        else
            other->save(c.other);

        ScriptedHost host;
        useBranchPage(host, c.branches, branchAccountRows(grid.array));
        host.loaded = grid.loaded;
        host.onLockWait = [&](const QString &text) {
            if (!text.isEmpty())
                other->commit();
        };
        EXPECT_EQ(GravaParametrosAba(host), c.saved);
        EXPECT_FALSE(other->holding()) << "the save did not wait for the other clerk";
        const QString last = c.saved ? kDone : msgAlteradoPorOutroUsuario();
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), last);
        if (!c.saved) {
            EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
        }
        EXPECT_TRUE(errorDialogs.isEmpty());
        EXPECT_EQ(host.lockWaitTexts,
                  c.whileThisWaits ? QStringList({msgAguardandoOutroUsuario(parameterSaveLockWait()), QString()})
                                   : QStringList());
        EXPECT_FALSE(host.busy);
        EXPECT_FALSE(hourglassShown());
        EXPECT_FALSE(gConexao->inTransaction());
        EXPECT_EQ(table(), c.after);
    }
}

// A wait after the save's locks are held is said as the locks' wait is: a statement of the page's
// routine waiting for a key another session inserted and has not committed (PostgreSQL), or the
// commit waiting for another session's read to end (SQLite). The notice ends with the wait, and
// the save goes on once the other session lets go.
TEST_P(SaveRoadOnDatabase, AWaitOfAnyStatementOfTheSaveIsSaid)
{
    constexpr int kBoundMs = 6000;
    const int previousBound = setParameterSaveLockWait(kBoundMs);
    std::unique_ptr<OtherClerk> other;
    const QString reader = QStringLiteral("save-road-other-reader");
    std::optional<QSqlDatabase> reading;
    if (postgres()) {
        other = otherClerk();
        other->hold({QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 60, 1, 'OUTRO', 1, NULL)")});
    } else {
        reading = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
        reading->setDatabaseName(gConexao->target().database);
        ASSERT_TRUE(reading->open());
        QSqlQuery read(*reading);
        ASSERT_TRUE(read.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT COUNT(*) FROM PRC_FILIAL_CNT_CTB")) && read.next());
    }
    const auto letGo = [&] {
        if (other)
            other.reset();
        if (reading && reading->isOpen()) {
            QSqlQuery(*reading).exec(QStringLiteral("ROLLBACK"));
            reading->close();
        }
    };
    ScriptedHost host;
    host.page = ParameterPage::ContasBancarias;
    // The rows the save names hold nothing of the other session's.
    host.named = [] { return rowsToLock(QStringLiteral("PRC_FILIAL_CNT_CTB"), QStringLiteral("CD_EMP = 1 AND CD_FILIAL = 50")); };
    host.routine = [this](bool) {
        exec(QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 60, 1, 'ESTE', 2, NULL)"));
        return true;
    };
    QElapsedTimer clock;
    qint64 saidAfter = -1;
    host.onLockWait = [&](const QString &text) {
        if (text.isEmpty())
            return;
        saidAfter = clock.elapsed();
        letGo();
    };
    clock.start();
    EXPECT_TRUE(GravaParametrosAba(host));
    letGo();
    reading.reset();
    QSqlDatabase::removeDatabase(reader);
    setParameterSaveLockWait(previousBound);
    EXPECT_EQ(host.lockWaitTexts, QStringList({msgAguardandoOutroUsuario(kBoundMs), QString()}));
    EXPECT_GE(saidAfter, LockWaitNotice::kAfterMs - 100);
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, kDone}));
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL = 60")), QStringLiteral("ESTE"));
}

// After a save the grid stands for the rows it wrote: the clerk's next save from the same grid
// compares with them, not with the rows of the load before.
TEST_P(SaveRoadOnDatabase, TheNextSaveOfTheSameGridComparesWithWhatTheLastOneWrote)
{
    LoadedBranchGrid grid;
    loadBranchOneAndType(grid);
    ScriptedHost host;
    useBranchPage(host, {"1"}, branchAccountRows(grid.array));
    host.loaded = grid.loaded;
    ASSERT_TRUE(GravaParametrosAba(host));

    grid.array.setValue(6, 2, QStringLiteral("1024"));
    useBranchPage(host, {"1"}, branchAccountRows(grid.array));
    boxes.clear();
    EXPECT_TRUE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, kDone}));
    EXPECT_TRUE(table().startsWith(QStringLiteral("1|1|0|1.1.01.002|1099|NULL;1|1|5|1.1.03.003|1024|NULL;1|2|0|")));

    // Another clerk's save after that one is seen as before.
    otherClerk()->save({QStringLiteral("UPDATE PRC_FILIAL_CNT_CTB SET CD_CTB_CNT = '7.7' WHERE CD_EMP = 1 AND CD_FILIAL = 1"
                                       " AND TP_CNT_CTB = 0")});
    boxes.clear();
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts(), QStringList({kAsk, msgAlteradoPorOutroUsuario()}));
    EXPECT_TRUE(table().startsWith(QStringLiteral("1|1|0|7.7|1099|NULL;1|1|5|1.1.03.003|1024|NULL;1|2|0|")));
}

// The copy between branches waits for the destinations' rows another clerk holds as a save does:
// the panel says so meanwhile; the copy goes through once the other clerk is done, or ends with
// the clerk's message (never the error dialog) when the wait runs out.
TEST_P(SaveRoadOnDatabase, ACopyWaitsABoundedTimeForRowsAnotherClerkHolds)
{
    struct Case {
        const char *name;
        bool otherEndsMeanwhile;
        bool copied;
    };
    const Case cases[] = {{"TheOtherClerkEndsMeanwhile", true, true}, {"TheWaitRunsOut", false, false}};
    constexpr int kBoundMs = 3000;
    const int previousBound = setParameterSaveLockWait(kBoundMs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        errorDialogs.clear();
        const QString before = table();
        std::unique_ptr<OtherClerk> other = otherClerk();
        other->hold({QStringLiteral("UPDATE PRC_FILIAL_CNT_CTB SET CD_CTB_CNT_RED = 555 WHERE CD_EMP = 1 AND CD_FILIAL = 2"
                                    " AND TP_CNT_CTB = 0")});
        QStringList notices;
        QElapsedTimer clock;
        clock.start();
        const bool copied = ReplicaContasFiliais(1, {"2"}, 6, [&](const QString &text) {
            notices << text;
            if (!text.isEmpty() && c.otherEndsMeanwhile)
                other->commit();
        });
        const qint64 took = clock.elapsed();
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(notices, QStringList({msgAguardandoOutroUsuario(kBoundMs), QString()}));
        EXPECT_TRUE(errorDialogs.isEmpty());
        EXPECT_FALSE(gConexao->inTransaction());
        other.reset();
        if (c.copied) {
            EXPECT_TRUE(boxes.texts().isEmpty());
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB WHERE CD_FILIAL = 2 ORDER BY 3")),
                      QStringLiteral("1|2|0|1.1.01.002|1002|6;1|2|5|1.1.03.003|1023|6"));
        } else {
            EXPECT_GE(took, kBoundMs - 100);
            EXPECT_LT(took, kBoundMs + 5000);
            EXPECT_EQ(boxes.texts(), QStringList{msgDadosEmUsoPorOutroUsuario()});
            EXPECT_EQ(table(), before);
        }
    }
    setParameterSaveLockWait(previousBound);
}

// A save is one job of the statements' thread: its lock, the re-read of what the page was loaded
// from, every statement of its routine and its commit are handed over once and run on that one
// thread, while the window's thread paints the window and takes none of its input; the page's
// message box is still shown and answered on the window's thread.
// The scripted window side, its busy switch holding the window's work on `window` as the window's
// own does (its gate, the statements aside, the hourglass).
struct GatedHost : ScriptedHost {
    QWidget *window = nullptr;
    std::optional<WindowWork> work;
    void setBusy(bool b) override
    {
        ScriptedHost::setBusy(b);
        if (b)
            work.emplace(window);
        else
            work.reset();
    }
};

TEST_P(SaveRoadOnDatabase, ASaveIsOneHandOverWhileTheWindowPaintsAndTakesNoInput)
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Outro"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.resize(240, 120);
    window.show();
    QCoreApplication::processEvents();

    // Branch 1 loaded as the window loads it: the save locks its rows and reads them again.
    LoadedBranchGrid grid;
    loadBranchOneAndType(grid, QStringList{"1"});
    ASSERT_FALSE(HasFatalFailure());
    GatedHost host;
    host.window = &window;
    useBranchPage(host, {"1"}, branchAccountRows(grid.array));
    host.loaded = grid.loaded;
    const auto routine = host.routine;
    QThread *const windowThread = QThread::currentThread();
    QSet<QThread *> statementThreads;
    int statements = 0;
    int paintsDuring = 0;
    qint64 longestGap = 0;
    QSet<QThread *> boxThreads;
    const PaintWatch watch(&window);
    qint64 start = 0;
    qint64 end = 0;
    host.routine = [&](bool second) {
        if (!second)
            return routine(false);
        if (!routine(true))
            return false;
        // Each statement takes far less than the paints' interval; the run lasts a good many
        // intervals, however fast the machine. The watch's clock is read here; its paints, which
        // the window's thread records meanwhile, only there once the save has ended.
        start = watch.now();
        while (statements < 1500 || watch.now() - start < 1500) {
            exec(QStringLiteral("UPDATE PRC_FILIAL_CNT_CTB SET CD_CTB_CNT_RED = %1 WHERE CD_EMP = 2").arg(++statements));
            statementThreads << QThread::currentThread();
        }
        end = watch.now();
        MsgInformacao(QStringLiteral("Meio da gravação."));
        return true;
    };
    const MessageBoxHandler answer = setMessageBoxHandler(nullptr);
    setMessageBoxHandler([&](const MessageBoxRequest &request) {
        boxThreads << QThread::currentThread();
        return answer(request);
    });
    // A click on the window in the middle of the save, queued by the window's thread at one of
    // its paints.
    QTimer::singleShot(500, [&] { queueWindowClick(button); });
    const quint64 jobsBefore = gConexao->asideJobs();
    EXPECT_TRUE(GravaParametrosAba(host));
    setMessageBoxHandler(answer);
    paintsDuring = watch.paintsBetween(start, end);
    longestGap = watch.longestGap(start, end);
    EXPECT_EQ(gConexao->asideJobs() - jobsBefore, 1u) << statements << " statements";
    ASSERT_EQ(statementThreads.size(), 1);
    EXPECT_NE(*statementThreads.begin(), windowThread);
    EXPECT_EQ(boxThreads, QSet<QThread *>{windowThread});
    EXPECT_GE(paintsDuring, 3);
    // The bound leaves room for a loaded machine: a window left unpainted through the save goes
    // its whole length without a paint.
    EXPECT_LE(longestGap, 1000) << paintsDuring << " paints";
    EXPECT_EQ(clicks, 0) << "the window took a click while the save ran";
    EXPECT_EQ(boxes.texts(), (QStringList{kAsk, QStringLiteral("Meio da gravação."), kDone}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT_RED FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 2")),
              QString::number(statements));
}

} // namespace paramtest
