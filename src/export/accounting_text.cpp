#include "export/accounting_text.h"

#include <array>

namespace {

// Removal mark in the table: a value outside the table's range, so that no character of the
// text (a control character among them) can be taken for it.
constexpr char16_t kRemoved = 0xFFFF;

struct Replacement {
    char16_t from;
    char16_t to;
};

// The replacements, in the order the accounting offices know them. No replacement yields a
// character that another one changes, so a single pass gives the same text as applying them
// one after another.
constexpr Replacement kMap[] = {
    {0x00AA, u' '}, {0x00BA, u' '}, {0x00B0, u' '}, {0x00A7, u' '}, // ª º ° §
    {0x00E1, u'a'}, {0x00E3, u'a'}, {0x00C1, u'A'}, {0x00C3, u'A'}, // á ã Á Ã
    {0x00E2, u'a'}, {0x00C2, u'A'}, {0x00E0, u'a'}, {0x00C0, u'A'}, // â Â à À
    {0x00E9, u'e'}, {0x00C9, u'E'}, {0x00EA, u'e'}, {0x00CA, u'E'}, // é É ê Ê
    {0x00ED, u'i'}, {0x00CD, u'I'},                                 // í Í
    {0x00F5, u'o'}, {0x00D5, u'O'}, {0x00F4, u'o'}, {0x00D4, u'O'}, // õ Õ ô Ô
    {0x00F3, u'o'}, {0x00D3, u'O'},                                 // ó Ó
    {0x00DA, u'U'}, {0x00FA, u'u'},                                 // Ú ú
    {u'*', u' '},   {u'?', u' '},   {u'\'', u' '},                  // * ? '
    {0x00E7, u'c'}, {0x00C7, u'C'}, {0x00BF, u'C'},                 // ç Ç ¿
    {u',', kRemoved},
};

// Lookup table over the first 256 code points (every character of the map lies there).
struct Table {
    std::array<char16_t, 256> to{};
    constexpr Table()
    {
        for (int i = 0; i < 256; ++i)
            to[i] = char16_t(i);
        for (const Replacement &r : kMap)
            to[r.from] = r.to;
    }
};
constexpr Table kTable;

} // namespace

std::optional<QChar> accountingCharReplacement(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 256)
        return c;
    const char16_t to = kTable.to[u];
    if (to == kRemoved)
        return std::nullopt;
    return QChar(to);
}

QString RetiraCaracteresEspeciaisContabil(const QString &texto)
{
    QString out;
    out.resize(texto.size());
    QChar *dst = out.data();
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u >= 256) {
            *dst++ = c;
            continue;
        }
        const char16_t to = kTable.to[u];
        if (to != kRemoved)
            *dst++ = QChar(to);
    }
    out.truncate(dst - out.constData());
    return out;
}
