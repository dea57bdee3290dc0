// "Pes&quisar" whose read fails, on the PostgreSQL demo suite; and the end of the second session
// that carries the search's bulk read.
#include "search_read_failure_cases.h"

#include <QCoreApplication>

INSTANTIATE_TEST_SUITE_P(Postgres, SearchReadFailure, ::testing::Values(TestBackend::Postgres), testBackendName);

namespace {

class SearchBulkSessionEnded : public SearchReadFailure {};

// The server ends the bulk-read session between two searches: the window's own session still
// stands, so the next search reads every row (through the driver) and says nothing; the one after
// it takes the bulk road again.
TEST_P(SearchBulkSessionEnded, TheWindowsSessionStillReadsTheMonth)
{
    // The window's session carries a name of this run, which the bulk-read session takes from it
    // with its other settings: the sessions of tests run beside this one are never touched.
    const QString ownSessions = QStringLiteral("quendral_search_%1").arg(QCoreApplication::applicationPid());
    gConexao->execute(QStringLiteral("SET application_name = '%1'").arg(ownSessions));
    CTB_EXP_LANCTO_CONT *w = openAndSearch();
    ASSERT_NE(w, nullptr);
    const int entries = entryRows(w->reviewGrid());
    ASSERT_GT(entries, 0);
    const qint64 byCopy = gConexao->rowsReadByCopy();
    ASSERT_GT(byCopy, 0) << "the search took the bulk road";

    // The session of this run's name that is not the window's is the bulk reads'.
    const QString windowPid = rowsOf(QStringLiteral("SELECT pg_backend_pid()"));
    {
        DbConnection other;
        other.open(dbtest::postgresTarget());
        Recordset ended = other.openRecordset(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database()"
                           " AND application_name = '%1' AND pid NOT IN (pg_backend_pid(), %2)")
                .arg(ownSessions, windowPid));
        ASSERT_EQ(ended.recordCount(), 1);
    }

    boxes.clear();
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(entryRows(w->reviewGrid()), entries);
    EXPECT_EQ(w->mRsMovimento->recordCount(), entries);

    clickButton(w->CmdRealizarPesquisa);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(entryRows(w->reviewGrid()), entries);
    EXPECT_GT(gConexao->rowsReadByCopy(), byCopy) << "the bulk session was opened again";
}

INSTANTIATE_TEST_SUITE_P(Postgres, SearchBulkSessionEnded, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
