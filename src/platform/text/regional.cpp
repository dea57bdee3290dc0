/*
 * Holds one process-wide RegionalSettings object, Brazilian until setCurrent replaces it, and
 * reads typed numbers and dates against whatever it holds at the moment of the call.
 * toInvariantNumber removes blanks and a sign, reads either an &H/&O integer or regional digits
 * with an optional exponent, and rebuilds them as exact invariant text; parseNumber only converts
 * that text to a double. parseDateTime splits the text into a date part and a time part, orders
 * the date fields by the current dateOrder and builds the result through wallClock. fromLocale
 * derives a settings object from a QLocale for setCurrent to install.
 */
#include "platform/text/regional.h"

#include "platform/text/wall_clock.h"

#include <QRegularExpression>

namespace {

// Created on first use from brazilian(); current() returns a reference to this same object and
// setCurrent() assigns over it, so a reference taken earlier sees later changes.
RegionalSettings &settingsStore()
{
    static RegionalSettings settings = RegionalSettings::brazilian();
    return settings;
}

// Only space and tab count; a newline left in the text makes the reading fail.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString stripBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// Qt's date pattern letters turned into the pattern language of Vb::format.
QString vbPatternFromQt(const QString &qtPattern)
{
    QString out;
    // Only M and H change case, so "dd/MM/yyyy HH:mm" becomes "dd/mm/yyyy hh:mm"; Qt's "mm"
    // minutes stays "mm", which Vb::format reads as minutes when it follows an h.
    for (QChar c : qtPattern) {
        if (c == QLatin1Char('M'))
            out += QLatin1Char('m');
        else if (c == QLatin1Char('H'))
            out += QLatin1Char('h');
        else
            out += c;
    }
    return out;
}

// Leading whole zeros go but one digit stays, trailing fraction zeros go, and zero loses its
// minus: (true, "007", "500") gives "-7.5", (false, "", "5") gives "0.5", (true, "0", "000") gives
// "0".
QString plainDecimal(bool negative, QString whole, QString fraction)
{
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const bool zero = whole == QLatin1String("0") && fraction.isEmpty();
    QString out = (negative && !zero) ? QStringLiteral("-") : QString();
    out += whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

} // namespace

// Only the names are filled in; separators, order and patterns keep the struct's defaults.
RegionalSettings RegionalSettings::brazilian()
{
    RegionalSettings s;
    s.monthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                    QStringLiteral("abril"), QStringLiteral("maio"), QStringLiteral("junho"),
                    QStringLiteral("julho"), QStringLiteral("agosto"), QStringLiteral("setembro"),
                    QStringLiteral("outubro"), QStringLiteral("novembro"), QStringLiteral("dezembro")};
    s.monthShortNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"), QStringLiteral("abr"),
                         QStringLiteral("mai"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("ago"),
                         QStringLiteral("set"), QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    s.dayNames = {QStringLiteral("domingo"), QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"),
                  QStringLiteral("quarta-feira"), QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                  QStringLiteral("sábado")};
    s.dayShortNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"), QStringLiteral("qua"),
                       QStringLiteral("qui"), QStringLiteral("sex"), QStringLiteral("sáb")};
    return s;
}

RegionalSettings RegionalSettings::fromLocale(const QLocale &locale)
{
    RegionalSettings s;
    // Only the first character of each separator string is kept; an empty one falls back to "." or
    // ",".
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? QChar(QLatin1Char('.')) : locale.decimalPoint().front();
    s.groupSeparator = locale.groupSeparator().isEmpty() ? QChar(QLatin1Char(',')) : locale.groupSeparator().front();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    s.shortDatePattern = vbPatternFromQt(shortDate);
    s.longDatePattern = vbPatternFromQt(locale.dateFormat(QLocale::LongFormat));
    s.longTimePattern = vbPatternFromQt(locale.timeFormat(QLocale::LongFormat));
    s.shortTimePattern = vbPatternFromQt(locale.timeFormat(QLocale::ShortFormat));
    // The first non-letter of the short date form becomes the date separator, "/" for
    // "dd/MM/yyyy"; a form without one keeps the default. The time separator is found the same
    // way.
    for (QChar c : shortDate) {
        if (!c.isLetter()) {
            s.dateSeparator = c;
            break;
        }
    }
    for (QChar c : locale.timeFormat(QLocale::ShortFormat)) {
        if (!c.isLetter()) {
            s.timeSeparator = c;
            break;
        }
    }
    // Positions of the first d, M and y decide: "yyyy-MM-dd" (y 0, M 5, d 8) is ymd, "M/d/yy" (M
    // 0, d 2) is mdy, and "dd/MM/yyyy" (d 0, M 3) fails both tests and is dmy.
    const qsizetype d = shortDate.indexOf(QLatin1Char('d'));
    const qsizetype m = shortDate.indexOf(QLatin1Char('M'));
    const qsizetype y = shortDate.indexOf(QLatin1Char('y'));
    if (y >= 0 && y < m && m < d)
        s.dateOrder = QStringLiteral("ymd");
    else if (m >= 0 && m < d)
        s.dateOrder = QStringLiteral("mdy");
    else
        s.dateOrder = QStringLiteral("dmy");
    for (int i = 1; i <= 12; ++i) {
        s.monthNames << locale.monthName(i, QLocale::LongFormat);
        s.monthShortNames << locale.monthName(i, QLocale::ShortFormat);
    }
    // Index 0 must be Sunday, so it asks Qt for day 7 and indices 1 to 6 map straight across.
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i;  // Qt counts from Monday
        s.dayNames << locale.dayName(qtDay, QLocale::LongFormat);
        s.dayShortNames << locale.dayName(qtDay, QLocale::ShortFormat);
    }
    return s;
}

namespace Regional {

const RegionalSettings &current()
{
    return settingsStore();
}

void setCurrent(const RegionalSettings &settings)
{
    settingsStore() = settings;
}

QString toInvariantNumber(const QString &text, bool *ok)
{
    // Cleared first so every early return below reports failure.
    if (ok)
        *ok = false;
    const RegionalSettings &rs = current();
    QString s = stripBlanks(text);
    if (s.isEmpty())
        return QString();

    bool negative = false;
    bool signSeen = false;
    // "(12)" reads as -12; a sign inside, as in "(-12)", is rejected below.
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        signSeen = true;
        s = stripBlanks(s.mid(1, s.size() - 2));
    }
    // One sign is taken, leading or trailing ("12-" is -12); with a leading sign a trailing one
    // stays, stops the digit scan and fails the exponent check, so "+12-" fails.
    if (!s.isEmpty() && (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+'))) {
        if (signSeen)
            return QString();
        negative = s.front() == QLatin1Char('-');
        signSeen = true;
        s = stripBlanks(s.mid(1));
    } else if (!s.isEmpty() && (s.back() == QLatin1Char('-') || s.back() == QLatin1Char('+'))) {
        if (signSeen)
            return QString();
        negative = s.back() == QLatin1Char('-');
        s = stripBlanks(s.left(s.size() - 1));
    }
    if (s.isEmpty())
        return QString();

    // Hexadecimal and octal forms (&H1F, &O17).
    if (s.size() > 2 && s[0] == QLatin1Char('&')) {
        const QChar kind = s[1].toUpper();
        // "&H1F" gives "31" with the sign taken above applied; any letter other than H or O fails.
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base == 0)
            return QString();
        bool good = false;
        const qlonglong v = s.mid(2).toLongLong(&good, base);
        if (!good)
            return QString();
        if (ok)
            *ok = true;
        return QString::number(negative ? -v : v);
    }

    QString whole, fraction;
    qsizetype i = 0;
    bool decimalSeen = false;
    // ASCII digits, one decimal separator, and group separators only after a whole digit and
    // before the decimal one: with Brazilian settings "1.234,5" gives "1234" and "5", "1.2.3"
    // gives "123". The scan stops with i on the first other character.
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            (decimalSeen ? fraction : whole) += c;
        } else if (c == rs.decimalSeparator && !decimalSeen) {
            decimalSeen = true;
        } else if (c == rs.groupSeparator && !decimalSeen && !whole.isEmpty()) {
            // grouping: accepted wherever it stands in the whole part
        } else {
            break;
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return QString();

    int exponent = 0;
    // Whatever follows the digits must be E or D, an optional sign and one to three digits with
    // nothing after, kept between -324 and 308.
    if (i < s.size()) {
        const QChar e = s[i].toUpper();
        if (e != QLatin1Char('E') && e != QLatin1Char('D'))
            return QString();
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
            expNegative = s[i] == QLatin1Char('-');
            ++i;
        }
        QString digits;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            digits += s[i++];
        if (digits.isEmpty() || i != s.size() || digits.size() > 3)
            return QString();
        exponent = digits.toInt() * (expNegative ? -1 : 1);
        if (exponent > 308 || exponent < -324)
            return QString();
    }
    // Move the decimal point by the exponent.
    if (exponent > 0) {
        // "1,5E3" has whole "1" and fraction "5": moved is "5", whole becomes "1500", fraction "".
        const QString moved = fraction.left(exponent);
        whole += moved + QString(exponent - moved.size(), QLatin1Char('0'));
        fraction = fraction.mid(exponent);
    } else if (exponent < 0) {
        // "12E-3": padded is "012", fraction becomes "012" and whole "", which plainDecimal turns
        // into "0.012".
        const int n = -exponent;
        QString padded = QString(qMax<qsizetype>(0, n - whole.size()), QLatin1Char('0')) + whole;
        fraction = padded.right(n) + fraction;
        whole = padded.left(padded.size() - n);
    }
    if (ok)
        *ok = true;
    return plainDecimal(negative, whole, fraction);
}

double parseNumber(const QString &text, bool *ok)
{
    bool good = false;
    const QString invariant = toInvariantNumber(text, &good);
    if (ok)
        *ok = good;
    return good ? invariant.toDouble() : 0.0;
}

QDateTime parseDateTime(const QString &text, bool *ok)
{
    if (ok)
        *ok = false;
    // The third date field must repeat the first separator (\2); the time takes optional seconds
    // and A, P, AM or PM.
    static const QRegularExpression datePart(
        QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,2})(?:\\2(\\d{1,4}))?$"));
    static const QRegularExpression timePart(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm]?)?$"));

    const QString s = stripBlanks(text);
    if (s.isEmpty())
        return QDateTime();

    QString dateText, timeText;
    // Splits at the first blank only when no colon precedes it, so "10:30 PM" stays a time while
    // "15/03/2024 10:30" splits.
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank >= 0 && !s.left(blank).contains(QLatin1Char(':'))) {
        dateText = s.left(blank);
        timeText = stripBlanks(s.mid(blank + 1));
    } else if (s.contains(QLatin1Char(':'))) {
        timeText = s;
    } else {
        dateText = s;
    }

    QDate date(1899, 12, 30);
    if (!dateText.isEmpty()) {
        const auto m = datePart.match(dateText);
        if (!m.hasMatch())
            return QDateTime();
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        QString dayText, monthText, yearText;
        const QString order = current().dateOrder;
        // A first field of three or more digits forces year-month-day under any order, so
        // "2024-01-15" reads under dmy; this form needs all three fields.
        if (a.size() >= 3 || order == QLatin1String("ymd")) {
            if (c.isEmpty())
                return QDateTime();
            yearText = a;
            monthText = b;
            dayText = c;
        } else if (order == QLatin1String("mdy")) {
            monthText = a;
            dayText = b;
            yearText = c;
        } else {
            dayText = a;
            monthText = b;
            yearText = c;
        }
        // Without a year the current one is used ("15/3" under dmy). "29" gives 2029, "30" gives
        // 1930; a longer year text below 100, such as "0099", fails.
        int year = QDate::currentDate().year();
        if (!yearText.isEmpty()) {
            year = yearText.toInt();
            if (yearText.size() <= 2)
                year += year < 30 ? 2000 : 1900;
            else if (year < 100)
                return QDateTime();
        }
        // QDate rejects impossible days, so "31/02/2024" fails here.
        date = QDate(year, monthText.toInt(), dayText.toInt());
        if (!date.isValid())
            return QDateTime();
    }

    QTime time(0, 0, 0);
    if (!timeText.isEmpty()) {
        const auto m = timePart.match(timeText);
        if (!m.hasMatch())
            return QDateTime();
        int hour = m.captured(1).toInt();
        const int minute = m.captured(2).toInt();
        const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        const QString half = m.captured(4).toUpper();
        // With AM or PM the hour must be 1 to 12: "12 AM" becomes 0, "1 PM" 13, "12 PM" stays 12.
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return QDateTime();
            if (half.startsWith(QLatin1Char('P')) && hour != 12)
                hour += 12;
            else if (half.startsWith(QLatin1Char('A')) && hour == 12)
                hour = 0;
        }
        time = QTime(hour, minute, second);
        if (!time.isValid())
            return QDateTime();
    }
    if (ok)
        *ok = true;
    return wallClock(date, time);
}

} // namespace Regional
