// The export window's actions on the embedded demo suite (SQLite).
#include "export_actions_cases.h"

namespace exportactions {

INSTANTIATE_TEST_SUITE_P(Sqlite, ExportActions, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace exportactions
