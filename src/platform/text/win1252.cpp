#include "platform/text/win1252.h"

#include <array>

namespace {

// Characters of the bytes 0x80 to 0x9F; the five bytes Windows leaves undefined keep the C1
// control of the same value, so that every byte decodes and encodes back to itself.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

bool isUndefinedByte(int code)
{
    return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

} // namespace

namespace Win1252 {

int codeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    if (u >= 0x80 && u <= 0x9F)
        return isUndefinedByte(u) ? int(u) : '?';
    for (int i = 0; i < int(kHighControls.size()); ++i) {
        if (kHighControls[i] == u)
            return 0x80 + i;
    }
    return '?';
}

QChar charOf(int code)
{
    if (code < 0 || code > 0xFF)
        return QChar();
    if (code >= 0x80 && code <= 0x9F)
        return QChar(kHighControls[code - 0x80]);
    return QChar(char16_t(code));
}

QByteArray encode(const QString &text)
{
    // One byte a character: a character outside the basic plane (a pair of surrogates) is one "?".
    QByteArray out;
    out.resize(text.size());
    char *dst = out.data();
    const QChar *p = text.constData();
    const QChar *const last = p + text.size();
    while (p != last) {
        const QChar c = *p++;
        if (c.isHighSurrogate() && p != last && p->isLowSurrogate())
            ++p;
        *dst++ = char(codeOf(c));
    }
    out.truncate(dst - out.constData());
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (char b : bytes)
        *dst++ = charOf(static_cast<unsigned char>(b));
    return out;
}

} // namespace Win1252
