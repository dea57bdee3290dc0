// The save road and the branch-account saves on SQLite.
#include "save_road_cases.h"
#include "party_accounts_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, SaveRoadOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);
INSTANTIATE_TEST_SUITE_P(Sqlite, PartyAccountsOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace paramtest
