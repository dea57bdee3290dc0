#pragma once
// What a typed text box or grid cell takes: at most its column's length, and no control character
// (a line break or tab pasted into a one-line field would reach the database and every file
// written from it).
#include <QStringView>

class QLineEdit;

// True when `text` holds a character from U+0000 to U+001F or U+007F.
bool holdsControlCharacter(QStringView text);

// Makes `box` refuse control characters (typed or pasted) and, with `maxLength` > 0, hold at most
// that many characters.
void limitTextInput(QLineEdit *box, int maxLength = 0);
