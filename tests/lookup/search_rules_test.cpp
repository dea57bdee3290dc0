/*
 * Tests the pure functions of SearchRules that build and read a search. These cover the row limit
 * in the select list, the header layout text, the WHERE and ORDER text from the criteria table and
 * the typed entry, the point-of-sale statement, and the readings of grid cells. The Condition
 * fixture sets the globals a SQL Server setup would use, with dates written month first behind
 * apostrophes. Its TearDown resets them, so the other tests run on default globals.
 */
#include "common/globals.h"
#include "lookup/search_rules.h"
#include "platform/text/regional.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace SearchRules;

namespace {

ValueTable criteriaOf(const QList<QStringList> &rows)
{
    int cols = 0;
    for (const QStringList &row : rows)
        cols = std::max(cols, int(row.size()));
    ValueTable table(int(rows.size()), cols);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            table.set(r, c, rows[r][c]);
    return table;
}

// ---- row limit -------------------------------------------------------------------------------

struct RowLimitCase {
    const char *name;
    const char *kind;
    const char *list;
    const char *expected;
};

class RowLimit : public ::testing::TestWithParam<RowLimitCase> {};

TEST_P(RowLimit, RewritesTheSelectList)
{
    const RowLimitCase &c = GetParam();
    EXPECT_EQ(withRowLimit(QString::fromUtf8(c.list), QString::fromUtf8(c.kind)), QString::fromUtf8(c.expected));
}

// SQLite and SQL Server get TOP 1000 in front of the list, or after an upper-case DISTINCT.
// PostgreSQL gets " DISTINCT " with a leading blank and no limit, because posStatement adds Limit
// 1000 later. Lower-case distinct is not recognised and gets nothing, and a list already holding
// TOP gets a second one.
const RowLimitCase kRowLimitCases[] = {
    {"CostCentresOnSqlite", "SQLITE", "CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB",
     "TOP 1000 CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB"},
    {"CostCentresOnSqlServer", "SQL SERVER", "CD_CENTRO_CTB,DS_CENTRO_CTB", "TOP 1000 CD_CENTRO_CTB,DS_CENTRO_CTB"},
    {"CostCentresOnPostgres", "POSTGRESQL", "CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB",
     " DISTINCT CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB"},
    {"DistinctList", "SQLITE", "DISTINCT A.CD, A.DS", "DISTINCT TOP 1000 A.CD, A.DS"},
    {"DistinctListOnPostgresUnchanged", "POSTGRESQL", "DISTINCT A.CD, A.DS", "DISTINCT A.CD, A.DS"},
    {"LowerCaseDistinctGetsNoLimit", "SQLITE", "distinct A.CD, A.DS", "distinct A.CD, A.DS"},
    {"SecondHandOverAddsTheLimitAgain", "SQLITE", "TOP 1000 CD_CLI,RZ_CLI", "TOP 1000 TOP 1000 CD_CLI,RZ_CLI"},
};

INSTANTIATE_TEST_SUITE_P(Lists, RowLimit, ::testing::ValuesIn(kRowLimitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- layout text and header row ----------------------------------------------------------------

TEST(LayoutText, PadsEachColumnToItsWidthPlusOne)
{
    // Each caption is padded to its width plus one: "> Código" has 8 characters and width 10, so 3
    // blanks follow; "< Nome" has 6 and width 31, so 26 follow. Columns are joined by "|" with
    // none at the end.
    EXPECT_EQ(gridLayoutText(QStringLiteral("> Código(10),< Nome(31)")),
              QStringLiteral("> Código   |< Nome") + QString(26, QLatin1Char(' ')));
    // No width, or a caption as long as its width: one blank.
    EXPECT_EQ(gridLayoutText(QStringLiteral("Cidade,Status(6),>Reduzido(4)")),
              QStringLiteral("Cidade |Status |>Reduzido "));
    EXPECT_EQ(gridLayoutText(QStringLiteral(">Código(8),<Nº Conta(14),<Histórico(60)")),
              QStringLiteral(">Código  |<Nº Conta      |<Histórico") + QString(51, QLatin1Char(' ')));
}

TEST(LayoutText, HeaderRowAfterASearchDropsMarksWidthsAndDigits)
{
    // The alignment mark and the width are removed, but a blank after the mark stays, as in "
    // Código".
    EXPECT_EQ(headerRowCells(QStringLiteral("> Código(10),< Nome(31),<Nr. Cartão(22),Cidade(20)")),
              (QStringList{QStringLiteral(" Código"), QStringLiteral(" Nome"), QStringLiteral("Nr. Cartão"),
                           QStringLiteral("Cidade")}));
    // The digits of the caption go too, so "^Ano 2024(9)" leaves "Ano " with its trailing blank.
    EXPECT_EQ(headerRowCells(QStringLiteral("^Ano 2024(9)")), QStringList{QStringLiteral("Ano ")});
}

// ---- condition and ordering ----------------------------------------------------------------

const ValueTable &clientCriteria()
{
    // Seven fields, one for each operator the builder handles: text LIKE, "=", a date BETWEEN, a
    // numeric BETWEEN N, a BETWEEN whose field holds two columns for a single date, and IN, which
    // adds nothing.
    static const ValueTable table = criteriaOf({
        {QStringLiteral("Nome razão social"), QStringLiteral("RZ_CLI"), QStringLiteral("LIKE")},
        {QStringLiteral("CGC/CPF "), QStringLiteral("CGC_CPF"), QStringLiteral("LIKE")},
        {QStringLiteral("Código"), QStringLiteral("RC_CLI.CD_CLI"), QStringLiteral("=")},
        {QStringLiteral("Emissão"), QStringLiteral("DT_EMI"), QStringLiteral("BETWEEN")},
        {QStringLiteral("Valor"), QStringLiteral("VLR_TIT"), QStringLiteral("BETWEEN N")},
        {QStringLiteral("Vigência"), QStringLiteral("DT_INI AND DT_FIM"), QStringLiteral("BETWEEN")},
        {QStringLiteral("Outro"), QStringLiteral("XX"), QStringLiteral("IN")},
    });
    return table;
}

struct ConditionCase {
    const char *name;
    int field;
    const char *text;
    bool startsWith;
    const char *base;
    const char *caption;
    const char *condition;
    const char *order;
    const char *shown;
};

class Condition : public ::testing::TestWithParam<ConditionCase> {
protected:
    void SetUp() override
    {
        // The regional settings read the typed dates day first and the comma as the decimal sign;
        // gFormatoData writes them month first, so 01/03/2026 becomes '03/01/2026'.
        Regional::setCurrent(RegionalSettings::brazilian());
        gTipoBanco = QStringLiteral("SQL SERVER");
        gDelimitadorData = QStringLiteral("'");
        gFormatoData = QStringLiteral("mm/dd/yyyy");
    }
    void TearDown() override { resetGlobals(); }
};

TEST_P(Condition, WhereAndOrder)
{
    const ConditionCase &c = GetParam();
    SearchEntry entry;
    entry.fieldIndex = c.field;
    entry.text = QString::fromUtf8(c.text);
    entry.startsWith = c.startsWith;
    entry.baseCondition = QString::fromUtf8(c.base);
    entry.caption = QString::fromUtf8(c.caption);
    entry.date1 = QStringLiteral("01/03/2026");
    entry.date2 = QStringLiteral("31/03/2026");
    entry.value1 = QStringLiteral("10");
    entry.value2 = QStringLiteral("20,5");
    // The text panel stands for the LIKE, "=" and IN fields; the date and value fields read their
    // own boxes instead of the text.
    entry.textPanelVisible = c.field < 3 || c.field == 6;
    entry.singleDate = c.field == 5;
    const SearchCondition result = buildSearchCondition(clientCriteria(), entry, 1);
    ASSERT_EQ(result.outcome, SearchCondition::Outcome::Ready);
    // where() joins the base and the field condition with " And ", or returns the condition alone
    // when the base is empty.
    EXPECT_EQ(result.where(entry.baseCondition), QString::fromUtf8(c.condition));
    EXPECT_EQ(result.order, QString::fromUtf8(c.order));
    EXPECT_EQ(result.shownText, QString::fromUtf8(c.shown));
}

// A CPF with dots becomes 123456789-01 and is searched both formatted and bare, and 14 digits are
// formatted as a CNPJ. Twelve digits, or the products caption, leave the text alone. An "=" value
// is unquoted only as an optionally signed integer after trimming; anything else, such as "1 OR
// 1=1", is quoted. "20,5" is written as 20.5. Single-date and IN fields give no order.
const ConditionCase kConditionCases[] = {
    {"LikeContains", 0, "SILVA", false, "RC_CLI.CD_EMP = 1", "Consulta de clientes",
     "RC_CLI.CD_EMP = 1 And RZ_CLI LIKE '%SILVA%'", "RZ_CLI", "SILVA"},
    {"LikeStartsWithKeepsBlanks", 0, " SIL", true, "X=1", "Consulta de clientes", "X=1 And RZ_CLI LIKE ' SIL%'",
     "RZ_CLI", " SIL"},
    {"LikeWithApostrophe", 0, "D'AVILA", false, "X=1", "", "X=1 And RZ_CLI LIKE '%D''AVILA%'", "RZ_CLI", "D'AVILA"},
    {"LikeKeepsTypedWildcards", 0, "A%B_", false, "X=1", "", "X=1 And RZ_CLI LIKE '%A%B_%'", "RZ_CLI", "A%B_"},
    {"CpfWithDotsReformatted", 1, "123.456.789-01", false, "X=1", "Consulta de clientes",
     "X=1 And (CGC_CPF LIKE '%123456789-01%' OR CGC_CPF LIKE '%12345678901%')", "CGC_CPF", "123456789-01"},
    {"CnpjReformatted", 1, "12345678000190", false, "X=1", "",
     "X=1 And (CGC_CPF LIKE '%12345678/0001-90%' OR CGC_CPF LIKE '%12345678000190%')", "CGC_CPF",
     "12345678/0001-90"},
    {"TwelveDigitsLeftAlone", 1, "123456789012", false, "X=1", "", "X=1 And CGC_CPF LIKE '%123456789012%'",
     "CGC_CPF", "123456789012"},
    {"ProductsCaptionKeepsElevenDigits", 1, "12345678901", false, "X=1", "Consulta de produtos",
     "X=1 And CGC_CPF LIKE '%12345678901%'", "CGC_CPF", "12345678901"},
    {"EqualsDigits", 2, " 42 ", false, "X=1", "", "X=1 AND RC_CLI.CD_CLI = 42", "RC_CLI.CD_CLI", " 42 "},
    {"EqualsSignedDigits", 2, "-7", false, "X=1", "", "X=1 AND RC_CLI.CD_CLI = -7", "RC_CLI.CD_CLI", "-7"},
    {"EqualsTextIsQuoted", 2, "1 OR 1=1", false, "X=1", "", "X=1 AND RC_CLI.CD_CLI = '1 OR 1=1'", "RC_CLI.CD_CLI",
     "1 OR 1=1"},
    {"EqualsDecimalIsQuoted", 2, "4.5", false, "", "", "RC_CLI.CD_CLI = '4.5'", "RC_CLI.CD_CLI", "4.5"},
    {"DateRange", 3, "", false, "X=1", "", "X=1 And DT_EMI BETWEEN '03/01/2026' AND '03/31/2026'", "DT_EMI", ""},
    {"ValueRangeWithoutBase", 4, "", false, "", "", "VLR_TIT BETWEEN 10 AND  20.5", "VLR_TIT", ""},
    {"SingleDateWithoutBase", 5, "", false, "", "", "'03/01/2026' BETWEEN DT_INI AND DT_FIM", "", ""},
    {"OtherOperatorAddsNothing", 6, "ABC", false, "X=1", "", "X=1", "", "ABC"},
};

INSTANTIATE_TEST_SUITE_P(Fields, Condition, ::testing::ValuesIn(kConditionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Blank text needs a value and two characters under LIKE are too few. An "=" field accepts two,
// and with the text panel hidden the text is not checked at all.
TEST_F(Condition, RefusalsOfTheTypedValue)
{
    SearchEntry entry;
    entry.fieldIndex = 0;
    entry.text = QStringLiteral("   ");
    EXPECT_EQ(buildSearchCondition(clientCriteria(), entry, 1).outcome, SearchCondition::Outcome::NeedValue);
    entry.text = QStringLiteral("AB");
    EXPECT_EQ(buildSearchCondition(clientCriteria(), entry, 1).outcome, SearchCondition::Outcome::NeedThreeChars);
    // Two characters are enough in an "=" field.
    entry.fieldIndex = 2;
    EXPECT_EQ(buildSearchCondition(clientCriteria(), entry, 1).outcome, SearchCondition::Outcome::Ready);
    // Only the text panel is checked.
    entry.fieldIndex = 3;
    entry.text.clear();
    entry.textPanelVisible = false;
    entry.date1 = QStringLiteral("01/03/2026");
    entry.date2 = QStringLiteral("02/03/2026");
    EXPECT_EQ(buildSearchCondition(clientCriteria(), entry, 1).outcome, SearchCondition::Outcome::Ready);
}

// A date that does not exist, such as 31/02, or a value that is not a number ends the search with
// BadEntry before any SQL is built.
TEST_F(Condition, BoxesThatDoNotReadEndTheSearch)
{
    SearchEntry entry;
    entry.textPanelVisible = false;
    entry.fieldIndex = 3;
    entry.date1 = QStringLiteral("31/02/2026");
    entry.date2 = QStringLiteral("01/03/2026");
    EXPECT_EQ(buildSearchCondition(clientCriteria(), entry, 1).outcome, SearchCondition::Outcome::BadEntry);
    entry.fieldIndex = 4;
    entry.value1 = QStringLiteral("1; DROP TABLE RC_CLI");
    entry.value2 = QStringLiteral("2");
    EXPECT_EQ(buildSearchCondition(clientCriteria(), entry, 1).outcome, SearchCondition::Outcome::BadEntry);
}

// Combine appends the range of valueRangeField to the LIKE, so "1.000,25" is read as 1000.25 and
// "-5" follows BETWEEN with no blank. Each of the three option flags appends its fixed clause, and
// the order stays with the text field.
TEST_F(Condition, OptionBoxesAndTheCombinedRange)
{
    SearchEntry entry;
    entry.fieldIndex = 0;
    entry.text = QStringLiteral("MARIA");
    entry.baseCondition = QStringLiteral("B=1");
    entry.combine = true;
    entry.valueRangeField = 4;
    entry.value1 = QStringLiteral("-5");
    entry.value2 = QStringLiteral("1.000,25");
    entry.onlyActiveMembers = true;
    entry.onlyActiveCompetitors = true;
    entry.onlyKitProducts = true;
    SearchCondition result = buildSearchCondition(clientCriteria(), entry, 3);
    EXPECT_EQ(result.where(entry.baseCondition),
              QStringLiteral("B=1 And RZ_CLI LIKE '%MARIA%' And VLR_TIT BETWEEN-5 AND  1000.25"
                             " AND RC_CLI_CONV_RC_CLI.STS_CRED = 0 AND GLB_CONCORRENCIA.STS_CONCOR = 0"
                             " AND EST_PROD.FLAG_PROD_KIT = 1"));
    EXPECT_EQ(result.order, QStringLiteral("RZ_CLI"));

    // Duplicated CPFs accept an empty text and order by the CPF.
    SearchEntry duplicates;
    duplicates.fieldIndex = 0;
    duplicates.duplicatedCpfs = true;
    result = buildSearchCondition(clientCriteria(), duplicates, 3);
    ASSERT_EQ(result.outcome, SearchCondition::Outcome::Ready);
    EXPECT_EQ(result.condition, QStringLiteral("RZ_CLI LIKE '%%' AND CPF_FUN IN (SELECT CPF_FUN FROM FP_FUNC A"
                                               " WHERE A.CD_EMP = 3 GROUP BY CPF_FUN HAVING COUNT(0) > 1)"));
    EXPECT_EQ(result.order, QStringLiteral("CPF_FUN"));
}

TEST_F(Condition, FourthColumnGivesTheOrder)
{
    // A fourth column, when not empty, is the order; an empty one falls back to the field of the
    // second column.
    ValueTable table = criteriaOf({{QStringLiteral("Nome"), QStringLiteral("RZ_CLI"), QStringLiteral("LIKE"),
                                    QStringLiteral("RC_CLI.CD_CLI")},
                                   {QStringLiteral("Fantasia"), QStringLiteral("NM_FANT"), QStringLiteral("LIKE"),
                                    QString()}});
    SearchEntry entry;
    entry.fieldIndex = 0;
    entry.text = QStringLiteral("ANA");
    EXPECT_EQ(buildSearchCondition(table, entry, 1).order, QStringLiteral("RC_CLI.CD_CLI"));
    entry.fieldIndex = 1;
    EXPECT_EQ(buildSearchCondition(table, entry, 1).order, QStringLiteral("NM_FANT"));
}

// ---- point-of-sale statement ---------------------------------------------------------------

struct PosCase {
    const char *name;
    const char *list;
    const char *order;
    const char *expected;
};

class PosStatement : public ::testing::TestWithParam<PosCase> {};

TEST_P(PosStatement, Text)
{
    const PosCase &c = GetParam();
    // The table "T" and the condition are fixed, so only the list and the order change between
    // cases.
    EXPECT_EQ(posStatement(QStringLiteral("T"), QString::fromUtf8(c.list), QStringLiteral("T.CD_EMP=1"),
                           QString::fromUtf8(c.order)),
              QString::fromUtf8(c.expected));
}

// DISTINCT stays when the order is a list item, the bare name of a qualified item, the same
// expression in another case, or an alias. Otherwise DISTINCT is dropped, every item is grouped by
// position, and the order becomes MIN of the expression. "Select  DISTINCT" has two blanks because
// the list starts with one, and Limit 1000 is always appended.
const PosCase kPosCases[] = {
    {"OrderedByAListItem", " DISTINCT CD, DS", "DS", "Select  DISTINCT CD, DS from T Where T.CD_EMP=1 Order by DS Limit 1000"},
    {"BareNameOfAQualifiedItem", " DISTINCT RC_CLI.CD_CLI,RC_CLI.RZ_CLI", "RZ_CLI",
     "Select  DISTINCT RC_CLI.CD_CLI,RC_CLI.RZ_CLI from T Where T.CD_EMP=1 Order by RZ_CLI Limit 1000"},
    {"SameExpressionOtherCase", " DISTINCT GLB_DESP_REC.NR_CNT, X", "GLB_DESP_REC.Nr_Cnt",
     "Select  DISTINCT GLB_DESP_REC.NR_CNT, X from T Where T.CD_EMP=1 Order by GLB_DESP_REC.Nr_Cnt Limit 1000"},
    {"AliasOfAnExpression", " DISTINCT CD, CASE WHEN S=0 THEN 'A' ELSE 'I' END AS STS_FORN", "STS_FORN",
     "Select  DISTINCT CD, CASE WHEN S=0 THEN 'A' ELSE 'I' END AS STS_FORN from T Where T.CD_EMP=1 Order by STS_FORN"
     " Limit 1000"},
    {"OrderOutsideTheListIsGrouped", " DISTINCT GLB_DESP_REC.CD_DESP_REC, GLB_DESP_REC.NR_CNT, GLB_DESP_REC.DS_HIST",
     "GLB_DESP_REC.DS_DESP_REC",
     "Select GLB_DESP_REC.CD_DESP_REC, GLB_DESP_REC.NR_CNT, GLB_DESP_REC.DS_HIST from T Where T.CD_EMP=1"
     " Group by 1, 2, 3 Order by MIN(GLB_DESP_REC.DS_DESP_REC) Limit 1000"},
    {"QualifiedOrderIsNotABareName", " DISTINCT CD, ISNULL(F(A, B), '') AS NR_CARTAO", "V.NR_CARTAO",
     "Select CD, ISNULL(F(A, B), '') AS NR_CARTAO from T Where T.CD_EMP=1 Group by 1, 2 Order by MIN(V.NR_CARTAO)"
     " Limit 1000"},
    {"NoOrder", " DISTINCT CD, DS", "", "Select  DISTINCT CD, DS from T Where T.CD_EMP=1 Limit 1000"},
    {"NotDistinct", "CD, DS", "NM", "Select CD, DS from T Where T.CD_EMP=1 Order by NM Limit 1000"},
};

INSTANTIATE_TEST_SUITE_P(Statements, PosStatement, ::testing::ValuesIn(kPosCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- cell readings -------------------------------------------------------------------------

TEST(CellReadings, TextsOfValuesAndNumbersOfMarkedCells)
{
    Regional::setCurrent(RegionalSettings::brazilian());
    // Cell texts use the Brazilian decimal comma with trailing zeros dropped and no thousands
    // separator; dates come out as dd/MM/yyyy and a null as empty text.
    EXPECT_EQ(cellText(QStringLiteral("1234.50"), DbType::Decimal), QStringLiteral("1234,5"));
    EXPECT_EQ(cellText(2.25, DbType::Double), QStringLiteral("2,25"));
    EXPECT_EQ(cellText(qlonglong(42), DbType::Integer), QStringLiteral("42"));
    EXPECT_EQ(cellText(QDate(2026, 3, 9), DbType::Date), QStringLiteral("09/03/2026"));
    EXPECT_EQ(cellText(QVariant(), DbType::Text), QString());
    EXPECT_EQ(cellText(QStringLiteral(" A "), DbType::Text), QStringLiteral(" A "));

    // A marked cell is read with the comma as decimal sign and a leading comma allowed; empty or
    // non-numeric text reads as 0.
    EXPECT_DOUBLE_EQ(markedCellNumber(QStringLiteral("0,50")), 0.5);
    EXPECT_DOUBLE_EQ(markedCellNumber(QStringLiteral(",50")), 0.5);
    EXPECT_DOUBLE_EQ(markedCellNumber(QStringLiteral("-3")), -3);
    EXPECT_DOUBLE_EQ(markedCellNumber(QString()), 0);
    EXPECT_DOUBLE_EQ(markedCellNumber(QStringLiteral("ABC")), 0);

    // Expiry dates are read day first, with or without a time after them; ISO text, impossible
    // dates and empty text give no date.
    EXPECT_EQ(expiryDate(QStringLiteral("09/03/2026")), QDate(2026, 3, 9));
    EXPECT_EQ(expiryDate(QStringLiteral("9/3/2026 10:00:00")), QDate(2026, 3, 9));
    EXPECT_FALSE(expiryDate(QStringLiteral("2026-03-09")).has_value());
    EXPECT_FALSE(expiryDate(QStringLiteral("31/02/2026")).has_value());
    EXPECT_FALSE(expiryDate(QString()).has_value());
}

} // namespace
