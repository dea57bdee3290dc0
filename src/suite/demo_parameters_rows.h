#pragma once
// Demo rows of the account mappings that the parameters window edits, so that a new user sees a
// real mapping: branch kinds mapped to accounts of the demo plan (branches 1 to 6 mostly mapped,
// some with a cost centre, branch 7 without rows, branch 8 with a few, a kind stored with reduced
// 0, rows of company 2), donation entities, bank accounts with their groups, card administrators
// with their kind-0 and kind-1 accounts, agreements and PBM programmes of every kind, clients of
// every kind with credit-sale models, and supplier accounts. Drawn from a random stream of their
// own and written after the movement, so the demo month stays the same for a seed.
#include <QSqlDatabase>
#include <QString>

namespace DemoParameters {
constexpr int kBranchWithoutRows = 7;
constexpr int kBranchWithFewRows = 8;
constexpr int kBranchWithReducedZero = 3;   // kind kKindWithReducedZero stored with reduced 0
constexpr int kKindWithReducedZero = 40;
constexpr int kEntityWithoutAccounts = 4;
constexpr int kEntityApostrophe = 3;        // "ASSOCIACAO D'AMPARO"
constexpr int kBankInTwoGroups = 1;         // groups 1 and 2
constexpr int kBankInactive = 4;
constexpr int kBankWithoutAccount = 5;
constexpr int kBankWithoutGroup = 6;
constexpr int kFirstCardAdministrator = 900; // clients 900 to 903, kind 5
constexpr int kClientOfTwoAdministrators = 901;
constexpr int kFirstKindedClient = 800;     // clients 800 to 839 over kinds 0 to 6
constexpr int kClientTwoCreditModels = 806;
} // namespace DemoParameters

// Writes the rows; the text of the failure, or empty text.
QString writeDemoParameterRows(QSqlDatabase &db, quint64 seed);
