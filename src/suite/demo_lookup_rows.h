#pragma once
// Demo rows of the tables the search set-ups read: cities, clients with their agreements, loyalty
// cards and card administrators, suppliers, the plan of expense and revenue items, SAP code
// mappings, and which cost centres take entries. Drawn from a random stream of their own, so the
// demo month's movement does not change with them.
#include "suite/demo_generator.h"

#include <QSqlDatabase>
#include <QString>

namespace DemoLookup {
// Fixed rows that show the search's cases (company 1 unless said otherwise).
constexpr int kClientTwoAgreements = 1;     // in agreements 1 and 2, shown twice
constexpr int kClientApostrophe = 2;        // "JOAO D'AVILA"
constexpr int kClientCardAdministrator = 3; // in RC_ADM_CARTAO_RC_CLI
constexpr int kClientWithoutCity = 4;
constexpr int kSupplierWithoutCity = 3;     // left out by the supplier search's inner join
constexpr int kSupplierNullStatus = 4;      // listed, its status reads "INATIVO"
constexpr int kSupplierInactive = 5;
constexpr int kFirstDrawnClient = 1000;
} // namespace DemoLookup

// Writes the rows into a database whose suite schema exists (the cost centres already written).
// Returns false with the reason in `error`.
bool writeLookupDemoRows(QSqlDatabase &db, const DemoOptions &options, QString *error);
