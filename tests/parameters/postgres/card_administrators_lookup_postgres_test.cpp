// The card administrators' failed look-up on PostgreSQL through ODBC.
#include "../card_administrators_lookup_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, CardAdministratorLookup, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace paramtest
