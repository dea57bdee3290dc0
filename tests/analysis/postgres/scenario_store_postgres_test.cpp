// The scenario store on PostgreSQL: the same test bodies as the SQLite program.
#define QUENDRAL_SCENARIO_TESTS_ON_POSTGRES
#include "../scenario_store_test.cpp"
