#pragma once
// The regional number and date texts of the review grid and the export's date boxes, written
// straight from exact money and date values: the grid formats every cell of a month-end search,
// so these avoid parsing a format pattern per cell. Separators come from the regional settings.
#include "platform/text/money.h"
#include "platform/text/regional.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace RegionalFormat {

// "#,##0.00": thousands grouping and exactly two decimals, rounded half away from zero
// (1234.5 -> "1.234,50", -0.005 -> "-0,01").
QString groupedTwoDecimals(Money value, const RegionalSettings &rs = Regional::current());

// The plain text of a number: no grouping, only the decimals it needs, a zero before the
// separator ("12,5", "0,5", "100").
QString plainNumber(Money value, const RegionalSettings &rs = Regional::current());

// Day, month and four-digit year with two-digit day and month ("05/03/2026").
QString shortDate(const QDate &date, const RegionalSettings &rs = Regional::current());
QString time(const QTime &time, const RegionalSettings &rs = Regional::current());

// A date typed into a date box, recognised as the regional settings recognise dates
// (Regional::parseDateTime); an invalid QDate when the text is no date (31/02/2026, empty,
// "__/__/____").
QDate parseShortDate(const QString &text, const RegionalSettings &rs = Regional::current());

// A date read from a database value: a date or date-time, or a text in ISO form
// ("2026-03-05", "2026-03-05 00:00:00", "2026-03-05T00:00:00") or in the regional short form.
// Invalid when the value reads as no date.
QDate dateOfValue(const QVariant &value, const RegionalSettings &rs = Regional::current());

// The date of a value as shortDate(), or, for a text that reads as no date, the text itself;
// empty for null.
QString dateCell(const QVariant &value, const RegionalSettings &rs = Regional::current());

// The ordinary text of a value: empty for null, a text as stored, an integer in digits, a
// fractional number as plainNumber(), a date as shortDate().
QString plainText(const QVariant &value, const RegionalSettings &rs = Regional::current());

} // namespace RegionalFormat
