// A field's text never breaks its line: every text append of the toolkit writes control
// characters as blanks and a character outside the basic plane as one "?", while the writer's own
// bytes stay as they are.
#include "platform/files/export_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct FieldCase {
    const char *name;
    QString text;
    QByteArray bytes; // what every text append writes for it
};

void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.name; }

// A map filled by hand that keeps every control character and would write "~" as a tab:
// update() lets none of them through.
ExportByteMap handFilledMap()
{
    ExportByteMap map;
    const ExportByteMap plain = ExportByteMap::windows1252();
    for (int i = 0; i < 256; ++i)
        map.bytes[size_t(i)] = (i < 0x20 || i == 0x7F) ? qint16(i) : plain.bytes[size_t(i)];
    map.bytes[size_t('~')] = '\t';
    map.update();
    return map;
}

class FieldText : public ::testing::TestWithParam<FieldCase> {};

// The same text through each text append: the plain append, the byte maps (Windows-1252, one
// that blanks a separator, one filled by hand), UTF-8 cells, one character at a time; short texts
// and texts long enough for the eight- and sixteen-character copies, the hostile characters at
// each place of such a block.
TEST_P(FieldText, EveryTextAppendBlanksControlsAndWritesOneQuestionMarkPerCharacter)
{
    const FieldCase &c = GetParam();
    const ExportByteMap plain = ExportByteMap::windows1252();
    const ExportByteMap separator = ExportByteMap::windows1252().with(u';', u' ');
    const ExportByteMap hand = handFilledMap();
    for (int pad = 0; pad <= 17; pad += 1) {
        const QString before(pad, QLatin1Char('a'));
        const QString after(19 - pad, QLatin1Char('b'));
        const QString text = before + c.text + after;
        const QByteArray expected = before.toLatin1() + c.bytes + after.toLatin1();
        const std::pair<const char *, std::function<void(ExportBytes &)>> appends[] = {
            {"append", [&](ExportBytes &out) { out.append(text); }},
            {"appendMapped", [&](ExportBytes &out) { out.appendMapped(text, plain); }},
            {"appendMapped separator", [&](ExportBytes &out) { out.appendMapped(text, separator); }},
            {"appendMapped by hand", [&](ExportBytes &out) { out.appendMapped(text, hand); }},
            {"appendMappedUtf8", [&](ExportBytes &out) { out.appendMappedUtf8(text.toUtf8(), plain); }},
            {"appendMappedUtf8 by hand", [&](ExportBytes &out) { out.appendMappedUtf8(text.toUtf8(), hand); }},
        };
        for (const auto &[name, write] : appends) {
            ExportBytes out;
            write(out);
            EXPECT_EQ(out.bytes(), expected) << name << " pad " << pad;
        }
        EXPECT_EQ(ExportBytes::encodedSize(text), expected.size()) << "pad " << pad;
    }
    if (std::none_of(c.text.begin(), c.text.end(), [](QChar ch) { return ch.isSurrogate(); })) {
        ExportBytes chars;
        for (QChar ch : c.text)
            chars.appendChar(ch);
        EXPECT_EQ(chars.bytes(), c.bytes);
    }
    ExportBytes tab;
    tab.appendMapped(QStringLiteral("a~b"), hand);
    EXPECT_EQ(tab.bytes(), QByteArray("a b"));
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, FieldText,
    ::testing::Values(FieldCase{"CarriageReturn", QStringLiteral("12\r34"), QByteArray("12 34")},
                      FieldCase{"LineFeed", QStringLiteral("12\n34"), QByteArray("12 34")},
                      FieldCase{"CrLf", QStringLiteral("12\r\n34"), QByteArray("12  34")},
                      FieldCase{"Tab", QStringLiteral("\t1234"), QByteArray(" 1234")},
                      FieldCase{"ByteOne", QStringLiteral("A\x01" "B"), QByteArray("A B")},
                      FieldCase{"Delete", QStringLiteral("A\x7F" "B"), QByteArray("A B")},
                      FieldCase{"Nul", QString(QChar(0)) + QStringLiteral("Z"), QByteArray(" Z")},
                      FieldCase{"OnlyControls", QStringLiteral("\r\n\t\x01\x1F"), QByteArray("     ")},
                      FieldCase{"Emoji", QString::fromUtf8("ok\xF0\x9F\x98\x80!"), QByteArray("ok?!")},
                      FieldCase{"TwoEmoji", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), QByteArray("??")},
                      FieldCase{"LoneSurrogate", QString(QChar(0xD83D)) + QStringLiteral("x"), QByteArray("?x")},
                      FieldCase{"Accents", QStringLiteral("Ação €"), QByteArray("A\xE7\xE3o \x80")}),
    [](const auto &info) { return std::string(info.param.name); });

// The writer's own bytes stay as they are (a separator of its choice, its line ends), a field it
// quotes to span lines keeps its line break, and a cut counts a pair of surrogates as one
// character.
TEST(FieldText, WritersOwnBytesQuotedLineBreaksAndCuts)
{
    ExportBytes out;
    out.append('\t');
    out.appendLatin1("\x1F;");
    out.appendMultiline(QStringLiteral("a\r\nb"));
    out.endLine();
    EXPECT_EQ(out.bytes(), QByteArray("\t\x1F;a\r\nb\r\n"));

    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString text = emoji + QStringLiteral("a\r") + emoji + QStringLiteral("bc");
    for (int cut = 0; cut <= 6; ++cut) {
        const QByteArray expected = QByteArray("?a ?bc").left(cut);
        ExportBytes mapped, utf8;
        mapped.appendMapped(text, ExportByteMap::windows1252(), cut);
        utf8.appendMappedUtf8(text.toUtf8(), ExportByteMap::windows1252(), cut);
        EXPECT_EQ(mapped.bytes(), expected) << cut;
        EXPECT_EQ(utf8.bytes(), expected) << cut;
    }
}

} // namespace
