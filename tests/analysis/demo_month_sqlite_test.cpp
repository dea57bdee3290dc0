// The demo month's dynamic report on SQLite.
#include "demo_month_cases.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Sqlite, DemoMonthPivot, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace
