// The demo month's export on PostgreSQL, through the ODBC data source as the program reaches it.
#include "../demo_month_export_cases.h"

namespace demomonth {

INSTANTIATE_TEST_SUITE_P(Postgres, DemoMonthExport, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace demomonth
