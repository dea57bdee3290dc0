// The registration window GLB_COMUM on the PostgreSQL demo suite through ODBC.
#include "../glb_comum_cases.h"

namespace glbcomum {

INSTANTIATE_TEST_SUITE_P(Postgres, GlbComumOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace glbcomum
