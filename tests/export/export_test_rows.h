#pragma once
// Search-result rows for the review tests: every field null but the ones a test sets.
#include "export/review_columns.h"

#include <QDate>
#include <QVariant>

struct TestRow {
    SearchRow row = SearchRow(SearchField::Count);

    TestRow &set(int field, const QVariant &value)
    {
        row[field] = value;
        return *this;
    }
    operator SearchRow() const { return row; }
};

// An entry side as the search returns it: branch, side, date text (as SQLite gives it), value text.
inline TestRow entry(int branch, const char *side, const char *date, const char *value, int kind = 2)
{
    TestRow r;
    r.set(SearchField::CD_FILIAL, branch)
        .set(SearchField::TP_TRANSA, QString::fromLatin1(side))
        .set(SearchField::DT_MOV, QString::fromLatin1(date))
        .set(SearchField::VLR_LANC, QString::fromLatin1(value))
        .set(SearchField::CD_MOVIMENTO, kind);
    return r;
}

#include <ostream>
// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
