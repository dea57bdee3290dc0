// The parameters window after the server ended its session, on the PostgreSQL demo suite.
#include "../lost_link_window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, ParametersWindowLostLink, ::testing::Values(WindowBackend::Postgres), windowBackendName);

} // namespace paramtest
