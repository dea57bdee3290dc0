/*
 * Runs the shared TemporarySearch cases on PostgreSQL alone.
 */
#include "temporary_search_cases.h"

namespace {

// One backend value, so each case runs once, named by testBackendName.
INSTANTIATE_TEST_SUITE_P(Postgres, TemporarySearch, ::testing::Values(TestBackend::Postgres),
                         testBackendName);

} // namespace
