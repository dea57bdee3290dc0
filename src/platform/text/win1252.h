#pragma once
// Windows-1252 ("ANSI") both ways. Characters that Windows-1252 lacks become "?" when encoding
// (one "?" for a character outside the basic plane, a pair of surrogates);
// the five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 controls of the same
// value, as Windows does, so every byte survives a round trip.
#include <QByteArray>
#include <QString>

namespace Win1252 {
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
// The ANSI code of one character (63, "?", when it has none) and the character of one code.
int codeOf(QChar c);
QChar charOf(int code);
} // namespace Win1252
