// The internal-message viewer GLB_EMAIL on the SQLite demo suite.
#include "glb_email_cases.h"

namespace glbemail {

INSTANTIATE_TEST_SUITE_P(Sqlite, GlbEmailOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace glbemail
