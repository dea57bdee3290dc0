// The further layouts through the export road on PostgreSQL: files, locks and lookups through the
// ODBC data source as on SQLite.
#include "../layout_road_cases.h"

namespace layoutroad {

INSTANTIATE_TEST_SUITE_P(Postgres, LayoutRoad, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace layoutroad
