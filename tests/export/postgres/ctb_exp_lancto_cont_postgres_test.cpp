// The export window's main road on PostgreSQL: the suite's generation procedure, the stamp, the
// kind list and the search through the ODBC data source, as on SQLite.
#include "export_road_cases.h"

namespace {

// The demo suite lives in a schema of this process; drop it once every test has run.
class DropSchemaAtEnd : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (PostgresTestServer::available())
            exporttest::dropPostgresSchema();
    }
};
const auto *const kDropSchema = ::testing::AddGlobalTestEnvironment(new DropSchemaAtEnd);

INSTANTIATE_TEST_SUITE_P(Postgres, ExportRoad, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
