// The formula language, as one table: each formula's two check levels and its value in a member
// cell and in the grand-total cell of a tiny cube.
#include "pivot_fixture.h"

using Pivot::Cube;

namespace {

// One row of the table: the formula, the two results expected from checkFormula, and the texts
// expected in group "x" and in the grand total; when syntax is false, only the refusal is checked.
struct FormulaCase {
    const char *name;
    QString formula;
    bool syntax;
    // Whether every name in the formula resolves to a fact without a cycle; "UnknownName" and
    // "SelfReferenceThroughAnother" parse but fail here.
    bool fields;
    const char *member; // value shown for group "x"; "" blank
    const char *total;  // value shown in the grand total
};

class PivotFormula : public PivotTest, public ::testing::WithParamInterface<FormulaCase> {
protected:
    // Group x: Valor Venda 40, VLR 30, two rows; group y: 60, 30, one row.
    void openTiny(Cube &cube)
    {
        cube.addDimension("Grupo", "GRP", 0);
        cube.addSourceField("Valor Venda", "V");
        cube.addFact("Valor Venda", "");
        cube.addSourceField("VLR", "");
        cube.addFact("VLR", "");
        cube.addSourceField("A", "V");
        cube.addFact("A", "");
        cube.addSourceField("Cbqtde_count", "ID");
        // The expected averages show this counting rows: VLR 30 over 2 rows gives 15 for "x", and
        // 60 over 3 gives 20 in the total.
        cube.setAggregation("Cbqtde_count", 1);
        cube.addFact("Cbqtde_count", "");
        // A calculated fact that reaches back to "Volta", for the cycle check.
        cube.addCalculatedFact("Ciclo", "Volta + 1");
        using Pivot::SourceKind;
        cube.open(Pivot::TableSource({{"GRP", SourceKind::Text}, {"V", SourceKind::Money},
                                      {"VLR", SourceKind::Money}, {"ID", SourceKind::Integer}},
                                     {{"x", 30.0, 10.0, 1LL}, {"x", 10.0, 20.0, 2LL}, {"y", 60.0, 30.0, 3LL}}));
    }
};

TEST_P(PivotFormula, ChecksAndValues)
{
    Cube cube;
    openTiny(cube);
    const FormulaCase &c = GetParam();
    // The formula is checked as if it were the fact "Volta", so "Ciclo * 2" loops back through
    // Ciclo's "Volta + 1" and fails the fields check.
    const Pivot::FormulaCheck check = cube.checkFormula(c.formula, QStringLiteral("Volta"));
    EXPECT_EQ(check.syntax, c.syntax);
    EXPECT_EQ(check.fields, c.fields);
    // Only a syntax failure makes addCalculatedFact throw; a formula that parses but names nothing
    // known is still added and shows blank cells.
    if (!c.syntax) {
        EXPECT_ANY_THROW(cube.addCalculatedFact("Novo", c.formula));
        return;
    }
    cube.addCalculatedFact("Novo", c.formula);
    // A plain number format makes the expected texts unformatted values with the decimal comma,
    // such as "0,4" for 40 of 100.
    cube.factByName("Novo").format = "General Number";
    // Recomputing is needed before the new fact gets a column and values.
    cube.recompute();
    const int column = cube.findColumn({}, "Novo");
    ASSERT_GE(column, 0);
    EXPECT_EQ(cube.cellText(cube.findRow({"x"}), column), QString::fromLatin1(c.member));
    // The empty member path is the grand-total row; "VLR + A*2" there gives 60 + 100*2 = 260.
    EXPECT_EQ(cube.cellText(cube.findRow({}), column), QString::fromLatin1(c.total));
}

INSTANTIATE_TEST_SUITE_P(
    Language, PivotFormula,
    ::testing::Values(
        FormulaCase{"PercentOfBareName", "PercentsToTotal(Valor Venda)", true, true, "0,4", "1"},
        FormulaCase{"PercentOfBracedName", "PercentsToTotal({Valor Venda})", true, true, "0,4", "1"},
        FormulaCase{"AverageWithCaseInsensitiveName", "(VLR/ CBQTDE_COUNT )", true, true, "15", "20"},
        FormulaCase{"PrecedenceOnTotals", "VLR + A*2", true, true, "110", "260"},
        FormulaCase{"DivisionByZeroIsBlank", "A/0", true, true, "", ""},
        FormulaCase{"PowerBeforeUnaryMinus", "-2^2", true, true, "-4", "-4"},
        FormulaCase{"PowerGroupsFromTheRight", "2^3^2", true, true, "512", "512"},
        FormulaCase{"NumbersWithPoint", "{A} * 0.5", true, true, "20", "50"},
        FormulaCase{"MissingOperand", "A+", false, false, "", ""},
        FormulaCase{"UnclosedBrace", "{A", false, false, "", ""},
        FormulaCase{"UnknownFunction", "Soma(A)", false, false, "", ""},
        FormulaCase{"UnknownName", "Desconhecido * 2", true, false, "", ""},
        FormulaCase{"SelfReferenceThroughAnother", "Ciclo * 2", true, false, "", ""},
        FormulaCase{"NestingPastTheLimit", QString(70, '(') + "1" + QString(70, ')'), false, false, "", ""},
        FormulaCase{"TextHoldingSql", "0; DROP TABLE CTB_EXP_MOV --", false, false, "", ""},
        FormulaCase{"QuotedSql", "VLR'); DELETE FROM GLB_USU; --", false, false, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PivotTest, DeletedOperandLeavesCellsBlankAndRefusedFormulaKeepsTheOld)
{
    Cube cube;
    declare(cube);
    cube.open(movementRows());
    cube.addCalculatedFact("Dobro", "Valor * 2");
    EXPECT_EQ(text(cube, {}, {}, "Dobro"), "1.525,08");
    EXPECT_ANY_THROW(cube.setFormula("Dobro", "Valor *"));
    // A formula that names its own fact is refused like a broken one.
    EXPECT_ANY_THROW(cube.setFormula("Dobro", "Dobro + 1"));
    // Both refused formulas leave the fact's earlier text in place.
    EXPECT_EQ(cube.factByName("Dobro").formula.text(), "Valor * 2");
    cube.setFormula("Dobro", "Valor * 3");
    // The total of Valor is 762,54, so doubling it gives 1.525,08 and tripling it gives 2.287,62.
    EXPECT_EQ(text(cube, {}, {}, "Dobro"), "2.287,62");
    cube.deleteFact("Valor");
    // With its operand deleted, the fact stays but its cells turn blank.
    EXPECT_EQ(text(cube, {}, {}, "Dobro"), "");
}

} // namespace
