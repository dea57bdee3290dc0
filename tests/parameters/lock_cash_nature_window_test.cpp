// Pages of locks, cash accounts and natures inside the parameters window on the SQLite demo suite.
#include "lock_cash_nature_window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, LockCashNatureWindow, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
