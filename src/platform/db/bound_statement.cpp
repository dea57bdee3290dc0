/*
 * Builds two forms of one statement side by side: the text with its values written in, and a form
 * with a "?" marker for each value, whose values are kept in a separate list. A literal is written
 * into both forms alike, which clears mBound, so the marked form no longer stands for the text.
 */
#include "platform/db/bound_statement.h"

BoundStatement &BoundStatement::operator<<(const QString &sql)
{
    mText += sql;
    mMarked += sql;
    return *this;
}

BoundStatement &BoundStatement::wholeNumber(std::optional<qint64> value, const QString &shown)
{
    if (value) {
        mText += shown.isEmpty() ? QString::number(*value) : shown;
        mValues << QVariant(qlonglong(*value));
    } else {
        mText += QStringLiteral("NULL");
        mValues << QVariant(QMetaType::fromType<qlonglong>()); // a NULL that still says its kind
    }
    mMarked += QLatin1Char('?');
    return *this;
}

BoundStatement &BoundStatement::literal(const QString &literal)
{
    mText += literal;
    mMarked += literal;
    mBound = false;
    return *this;
}
