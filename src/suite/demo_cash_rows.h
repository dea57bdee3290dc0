#pragma once
// Demo rows of the cash pages and the movement-nature page of the parameters window: the item
// FRETES of the expense plan, the items of the point-of-sale cash closing (every one with a
// reduced account) with cost centres of some items for branches 1 to 3, the cash account of
// branches 1 to 6 (branch 2 with two items, one row of another entry type), active natures and an
// inactive one, and nature accounts of several account types (one without a debit item, one with
// the counterpart-code flag at 1). Written after the movement from a random stream of their own,
// so the demo month stays the same for a seed.
#include <QSqlDatabase>
#include <QString>

namespace DemoCash {
constexpr int kNatureWithoutDebitItem = 3;   // account type 1
constexpr int kNatureWithCounterpartFlag = 4; // account type 0
constexpr int kInactiveNature = 20;
constexpr int kBranchWithTwoCashItems = 2;
} // namespace DemoCash

// Writes the rows; the text of the failure, or empty text.
QString writeDemoCashRows(QSqlDatabase &db, quint64 seed);
