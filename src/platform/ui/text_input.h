#pragma once
// What a typed text box or grid cell takes: at most its column's length, and no control character
// (a line break or tab pasted into a one-line field would reach the database and every file
// written from it).
#include <QString>
#include <QStringView>

class QLineEdit;

// True when `text` holds a character from U+0000 to U+001F or U+007F.
bool holdsControlCharacter(QStringView text);

// Makes `box` refuse control characters (typed or pasted) and, with `maxLength` > 0, hold at most
// that many characters.
void limitTextInput(QLineEdit *box, int maxLength = 0);

// The text of a box as it stands. In a mask box a position not typed yet keeps its blank, so that
// a date typed in part ("01/09/202_") reads as no date: QLineEdit::text() leaves the blanks out,
// which would make it a date of the year 202.
QString maskedText(const QLineEdit *box);

// Makes `box` select its whole text whenever the focus is moved into it (gotFocusFromControl), by
// the keyboard as by the mouse: the click that brings the focus into the box leaves the text
// selected instead of placing the cursor (a mask box would otherwise take the typed digits from
// where the click fell). A click into a box that already has the focus places the cursor as usual.
void selectTextOnEntry(QLineEdit *box);
