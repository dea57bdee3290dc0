#pragma once
// Demo rows of the suppliers the parameters window maps: the suppliers the demo payables name but
// the search's rows leave out (codes 6 to 9, of the supplier types 4 and 5, one inactive and one
// with an account whose partner-code flag is 1), and, for the benchmarks, as many more suppliers
// as the options ask (codes from kFirstDrawnSupplier, a third of them with an account). Drawn from
// a random stream of their own and written after the movement, so the demo month stays the same
// for a seed.
#include "suite/demo_generator.h"

#include <QSqlDatabase>
#include <QString>

namespace DemoParties {
constexpr int kFirstPayableSupplier = 6;     // 6 to 9
constexpr int kLastPayableSupplier = 9;
constexpr int kInactivePayableSupplier = 8;
constexpr int kFlaggedPayableSupplier = 7;   // account row with FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT 1
constexpr int kFirstDrawnSupplier = 100000;
} // namespace DemoParties

// Writes the rows; the text of the failure, or empty text.
QString writeDemoPartyRows(QSqlDatabase &db, const DemoOptions &options);
