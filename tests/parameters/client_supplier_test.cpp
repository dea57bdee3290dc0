// The client and supplier pages' logic on SQLite.
#include "client_supplier_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Sqlite, ClientSupplierOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace paramtest
