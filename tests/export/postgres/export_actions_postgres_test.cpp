// The export window's actions on PostgreSQL: the export file and its lock rows, the simplified
// layout's procedure calls, the panels and the copy, through the ODBC data source as on SQLite.
#include "../export_actions_cases.h"

namespace exportactions {

INSTANTIATE_TEST_SUITE_P(Postgres, ExportActions, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace exportactions
