// The Prosoft export through the export road on the embedded demo suite (SQLite).
#include "layout_test_support.h"
#include "prosoft_road_cases.h"

namespace prosoftroad {

INSTANTIATE_TEST_SUITE_P(Sqlite, ProsoftRoad, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace prosoftroad
