// The save road and the branch-account saves on PostgreSQL through ODBC.
#include "../save_road_cases.h"
#include "../party_accounts_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, SaveRoadOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);
INSTANTIATE_TEST_SUITE_P(Postgres, PartyAccountsOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace paramtest
