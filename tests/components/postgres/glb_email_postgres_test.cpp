// The internal-message viewer GLB_EMAIL on the PostgreSQL demo suite through ODBC.
#include "../glb_email_cases.h"

namespace glbemail {

INSTANTIATE_TEST_SUITE_P(Postgres, GlbEmailOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace glbemail
