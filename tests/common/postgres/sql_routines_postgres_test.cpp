// The behaviour tests of the SQL routines, the SQL log and the settings on PostgreSQL.
#include "../routines_fixture.h"

namespace {
INSTANTIATE_TEST_SUITE_P(OnPostgres, RoutinesOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);
} // namespace
