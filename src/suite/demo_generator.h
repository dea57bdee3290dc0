#pragma once
// The demo chain: a deterministic generator of the suite's data for one seed and scale. The same
// options give the same rows on SQLite and on PostgreSQL.
//
// What it writes:
// - company 1 "LOJAS QUENDRAL DO SUL" (trade name with blanks) with branches 1 to 10 (1 the head
//   office, 9 a depot, 10 inactive) and company 2 with branches 101 and 102;
// - economic groups 1 "GRUPO SUL" (head office 1), 2 "GRUPO NORTE" (head office 6; branch 5
//   belongs to groups 1 and 2), 3 "GRUPO LOGISTICA" (head office 9), 4 of company 2;
// - users: 1 (total-privilege group, every branch), 2 (right to open the export window,
//   branches 1-4, a name longer than 20 characters), 3 (rights on CTB_CONF, branches 5-8), 4 (in
//   an inactive group);
// - the settings the program reads, the form registry of its windows, rights and discounts;
// - one month of source movement over the 28 movement kinds with apportioned payables and bank
//   movements (credit-first and debit-first), instalment titles, entries without a document,
//   accounts without a reduced number and awkward histories; purchase and sales-return notes;
//   lock rows for a few closed days.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

struct DemoOptions {
    quint64 seed = 20260301;
    // Target number of CTB_EXP_MOV rows the month's generation produces (two per entry).
    int workRows = 6000;
    // Any day of the month of movement.
    QDate month = QDate(2026, 3, 1);
    // Clients drawn for the search (beside the fixed ones that show its cases).
    int clients = 300;
    // Suppliers drawn beside the fixed ones (the benchmarks' scale; the demo draws none).
    int suppliers = 0;

    // The small, fixed chain of the tests (March 2026); the demo database uses the month before
    // the current one.
    static DemoOptions forTests() { return DemoOptions{20260301, 2000, QDate(2026, 3, 1), 300, 0}; }
};

namespace DemoChain {
constexpr int kCompany = 1;
constexpr int kOtherCompany = 2;
constexpr int kHeadOffice = 1;
constexpr int kDepot = 9;
constexpr int kInactiveBranch = 10;
constexpr int kSharedBranch = 5;   // in groups 1 and 2
} // namespace DemoChain

// Writes the demo data into a database whose suite schema exists and is empty. Returns false with
// the reason in `error`.
bool generateDemoData(QSqlDatabase &db, const DemoOptions &options, QString *error);

// Creates the schema and the demo data in one go.
bool createSuiteDatabase(QSqlDatabase &db, const DemoOptions &options, QString *error);
