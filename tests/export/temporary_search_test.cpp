/*
 * Runs the shared temporary-table search cases on SQLite. It also checks, without a database, the
 * statement texts the search is built from: creating, emptying and reading #MOV, the 35-column
 * selection, and the CFOP insert with its value, title and document filter.
 */
#include "temporary_search_cases.h"

namespace {

// testBackendName gives each instance its back end's name.
INSTANTIATE_TEST_SUITE_P(Sqlite, TemporarySearch, ::testing::Values(TestBackend::Sqlite),
                         testBackendName);

TEST(TemporarySearchText, TableAndStatements)
{
    const QString create = criaTabelaMovSql();
    EXPECT_TRUE(create.startsWith(QStringLiteral(" CREATE TABLE #MOV (")));
    EXPECT_TRUE(create.endsWith(QStringLiteral("  CD_EVENTO INT )")));
    // One type word per column adds up to the 35 columns; since substrings are counted, a column
    // name holding one of these words would count too.
    EXPECT_EQ(create.count(QStringLiteral("INT")) + create.count(QStringLiteral("VARCHAR")) + create.count(QStringLiteral("MONEY")) + create.count(QStringLiteral("DATETIME")), 35);
    EXPECT_FALSE(create.contains(QStringLiteral("COD_INTERNO")));
    EXPECT_EQ(esvaziaTabelaMovSql(), QStringLiteral("TRUNCATE TABLE #MOV"));
    EXPECT_EQ(leituraMovSql(), QStringLiteral("SELECT  * FROM #MOV ORDER BY CD_FILIAL, DT_MOV, CD_MOVIMENTO ,NR_DOC, TP_TRANSA"));
    EXPECT_EQ(selecaoMov(false).size(), 35);
    // Position 27 is the document column; with true the title NR_DP is read under the name NR_DOC.
    EXPECT_EQ(selecaoMov(false)[27], QStringLiteral("NR_DOC AS NUM_DOC"));
    EXPECT_EQ(selecaoMov(true)[27], QStringLiteral("NR_DP AS NR_DOC"));
}

// The CFOP statement is only built; a title number that is not all digits never reaches it.
TEST(TemporarySearchText, CfopStatement)
{
    SearchSelection s;
    s.filiais = {1, 3};
    s.movimentos = {2, 4};
    s.dataInicialLiteral = QStringLiteral("'2026-03-01'");
    s.dataFinalLiteral = QStringLiteral("'2026-03-31'");
    s.cdGrpEcon = 2;
    FilterBoxes caixas;
    caixas.comparison = TipoPesquisaValor::MaiorQue;
    // Traced into the WHERE text below: "1.234,50" becomes 1234.5, title 77 with Maior que gives
    // NR_DP > 77, and the apostrophe of NF'1 is doubled.
    caixas.vlrIni = QStringLiteral("1.234,50");
    caixas.ctrDupl = QStringLiteral("77");
    caixas.docto = QStringLiteral("NF'1");
    const SearchStatement st = insereCfopSql(s, caixas);
    ASSERT_TRUE(st.ok());
    EXPECT_TRUE(st.text.startsWith(QStringLiteral(" INSERT INTO #CFOP SELECT CTB_EXP_MOV.CD_EMP,")));
    EXPECT_TRUE(st.text.endsWith(QStringLiteral("  ORDER BY CD_FILIAL,CTB_EXP_MOV.DT_MOV, CD_MOVIMENTO ,NR_DOC, TP_TRANSA")));
    EXPECT_TRUE(st.text.contains(QStringLiteral(" NR_DP AS NR_DOC, ")));
    EXPECT_FALSE(st.text.contains(QStringLiteral("OUTER APPLY")));
    EXPECT_FALSE(st.text.contains(QStringLiteral("COD_INTERNO")));
    EXPECT_TRUE(st.text.contains(QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = 2 ")));
    EXPECT_TRUE(st.text.contains(QStringLiteral("  WHERE CD_FILIAL_EXPORT IN (1,3)  AND CD_MOVIMENTO IN (2,4)"
                                                "  AND DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'  AND VLR_LANC > 0"
                                                "  AND CTB_EXP_MOV.VLR_LANC >  1234.5  AND NR_DP > 77  AND NR_DOC = 'NF''1'")));

    // A title that is not all digits refuses the whole statement: the problem is CtrDupl and there
    // is no text.
    caixas.ctrDupl = QStringLiteral("1 OR 1=1");
    const SearchStatement refused = insereCfopSql(s, caixas);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.problem, FilterProblem::CtrDupl);
    EXPECT_TRUE(refused.text.isEmpty());
}

} // namespace
