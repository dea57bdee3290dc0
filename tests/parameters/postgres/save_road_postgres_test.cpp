// The save road and the branch-account saves on PostgreSQL through ODBC.
#include "../save_road_cases.h"
#include "../party_accounts_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, SaveRoadOnDatabase, ::testing::Values(SuiteBackend::Postgres), suiteBackendName);
INSTANTIATE_TEST_SUITE_P(Postgres, PartyAccountsOnDatabase, ::testing::Values(SuiteBackend::Postgres), suiteBackendName);

} // namespace paramtest
