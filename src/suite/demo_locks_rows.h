#pragma once
// Demo rows of the pages "Bloqueios", the cash pages and the movement-nature page of the
// parameters window: export locks of both kinds in the months before the demo month for groups 1
// and 2 (released rows, a closing user that names no user, two control types on one date), the item
// FRETES of the expense plan, the items of the point-of-sale cash closing (every one with a
// reduced account) with cost centres of some items for branches 1 to 3, the cash account of
// branches 1 to 6 (branch 2 with two items, one row of another entry type), active natures and an
// inactive one, and nature accounts of several account types (one without a debit item, one with
// the counterpart-code flag at 1). Written after the movement from a random stream of their own,
// so the demo month stays the same for a seed.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace DemoLocks {
constexpr int kNatureWithoutDebitItem = 3;   // account type 1
constexpr int kNatureWithCounterpartFlag = 4; // account type 0
constexpr int kInactiveNature = 20;
constexpr int kBranchWithTwoCashItems = 2;
constexpr int kCloserWithoutUser = 99;      // closes one accounting lock row
constexpr int kBranchWithTwoFiscalTypes = 1; // types 0 and 3 on the first locked day
} // namespace DemoLocks

// Writes the rows; the text of the failure, or empty text.
QString writeDemoLocksRows(QSqlDatabase &db, const QDate &month, quint64 seed);
