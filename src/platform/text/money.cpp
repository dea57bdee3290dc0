/*
 * Parses and prints money held as a qint64 count of units, with the fraction kept to four digits.
 * Invariant text is parsed by hand, digit by digit, and other variant types are converted by their
 * type; toInvariantText writes the shortest text back.
 */
#include "platform/text/money.h"

#include <cmath>
#include <limits>

std::optional<Money> Money::fromInvariantText(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
        // Refuses the text before the whole part grows too large to be scaled by UnitsPerWhole
        // without overflow.
        if (whole > (std::numeric_limits<qint64>::max() / UnitsPerWhole - 9) / 10)
            return std::nullopt;
        whole = whole * 10 + t[i].digitValue();
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        // A fifth fraction digit rounds the magnitude half up, and later digits are ignored; the
        // sign is applied afterwards, so "-0.00005" becomes -1 unit, rounded away from zero.
        for (; i < t.size() && t[i].isDigit(); ++i, ++digits, ++fractionDigits) {
            if (fractionDigits < 4)
                fraction = fraction * 10 + t[i].digitValue();
            else if (fractionDigits == 4)
                roundUp = t[i].digitValue() >= 5;
        }
    }
    // At least one digit is needed, so "-" and "." fail while ".5" and "5." pass; anything left
    // over, such as "1,5", fails.
    if (digits == 0 || i != t.size())
        return std::nullopt;
    // ".5" gives fraction 5, which is scaled here to 5000.
    for (int k = fractionDigits; k < 4; ++k)
        fraction *= 10;
    qint64 units = whole * UnitsPerWhole + fraction + (roundUp ? 1 : 0);
    return Money(negative ? -units : units);
}

std::optional<Money> Money::fromVariant(const QVariant &value)
{
    // Null or invalid input yields the default Money, not a failure.
    if (value.isNull() || !value.isValid())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return Money(value.toLongLong() * UnitsPerWhole);
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return Money(qint64(value.toULongLong()) * UnitsPerWhole);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Non-finite values and magnitudes above 9e14 fail; llround rounds halves away from zero.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e14)
            return std::nullopt;
        return Money(std::llround(d * double(UnitsPerWhole)));
    }
    default:
        // Everything else, strings included, is read as invariant text, so regional commas fail.
        return fromInvariantText(value.toString());
    }
}

QString Money::toInvariantText() const
{
    const qint64 a = mUnits < 0 ? -mUnits : mUnits;
    QString text = QString::number(a / UnitsPerWhole);
    QString fraction = QStringLiteral("%1").arg(a % UnitsPerWhole, 4, 10, QLatin1Char('0'));
    // Trailing zeros go, so "12.5000" is written "12.5", and a whole amount gets no decimal point.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    // The sign is added only for negative amounts, so zero is written "0".
    if (mUnits < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}
