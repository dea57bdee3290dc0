// The form registry, permission and date-rule tests on PostgreSQL: the same test bodies as the
// SQLite program, instantiated for this back end.
#define QUENDRAL_SUITE_TESTS_ON_POSTGRES
#include "../form_registry_test.cpp"
#include "../permissions_test.cpp"
#include "../date_validation_test.cpp"
