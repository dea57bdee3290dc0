// The parameters window's long actions under the window system's input on the PostgreSQL demo
// suite.
#include "../long_actions_window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, LongActionsWindow, ::testing::Values(WindowBackend::Postgres), windowBackendName);

} // namespace paramtest
