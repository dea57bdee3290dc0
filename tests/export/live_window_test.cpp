/*
 * Runs the shared LiveWindow test cases against the SQLite backend only.
 */
#include "live_window_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LiveWindow, ::testing::Values(TestBackend::Sqlite), testBackendName);
