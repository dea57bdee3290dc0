#pragma once
// Exact money for the review totals: a signed count of ten-thousandths, the precision of the
// work table's MONEY columns. Sums never pass through binary floating point, so a balanced
// search adds up to exactly zero.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

class Money {
public:
    static constexpr qint64 UnitsPerWhole = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static constexpr Money fromCents(qint64 cents) { return Money(cents * 100); }

    // A database value: null reads as 0; integers are whole amounts; texts are invariant
    // decimal numbers ("1234.5", "-0.0050"), rounded half away from zero to four decimals;
    // a double (a driver that hands numeric columns over as double) is rounded to four decimals.
    // Gives nothing for a text that is no number.
    static std::optional<Money> fromVariant(const QVariant &value);
    static std::optional<Money> fromInvariantText(const QString &text);

    constexpr qint64 units() const { return mUnits; }
    constexpr bool isZero() const { return mUnits == 0; }
    constexpr bool isPositive() const { return mUnits > 0; }
    constexpr Money abs() const { return Money(mUnits < 0 ? -mUnits : mUnits); }

    constexpr Money operator+(Money o) const { return Money(mUnits + o.mUnits); }
    constexpr Money operator-(Money o) const { return Money(mUnits - o.mUnits); }
    Money &operator+=(Money o) { mUnits += o.mUnits; return *this; }
    constexpr bool operator==(const Money &) const = default;
    constexpr auto operator<=>(const Money &) const = default;

    // Invariant text with every needed decimal and no more: "1234.5", "-0.0001", "0".
    QString toInvariantText() const;

private:
    constexpr explicit Money(qint64 units) : mUnits(units) {}
    qint64 mUnits = 0;
};
