// The export-date locks on PostgreSQL through ODBC.
#include "../export_locks_cases.h"

namespace locktest {

INSTANTIATE_TEST_SUITE_P(Postgres, LocksOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace locktest
