#pragma once
// How a report shows a value through an output format, and how it adds values up exactly.
// Texts in invariant decimal form ("1234.5600", as exact numerics come from the database) are
// numbers; other texts are shown as they are, or through the format when they read as a
// regional number or a date.
#include <QString>
#include <QVariant>

namespace ReportValue {

// The value shown through the format ("standard" in any case is the named "Standard" format).
QString format(const QVariant &value, const QString &format);
// Whether the value is a number (for writers that keep numbers as numbers).
bool isNumber(const QVariant &value);
// The value in ten-thousandths, exactly for decimal text; false for null and non-numbers.
bool toUnits(const QVariant &value, qint64 *units);
// Ten-thousandths as invariant decimal text ("-12.3400").
QString unitsToText(qint64 units);

} // namespace ReportValue
