/*
 * Builds SQL date and time literals for the database kind named in gTipoBanco, and reads the
 * values they start from. FormataDataSQL and FormataHoraSQL pick a branch per kind. A left-out
 * value becomes the server's date or time, got through serverValue on gConexao, or the
 * workstation's clock for the other kinds. A given value is turned into a QDateTime by
 * readDateTime, which takes date and time types or text. formatDatePattern then writes it in a
 * VB-style pattern between the kind's delimiters. Both entry points hold a PatternKeeper, so
 * gFormatoData is the same after the call as before it.
 */
#include "common/date_literals.h"

#include "common/globals.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/text/wall_clock.h"

#include <QDateTime>

namespace {
// Keeps gFormatoData as it was on entry, whatever the routine does meanwhile.
class PatternKeeper {
public:
    // The copy taken here is written back by the destructor on every way out of the scope,
    // including a RunTimeError thrown by typeMismatch or serverValue.
    PatternKeeper() : mSaved(gFormatoData) {}
    ~PatternKeeper() { gFormatoData = mSaved; }

private:
    QString mSaved;
};

[[noreturn]] void typeMismatch()
{
    throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Tipos incompatíveis"));
}

// An invalid QVariant stands for an argument the caller left out; isNullValue below tells it apart
// from a valid but null value, which is a NULL field.
bool isLeftOut(const QVariant &v)
{
    return !v.isValid();
}

bool isNullValue(const QVariant &v)
{
    return v.isValid() && v.isNull();
}

// A date alone in the short form, d/M/yyyy with one or two digits for the day and the month (what
// the forms "dd/MM/yyyy" and "d/M/yyyy" below accept); an invalid date when the text is not one.
QDate readShortDate(QStringView text)
{
    // parts holds the day, month and year as read, and digits holds how many digits each had; part
    // counts the slashes seen. A third slash, or any character that is not a digit, ends at once
    // with an invalid date.
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('/')) {
            if (++part > 2)
                return {};
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            parts[part] = parts[part] * 10 + (c.unicode() - '0');
            ++digits[part];
        } else {
            return {};
        }
    }
    // Exactly two slashes are needed, with a day and a month of one or two digits and a year of
    // four, so a two-digit year fails here and is left to the forms below. QDate itself rejects an
    // impossible day, such as 31 in month 2.
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4)
        return {};
    return QDate(parts[2], parts[1], parts[0]);
}

// A date text in the workstation's short form (dd/mm/yyyy), optionally with a time; ISO text too.
QDateTime readDateTimeText(const QString &raw)
{
    // simplified collapses each run of blanks to a single space, so the split on one separator
    // character below finds the date and the time.
    const QString text = raw.simplified();
    if (const QDate date = readShortDate(text); date.isValid())
        return wallClock(date);
    static const char *forms[] = {"dd/MM/yyyy HH:mm:ss", "d/M/yyyy H:mm:ss", "dd/MM/yyyy HH:mm", "d/M/yyyy H:mm",
                                  "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                  "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"};
    // The date and the time are read apart: read together they would be a local date-time, and
    // an hour that the local zone skips would be no date at all.
    for (const char *form : forms) {
        const QLatin1String f(form);
        // Forms that start with H are a time alone and forms without H are a date alone. Otherwise
        // hour is where the time starts and the character before it is the separator. In
        // "dd/MM/yyyy HH:mm:ss" hour is 11 and the separator is a space, so the text is cut at its
        // first space: a date for "dd/MM/yyyy" and a time for "HH:mm:ss". For the ISO form the cut
        // is at 'T'.
        const qsizetype hour = f.indexOf(QLatin1Char('H'));
        if (hour == 0) {
            const QTime time = QTime::fromString(text, f);
            if (time.isValid())
                return wallClock(QDate(1899, 12, 30), time);  // a time alone sits on the zero date
            continue;
        }
        if (hour < 0) {
            const QDate date = QDate::fromString(text, f);
            if (date.isValid())
                return wallClock(date);
            continue;
        }
        const qsizetype split = text.indexOf(f.at(hour - 1));
        if (split < 0)
            continue;
        const QDate date = QDate::fromString(text.left(split), f.left(hour - 1));
        const QTime time = QTime::fromString(text.mid(split + 1), f.mid(hour));
        if (date.isValid() && time.isValid())
            return wallClock(date, time);
    }
    // No form matched: an invalid QDateTime, which readDateTime turns into the type-mismatch
    // error.
    return {};
}

QDateTime readDateTime(const QVariant &value)
{
    // Date, date-time and time values go straight to a QDateTime, a time sitting on the zero date
    // as in readDateTimeText. Anything else is read as text, and text that no form reads, the
    // empty text included, throws the type-mismatch RunTimeError.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return wallClock(value.toDate());
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QTime:
        return wallClock(QDate(1899, 12, 30), value.toTime());
    default: {
        const QDateTime dt = readDateTimeText(value.toString());
        if (!dt.isValid())
            typeMismatch();
        return dt;
    }
    }
}

// The workstation's general date form: the date, and the time when there is one.
QString generalDate(const QDateTime &dt)
{
    // Midnight prints the date alone, and a time on the zero date prints the time alone; midnight
    // on the zero date meets the first case and prints as a date.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (dt.date() == QDate(1899, 12, 30))
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// A value as VB turns it into text: dates in the general form, texts unchanged.
QString valueText(const QVariant &value)
{
    // Only date and time types are reformatted; a date held as text comes back exactly as given.
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return generalDate(readDateTime(value));
    default:
        return value.toString();
    }
}

// First column of the first row of a server query run directly on the main connection.
QVariant serverValue(const QString &sql)
{
    // Without a connection this throws error 91 instead of querying. An empty result, or a row
    // with no columns, gives an invalid QVariant, which the callers take as "no value from the
    // server".
    if (!gConexao)
        throw RunTimeError(91, programErrorSource(), QStringLiteral("Variável de objeto ou variável do bloco With não definida"));
    Recordset rs = gConexao->openRecordset(sql);
    if (rs.eof() || rs.fieldCount() == 0)
        return {};
    return rs.value(0);
}

// Used to count the characters of a date text: more than 10 non-blank ones means a time is already
// there beyond "dd/mm/yyyy".
QString withoutBlanks(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t;
}
} // namespace

QString formatDatePattern(const QDateTime &value, const QString &pattern)
{
    // afterHour is true right after an hh token, or after hh followed by ':' or '.', and it
    // decides whether the next mm means minutes or the month.
    QString out;
    bool afterHour = false;
    const QString p = pattern;
    int i = 0;
    auto starts = [&](const char *token) {
        return p.mid(i).startsWith(QLatin1String(token), Qt::CaseInsensitive);
    };
    // Tokens match case-insensitively and longest first, yyyy before yy. Take a value with month
    // 3, hour 14 and minute 7 and the pattern "mm/dd/yyyy hh:mm:ss": the first mm writes "03",
    // since no hh precedes it, and the second writes "07", since it follows "hh:". Any other
    // character, digits included, is copied as it stands, so "23:59:59" in a pattern comes out
    // unchanged.
    while (i < p.size()) {
        if (starts("yyyy")) {
            out += QString::number(value.date().year()).rightJustified(4, QLatin1Char('0'));
            i += 4;
            afterHour = false;
        } else if (starts("yy")) {
            out += QString::number(value.date().year() % 100).rightJustified(2, QLatin1Char('0'));
            i += 2;
            afterHour = false;
        } else if (starts("mm")) {
            out += afterHour ? QString::number(value.time().minute()).rightJustified(2, QLatin1Char('0'))
                             : QString::number(value.date().month()).rightJustified(2, QLatin1Char('0'));
            i += 2;
            afterHour = false;
        } else if (starts("nn")) {
            out += QString::number(value.time().minute()).rightJustified(2, QLatin1Char('0'));
            i += 2;
            afterHour = false;
        } else if (starts("dd")) {
            out += QString::number(value.date().day()).rightJustified(2, QLatin1Char('0'));
            i += 2;
            afterHour = false;
        } else if (starts("hh")) {
            out += QString::number(value.time().hour()).rightJustified(2, QLatin1Char('0'));
            i += 2;
            afterHour = true;
        } else if (starts("ss")) {
            out += QString::number(value.time().second()).rightJustified(2, QLatin1Char('0'));
            i += 2;
            afterHour = false;
        } else {
            const QChar c = p.at(i);
            // Separators keep an hour-minute pair together ("hh:mm", "hh.mm").
            if (c != QLatin1Char(':') && c != QLatin1Char('.'))
                afterHour = false;
            out += c;
            ++i;
        }
    }
    return out;
}

QString FormataDataSQL(const QVariant &data, qint16 soValor, qint16 comHora, qint16 fimDia)
{
    PatternKeeper keeper;
    const QString kind = gTipoBanco.trimmed().toUpper();
    const QString d = gDelimitadorData;

    // Oracle: a left-out date becomes the server's SYSDATE as text in gFormatoData. The literal is
    // TO_DATE with the value written in gFormatoData and gFormatoData again as the mask, each
    // between date delimiters. With soValor only the value text is returned.
    if (kind == QLatin1String("ORACLE")) {
        QVariant date = data;
        if (isLeftOut(date)) {
            const QVariant v = serverValue(QStringLiteral("Select TO_CHAR(SYSDATE, ") + d + gFormatoData + d
                                           + QStringLiteral(") FROM DUAL"));
            if (v.isValid())
                date = v;
        }
        if (soValor)
            return valueText(date);
        return QStringLiteral("TO_DATE(") + d + formatDatePattern(readDateTime(date), gFormatoData) + d
               + QStringLiteral(",") + d + gFormatoData + d + QStringLiteral(")");
    }

    if (kind == QLatin1String("SQL SERVER")) {
        // SQL Server, date left out: the value text gets a trailing space, and with comHora, when
        // no time is in it yet, a second GETDATE adds the time. For the literal the pattern is
        // chosen in the order comHora, then fimDia, then date only, all with the month first.
        if (isLeftOut(data)) {
            QVariant date;
            const QVariant v = serverValue(QStringLiteral("SELECT GETDATE()"));
            if (v.isValid())
                date = v;
            if (soValor) {
                QString text = (date.isValid() ? valueText(date) : QString()) + QStringLiteral(" ");
                if (comHora && withoutBlanks(text).size() <= 10) {
                    const QVariant now = serverValue(QStringLiteral("SELECT GETDATE()"));
                    if (now.isValid())
                        text += readDateTime(now).time().toString(QStringLiteral("HH:mm:ss"));
                }
                return text;
            }
            QString pattern = comHora ? QStringLiteral("mm/dd/yyyy hh:mm:ss")
                              : fimDia ? QStringLiteral("mm/dd/yyyy 23:59:59")
                                       : QStringLiteral("mm/dd/yyyy");
            return d + formatDatePattern(readDateTime(date), pattern) + d;
        }
        // A given date keeps gFormatoData unless comHora or fimDia apply. comHora joins the
        // server's current time to the date text, unless that text has more than 10 non-blank
        // characters and so carries its own time. fimDia wins over comHora and writes the literal
        // 23:59:59.
        QString pattern = gFormatoData;
        QString timeText;
        const QString dateText = valueText(data);
        if (comHora) {
            const QVariant now = serverValue(QStringLiteral("SELECT GETDATE()"));
            if (now.isValid())
                timeText = readDateTime(now).time().toString(QStringLiteral("HH:mm:ss"));
            pattern = QStringLiteral("mm/dd/yyyy hh:mm:ss");
        }
        if (withoutBlanks(dateText).size() > 10)
            timeText.clear();
        if (fimDia)
            pattern = QStringLiteral("mm/dd/yyyy 23:59:59");
        const QString combined = timeText.isEmpty() ? dateText : dateText + QStringLiteral(" ") + timeText;
        return d + formatDatePattern(readDateTime(combined), pattern) + d;
    }

    // PostgreSQL and SQLite: a given date uses gFormatoDataBaseLocal when it is set, else
    // gFormatoData. A left-out date is asked of the server, and an empty string comes back when
    // the server gives no value.
    if (kind == QLatin1String("POSTGRESQL") || kind == QLatin1String("SQLITE")) {
        if (!isLeftOut(data)) {
            const QString pattern = gFormatoDataBaseLocal.isEmpty() ? gFormatoData : gFormatoDataBaseLocal;
            return d + formatDatePattern(readDateTime(data), pattern) + d;
        }
        if (comHora) {
            // The server's date and its current time: the value as "dd/mm/yyyy hh:mm:ss", the literal
            // in the date pattern followed by the time.
            const QVariant v = serverValue(kind == QLatin1String("SQLITE")
                                               ? QStringLiteral("SELECT datetime('now','localtime')")
                                               : QStringLiteral("SELECT TO_CHAR(CURRENT_TIMESTAMP, 'yyyy-mm-dd hh24:mi:ss')"));
            if (!v.isValid())
                return QString();
            const QDateTime now = readDateTime(v);
            if (soValor)
                return now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            return d + formatDatePattern(now, gFormatoData + QStringLiteral(" hh:mm:ss")) + d;
        }
        QVariant date;
        const QVariant v = serverValue(kind == QLatin1String("SQLITE") ? QStringLiteral("SELECT date('now','localtime')")
                                                                        : QStringLiteral("SELECT Current_Date"));
        if (v.isValid())
            date = v;
        if (soValor)
            return date.isValid() ? valueText(date) : QString();
        return d + formatDatePattern(readDateTime(date), gFormatoData) + d;
    }

    // MSDE, DB2 and the Access kinds: the workstation's date.
    if (isNullValue(data))
        return QString();
    // A NULL field has already given an empty string; a left-out date or an empty text here
    // becomes the workstation's current date.
    QVariant date = data;
    if (isLeftOut(date) || (date.typeId() == QMetaType::QString && date.toString().isEmpty()))
        date = QDate::currentDate();
    if (soValor)
        return valueText(date);
    return d + formatDatePattern(readDateTime(date), gFormatoData) + d;
}

QString FormataHoraSQL(const QVariant &hora, qint16 soHora, qint16 dataHora)
{
    PatternKeeper keeper;
    const QString kind = gTipoBanco.trimmed().toUpper();
    const QString d = gDelimitadorHora;
    // kind6 keeps only the first six characters of the kind, so the Oracle and Access checks also
    // match longer names that begin with those words.
    const QString kind6 = kind.left(6);

    if (kind6 == QLatin1String("ORACLE")) {
        // Oracle with a given time: the date part is the workstation's current date in
        // gFormatoData and the time is the given one, both read back with the fixed mask
        // 'dd/mm/yyyy hh24:mI:ss'. When the time is left out, the server's SYSDATE text in that
        // mask is used, and the query text is also left in gSQL.
        if (!isLeftOut(hora)) {
            return QStringLiteral("TO_DATE('") + formatDatePattern(QDateTime::currentDateTime(), gFormatoData)
                   + QStringLiteral(" ") + formatDatePattern(readDateTime(hora), QStringLiteral("hh:mm:ss"))
                   + QStringLiteral("','dd/mm/yyyy hh24:mI:ss')");
        }
        gSQL = QStringLiteral("Select TO_CHAR(SYSDATE, 'dd/mm/yyyy hh24:mI:ss') FROM DUAL");
        const QVariant v = serverValue(gSQL);
        if (!v.isValid())
            return QString();
        return QStringLiteral("TO_DATE('") + v.toString() + QStringLiteral("','dd/mm/yyyy hh24:mI:ss')");
    }
    if (kind.left(10) == QLatin1String("SQL SERVER")) {
        // SQL Server and DB2: a left-out time is the workstation's clock on the zero date. soHora
        // returns bare hh:mm:ss without delimiters. dataHora writes yyyy-mm-dd hh:mm:ss, where the
        // first mm is the month because no hh precedes it.
        const QDateTime value = isLeftOut(hora) ? QDateTime(QDate(1899, 12, 30), QTime::currentTime()) : readDateTime(hora);
        if (soHora)
            return formatDatePattern(value, QStringLiteral("hh:mm:ss"));
        return d + formatDatePattern(value, dataHora ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : QStringLiteral("hh:mm:ss")) + d;
    }
    if (kind6 == QLatin1String("DB2")) {
        const QDateTime value = isLeftOut(hora) ? QDateTime(QDate(1899, 12, 30), QTime::currentTime()) : readDateTime(hora);
        // In "hh.mm.ss" the dot keeps the hour-minute link, so mm means minutes: hour 9, minute 5
        // and second 30 give "09.05.30".
        return d + formatDatePattern(value, QStringLiteral("hh.mm.ss")) + d;
    }
    // Access ignores hora and always writes the workstation's current time.
    if (kind6 == QLatin1String("ACCESS"))
        return d + formatDatePattern(QDateTime::currentDateTime(), QStringLiteral("hh.mm.ss")) + d;
    if (kind == QLatin1String("POSTGRESQL") || kind == QLatin1String("SQLITE")) {
        // A left-out time is the server's timestamp in single quotes rather than in
        // gDelimitadorHora. A QDateTime result is written as yyyy-MM-dd HH:mm:ss, the same shape
        // as the text the PostgreSQL query returns.
        if (isLeftOut(hora)) {
            const QVariant v = serverValue(
                kind == QLatin1String("SQLITE")
                    ? QStringLiteral("SELECT datetime('now','localtime') AS Data")
                    : QStringLiteral("SELECT TO_CHAR(CURRENT_TIMESTAMP, 'yyyy-mm-dd hh24:mi:ss') AS Data"));
            if (!v.isValid())
                return QString();
            const QString text = v.typeId() == QMetaType::QDateTime
                                     ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                     : v.toString();
            return QStringLiteral("'") + text + QStringLiteral("'");
        }
        return d + formatDatePattern(readDateTime(hora), QStringLiteral("yyyy-mm-dd hh:mm:ss")) + d;
    }
    // Any other database kind gets an empty string.
    return QString();
}
