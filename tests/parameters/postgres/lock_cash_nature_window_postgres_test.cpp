// Pages of locks, cash accounts and natures inside the parameters window on the PostgreSQL demo
// suite (its schema is dropped by the window tests of this program).
#include "../lock_cash_nature_window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, LockCashNatureWindow, ::testing::Values(WindowBackend::Postgres), windowBackendName);

} // namespace paramtest
