/*
 * Builds SQL text from outside values: text is quoted with its apostrophes doubled, and a number
 * is let through only after the pattern accepts it.
 */
#include "platform/db/sql_literal.h"

#include "platform/core/run_time_error.h"

#include <QRegularExpression>

QString sqlTextLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

bool isSqlNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    return pattern.match(text).hasMatch();
}

QString sqlNumber(const QString &text)
{
    if (!isSqlNumber(text))
        throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(),
                           QStringLiteral("Tipos incompatíveis"));
    // For example, " -1.5 " comes back as "-1.5", while "1e3" fails the pattern and raises.
    return text.trimmed();
}
