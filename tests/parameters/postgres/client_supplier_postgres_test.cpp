// The client and supplier pages' logic on PostgreSQL through ODBC.
#include "../client_supplier_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, ClientSupplierOnDatabase, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace paramtest
