#pragma once
// Field formats that the accounting-system layouts share: zero patterns over codes, values
// rounded to cents half to even, the number texts of each layout, and fixed columns counted in
// the file's bytes (one Windows-1252 byte per character).
#include "platform/text/money.h"
#include "platform/files/export_file.h"

#include <QString>
#include <QStringView>

namespace FieldFormat {

// A zero pattern of `digits` zeros ("000", "0000000"): a text of digits (surrounding blanks
// aside) becomes its number with leading zeros to `digits` digits (more digits stay whole); any
// other text (an analytic code such as 3.1.1.01, an empty text) is left as it stands.
QString zeroPattern(QStringView text, int digits);
// Whether a text is digits only, surrounding blanks aside (an empty text is not).
bool isDigitsOnly(QStringView text);

// A value rounded to cents, a half cent going to the even cent (0.005 -> 0.00, 0.015 -> 0.02).
Money roundCentsHalfEven(Money value);

// Two decimals (rounded half away from zero), the regional decimal separator, no grouping, "-"
// before a negative value: 1000,50, -7,00.
QString twoDecimalsUngrouped(Money value, QChar decimalSeparator);
// A point as decimal separator, no grouping, no trailing zeros and no point for a whole number,
// a zero before the point of a value below 1: 1234.5, 100, 0.02, -20.25.
QString pointNumber(Money value);
// The same with the regional decimal separator: 1234,5.
QString plainNumber(Money value, QChar decimalSeparator);
// The form that does not depend on the regional settings, with a blank before a value that is
// not negative and no zero before the point: " 1234.5", " 100", " .25", "-.25", " 0".
QString blankSignNumber(Money value);
// The absolute value in hundredths, rounded half away from zero, as `digits` digits with leading
// zeros (1234.5 -> 000000000123450); empty when it needs more digits.
QString hundredthsDigits(Money value, int digits);

// The bytes a text takes in the file: one a character (a pair of surrogates is one).
inline qsizetype byteWidth(QStringView text) { return ExportBytes::encodedSize(text); }

// `text` left-aligned in `width` columns, blank-padded; false (nothing written) when it is wider.
bool appendLeft(ExportBytes &out, QStringView text, int width);
// `text` right-aligned in `width` columns, blanks on the left; false when it is wider.
bool appendRight(ExportBytes &out, QStringView text, int width);
// `count` blanks.
void appendBlanks(ExportBytes &out, int count);

// ---- the same formats straight into a file's bytes, without a text of their own ----------------

// An amount with only the decimals it needs, without sign: its whole part, its fraction as a
// number and the fraction's digits (0 for a whole number): 1234.5 is 1234, 5 and 1.
struct NeededDecimals {
    quint64 whole;
    quint64 fraction;
    int digits;
};
NeededDecimals neededDecimalsOf(Money value);

// The bytes zeroPattern(text, digits) takes in the file.
qsizetype zeroPatternWidth(QStringView text, int digits);
// zeroPattern(text, digits).
void appendZeroPattern(ExportBytes &out, QStringView text, int digits);
// hundredthsDigits(value, digits); false (nothing written) where that is empty.
bool appendHundredthsDigits(ExportBytes &out, Money value, int digits);
// The bytes blankSignNumber(value) takes.
int blankSignNumberWidth(Money value);
// blankSignNumber(value).
void appendBlankSignNumber(ExportBytes &out, Money value);

} // namespace FieldFormat
