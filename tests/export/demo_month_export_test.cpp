// The demo month's export on SQLite.
#include "demo_month_export_cases.h"

namespace demomonth {

INSTANTIATE_TEST_SUITE_P(Sqlite, DemoMonthExport, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace demomonth
