// The parameters window after a lost link, on the SQLite demo suite.
#include "lost_link_window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, ParametersWindowLostLink, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
