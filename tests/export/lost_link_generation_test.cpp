// "Gerar" after a lost link, on the SQLite demo suite.
#include "lost_link_generation_cases.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, GenerationLostLink, ::testing::Values(TestBackend::Sqlite), testBackendName);
