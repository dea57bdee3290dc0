// "Pes&quisar" whose read fails, on the SQLite demo suite.
#include "search_read_failure_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, SearchReadFailure, ::testing::Values(TestBackend::Sqlite), testBackendName);
