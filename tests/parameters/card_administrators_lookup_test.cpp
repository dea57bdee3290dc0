// The card administrators' failed look-up on SQLite.
#include "card_administrators_lookup_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, CardAdministratorLookup, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace paramtest
