#pragma once
// Clean-up of accounting texts for the import files: accented Portuguese letters become plain
// letters, a few symbols become blanks and commas are removed, so that comma-separated layouts
// keep their fields. One character map, applied in one pass.
#include <QString>
#include <QStringView>
#include <optional>

// The cleaned text; the argument is left as it is. Never fails.
QString RetiraCaracteresEspeciaisContabil(const QString &texto);

// What the map does to one character: the replacement, nothing for a character that is removed
// (the comma), or the character itself when the map leaves it alone (every control character
// among them: the file writes those as blanks).
std::optional<QChar> accountingCharReplacement(QChar c);
