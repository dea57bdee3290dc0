// The demo month's dynamic report on PostgreSQL: the same totals as the review grid, and the same
// cells as on SQLite (the digest that both programs print).
#include "demo_month_cases.h"

namespace {

class DropSchemaAtEnd : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (PostgresTestServer::available())
            exporttest::dropPostgresSchema();
    }
};
const auto *const kDropSchema = ::testing::AddGlobalTestEnvironment(new DropSchemaAtEnd);

INSTANTIATE_TEST_SUITE_P(Postgres, DemoMonthPivot, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
