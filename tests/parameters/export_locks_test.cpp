// The export-date locks on SQLite.
#include "export_locks_cases.h"

namespace locktest {

INSTANTIATE_TEST_SUITE_P(Sqlite, LocksOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace locktest
