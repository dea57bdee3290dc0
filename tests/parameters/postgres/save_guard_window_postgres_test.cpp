// What "Gravar" keeps safe in the parameters window, on the PostgreSQL demo suite.
#include "../save_guard_window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, SaveGuardWindow, ::testing::Values(WindowBackend::Postgres), windowBackendName);
INSTANTIATE_TEST_SUITE_P(Postgres, SaveGuardPages, ::testing::Values(WindowBackend::Postgres), windowBackendName);

} // namespace paramtest
