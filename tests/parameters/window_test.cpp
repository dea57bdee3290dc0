// The parameters window on the SQLite demo suite.
#include "window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, ParametersWindow, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
