// The cash pages and the movement-nature page on SQLite.
#include "cash_nature_cases.h"

namespace cashtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, CashOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);
INSTANTIATE_TEST_SUITE_P(Sqlite, NatureOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace cashtest
