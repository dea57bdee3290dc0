#pragma once
// The workstation's regional settings: separators and the short date and time forms that
// numbers and dates are shown and typed in. They are Brazilian Portuguese unless set otherwise
// (tests set them explicitly). Numbers and dates read here follow the lax rules of the platform
// this program comes from: grouping points are accepted anywhere in the whole part, a sign may
// stand before or after the number, blanks around are ignored.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

struct RegionalSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar groupSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    // Order of day, month and year in the short date form: "dmy", "mdy" or "ymd".
    QString dateOrder = QStringLiteral("dmy");
    // Short date and long time in the pattern language of Vb::format.
    QString shortDatePattern = QStringLiteral("dd/mm/yyyy");
    QString longDatePattern = QStringLiteral("dddd, d\" de \"mmmm\" de \"yyyy");
    QString longTimePattern = QStringLiteral("hh:mm:ss");
    QString shortTimePattern = QStringLiteral("hh:mm");
    QStringList monthNames;       // 12 full names, January first
    QStringList monthShortNames;  // 12 abbreviations
    QStringList dayNames;         // 7 full names, Sunday first
    QStringList dayShortNames;    // 7 abbreviations, Sunday first

    static RegionalSettings brazilian();
    // Separators, orders and names of a Qt locale (used when the user's configuration names one).
    static RegionalSettings fromLocale(const QLocale &locale);
};

namespace Regional {
const RegionalSettings &current();
void setCurrent(const RegionalSettings &settings);

// A number typed or shown in the regional form, as exact invariant decimal text ("-1234.56",
// "0.5", "12"): no grouping, a point as decimal separator, no exponent. Accepts blanks around,
// grouping separators in the whole part, a leading or trailing "+"/"-", parentheses for a
// negative value and an exponent ("1,5E3"). ok is false (and the result empty) otherwise.
QString toInvariantNumber(const QString &text, bool *ok = nullptr);
// The same read as a double.
double parseNumber(const QString &text, bool *ok = nullptr);

// A date and/or time typed in the regional form: day, month and year in the settings' order
// with "/", "-" or "." between them (a two-digit year 00-29 is 20xx, 30-99 is 19xx; without a
// year the current year), or the ISO order yyyy-mm-dd; optionally followed by a time
// h:mm[:ss] (with AM/PM too). A time alone gives the date 30/12/1899, as the platform's zero
// date. ok is false for anything else, including impossible days such as 31/02. The value is a
// wall-clock one (wall_clock.h): a day or hour that the local zone skips still reads as written.
QDateTime parseDateTime(const QString &text, bool *ok = nullptr);
} // namespace Regional
