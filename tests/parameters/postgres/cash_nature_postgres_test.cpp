// The cash pages and the movement-nature page on PostgreSQL through ODBC.
#include "../cash_nature_cases.h"

namespace cashtest {

INSTANTIATE_TEST_SUITE_P(Postgres, CashOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);
INSTANTIATE_TEST_SUITE_P(Postgres, NatureOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace cashtest
