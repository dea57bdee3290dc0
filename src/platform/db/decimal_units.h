#pragma once
// Exact decimals of up to four places (the precision of money columns) as a signed count of
// ten-thousandths, and their text as the data layer gives exact numerics: every needed decimal
// and no more ("1234.5", "-0.0001", "0").
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <cstddef>

namespace DecimalUnits {
constexpr qint64 PerWhole = 10000;
// Largest magnitude kept as units (whole part below 10^14, as a double holds it exactly enough).
constexpr qint64 Limit = qint64(100000000000000) * PerWhole;

// "1234.5" for 12345000.
QString text(qint64 units);
// The units of a text exactly as text() writes it; false for any other text (leading zeros,
// trailing zeros, more than four decimals, a sign on zero, blanks, exponents, too large).
bool fromCanonicalText(QStringView text, qint64 &units);
// Exact decimal text without superfluous zeros or blanks ("1234.50" -> "1234.5", "0.00" -> "0",
// "-0" -> "0"); a text with an exponent keeps its digits.
QString normalText(QString text);
// The units of a double that stands for a decimal of at most four places (within rounding
// noise) and whose whole part is below 10^14; false otherwise.
bool fromDouble(double value, qint64 &units);
// The units of exact decimal text as a server writes it ("-1234.5000"): a plain decimal of at
// most four significant decimals within the units' range, as normalising the text and reading it
// as canonical would; false for anything else (exponents, leading zeros, more decimals).
bool fromDecimalText(const char *text, size_t size, qint64 &units);
} // namespace DecimalUnits
