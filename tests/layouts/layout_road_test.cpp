// The further layouts through the export road on the embedded demo suite (SQLite).
#include "layout_road_cases.h"

namespace layoutroad {

INSTANTIATE_TEST_SUITE_P(Sqlite, LayoutRoad, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace layoutroad
