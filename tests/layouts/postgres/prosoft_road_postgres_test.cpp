// The Prosoft export through the export road on PostgreSQL: #MOV, the passes and the lookups
// through the ODBC data source as on SQLite.
#include "../layout_test_support.h"
#include "../prosoft_road_cases.h"

namespace prosoftroad {

INSTANTIATE_TEST_SUITE_P(Postgres, ProsoftRoad, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace prosoftroad
