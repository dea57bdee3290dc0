/*
 * Checks the Windows-1252 codec both ways: a table of texts and their byte strings must encode and
 * decode into each other, characters the code page lacks must encode as one "?" each, and every
 * one of the 256 bytes must come back unchanged, whether it goes through a whole string or through
 * the single-character codeOf and charOf.
 */
#include "platform/text/win1252.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the text and the exact bytes it must encode to and decode from; name
// becomes the test's suffix.
struct CodecCase {
    const char *name;
    QString text;
    QByteArray bytes;
};

class Win1252Both : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Win1252Both, EncodesAndDecodes)
{
    const CodecCase &c = GetParam();
    EXPECT_EQ(Win1252::encode(c.text), c.bytes);
    EXPECT_EQ(Win1252::decode(c.bytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Win1252Both,
    ::testing::Values(
        CodecCase{"Ascii", QStringLiteral("Banco de Dados=1"), QByteArray("Banco de Dados=1")},
        CodecCase{"Accents", QStringLiteral("Ação São João Nº"), QByteArray("A\xe7\xe3o S\xe3o Jo\xe3o N\xba")},
        CodecCase{"ListSeparator", QStringLiteral("a×b×c"), QByteArray("a\xd7" "b\xd7" "c")},
        CodecCase{"HighBlock", QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"),
                  QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92\x93\x94\x95\x96\x97"
                             "\x98\x99\x9a\x9b\x9c\x9e\x9f")},
        CodecCase{"UndefinedBytesKeepTheirValue", QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D),
                  QByteArray("\x81\x8d\x8f\x90\x9d")},
        CodecCase{"Empty", QString(), QByteArray()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Win1252, CharactersItLacksBecomeQuestionMarks)
{
    EXPECT_EQ(Win1252::encode(QStringLiteral("ĀłΩ中")), QByteArray("????"));
    // C1 controls that Windows-1252 maps to other characters have no byte of their own.
    EXPECT_EQ(Win1252::encode(QString(QChar(0x80))), QByteArray("?"));
    // A character outside the basic plane is one character: one "?"; a lone surrogate is one too.
    EXPECT_EQ(Win1252::encode(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    // Each unpaired surrogate counts as its own character and gets its own "?", while the text
    // between them is kept.
    EXPECT_EQ(Win1252::encode(QString(QChar(0xD83D)) + QLatin1Char('y') + QChar(0xDE00)), QByteArray("?y?"));
}

TEST(Win1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Decoding the full range and encoding it again must give back every byte, including those
    // without a printable meaning.
    EXPECT_EQ(Win1252::encode(Win1252::decode(all)), all);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Win1252::codeOf(Win1252::charOf(b)), b) << b;
}

TEST(Win1252, CodeOfAndCharOf)
{
    EXPECT_EQ(Win1252::codeOf(QChar(0x00D7)), 0xD7);
    EXPECT_EQ(Win1252::codeOf(QChar(0x20AC)), 0x80);
    // A character beyond the code page yields the code of '?' rather than an error value.
    EXPECT_EQ(Win1252::codeOf(QChar(0x0100)), '?');
    EXPECT_EQ(Win1252::charOf(0x99), QChar(0x2122));
    // Codes outside 0..255 give a null QChar.
    EXPECT_TRUE(Win1252::charOf(256).isNull());
    EXPECT_TRUE(Win1252::charOf(-1).isNull());
}

} // namespace
