// Completion of a stored layout: which definitions count as present in the cube, and how a
// missing one is declared (date parts year first, no flag on a date dimension, "##0." decimals,
// the count fact's name in upper case in an average).
#include "analysis/cube_loading.h"
#include "analysis/layout_completion.h"
#include "platform/core/run_time_error.h"

#include <gtest/gtest.h>

namespace {

CampoCubo campo(qint32 tipo, const char *nomeCampo, const char *descricao)
{
    CampoCubo c;
    c.Tipo = tipo;
    c.NomeCampo = QString::fromUtf8(nomeCampo);
    c.Descricao = QString::fromUtf8(descricao);
    c.Visivel = true;
    return c;
}

// What a stored layout left in the cube: the branch, a date dimension without its parts, the
// summed amount with its twin, the count and the average of the cost-centre amount.
Pivot::Cube storedLayoutCube()
{
    Pivot::Cube cube;
    cube.addDimension("CD_FILIAL", "CD_FILIAL", 0);
    cube.addDimension("DT_MOV", "DT_MOV", 3);
    declareElement(cube, campo(3, "VLR_LANC", "VLR_LANC"), DeclarationStyle::Load);
    CampoCubo count = campo(4, "CD_LANC", "Cbqtde_count");
    count.Agregacao = 2;
    declareElement(cube, count, DeclarationStyle::Load);
    CampoCubo average = campo(4, "VLR_CENTRO_CUSTO", "Vlr_centro_custo");
    average.Agregacao = 5;
    declareElement(cube, average, DeclarationStyle::Load);
    return cube;
}

struct PresenceCase {
    const char *name;
    CampoCubo definition;
    const char *caller;
    bool present;
    // A missing definition whose name a fact of the cube already has: the cube refuses it.
    bool refused = false;
};

class PresenceTest : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(PresenceTest, CountsAsPresentOnlyByItsOwnRule)
{
    const PresenceCase &c = GetParam();
    const Pivot::Cube cube = storedLayoutCube();
    const QString caller = QString::fromLatin1(c.caller);
    EXPECT_EQ(ExisteCampoNoCubo(cube, c.definition.Descricao, c.definition.NomeCampo, c.definition.Tipo, caller), c.present);

    // A present definition adds nothing; a missing one is declared.
    Pivot::Cube completed = storedLayoutCube();
    const int dimensions = completed.dimensionCount();
    const int facts = completed.factCount();
    if (c.refused) {
        EXPECT_THROW(IncluiCamposAusentes(completed, {c.definition, CampoCubo{}}, caller), RunTimeError);
        return;
    }
    IncluiCamposAusentes(completed, {c.definition, CampoCubo{}}, caller);
    EXPECT_EQ(completed.dimensionCount() + completed.factCount() == dimensions + facts, c.present);
}

INSTANTIATE_TEST_SUITE_P(
    Definitions, PresenceTest,
    ::testing::Values(
        PresenceCase{"EmptyLastElement", CampoCubo{}, "CTB_EXP_MOV", true},
        PresenceCase{"BlankNames", campo(1, "  ", " "), "CTB_EXP_MOV", true},
        PresenceCase{"PurchaseGroupOfABranchSummary", campo(1, "DS_ARV_MERC_GRP_COMPRA", "GrupoDeCompras"),
                     "FRM_PDV_RESUMO_FILIAL_VENDAS", true},
        PresenceCase{"PurchaseGroupOfAnotherCaller", campo(1, "DS_ARV_MERC_GRP_COMPRA", "GrupoDeCompras"),
                     "CTB_EXP_MOV", false},
        PresenceCase{"PurchaseGroupInAnotherCase", campo(1, "DS_ARV_MERC_GRP_COMPRA", "grupoDeCompras"),
                     "FRM_PDV_RESUMO_FILIAL_VENDAS", false},
        PresenceCase{"PurchaseGroupOfALowerCaseCaller", campo(1, "DS_ARV_MERC_GRP_COMPRA", "GrupoDeCompras"),
                     "frm_pdv_resumo_filial", false},
        PresenceCase{"DimensionWithSurroundingBlanks", campo(1, "CD_FILIAL", "  CD_FILIAL "), "CTB_EXP_MOV", true},
        PresenceCase{"DimensionInAnotherCase", campo(1, "CD_FILIAL", "cd_filial"), "CTB_EXP_MOV", false},
        PresenceCase{"CalculatedAgainstAPlainFactOfItsName", campo(5, "VLR_LANC", "Valor"), "CTB_EXP_MOV", false, true},
        PresenceCase{"MissingCalculatedFact",
                     [] {
                         CampoCubo c = campo(5, "DOBRO", "Dobro");
                         c.Formula = "{VLR_LANC} * 2";
                         return c;
                     }(),
                     "CTB_EXP_MOV", false},
        PresenceCase{"CalculatedAgainstACalculatedFact", campo(5, "PERCENTTOTOTALVLR_LANC", "Outro"), "CTB_EXP_MOV", true},
        PresenceCase{"ExistingAverage",
                     [] {
                         CampoCubo c = campo(4, "OUTRA_COLUNA", "Vlr_centro_custo");
                         c.Agregacao = 5;
                         return c;
                     }(),
                     "CTB_EXP_MOV", true},
        PresenceCase{"DateDimensionWithItsPartsMissing", campo(2, "DT_MOV", "DT_MOV"), "CTB_EXP_MOV", true},
        PresenceCase{"SummedFactByDisplayName", campo(3, "OUTRA", "VLR_LANC"), "CTB_EXP_MOV", true}),
    [](const ::testing::TestParamInfo<PresenceCase> &info) { return std::string(info.param.name); });

TEST(LayoutCompletion, MissingDefinitionsAreDeclaredInTheCompletionStyle)
{
    Pivot::Cube cube = storedLayoutCube();
    CampoCubo date = campo(2, "DT_VENDA", "Venda");
    date.FlagDimensao = true;
    CampoCubo amount = campo(3, "VLR_DESC", "Desconto");
    amount.CasasDecimais = 2;
    amount.Formato = "#,##0.0000";
    CampoCubo average = campo(4, "QT_ITENS", "Itens");
    average.Agregacao = 5;
    average.CasasDecimais = 1;
    IncluiCamposAusentes(cube, {date, amount, average, CampoCubo{}}, "CTB_EXP_MOV");

    QStringList added;
    for (int i = 2; i < cube.dimensionCount(); ++i)
        added << cube.dimension(i).name;
    EXPECT_EQ(added, (QStringList{"Venda", "AnoVenda", "TrimestreVenda", "MesVenda", "DiaSemanaVenda"}));
    EXPECT_FALSE(cube.dimension(cube.dimensionCount() - 1).gridOption); // a date dimension's flag does nothing
    EXPECT_EQ(cube.factByName("Desconto").format, "##0.00");
    const Pivot::Fact &twin = cube.factByName("PERCENTTOTOTALVLR_DESC");
    EXPECT_FALSE(twin.visible);
    EXPECT_EQ(twin.format, "##0.00%");
    EXPECT_EQ(cube.factByName("Itens").formula.text(), "(QT_ITENS/ CBQTDE_COUNT )");
    EXPECT_EQ(cube.factByName("Itens").format, "##0.0");
    EXPECT_EQ(cube.factByName("QT_ITENS").caption, "Itens");
    // The stored layout's own twin keeps what the layout gave it.
    EXPECT_EQ(cube.factByName("PERCENTTOTOTALVLR_LANC").caption, "% VLR_LANC");
}

TEST(LayoutCompletion, APlainDimensionKeepsItsFlag)
{
    Pivot::Cube cube = storedLayoutCube();
    CampoCubo kind = campo(1, "CD_MOVIMENTO", "Movimento");
    kind.FlagDimensao = true;
    IncluiCamposAusentes(cube, {kind, CampoCubo{}}, "CTB_EXP_MOV");
    EXPECT_TRUE(cube.dimension(cube.dimensionIndex("Movimento")).gridOption);
}

TEST(LayoutCompletion, ATableWithoutElementsAndABadDefinitionRaise)
{
    Pivot::Cube cube = storedLayoutCube();
    try {
        IncluiCamposAusentes(cube, {}, "CTB_EXP_MOV");
        FAIL() << "no error for an empty table";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), RunTimeErrorNumber::SubscriptOutOfRange);
    }
    // A colour that is not a number ends the completion at that element; what came before stays.
    CampoCubo first = campo(1, "CD_MOVIMENTO", "Movimento");
    CampoCubo bad = campo(3, "VLR_X", "X");
    bad.Cor = "azul";
    CampoCubo after = campo(1, "TP_TRANSA", "Lado");
    EXPECT_THROW(IncluiCamposAusentes(cube, {first, bad, after, CampoCubo{}}, "CTB_EXP_MOV"), RunTimeError);
    EXPECT_GE(cube.dimensionIndex("Movimento"), 0);
    EXPECT_LT(cube.dimensionIndex("Lado"), 0);
}

} // namespace
