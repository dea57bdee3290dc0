#pragma once
// The "LC1" record of the Prosoft file, shared by its three writers, and the entry writer of the
// first pass (every movement kind but supplier payments and client receipts).
//
// A line is one debit/credit pair in fixed columns, the history last:
//   1-3 "LC1", 4-8 sequence, 12 "1", 13-20 date ddmmyyyy, 31-35 sequence again,
//   69-73 debit account, 74-87 debit counterparty, 88-92 debit cost centre,
//   93-97 credit account, 98-111 credit counterparty, 112-116 credit cost centre,
//   117-132 amount right-aligned, 133 on the history (at most 120 characters).
// A value wider than its columns is refused (FieldTooWide): no file is kept.
#include "layouts/layout_common.h"
#include "layouts/prosoft_lookups.h"

#include <QDate>
#include <QString>
#include <functional>

class Recordset;

namespace Prosoft {

// The lines a pass may number.
constexpr int kMaxLines = 99999;

// An account as the record writes it: the text through the "00000" zero pattern, its last five
// characters. A reduced account (`reduced`) is a number of at most five digits: a longer one is
// refused, since its last five digits would name another account.
QString accountField(const QString &account, bool reduced, int row, const char *field);
// The cost centre: its account through "00000" when the cost-centre amount is above 0, empty
// (five blanks) otherwise; an account longer than five characters is refused.
QString costCentreField(Money amount, const QString &account, int row, const char *field);
// The amount: two decimals, a point, no grouping (1234.50).
QString amountField(Money amount);
// The history: cleaned for accounting texts, its first 120 characters.
QString historyField(const QString &hist);

// One register of an account: the reduced number and the analytic code of the row that set it.
struct AccountRegister {
    QString reduced;
    QString analytic;
    QString pick(bool contaReduzida) const { return contaReduzida ? reduced : analytic; }
};

// The fields of one line, already chosen; accounts and cost centres as their row gave them.
struct Lc1Line {
    QDate date;
    QString debitAccount;
    QString debitParty;      // digits, or empty
    QString debitCostCentre; // a formatted cost centre (costCentreField), or empty
    QString creditAccount;
    QString creditParty;
    QString creditCostCentre;
    Money amount;
    QString history;         // as historyField gives it
};

// What a pass's writer works with: the file, the window's choices and collections, the lookups,
// the progress of ProgressBar1 and the caption of LBL_STATUS.
class PassOutput {
public:
    PassOutput(ExportBytes &file, const LayoutRun &run, Lookups &lookups);

    // Appends one line with the next sequence number of the pass; `row` (1-based) names the row
    // in a refusal.
    void writeLine(const Lc1Line &line, int row);
    // Records the row's date and branch in the window's collections.
    void record(const QDate &date, qint64 filial);
    // The pass's progress: value and maximum of ProgressBar1.
    void progress(int value, int maximum);
    void status(const QString &caption);

    bool contaReduzida() const { return mRun.contaReduzida; }
    Lookups &lookups() { return mLookups; }
    int lines() const { return mCounter; }

private:
    ExportBytes &mFile;
    const LayoutRun &mRun;
    Lookups &mLookups;
    RunRecorder mRecorder;
    QDate mLastDate;
    bool mHasDate = false;
    int mCounter = 0;
};

// GravarLancamentosProsoft: the lines of pass 1 from its rows (every column of #MOV and
// COD_VINC_ANT), one per debit row, each against the credit account remembered from the credit
// rows before it (by tax category for the recoverable-tax debits).
void GravarLancamentosProsoft(const Recordset &rs, PassOutput &out);

} // namespace Prosoft
