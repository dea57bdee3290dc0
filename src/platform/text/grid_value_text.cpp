/*
 * Turns a stored value into grid text by its type, using the default QLocale without group
 * separators for floating-point numbers.
 */
#include "platform/text/grid_value_text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

QString gridValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    // Fifteen significant digits in 'g' form, so 1234.5 reads "1234.5" with the locale's decimal
    // mark.
    case QMetaType::Float: return locale.toString(value.toDouble(), 'g', 15);
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Only a time of exactly midnight is treated as no time.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    // Integers and other types use QVariant's own text, not the locale.
    default: return value.toString();
    }
}
