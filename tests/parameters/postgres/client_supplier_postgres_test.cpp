// The client and supplier pages' logic on PostgreSQL through ODBC.
#include "../client_supplier_cases.h"

namespace paramtest {

INSTANTIATE_TEST_SUITE_P(Postgres, ClientSupplierOnDatabase, ::testing::Values(SuiteBackend::Postgres), suiteBackendName);

} // namespace paramtest
