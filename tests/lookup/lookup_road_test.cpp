#include "lookup_road_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LookupOnSuite, ::testing::Values(TestBackend::Sqlite), testBackendName);
