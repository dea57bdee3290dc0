#pragma once
// The parameters' saves on an empty suite schema (SQLite or PostgreSQL) with a few rows of their
// own: a host of the save road that runs the branch-accounts routines, and triggers that refuse
// one row so that a save fails in its middle.
#include "../common/suite_database_fixture.h"
#include "common/hourglass.h"
#include "parameters/branch_accounts.h"
#include "parameters/save_dispatcher.h"
#include "other_clerk.h"

#include <QSqlQuery>
#include <functional>
#include <memory>

// Texts shown as text in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace paramtest {

// The save road's window side, scripted: the page, the branches, and what each routine does.
class ScriptedHost : public ParameterSaveHost {
public:
    int page = ParameterPage::Filiais;
    int subPage = 0;
    QStringList branches;
    bool allowed = true;
    std::function<bool(bool second)> routine = [](bool) { return true; };

    QStringList codes;
    QStringList calls;
    bool busy = false;
    bool everBusy = false;
    bool hourglassAtEvents = false;

    int currentPage() const override { return page; }
    int currentSubPage() const override { return subPage; }
    QStringList selectedBranchCodes() const override { return branches; }
    void setBranchCodes(const QStringList &c) override { codes = c; }
    bool saveAllowed() override { return allowed; }
    bool runSaveRoutine(int p, int s, bool second) override
    {
        calls << QStringLiteral("routine %1.%2%3").arg(p).arg(s).arg(second ? QStringLiteral(" second") : QString());
        return routine(second);
    }
    void afterFirstRoutine(int p) override { calls << QStringLiteral("between %1").arg(p); }
    void resetPageAfterSave(int p, int s) override
    {
        calls << QStringLiteral("reset %1.%2 %3").arg(p).arg(s).arg(gConexao->inTransaction() ? "in" : "after");
    }
    void setBusy(bool b) override
    {
        busy = b;
        everBusy = everBusy || b;
    }
    void processEvents() override
    {
        hourglassAtEvents = hourglassShown();
        calls << QStringLiteral("events %1").arg(gConexao->inTransaction() ? "in" : "before");
    }

    // The rows the page's grid was loaded from (page 1: the rows of the branch loaded; the lock
    // condition names the branches of the save), and what the save kept of them after it.
    LoadedRows loaded;
    // What the page's save names when no load was kept (not set: page 7 names that it writes
    // nothing, any other page the branch rows of the save, which page 1's routines write).
    std::function<LoadedRows()> named;
    LoadedRows loadedRows(int p) const override
    {
        if (named)
            return named();
        if (!loaded.kept()) {
            if (p == ParameterPage::Bloqueios)
                return nothingWritten();
            return rowsToLock(QStringLiteral("PRC_FILIAL_CNT_CTB"), branchAccountsLockCondition(codes));
        }
        LoadedRows rows = loaded;
        if (rows.lockCondition.isEmpty())
            rows.lockCondition = branchAccountsLockCondition(codes);
        return rows;
    }
    void keepLoadedRows(int, const LoadedRows &rows) override { loaded.fingerprint = rows.fingerprint; }

    // The window's other writes (page 8's "Excluir", page 11's link box): their rows, routine and
    // reset, each call noted.
    std::function<LoadedRows(ParameterWrite)> written = [](ParameterWrite) { return LoadedRows(); };
    std::function<bool(ParameterWrite)> write = [](ParameterWrite) { return true; };
    LoadedRows writtenRows(ParameterWrite w) const override { return written(w); }
    bool runWrite(ParameterWrite w) override
    {
        calls << QStringLiteral("write %1").arg(int(w));
        return write(w);
    }
    void afterWrite(ParameterWrite w) override
    {
        calls << QStringLiteral("after write %1 %2").arg(int(w)).arg(gConexao->inTransaction() ? "in" : "after");
    }

    // The notices of a wait, in order; `onLockWait` runs at each (meanwhile the save waits).
    QStringList lockWaitTexts;
    std::function<void(const QString &)> onLockWait;
    void showLockWait(const QString &text) override
    {
        lockWaitTexts << text;
        if (onLockWait)
            onLockWait(text);
    }
};

class ParametersOnDatabase : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        insertStartRows();
        boxes.clear();
        gSQL.clear();
    }

    // Company 1, branches 1 to 3 with two kinds each (3 with one); company 2 with a row of branch 1.
    void insertStartRows()
    {
        execAll({QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 1, 0, '1.1.01.002', 1002, 3)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 1, 5, '1.1.03.003', 1023, NULL)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 2, 0, '9.9', 99, NULL)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 2, 7, '9.7', 97, NULL)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (1, 3, 1, '8.1', 81, 2)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB VALUES (2, 1, 0, '2.2', 22, NULL)")});
    }

    QString table() { return rowsOf(QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB ORDER BY 1, 2, 3")); }

    // Another clerk on the same database, on a connection of its own.
    std::unique_ptr<OtherClerk> otherClerk()
    {
        return std::make_unique<OtherClerk>(postgres() ? dbtest::postgresTarget() : gConexao->target(),
                                            postgres() ? dbtest::postgresSchema() : QString());
    }

    // From now on inserting a row of `branch` and `kind` fails on the database.
    void refuseInsert(int branch, int kind)
    {
        refuseInsertWhen(QStringLiteral("PRC_FILIAL_CNT_CTB"),
                         QStringLiteral("NEW.CD_FILIAL = %1 AND NEW.TP_CNT_CTB = %2").arg(branch).arg(kind));
    }

    // From now on inserting into `table` a row for which `condition` (over NEW) holds fails.
    void refuseInsertWhen(const QString &table, const QString &condition)
    {
        // Straight to the driver: the connection would split the bodies at their ";".
        QSqlQuery query(gConexao->database());
        if (postgres()) {
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                                  " IF %1 THEN RAISE EXCEPTION 'row refused'; END IF; RETURN NEW; END $$")
                                       .arg(condition)));
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON %1"
                                                  " FOR EACH ROW EXECUTE FUNCTION refuse_row()")
                                       .arg(table)));
        } else {
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON %1"
                                                  " WHEN %2 BEGIN SELECT RAISE(ABORT, 'row refused'); END")
                                       .arg(table, condition)));
        }
    }

    // Gives `host` the page-1 routines of the window, on the given grid rows.
    static void useBranchPage(ScriptedHost &host, const QStringList &branches, const QList<BranchAccountCells> &rows,
                              const std::optional<QStringList> &kinds = std::nullopt)
    {
        host.page = ParameterPage::Filiais;
        host.branches = branches;
        host.routine = [&host, rows, kinds](bool second) {
            return second ? GravaContasFiliais(host.codes, rows) != 0 : ExcluiContasFiliais(host.codes, kinds) != 0;
        };
    }
};

} // namespace paramtest
