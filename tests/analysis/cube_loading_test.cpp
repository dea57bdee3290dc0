// The declaring of the dynamic report's cube from field definitions, without widgets: each
// definition set gives its dimensions (state, option, date parts), facts (field, aggregation,
// caption, format, colour, bold, shown), twins and formulas; the loading's steps and errors.
#include "analysis/cube_loading.h"
#include "common/globals.h"
#include "platform/core/run_time_error.h"
#include "platform/db/recordset.h"
#include "platform/text/regional.h"

#include <gtest/gtest.h>

namespace {

// Writes a QString to gtest's output stream between double quotes, converted with toStdString.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// Builds a CampoCubo with only its type, field name and description set from UTF-8 text; every
// other member keeps its default, and the helpers below set the members their case needs.
CampoCubo campo(qint32 tipo, const char *nome, const char *descricao)
{
    CampoCubo c;
    c.Tipo = tipo;
    c.NomeCampo = QString::fromUtf8(nome);
    c.Descricao = QString::fromUtf8(descricao);
    return c;
}

// The cube's declaration as lines: dimensions, then facts.
QStringList describe(const Pivot::Cube &cube)
{
    // Lists each dimension in declaration order and then each fact, one line apiece, so one string
    // list comparison checks the whole declaration.
    QStringList out;
    for (int d = 0; d < cube.dimensionCount(); ++d) {
        const Pivot::Dimension &x = cube.dimension(d);
        // A dimension's line carries its name, source column and numeric placement; for example,
        // plain("B", true, 1) is expected to give "D B <B> state 1 second".
        QString line = QStringLiteral("D %1 <%2> state %3").arg(x.name, x.sourceColumn).arg(int(x.placement));
        // The date part is written only for the derived date dimensions; the plain date dimension
        // and the others have None and show no part.
        if (x.part != Pivot::DatePart::None)
            line += QStringLiteral(" part %1").arg(int(x.part));
        if (x.firstOption)
            line += QStringLiteral(" first");
        if (x.secondOption)
            line += QStringLiteral(" second");
        if (x.gridOption)
            line += QStringLiteral(" flag");
        out << line;
    }
    for (int f = 0; f < cube.factCount(); ++f) {
        const Pivot::Fact &x = cube.fact(f);
        QString line = QStringLiteral("F %1 \"%2\"").arg(x.name, x.caption);
        // A calculated fact shows its formula text, while a stored fact shows its source field and
        // that field's aggregation.
        if (x.calculated) {
            line += QStringLiteral(" = ") + x.formula.text();
        } else {
            // The source field is looked up by name; -1 in the line means the cube holds no source
            // field of that name.
            const int field = cube.sourceFieldIndex(x.sourceField);
            line += QStringLiteral(" <%1> agg %2").arg(x.sourceField).arg(field >= 0 ? int(cube.sourceField(field).aggregation) : -1);
        }
        if (!x.format.isEmpty())
            line += QStringLiteral(" fmt ") + x.format;
        if (x.hasColour)
            line += QStringLiteral(" colour %1").arg(x.colour);
        if (x.bold)
            line += QStringLiteral(" bold");
        if (!x.visible)
            line += QStringLiteral(" hidden");
        out << line;
    }
    return out;
}

// One parameterised declaration case; the lambda passed to the instantiation turns name into the
// test's name.
struct DeclarationCase {
    const char *name;
    QList<CampoCubo> table;
    DeclarationStyle style;
    QStringList expected;
};

class Declaration : public ::testing::TestWithParam<DeclarationCase> {};

// Each case declares its table into a fresh, empty cube, so the described lines come from that
// table alone.
TEST_P(Declaration, DeclaresWhatTheDefinitionsSay)
{
    Pivot::Cube cube;
    declareTable(cube, GetParam().table, GetParam().style);
    EXPECT_EQ(describe(cube), GetParam().expected);
}

// Type 1 definition used as both field name and caption. The cases show how visibility and
// dimension type choose the placement: visible with type 0 gives state 0 first, with type 1 state
// 1 second and with type 7 state 0; hidden they give state 2 first, state 0 second and state 2.
CampoCubo plain(const char *name, bool visivel, qint32 tipo, bool flag = false)
{
    CampoCubo c = campo(1, name, name);
    c.Visivel = visivel;
    c.TipoDimensao = tipo;
    c.FlagDimensao = flag;
    return c;
}

// Type 2 definition on column DT, captioned D, which is declared as several dimensions on that
// column. On Load the order is the date, weekday, quarter, month and year, with the flag on the
// year, the last one. Completing a layout, a hidden date gets state 3 and the year comes first.
CampoCubo dated(bool visivel, bool flag)
{
    CampoCubo c = campo(2, "DT", "D");
    c.Visivel = visivel;
    c.FlagDimensao = flag;
    return c;
}

// Type 3 definition on column C, captioned X. Each summed fact is expected to bring kTwin after
// it. Two decimals replace the format "0.0" with "#,##0.00"; zero decimals keep "#,##0.0". When
// completing a layout, an empty format with two decimals gives "##0.00".
CampoCubo summed(const char *formato, quint8 casas, const char *cor = "", bool negrito = false)
{
    CampoCubo c = campo(3, "C", "X");
    c.Visivel = true;
    c.Formato = QString::fromLatin1(formato);
    c.CasasDecimais = casas;
    c.Cor = QString::fromLatin1(cor);
    c.Negrito = negrito;
    return c;
}

// Type 4 definition that declares a source field named M on column C with the aggregation given by
// codigo. Code 5 instead gives a summed fact C and a calculated M that divides by Cbqtde_count;
// that count name is upper-cased when completing a layout.
CampoCubo aggregated(qint32 codigo, quint8 casas = 0)
{
    CampoCubo c = campo(4, "C", "M");
    c.Agregacao = codigo;
    c.CasasDecimais = casas;
    c.Visivel = true;
    return c;
}

// Type 5 definition with a formula, an &H colour and one decimal; "&HFF00" is expected as colour
// 65280 and the decimal as format "##0.0".
CampoCubo calculated()
{
    CampoCubo c = campo(5, "K", "Calculado");
    c.Formula = QStringLiteral("X * 2");
    c.Cor = QStringLiteral("&HFF00");
    c.Negrito = true;
    c.CasasDecimais = 1;
    c.Visivel = false;
    return c;
}

// The hidden percent twin expected after every summed fact of these cases, computed by
// PercentsToTotal over the fact's caption X.
const QString kTwin = QStringLiteral("F PERCENTTOTOTALC \"% X\" = PercentsToTotal(X) fmt ##0.00% colour 16711680 hidden");

// In PlacementTable the trailing default CampoCubo{} adds no line. In the last case, neither the
// default element nor the unknown type 9 adds one.
INSTANTIATE_TEST_SUITE_P(
    Definitions, Declaration,
    ::testing::Values(
        DeclarationCase{"PlacementTable",
                        {plain("A", true, 0), plain("B", true, 1), plain("C", true, 7), plain("E", false, 0),
                         plain("G", false, 1), plain("H", false, 7), CampoCubo{}},
                        DeclarationStyle::Load,
                        {"D A <A> state 0 first", "D B <B> state 1 second", "D C <C> state 0", "D E <E> state 2 first",
                         "D G <G> state 0 second", "D H <H> state 2"}},
        DeclarationCase{"FlagSwitchesOnTheLastDimension",
                        {plain("A", true, 0, true)},
                        DeclarationStyle::Load,
                        {"D A <A> state 0 first flag"}},
        DeclarationCase{"DateDimensionOnLoad",
                        {dated(true, true)},
                        DeclarationStyle::Load,
                        {"D D <DT> state 2", "D DiaSemanaD <DT> state 2 part 6", "D TrimestreD <DT> state 2 part 2",
                         "D MesD <DT> state 2 part 3", "D AnoD <DT> state 2 part 1 flag"}},
        DeclarationCase{"HiddenDateDimensionCompletingALayout",
                        {dated(false, true)},
                        DeclarationStyle::LayoutCompletion,
                        {"D D <DT> state 3", "D AnoD <DT> state 2 part 1", "D TrimestreD <DT> state 2 part 2",
                         "D MesD <DT> state 2 part 3", "D DiaSemanaD <DT> state 2 part 6"}},
        DeclarationCase{"SummedFactDecimalsReplaceItsFormat",
                        {summed("0.0", 2, "255", true)},
                        DeclarationStyle::Load,
                        {"F X \"X\" <C> agg 0 fmt #,##0.00 colour 255 bold", kTwin}},
        DeclarationCase{"SummedFactKeepsItsFormatWithoutDecimals",
                        {summed("#,##0.0", 0)},
                        DeclarationStyle::Load,
                        {"F X \"X\" <C> agg 0 fmt #,##0.0", kTwin}},
        DeclarationCase{"SummedFactCompletingALayout",
                        {summed("", 2)},
                        DeclarationStyle::LayoutCompletion,
                        {"F X \"X\" <C> agg 0 fmt ##0.00", kTwin}},
        DeclarationCase{"AggregatedSumHasTheShortFormat",
                        {aggregated(4, 2)},
                        DeclarationStyle::Load,
                        {"F M \"M\" <M> agg 0 fmt ##0.00"}},
        DeclarationCase{"AverageOnLoad",
                        {aggregated(5, 3)},
                        DeclarationStyle::Load,
                        {"F C \"M\" <C> agg 0", "F M \"M\" = (C/ Cbqtde_count ) fmt ##0.000"}},
        DeclarationCase{"AverageCompletingALayout",
                        {aggregated(5)},
                        DeclarationStyle::LayoutCompletion,
                        {"F C \"M\" <C> agg 0", "F M \"M\" = (C/ CBQTDE_COUNT )"}},
        DeclarationCase{"CalculatedFact",
                        {calculated()},
                        DeclarationStyle::Load,
                        {"F K \"Calculado\" = X * 2 fmt ##0.0 colour 65280 bold hidden"}},
        DeclarationCase{"EmptyAndUnknownElementsDeclareNothing",
                        {CampoCubo{}, campo(9, "Z", "Z")},
                        DeclarationStyle::Load,
                        {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Declaration, AggregationValuesOfTheCodes)
{
    // Codes 1 to 4 map to aggregation values 2, 1, 3 and 0, and the declared source field M on
    // column C must agree with aggregationValue for each code.
    for (const auto &[code, value] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 3}, std::pair{4, 0}}) {
        Pivot::Cube cube;
        declareTable(cube, {aggregated(code)}, DeclarationStyle::Load);
        ASSERT_EQ(cube.sourceFieldIndex("M"), 0);
        EXPECT_EQ(cube.sourceField(0).column, "C");
        EXPECT_EQ(int(cube.sourceField(0).aggregation), value) << code;
        EXPECT_EQ(aggregationValue(code), value) << code;
    }
    // A code with no aggregation gives -1 rather than throwing.
    EXPECT_EQ(aggregationValue(6), -1);
}

// One failing declaration; a number of 0 accepts any RunTimeError without checking its number.
struct ErrorCase {
    const char *name;
    QList<CampoCubo> table;
    qint32 number;
    int declaredDimensions; // what stays declared before the error
};

class DeclarationError : public ::testing::TestWithParam<ErrorCase> {};

// Declaration must throw, and the dimensions declared before the failing element stay in the cube
// because nothing is removed on error.
TEST_P(DeclarationError, RaisesAndKeepsWhatWasDeclared)
{
    Pivot::Cube cube;
    try {
        declareTable(cube, GetParam().table, DeclarationStyle::Load);
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError &e) {
        if (GetParam().number) {
            EXPECT_EQ(e.number(), GetParam().number);
        }
    }
    EXPECT_EQ(cube.dimensionCount(), GetParam().declaredDimensions);
}

// One element more than kMaxCubeElements, with only the first filled in; error 6 with no dimension
// declared shows that the size fails before the first element is declared.
QList<CampoCubo> tooMany()
{
    QList<CampoCubo> table(kMaxCubeElements + 1);
    table[0] = plain("A", true, 0);
    return table;
}

// A colour text that is not a number, placed after dimension A, so A is already declared when the
// type mismatch is raised.
CampoCubo badColour()
{
    CampoCubo c = summed("", 0, "azul");
    return c;
}

// In the last case A stays declared, while B, which follows the bad aggregation code 6, is never
// reached.
INSTANTIATE_TEST_SUITE_P(
    Errors, DeclarationError,
    ::testing::Values(ErrorCase{"EmptyTable", {}, RunTimeErrorNumber::SubscriptOutOfRange, 0},
                      ErrorCase{"MoreElementsThanTheCounterHolds", tooMany(), 6, 0},
                      ErrorCase{"ColourThatIsNoNumber", {plain("A", true, 0), badColour()}, RunTimeErrorNumber::TypeMismatch, 1},
                      ErrorCase{"AggregationCodeOutOfRange", {plain("A", true, 0), aggregated(6), plain("B", true, 0)}, 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Decimal text and &H hexadecimal text with surrounding spaces are both read; any other text
// throws.
TEST(Declaration, ColourValues)
{
    EXPECT_EQ(colourValue("255"), 255u);
    EXPECT_EQ(colourValue(" &HFF0000 "), 0xFF0000u);
    EXPECT_THROW(colourValue("vermelho"), RunTimeError);
}

// ---- the loading --------------------------------------------------------------------------------------

class Loading : public ::testing::Test {
protected:
    // Brazilian regional settings make decimals use a comma ("14,80"). The hooks fix the server
    // date and only record the file and scenario requests. The recordset's three rows sum to 10.5
    // + 4.25 + 0.05 = 14.80.
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        gCamposCubo.clear();
        hooks.serverDateTime = [] { return QStringLiteral("14/12/2026"); };
        hooks.loadQueryFile = [this](Pivot::Cube &, const QString &path) { files << path; };
        hooks.loadScenario = [this] { ++scenarios; };
        QList<DbColumn> columns{{"CD_FILIAL", DbType::Integer}, {"VLR", DbType::Decimal}};
        RecordsetValues values;
        for (const auto &[branch, amount] : {std::pair{1LL, "10.5"}, std::pair{2LL, "4.25"}, std::pair{1LL, "0.05"}}) {
            values.push(QVariant(branch));
            values.push(QVariant(QString::fromLatin1(amount)));
        }
        rs = Recordset(columns, std::move(values));
    }
    // The global table is emptied again so that no test sees another test's definitions.
    void TearDown() override { gCamposCubo.clear(); }

    // A branch dimension, a summed VLR fact captioned Valor with two decimals, and the trailing
    // empty element.
    static QList<CampoCubo> table()
    {
        CampoCubo value = summed("", 2);
        value.NomeCampo = QStringLiteral("VLR");
        value.Descricao = QStringLiteral("Valor");
        return {plain("CD_FILIAL", true, 0), value, CampoCubo{}};
    }

    PresentationMembers members;
    PresentationHooks hooks;
    Recordset rs;
    QStringList files;
    int scenarios = 0;
};

// Loading moves the global definitions, all three elements, into the members and leaves the global
// empty. The title is kept unstripped. The header gains the form and date/time lines, while
// mCabecalhoRelatorio keeps only the caller's lines.
TEST_F(Loading, BuildsOpensAndSetsTitleAndHeader)
{
    gCamposCubo = table();
    Pivot::Cube cube;
    loadPresentation(members, cube, &rs, "CTB_EXP_MOV", "  Vendas  ", "Linha 1\r\nLinha 2\r\nLinha 3", {}, {}, hooks);
    EXPECT_TRUE(gCamposCubo.isEmpty());
    EXPECT_EQ(members.mCamposCubo.size(), 3);
    EXPECT_EQ(members.mNomeFormChamador, "CTB_EXP_MOV");
    ASSERT_TRUE(cube.isOpen());
    EXPECT_EQ(cube.cellText(cube.findRow({}), cube.findColumn({}, "Valor")), "14,80");
    const Pivot::GridSettings &s = cube.settings();
    EXPECT_EQ(s.title, "  Vendas  ");
    EXPECT_EQ(s.titleFontSize, 20);
    EXPECT_EQ(s.titleAlignment, 2);
    EXPECT_EQ(s.headerHeight, 115);
    EXPECT_EQ(s.header, QStringLiteral("Linha 1\r\nLinha 2\r\nLinha 3\r\nFormulário.: CTB_EXP_MOV\r\nData/Hora.: 14/12/2026"));
    EXPECT_EQ(members.mCabecalhoRelatorio, "Linha 1\r\nLinha 2\r\nLinha 3");
    EXPECT_FALSE(s.wordWrap);
}

// A title or header made only of spaces leaves the cube's title, its header and the member text as
// they were.
TEST_F(Loading, BlankTitleAndHeaderChangeNothing)
{
    gCamposCubo = table();
    members.mCabecalhoRelatorio = "antes";
    Pivot::Cube cube;
    cube.settings().title = "Título";
    loadPresentation(members, cube, &rs, "X", "   ", "  ", {}, {}, hooks);
    EXPECT_EQ(cube.settings().title, "Título");
    EXPECT_TRUE(cube.settings().header.isEmpty());
    EXPECT_EQ(members.mCabecalhoRelatorio, "antes");
}

// With a file path, only the file hook runs and no dimension is declared, so the null recordset is
// never read. The scenario name is stored either way.
TEST_F(Loading, FileWinsOverScenarioAndTheRecordsetIsNotRead)
{
    gCamposCubo = table();
    Pivot::Cube cube;
    loadPresentation(members, cube, nullptr, "X", {}, {}, "/tmp/c.qcv", "MENSAL", hooks);
    EXPECT_EQ(files, QStringList{"/tmp/c.qcv"});
    EXPECT_EQ(scenarios, 0);
    EXPECT_EQ(members.mCenarioAtual, "MENSAL");
    EXPECT_EQ(cube.dimensionCount(), 0);

    // The first call emptied the global table, so it is refilled; without a file, the scenario
    // hook runs instead.
    gCamposCubo = table();
    loadPresentation(members, cube, nullptr, "X", {}, {}, {}, "MENSAL", hooks);
    EXPECT_EQ(scenarios, 1);
    EXPECT_EQ(cube.dimensionCount(), 0);
    EXPECT_EQ(members.mCamposCubo.size(), 3);
}

// The first load empties the global table, so a second load without refilling it fails like an
// empty table, before the cube opens or takes the title.
TEST_F(Loading, SecondCallWithoutRefillingFails)
{
    gCamposCubo = table();
    Pivot::Cube cube;
    loadPresentation(members, cube, &rs, "X", {}, {}, {}, {}, hooks);
    Pivot::Cube second;
    try {
        loadPresentation(members, second, &rs, "X", "Título", {}, {}, {}, hooks);
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError &e) {
        EXPECT_EQ(e.number(), RunTimeErrorNumber::SubscriptOutOfRange);
    }
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(second.settings().title.isEmpty());
}

// Only these exact paths give an empty message; the match is case-sensitive, and any other order,
// subset or empty path gets the full list of views.
TEST(DrillThrough, KnownViewsShowNothingAndOtherPathsListThem)
{
    for (const char *path : {"|CD_FILIAL|NR_DP|PARC", "|CD_PROD", "|CD_FILIAL|DT_VD|NR_ECF|CD_CX"})
        EXPECT_EQ(drillThroughMessage(QString::fromLatin1(path)), "") << path;
    const QString list = QStringLiteral("Visualizações disponíveis: \r\nDuplicata: Filial,NumeroDuplicata,Parcela\r\n"
                                        "Produtos: CodigoProduto\r\nCupomFiscal: Filial,DataVenda,NumeroCupomFiscal,Caixa");
    for (const char *path : {"|CD_FILIAL", "", "|CD_PROD|CD_FILIAL", "|cd_prod"})
        EXPECT_EQ(drillThroughMessage(QString::fromLatin1(path)), list) << path;
}

// staticFactTable lists the non-calculated facts in cube order and then one empty element of type
// 0. isStaticFact compares names exactly, skips that last element and rejects calculated facts. An
// empty cube gives an empty list with no trailing element.
TEST(StaticFacts, TableRebuiltFromTheCubeAndTheTest)
{
    Pivot::Cube cube;
    cube.addSourceField("A", "");
    cube.addFact("A", "");
    cube.addCalculatedFact("B", "A * 2");
    cube.addSourceField("C", "");
    cube.addFact("C", "");
    const QList<CampoCubo> t = staticFactTable(cube);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].Descricao, "A");
    EXPECT_EQ(t[1].Descricao, "C");
    EXPECT_EQ(t[2].Descricao, "");
    EXPECT_EQ(t[2].Tipo, 0);
    EXPECT_TRUE(isStaticFact(t, "A"));
    EXPECT_FALSE(isStaticFact(t, "a"));  // case-sensitive
    EXPECT_FALSE(isStaticFact(t, "B"));
    EXPECT_FALSE(isStaticFact(t, ""));   // the last element is not looked at
    EXPECT_TRUE(staticFactTable(Pivot::Cube()).isEmpty());
}

} // namespace
