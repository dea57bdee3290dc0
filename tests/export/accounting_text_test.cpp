/*
 * Tests the cleaning of text for accounting export. A parameterised table runs
 * RetiraCaracteresEspeciaisContabil over sample texts, and a map test checks
 * accountingCharReplacement character by character. A character maps to a replacement, to itself
 * when it is outside the map, or to nothing when it is to be removed, as the comma is.
 */
#include "export/accounting_text.h"
#include "writers_test_support.h"

namespace {

struct TextCase {
    const char *name;
    QString in;
    QString out;
};

// Lets gtest print a failing case by its name rather than by the bytes of its QStrings.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }


class AccountingText : public ::testing::TestWithParam<TextCase> {};

TEST_P(AccountingText, Cleans)
{
    const QString in = GetParam().in;
    EXPECT_EQ(RetiraCaracteresEspeciaisContabil(in), GetParam().out);
    // The input is kept in a named copy so this line can check that the function left its argument
    // unchanged.
    EXPECT_EQ(in, GetParam().in); // the argument is not changed
}

// "Mixed" traced: the comma after "Ação" is dropped, the apostrophe, * and ? each become a blank,
// and "º" becomes a blank as well, which gives "n  5".
INSTANTIATE_TEST_SUITE_P(
    Texts, AccountingText,
    ::testing::Values(TextCase{"Mixed", QStringLiteral("Ação, João's nº 5 * câmbio?"),
                               QStringLiteral("Acao Joao s n  5   cambio ")},
                      TextCase{"Circumflex", QStringLiteral("Câmara"), QStringLiteral("Camara")},
                      TextCase{"CircumflexCapitals", QStringLiteral("CÂMARA"), QStringLiteral("CAMARA")},
                      TextCase{"SlashStays", QStringLiteral("PAGTO DUPLICATA Nº 123/2026"),
                               QStringLiteral("PAGTO DUPLICATA N  123/2026")},
                      TextCase{"Empty", QString(), QString()},
                      TextCase{"Untouched", QStringLiteral("èìòùîûüñ ÈÌÒÙÎÛÜÑ / ok"), QStringLiteral("èìòùîûüñ ÈÌÒÙÎÛÜÑ / ok")},
                      TextCase{"Symbols", QStringLiteral("ª§°¿,,"), QStringLiteral("   C")}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

// Every character of the map, and the map as a single pass: no replacement yields a character
// that the map changes again.
TEST(AccountingTextMap, EveryCharacterOnce)
{
    // The comma is the last character of from and has no counterpart in to, so to is one character
    // shorter.
    const QString from = QStringLiteral("ªº°§áãÁÃâÂàÀéÉêÊíÍõÕôÔóÓÚú*?'çÇ¿,");
    const QString to = QStringLiteral("    aaAAaAaAeEeEiIoOoOoOUu   cCC");
    EXPECT_EQ(RetiraCaracteresEspeciaisContabil(from), to);
    for (QChar c : from) {
        const std::optional<QChar> r = accountingCharReplacement(c);
        if (r) {
            // Replacing a replacement must give the same character again, so one pass over a text
            // is enough.
            EXPECT_EQ(accountingCharReplacement(*r), r) << QString(c).toStdString();
        }
    }
    EXPECT_FALSE(accountingCharReplacement(QLatin1Char(',')));
    EXPECT_EQ(accountingCharReplacement(QChar(0x20AC)), QChar(0x20AC));
    // Control characters pass (the file writes them as blanks); none is taken for the comma's removal.
    for (char16_t u : {char16_t(0), char16_t(1), char16_t(9), char16_t(0x7F)})
        EXPECT_EQ(accountingCharReplacement(QChar(u)), QChar(u)) << int(u);
    // A NUL and another control character inside the text must survive the whole-string pass
    // unchanged.
    const QString controls = QStringLiteral("HAB") + QChar(1) + QStringLiteral("CDX") + QChar(0) + QStringLiteral("Y");
    EXPECT_EQ(RetiraCaracteresEspeciaisContabil(controls), controls);
}

} // namespace
