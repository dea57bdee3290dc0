// Two clerks writing rows that do not exist yet, at once, round after round: the cost centres of a
// branch that has none, a supplier without an account row saved alone while a list of its type is
// saved, and the fiscal lock of a branch's day. Each writer first locks a row that exists whatever
// rows it finds (the branch's, the supplier's), so that the two take turns: a save reported done
// is never lost, and a day is never locked twice. Bounded in rounds and in time.
#include "../parameters_fixture.h"
#include "common/hourglass.h"
#include "parameters/cash_accounts.h"
#include "parameters/export_locks.h"
#include "parameters/supplier_accounts.h"
#include "platform/db/recordset.h"
#include "platform/ui/array_grid.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTime>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace paramtest {
namespace {

constexpr int kRounds = 150;
constexpr qint64 kBoundMs = 4000;

// The other clerk, on a connection and a thread of its own, in step with this one: each round it
// loads when this clerk has loaded, then saves 0 to 4 ms after this clerk's save has begun.
class SteppedClerk {
public:
    // What the clerk does in a round: its load, and its save (true when it was reported done).
    std::function<void(DbConnection &, int round)> load;
    std::function<bool(DbConnection &, int round)> save;

    ~SteppedClerk() { stop(); }

    void start()
    {
        mThread = std::thread([this] { run(); });
    }
    void stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    // This clerk has loaded: the other loads now; returns once it has.
    void loadRound(int round)
    {
        mGo = round;
        while (mLoaded < round && !mStop)
            QThread::usleep(100);
    }
    // This clerk's save begins: the other's follows.
    void saveRound(int round) { mSave = round; }
    // Whether the other clerk's save of the round was reported done, once it has ended.
    bool doneRound(int round)
    {
        while (mDone < round && !mStop)
            QThread::usleep(100);
        return mReported.value(round);
    }
    QString failure() const { return mFailure; }
    bool stopped() const { return mStop; }

private:
    void run()
    {
        DbConnection connection;
        try {
            connection.open(dbtest::postgresTarget());
            connection.execute(QStringLiteral("SET search_path TO %1, public").arg(dbtest::postgresSchema()));
        } catch (const RunTimeError &error) {
            mFailure = error.description();
            mStop = true;
            return;
        }
        std::mt19937 random(20240331);
        std::uniform_int_distribution<int> delayUs(0, 4000);
        mReported.resize(kRounds + 2);
        for (int round = 1; round <= kRounds && !mStop; ++round) {
            while (mGo < round && !mStop)
                QThread::usleep(100);
            if (mStop)
                break;
            try {
                load(connection, round);
                mLoaded = round;
                while (mSave < round && !mStop)
                    QThread::usleep(50);
                QThread::usleep(delayUs(random));
                mReported[round] = save(connection, round);
            } catch (const RunTimeError &error) {
                mFailure = error.description();
                mStop = true;
            }
            if (connection.inTransaction())
                connection.rollbackTrans();
            mLoaded = round;
            mDone = round;
        }
        connection.close();
    }

    std::thread mThread;
    std::atomic<int> mGo{0};
    std::atomic<int> mLoaded{0};
    std::atomic<int> mSave{0};
    std::atomic<int> mDone{0};
    std::atomic<bool> mStop{false};
    QList<bool> mReported;
    QString mFailure;
};

// The other clerk's save as the window's save road runs it: the rows of `rows` locked and compared
// with its load; `write` when they are as it loaded them, then the commit. A key this clerk holds
// meanwhile undoes it, as the road undoes it.
bool saveAsTheRoadDoes(DbConnection &connection, const LoadedRows &rows, const std::function<void()> &write)
{
    connection.beginTrans();
    try {
        if (!loadedRowsUnchanged(connection, rows)) {
            connection.rollbackTrans();
            return false;
        }
        write();
        connection.commitTrans();
        return true;
    } catch (const RunTimeError &) {
        if (connection.inTransaction())
            connection.rollbackTrans();
        return false;
    }
}

// The rows `rows` names as `connection` reads them now, for its load.
void loadOn(DbConnection &connection, LoadedRows &rows)
{
    const Recordset rs = connection.openRecordset(loadedRowsStatement(rows));
    rows.fingerprint = loadedRowsFingerprint(rs, loadedRowsFieldCount(rows));
}

// The save road's window side whose transaction's begin lets the other clerk's save go.
struct SteppedHost : ScriptedHost {
    std::function<void()> beforeTransaction;
    void processEvents() override
    {
        ScriptedHost::processEvents();
        if (beforeTransaction)
            beforeTransaction();
    }
};

// What a round left: a save reported done whose rows are not what is stored is lost; two saves
// from one load of the same rows cannot both be done, for the later one compares with rows the
// earlier one changed.
struct Tally {
    int rounds = 0;
    int onlyOneDone = 0;
    QStringList lost;

    void round(int number, bool mineDone, const QString &mine, bool othersDone, const QString &others,
               const QString &stored)
    {
        ++rounds;
        onlyOneDone += mineDone != othersDone;
        const bool kept = (!mineDone || stored == mine) && (!othersDone || stored == others);
        if (!kept || (mineDone && othersDone))
            lost << QStringLiteral("round %1: stored \"%2\", this clerk %3 \"%4\", the other %5 \"%6\"")
                        .arg(number)
                        .arg(stored, mineDone ? QStringLiteral("done") : QStringLiteral("refused"), mine,
                             othersDone ? QStringLiteral("done") : QStringLiteral("refused"), others);
    }
    void report(const char *shape)
    {
        std::printf("%s: %d rounds, %d with one save done, %d lost\n", shape, rounds, onlyOneDone, int(lost.size()));
    }
};

class WritersTakeTurns : public ParametersOnDatabase {
protected:
    void SetUp() override
    {
        ParametersOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 4, 'LOJA 4', 0)"));
    }

    // Rounds of both clerks' saves, bounded in rounds and time. Each round `prepare` starts it and
    // loads this clerk's page into the host, whose save writes `mine`; the other clerk loads once
    // it has, and saves 0 to 4 ms after this clerk's save has begun. A save stores its value as
    // `mineStored` or `othersStored` (round * 10 + 1 and + 2) read by `stored`.
    Tally saveRounds(SteppedClerk &other, const std::function<void(SteppedHost &, const QString &mine)> &prepare,
                     const QString &mineStored, const QString &othersStored, const QString &stored)
    {
        other.start();
        Tally tally;
        QElapsedTimer clock;
        clock.start();
        for (int round = 1; round <= kRounds && clock.elapsed() < kBoundMs && !other.stopped(); ++round) {
            const QString mine = QString::number(round * 10 + 1);
            SteppedHost host;
            prepare(host, mine);
            if (HasFatalFailure())
                break;
            other.loadRound(round);
            host.beforeTransaction = [&] { other.saveRound(round); };
            boxes.clear();
            const bool mineDone = GravaParametrosAba(host);
            const bool othersDone = other.doneRound(round);
            tally.round(round, mineDone, mineStored.arg(mine), othersDone, othersStored.arg(round * 10 + 2),
                        rowsOf(stored));
            EXPECT_FALSE(gConexao->inTransaction());
        }
        other.stop();
        EXPECT_TRUE(other.failure().isEmpty()) << qPrintable(other.failure());
        EXPECT_TRUE(tally.lost.isEmpty()) << qPrintable(tally.lost.join(QLatin1Char('\n')));
        EXPECT_GE(tally.rounds, 10);
        return tally;
    }
};

INSTANTIATE_TEST_SUITE_P(Postgres, WritersTakeTurns, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace

// Page "Fechamento de caixa": branch 4 starts each round without a cost centre, so that neither
// save finds a row of the page to lock. This clerk gives item 501 a centre, the other item 502.
TEST_P(WritersTakeTurns, TwoSavesOfTheCostCentresOfABranchWithoutAnyNeverLoseOne)
{
    execAll({QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED)"
                            " VALUES (1, 501, 'SANGRIA', '1.1', 11)"),
             QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED)"
                            " VALUES (1, 502, 'SUPRIMENTO', '1.2', 12)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 501)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 502)")});
    const QString branchRows = QStringLiteral("SELECT CD_DESP_REC, CD_CENTRO_CTB FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO"
                                              " WHERE CD_EMP = 1 AND CD_FILIAL = 4 ORDER BY 1");
    LoadedRows othersRows = closingCentresRows(QStringLiteral("4"));
    SteppedClerk other;
    other.load = [&](DbConnection &connection, int) { loadOn(connection, othersRows); };
    other.save = [&](DbConnection &connection, int round) {
        return saveAsTheRoadDoes(connection, othersRows, [&] {
            connection.execute(QStringLiteral("DELETE FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CD_FILIAL = 4"));
            connection.execute(QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO VALUES (1, 502, %1, 4, 8)")
                                   .arg(round * 10 + 2));
        });
    };
    saveRounds(
        other,
        [&](SteppedHost &host, const QString &mine) {
            exec(QStringLiteral("DELETE FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CD_FILIAL = 4"));
            auto items = std::make_shared<GridArray>();
            CarregaDespesasCaixa(*items, QStringLiteral("4"), &host.loaded);
            items->setValue(items->find(1, 1, 501), 5, mine);
            host.page = ParameterPage::FechamentoCaixa;
            host.branches = {QStringLiteral("4")};
            host.routine = [items](bool) { return GravaCentroCustoDespesas(*items, QStringLiteral("4")) != 0; };
        },
        QStringLiteral("501|%1"), QStringLiteral("502|%1"), branchRows)
        .report("cost centres");
}

// Page "Fornecedores": this clerk saves the list of type 4 (its last supplier, 9998, has no account
// row when the round begins) while the other saves supplier 9998 alone.
TEST_P(WritersTakeTurns, ASupplierSavedAloneWhileItsTypesListIsSavedIsNeverLost)
{
    QStringList rows{QStringLiteral("INSERT INTO PG_TP_FORN (CD_EMP, CD_TP_FORN, DS_TP) VALUES (1, 4, 'TELEFONIA')"),
                     QStringLiteral("INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CD_TP_FORN, STS_FORN)"
                                    " VALUES (1, 9998, 'ZZ ULTIMO', 4, 0)")};
    for (int code = 1000; code < 1040; ++code) {
        rows << QStringLiteral("INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CD_TP_FORN, STS_FORN) VALUES (1, %1, 'FORN %1', 4, 0)")
                    .arg(code)
             << QStringLiteral("INSERT INTO PG_FORN_CNT_CTB VALUES (1, %1, 0, '2.1', %1, 0)").arg(code);
    }
    execAll(rows);
    const QString supplierRow = QStringLiteral("SELECT CD_CTB_CNT, CD_CTB_CNT_RED FROM PG_FORN_CNT_CTB"
                                               " WHERE CD_EMP = 1 AND CD_FORN = 9998");
    LoadedRows othersRows = supplierAccountRow(QStringLiteral("9998"));
    SteppedClerk other;
    other.load = [&](DbConnection &connection, int) { loadOn(connection, othersRows); };
    other.save = [&](DbConnection &connection, int round) {
        return saveAsTheRoadDoes(connection, othersRows, [&] {
            connection.execute(QStringLiteral("INSERT INTO PG_FORN_CNT_CTB VALUES (1, 9998, 0, 'SOZINHO', %1, 0)")
                                   .arg(round * 10 + 2));
        });
    };
    saveRounds(
        other,
        [&](SteppedHost &host, const QString &mine) {
            exec(QStringLiteral("DELETE FROM PG_FORN_CNT_CTB WHERE CD_EMP = 1 AND CD_FORN = 9998"));
            auto model = std::make_shared<ArrayGridModel>();
            model->setColumns({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Reduzida"),
                               QStringLiteral("Conta Analítica")});
            auto array = std::make_shared<GridArray>();
            const SupplierListResult listed =
                ListaFornecedores({4}, false, false, QTime(), *model, *array, nullptr, &host.loaded);
            ASSERT_EQ(listed.count, 41);
            applyAccountToRows(*array, mine, QStringLiteral("LISTA"), nullptr);
            host.page = ParameterPage::Fornecedores;
            host.subPage = 1;
            host.routine = [array, model](bool) { return GravaContasFornecedores(*array, nullptr) != 0; };
        },
        QStringLiteral("LISTA|%1"), QStringLiteral("SOZINHO|%1"), supplierRow)
        .report("supplier alone and its type's list");
}

// Page "Bloqueios", kind "Escrita fiscal": both clerks lock branch 4's day, which has no lock row
// when the round begins. The day ends with one row, never two.
TEST_P(WritersTakeTurns, TwoLocksOfTheSameBranchAndDayLeaveOneRow)
{
    LockRunRequest request;
    request.block = true;
    request.kindIndex = 1;
    request.start = request.end = QStringLiteral("15/01/2020");
    request.branches = {4};
    const QString dayRows = QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_CTR WHERE CD_EMP = 1 AND CD_FILIAL = 4"
                                           " AND DT_EXP = '2020-01-15'");
    // The other clerk's run of the same request: its rows locked as the run locks them, the day's
    // rows replaced by one closed row.
    const LoadedRows othersRows = lockRunRows(request);
    SteppedClerk other;
    other.load = [](DbConnection &, int) {};
    other.save = [&](DbConnection &connection, int) {
        return saveAsTheRoadDoes(connection, othersRows, [&] {
            connection.execute(QStringLiteral("DELETE FROM CTB_EXP_CTR WHERE CD_EMP = 1 AND CD_FILIAL = 4 AND DT_EXP = '2020-01-15'"));
            connection.execute(QStringLiteral("INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, CD_USU, LIBERADO)"
                                              " VALUES (1, 4, '2020-01-15', 0, 8, 'N')"));
        });
    };
    other.start();
    int rounds = 0;
    int bothDone = 0;
    QStringList doubled;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= kRounds && clock.elapsed() < kBoundMs && !other.stopped(); ++round) {
        exec(QStringLiteral("DELETE FROM CTB_EXP_CTR WHERE CD_EMP = 1 AND CD_FILIAL = 4"));
        other.loadRound(round);
        struct Host : LockRunHost {
            void setBranchLabel(const QString &) override {}
            void setProgressMaximum(int) override {}
            void setProgressValue(int) override {}
        } host;
        other.saveRound(round);
        boxes.clear();
        const bool mineDone = EfetuaBloqueioDatas(request, host) == LockRunOutcome::Committed;
        const bool othersDone = other.doneRound(round);
        bothDone += mineDone && othersDone;
        ++rounds;
        if (const QString count = rowsOf(dayRows); count != QLatin1String("1"))
            doubled << QStringLiteral("round %1: %2 rows").arg(round).arg(count);
        EXPECT_FALSE(gConexao->inTransaction());
    }
    other.stop();
    EXPECT_TRUE(other.failure().isEmpty()) << qPrintable(other.failure());
    EXPECT_TRUE(doubled.isEmpty()) << qPrintable(doubled.join(QLatin1Char('\n')));
    EXPECT_GE(rounds, 10);
    std::printf("fiscal lock of a day: %d rounds, %d with both runs done, %d with the day locked twice\n", rounds,
                bothDone, int(doubled.size()));
}

} // namespace paramtest
