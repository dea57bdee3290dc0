#pragma once
// A statement that runs many times with other values (one a row of a long list): the text with
// the values written in, which the program keeps, shows and logs as any other statement, and the
// same statement with a "?" marker for each value and the values apart, which the connection runs
// as one statement prepared once (DbConnection::openPreparedRecordset). Both forms are built
// side by side from the same pieces, so they cannot say different things.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

class BoundStatement {
public:
    // SQL text, the same in both forms.
    BoundStatement &operator<<(const QString &sql);
    // A whole number, or NULL when there is none: `shown` (or "NULL") in the text, a marker bound
    // to the number in the marked form. `shown` is the number as the text has always written it
    // (leading zeros kept).
    BoundStatement &wholeNumber(std::optional<qint64> value, const QString &shown = QString());
    // A value that is no whole number, written into the text as `literal`: the statement then runs
    // as its text, so a value that compares differently as a literal keeps its meaning.
    BoundStatement &literal(const QString &literal);

    const QString &text() const { return mText; }
    // Whether the marked form stands for the text (every value was bound).
    bool isBound() const { return mBound; }
    const QString &marked() const { return mMarked; }
    const QVariantList &values() const { return mValues; }

private:
    QString mText;
    QString mMarked;
    QVariantList mValues;
    bool mBound = true;
};
