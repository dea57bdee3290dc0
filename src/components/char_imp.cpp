/*
 * Hands out printer control sequences: each property passes an ESC/P and a PCL byte string to
 * choose, which returns the one matching the printer kind set through setImpressora. Nothing is
 * sent; the caller writes the bytes around the text.
 */
#include "components/char_imp.h"

#include "platform/core/run_time_error.h"

namespace {

constexpr char ESC = 27;
constexpr char SI = 15;
constexpr char DC2 = 18;
constexpr qint32 kInvalidProcedureCall = 5;

// Bytes of a literal that may hold the byte 0 (a plain C string would stop there).
template <int N>
QByteArray bytes(const char (&literal)[N])
{
    // N - 1 drops only the literal's terminating null, so an embedded zero byte survives:
    // bytes("\x1bW\x00") yields three bytes.
    return QByteArray(literal, N - 1);
}

QByteArray esc(const char *rest)
{
    return QByteArray(1, ESC) + QByteArray(rest);
}

} // namespace

QByteArray CharImp::choose(QByteArray escp, QByteArray pcl) const
{
    switch (mImpressora) {
    case 1:
        return escp;
    case 2:
        return pcl;
    default:
        // Kind 0, the value before setImpressora is called, lands here as well, so every property
        // fails until a kind of 1 or 2 is set.
        throw RunTimeError(kInvalidProcedureCall, programErrorSource(),
                           QStringLiteral("Invalid procedure call or argument"));
    }
}

QByteArray CharImp::Comp17Lig() const { return choose(QByteArray(1, SI), esc("(s16.67H")); }
QByteArray CharImp::Comp17Desl() const { return choose(QByteArray(1, DC2), esc("(s10H")); }
QByteArray CharImp::Comp20Lig() const { return choose(esc("M") + SI, esc("(s16.67H")); }
QByteArray CharImp::Comp20Desl() const { return choose(QByteArray(1, DC2) + esc("P"), esc("(s10H")); }
QByteArray CharImp::Comp12Lig() const { return choose(esc("M"), esc("(s12H")); }
QByteArray CharImp::Comp12Desl() const { return choose(esc("P"), esc("(s10H")); }
QByteArray CharImp::EnfLig() const { return choose(esc("E"), esc("(s3B")); }
QByteArray CharImp::EnfDesl() const { return choose(esc("F"), esc("(s-3B")); }
QByteArray CharImp::ExpLig() const { return choose(bytes("\x1bW\x01"), esc("(s3B")); }
QByteArray CharImp::ExpDesl() const { return choose(bytes("\x1bW\x00"), esc("(s-3B")); }
QByteArray CharImp::Lin8Lig() const { return choose(esc("0"), esc("(s1P")); }
QByteArray CharImp::Lin8Desl() const { return choose(esc("2"), esc("(s0P")); }
// ESC/P has no sequence here: kind 1 gets an empty byte array, not an error.
QByteArray CharImp::LandsLig() const { return choose(QByteArray(), esc("&l1O")); }
QByteArray CharImp::LandsDesl() const { return choose(QByteArray(), esc("&l0O")); }
