// The parameters window on the PostgreSQL demo suite.
#include "../window_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, ParametersWindow, ::testing::Values(WindowBackend::Postgres), windowBackendName);

} // namespace paramtest

namespace {

// The demo suite lives in a schema of this process; drop it once every test has run.
class DropWindowSchemaAtEnd : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (PostgresTestServer::available())
            dropTestSchema(paramtest::windowSchema());
    }
};
const auto *const kDropWindowSchema = ::testing::AddGlobalTestEnvironment(new DropWindowSchemaAtEnd);

} // namespace
