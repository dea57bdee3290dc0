#pragma once
// The two safe ways outside values enter SQL text: a text literal with its apostrophes doubled,
// and a number checked to be a number.
#include <QString>

// 'text' with every apostrophe inside doubled.
QString sqlTextLiteral(const QString &text);

// True when `text` is a plain decimal number in invariant form: optional blanks, an optional
// sign, digits, an optional point and digits.
bool isSqlNumber(const QString &text);

// `text` trimmed when it is such a number; otherwise raises error 13 (type mismatch), so that no
// other text can reach a statement in a number's place.
QString sqlNumber(const QString &text);
