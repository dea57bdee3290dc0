// What "Gravar" keeps safe in the parameters window, on the SQLite demo suite.
#include "save_guard_window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, SaveGuardWindow, ::testing::Values(WindowBackend::Sqlite), windowBackendName);
INSTANTIATE_TEST_SUITE_P(Sqlite, SaveGuardPages, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
