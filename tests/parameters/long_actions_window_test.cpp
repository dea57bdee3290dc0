// The parameters window's long actions under the window system's input on the SQLite demo suite.
#include "long_actions_window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, LongActionsWindow, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
