/*
 * Checks the export window's value filter. It covers how a regionally typed number becomes an SQL
 * number or is refused, and the comparison list with the boxes each choice enables. It also covers
 * the conditions built from the boxes, both for the review-grid search and for the stored filter,
 * with the title unquoted (aspasNrDp 0) or quoted (aspasNrDp 1). Hostile text in an enabled box
 * must refuse the whole condition instead of reaching the SQL.
 */
#include "export/value_filter.h"

#include "export_test_rows.h"
#include "platform/db/sql_literal.h"

#include <gtest/gtest.h>

namespace {

// written is the expected SQL text, led by a blank or a minus sign; nullopt means the typed text
// is refused.
struct NumberCase {
    const char *name;
    QString typed;
    std::optional<QString> written;
};

class RegionalValue : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RegionalValue, IsWrittenInvariantOrRefused)
{
    // The optionals are compared whole, so a refusal has to be nullopt, not an empty string.
    EXPECT_EQ(sqlNumberFromRegional(GetParam().typed), GetParam().written) << GetParam().typed.toStdString();
}

// The cases fix the rules: "." only groups full triples of digits, and one "," must have digits
// after it. Zeros at either end drop. At most fifteen significant digits are kept, so
// 999999999999999,9 rounds up to 1000000000000000.
INSTANTIATE_TEST_SUITE_P(
    ValueBoxes, RegionalValue,
    ::testing::Values(
        NumberCase{"Grouped", QStringLiteral("1.234,50"), QStringLiteral(" 1234.5")},
        NumberCase{"Fraction", QStringLiteral("0,5"), QStringLiteral(" .5")},
        NumberCase{"Whole", QStringLiteral("100"), QStringLiteral(" 100")},
        NumberCase{"Ungrouped", QStringLiteral("1234,56"), QStringLiteral(" 1234.56")},
        NumberCase{"Millions", QStringLiteral("1.234.567,8"), QStringLiteral(" 1234567.8")},
        NumberCase{"TrailingZeros", QStringLiteral("10,00"), QStringLiteral(" 10")},
        NumberCase{"LeadingZeros", QStringLiteral("007"), QStringLiteral(" 7")},
        NumberCase{"Zero", QStringLiteral("0,00"), QStringLiteral(" 0")},
        NumberCase{"Negative", QStringLiteral("-0,5"), QStringLiteral("-.5")},
        NumberCase{"OnlyDecimals", QStringLiteral(",25"), QStringLiteral(" .25")},
        NumberCase{"SurroundingBlanks", QStringLiteral(" 12,5 "), QStringLiteral(" 12.5")},
        NumberCase{"FifteenSignificant", QStringLiteral("1234567890,123456789"), QStringLiteral(" 1234567890.12346")},
        NumberCase{"RoundsUpAcrossNines", QStringLiteral("999999999999999,9"), QStringLiteral(" 1000000000000000")},
        NumberCase{"Empty", QString(), std::nullopt},
        NumberCase{"BlanksOnly", QStringLiteral("   "), std::nullopt},
        NumberCase{"Letters", QStringLiteral("12a"), std::nullopt},
        NumberCase{"PointAsDecimal", QStringLiteral("0.5"), std::nullopt},
        NumberCase{"MisplacedGroup", QStringLiteral("1.23,4"), std::nullopt},
        NumberCase{"TwoDecimalSeparators", QStringLiteral("1,2,3"), std::nullopt},
        NumberCase{"TrailingComma", QStringLiteral("12,"), std::nullopt},
        NumberCase{"Exponent", QStringLiteral("1e5"), std::nullopt},
        NumberCase{"DoubleSign", QStringLiteral("--1"), std::nullopt},
        NumberCase{"Injection", QStringLiteral("1 OR 1=1"), std::nullopt},
        NumberCase{"SqlComment", QStringLiteral("1;--"), std::nullopt},
        NumberCase{"ArabicIndicDigits", QStringLiteral("\u0661\u0662"), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CboTipoPesq, ItemsAndEnablingMatrix)
{
    EXPECT_EQ(comparisonItems(), (QStringList{QStringLiteral("Igual"), QStringLiteral("Diferente"),
                                             QStringLiteral("Maior que"), QStringLiteral("Menor que"),
                                             QStringLiteral("Entre"), QStringLiteral("<Não definido>")}));
    // Igual, Diferente, Maior que and Menor que (positions 0 to 3) share one pattern; Entre
    // enables only the first two flags and <Não definido> none.
    const FilterBoxesEnabled single{true, false, true, true};
    for (int pos = 0; pos <= 3; ++pos)
        EXPECT_EQ(enabledBoxes(pos), single) << pos;
    EXPECT_EQ(enabledBoxes(TipoPesquisaValor::Entre), (FilterBoxesEnabled{true, true, false, false}));
    EXPECT_EQ(enabledBoxes(TipoPesquisaValor::NaoDefinido), (FilterBoxesEnabled{false, false, false, false}));
}

struct FilterCase {
    const char *name;
    FilterBoxes boxes;
    QString search;       // condition of the review-grid search
    QString stored;       // MontarFiltroValores with aspasNrDp 0
    QString storedQuoted; // MontarFiltroValores with aspasNrDp 1
};

// The aggregate order of FilterBoxes is comparison position, start value, final value, title,
// document.
FilterBoxes boxes(int pos, QString ini, QString fim, QString dp, QString doc)
{
    return {pos, std::move(ini), std::move(fim), std::move(dp), std::move(doc)};
}

class FilterTexts : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTexts, SearchAndStoredConditions)
{
    const FilterCase &c = GetParam();
    const FilterCondition search = searchFilterCondition(c.boxes);
    const FilterCondition stored = MontarFiltroValores(c.boxes, 0);
    const FilterCondition quoted = MontarFiltroValores(c.boxes, 1);
    ASSERT_TRUE(search.ok());
    ASSERT_TRUE(stored.ok());
    ASSERT_TRUE(quoted.ok());
    EXPECT_EQ(search.text, c.search);
    EXPECT_EQ(stored.text, c.stored);
    EXPECT_EQ(quoted.text, c.storedQuoted);
}

// The cases show where the builders differ. Only the search qualifies the value column and applies
// the chosen operator to the title. The stored filter compares the title with "=" and quotes it
// only with aspasNrDp 1. Entre drops title and document. Entre without a final value, and <Não
// definido>, give no condition at all. Boxes a choice leaves disabled are not checked.
INSTANTIATE_TEST_SUITE_P(
    ValueTitleDocument, FilterTexts,
    ::testing::Values(
        FilterCase{"IgualValueAndTitle", boxes(0, "1.234,50", "", "1234", ""),
                   "  AND CTB_EXP_MOV.VLR_LANC =  1234.5  AND NR_DP = 1234",
                   "  AND VLR_LANC =  1234.5  AND NR_DP =  1234",
                   "  AND VLR_LANC =  1234.5  AND NR_DP = '1234'"},
        FilterCase{"IgualBlankValueOnlyStored", boxes(0, "", "", "", "NF 1"), "  AND NR_DOC = 'NF 1'",
                   "  AND NR_DOC =  'NF 1'", "  AND NR_DOC =  'NF 1'"},
        FilterCase{"Diferente", boxes(1, "10", "", "5", "A"),
                   "  AND CTB_EXP_MOV.VLR_LANC <>  10  AND NR_DP <> 5  AND NR_DOC = 'A'",
                   "  AND VLR_LANC <>  10  AND NR_DP =  5  AND NR_DOC =  'A'",
                   "  AND VLR_LANC <>  10  AND NR_DP = '5'  AND NR_DOC =  'A'"},
        FilterCase{"MaiorQueTitleComparedDifferently", boxes(2, "0,5", "", "77", "B"),
                   "  AND CTB_EXP_MOV.VLR_LANC >  .5  AND NR_DP > 77  AND NR_DOC = 'B'",
                   "  AND VLR_LANC >  .5  AND NR_DP =  77  AND NR_DOC = 'B'",
                   "  AND VLR_LANC >  .5  AND NR_DP = '77'  AND NR_DOC = 'B'"},
        FilterCase{"MenorQue", boxes(3, "100", "", "", ""), "  AND CTB_EXP_MOV.VLR_LANC <  100",
                   "  AND  VLR_LANC <  100", "  AND  VLR_LANC <  100"},
        FilterCase{"EntreBoth", boxes(4, "10", "1.000,00", "99", "X"),
                   "  AND CTB_EXP_MOV.VLR_LANC BETWEEN  10 AND  1000", "  AND  VLR_LANC BETWEEN  10 AND  1000",
                   "  AND  VLR_LANC BETWEEN  10 AND  1000"},
        FilterCase{"EntreWithoutFinal", boxes(4, "10", "", "99", "X"), "", "", ""},
        FilterCase{"NaoDefinidoIgnoresEverything", boxes(5, "abc", "x", "1'1", "doc"), "", "", ""},
        FilterCase{"DisabledTitleLeftWithEntreNotRead", boxes(4, "", "", "12a", "x'y"), "", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FiltroValores, DocumentIsALiteralWithDoubledApostrophes)
{
    const FilterBoxes b = boxes(0, "", "", "", QStringLiteral("NF'; DROP TABLE CTB_EXP_MOV; --"));
    // Doubling the apostrophe keeps the whole typed text inside one literal, so the semicolon and
    // comment marks stay data.
    EXPECT_EQ(searchFilterCondition(b).text, QStringLiteral("  AND NR_DOC = 'NF''; DROP TABLE CTB_EXP_MOV; --'"));
    EXPECT_EQ(MontarFiltroValores(b, 0).text, QStringLiteral("  AND NR_DOC =  'NF''; DROP TABLE CTB_EXP_MOV; --'"));
    // Each of the two apostrophes is doubled and the result wrapped in one more pair: 2 becomes 4,
    // plus 2, giving 6.
    EXPECT_EQ(sqlTextLiteral(QStringLiteral("''")), QStringLiteral("''''''"));
}

TEST(FiltroValores, HostileBoxesRefuseTheWholeCondition)
{
    struct Case {
        const char *name;
        FilterBoxes boxes;
        FilterProblem search;
        FilterProblem stored; // with aspasNrDp 0
    };
    // The search and stored checks differ in one case: blanks with Igual refuse the search's start
    // value, while the stored filter accepts them (problem None). A title must be digits only, so
    // a leading blank or blanks alone refuse it just as letters do.
    const QList<Case> cases = {
        {"title with apostrophe", boxes(0, "", "", "1' OR '1'='1", ""), FilterProblem::CtrDupl, FilterProblem::CtrDupl},
        {"pasted title with letters", boxes(2, "", "", "12a", ""), FilterProblem::CtrDupl, FilterProblem::CtrDupl},
        {"title with blank", boxes(0, "", "", " 12", ""), FilterProblem::CtrDupl, FilterProblem::CtrDupl},
        {"title of blanks", boxes(1, "", "", "  ", ""), FilterProblem::CtrDupl, FilterProblem::CtrDupl},
        {"start value with letters", boxes(0, "1x", "", "", ""), FilterProblem::VlrIni, FilterProblem::VlrIni},
        {"start value of blanks", boxes(1, "  ", "", "", ""), FilterProblem::VlrIni, FilterProblem::VlrIni},
        {"blanks with Igual", boxes(0, "  ", "", "", ""), FilterProblem::VlrIni, FilterProblem::None},
        {"final value with SQL", boxes(4, "1", "2 OR 1=1", "", ""), FilterProblem::VlrFim, FilterProblem::VlrFim},
        {"point decimal start", boxes(4, "0.5", "1", "", ""), FilterProblem::VlrIni, FilterProblem::VlrIni},
    };
    for (const Case &c : cases) {
        const FilterCondition s = searchFilterCondition(c.boxes);
        EXPECT_EQ(s.problem, c.search) << c.name;
        // A refused condition carries no text, so nothing partial can be appended to a statement.
        if (!s.ok()) {
            EXPECT_TRUE(s.text.isEmpty()) << c.name;
        }
        const FilterCondition m = MontarFiltroValores(c.boxes, 0);
        EXPECT_EQ(m.problem, c.stored) << c.name;
        if (!m.ok()) {
            EXPECT_TRUE(m.text.isEmpty()) << c.name;
        }
    }
    // In apostrophes any title text is safe.
    const FilterCondition quoted = MontarFiltroValores(boxes(0, "", "", "1' OR '1'='1", ""), 1);
    // With aspasNrDp 1 the title becomes a text literal with its apostrophes doubled, so this same
    // title passes.
    ASSERT_TRUE(quoted.ok());
    EXPECT_EQ(quoted.text, QStringLiteral("  AND NR_DP = '1'' OR ''1''=''1'"));
    // The CtrDupl refusal has a message for the user.
    EXPECT_FALSE(filterProblemMessage(FilterProblem::CtrDupl).isEmpty());
}

} // namespace
