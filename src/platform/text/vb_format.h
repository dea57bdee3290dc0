#pragma once
// The conversions of the platform this program comes from, with its rules: Format with number
// and date patterns, Val, Str, CStr, IsNumeric, IsDate, CDate, CDbl, CInt, CLng and Trim. They
// read and write numbers and dates in the current regional settings (platform/text/regional.h).
//
// Number patterns: "0" digit or zero, "#" digit or nothing, "." decimal separator, "," digit
// grouping, "%" percent, "\x" and "..." literal text, up to three sections "pos;neg;zero".
// Named: "General Number", "Fixed", "Standard", "Percent", "Currency".
// Date patterns: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes after h or before s), y yy
// yyyy, h hh, n nn, s ss, ttttt, AM/PM, w, q, "/" and ":" as the regional separators.
// Named: "General Date", "Short Date", "Long Date", "Short Time", "Medium Time", "Long Time".
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Vb {

QString format(double value, const QString &pattern = QString());
QString format(qint64 value, const QString &pattern = QString());
QString format(int value, const QString &pattern = QString());
QString format(const QDateTime &value, const QString &pattern = QString());
QString format(const QDate &value, const QString &pattern = QString());
QString format(const QTime &value, const QString &pattern = QString());
// A text argument: a number in the regional form is formatted as a number, else a date text as a
// date, else the text comes back unchanged.
QString format(const QString &text, const QString &pattern);
// An exact decimal given as invariant text ("1234.56", as exact numerics come from the database),
// formatted without passing through a double.
QString formatDecimal(const QString &invariantDecimal, const QString &pattern);
// An exact fixed-point number, units × 10^-scale (scale 0 to 18), formatted as formatDecimal
// formats its invariant text, without going through the text.
QString formatFixedPoint(qint64 units, int scale, const QString &pattern);
// Whether a number pattern's texts grow with the number's magnitude within each sign: a number
// pattern (not the general form, not a date) whose decimal places all show whatever the digits.
// Then, of a set of numbers, the longest text is that of the largest, of the most negative or of
// zero.
bool widestAtExtremes(const QString &pattern);
// Dispatch on a variant's type (null gives ""). A QString is taken as text (see above), so exact
// decimals read from the database go through formatDecimal instead.
QString formatValue(const QVariant &value, const QString &pattern = QString());

// Val: the leading number of a text in invariant form; blanks anywhere are skipped, reading
// stops at the first character that cannot continue the number; 0 when there is none.
double val(const QString &text);
// Str: invariant form, a leading blank for zero and positive numbers, "-" for negative ones, no
// zero before the point of a value below 1 (" .5"), exponent form beyond 15 digits.
QString str(double value);
// Str of an exact invariant decimal ("-0.50" gives "-.5").
QString strDecimal(const QString &invariantDecimal);
// CStr: the plain regional form, no grouping, no trailing zeros (1234.5 gives "1234,5").
QString cStr(double value);
QString cStr(const QDateTime &value);

bool isNumeric(const QString &text);
bool isDate(const QString &text);

// Conversions that raise RunTimeError 13 ("Type mismatch") for text that is not a number or a
// date, and 6 ("Overflow") for a value out of range. CInt and CLng round halves to even.
QDateTime cDate(const QString &text);
double cDbl(const QString &text);
qint16 cInt(double value);
qint16 cInt(const QString &text);
qint32 cLng(double value);
qint32 cLng(const QString &text);

// Trim, LTrim, RTrim: blanks (U+0020) only.
QString trim(const QString &text);
QString lTrim(const QString &text);
QString rTrim(const QString &text);

} // namespace Vb
