/*
 * Pins the exact text buildSearchStatement produces for a March selection of branches 1 to 3 and
 * kinds 2 and 4. That text is the select list, the FROM clause searchFromClause builds for
 * economic group 3, the WHERE clause and the ordering. Any filter-box condition goes between the
 * positive-value check and ORDER BY. Also covers a refused filter, the checks
 * searchSelectionMessage runs before a search, and joinCodes.
 */
#include "export/review_columns.h"
#include "export/search_statement.h"

#include "export_test_rows.h"

#include <gtest/gtest.h>

namespace {

SearchSelection march(qint32 group = 3)
{
    SearchSelection s;
    s.filiais = {1, 2, 3};
    s.movimentos = {2, 4};
    s.dataInicialLiteral = QStringLiteral("'2026-03-01'");
    s.dataFinalLiteral = QStringLiteral("'2026-03-31'");
    s.cdGrpEcon = group;
    return s;
}

// Compared character for character. Credit rows (TP_TRANSA 'C') take the credit operation and
// accounts, and debit rows take the debit ones. Missing accounts become '' or '0', and tabs and
// line breaks in HIST become blanks. NR_DOC falls back to CD_BC_LANC, and TIT_PARCELADO is 1 only
// when both the rate count and the installment count exceed 1.
const QString kSelect = QStringLiteral(
    "SELECT CTB_EXP_MOV.CD_EMP, CTB_EXP_MOV.CD_FILIAL, CTB_EXP_MOV.MOVIMENTO, "
    "CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN CTB_EXP_MOV.OPERACAO ELSE CTB_EXP_MOV.OPERACAO_DEBITO END AS OPERACAO, "
    "CTB_EXP_MOV.DT_MOV, "
    "CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN ISNULL(CTB_EXP_MOV.CD_CNT, '') ELSE ISNULL(CTB_EXP_MOV.CD_CNT_DEBITO, '') END AS CNT_CONTABIL, "
    "CTB_EXP_MOV.CD_LANC, "
    "CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN ISNULL(CTB_EXP_MOV.CD_CNT_RED, '0') ELSE ISNULL(CTB_EXP_MOV.CD_CNT_RED_DEBITO, '0') END AS CNT_REDUZIDA, "
    "ISNULL(CTB_EXP_MOV.CD_CNT_RED, '0') AS CD_CNT_RED, ISNULL(CTB_EXP_MOV.CD_CNT, '') AS CD_CNT, "
    "ISNULL(CTB_EXP_MOV.CD_CNT_RED_DEBITO, '0') AS CD_CNT_RED_DEBITO, ISNULL(CTB_EXP_MOV.CD_CNT_DEBITO, '') AS CD_CNT_DEBITO, "
    "CTB_EXP_MOV.DT_MOV, "
    "REPLACE(REPLACE(REPLACE(ISNULL(CTB_EXP_MOV.HIST, ''), CHAR(9), ' '), CHAR(10), ' '), CHAR(13), ' ') AS HIST, "
    "ISNULL(CTB_EXP_MOV.VLR_LANC, 0) AS VLR_LANC, CTB_EXP_MOV.TP_TRANSA, CTB_EXP_MOV.DS_CENTRO_CUSTO, "
    "CTB_EXP_MOV.CNT_CENTRO_CUSTO, CTB_EXP_MOV.VLR_CENTRO_CUSTO, CTB_EXP_MOV.RATEIO_CENTRO_CUSTO, "
    "CTB_EXP_MOV.ORIG_CONTA, CTB_EXP_MOV.COD_CONTA, CTB_EXP_MOV.NM_PROCEDURE, CTB_EXP_MOV.CD_FILIAL_EXPORT, "
    "ISNULL(CTB_EXP_MOV.CD_FILIAL_CONTAB, 0) AS CD_FILIAL_CONTAB, CTB_EXP_MOV.CD_MOVIMENTO, "
    "CTB_EXP_MOV.CD_GRP_ECON, CTB_EXP_MOV.FILIAL_MTZ_GRP_ECON, "
    "CASE WHEN ISNULL(CTB_EXP_MOV.NR_DOC, '') <> '' THEN CTB_EXP_MOV.NR_DOC ELSE ISNULL(CONVERT(VARCHAR(50), CTB_EXP_MOV.CD_BC_LANC), '') END AS NR_DOC, "
    "CTB_EXP_MOV.RATEIO_CENTRO_CUSTO, CTB_EXP_MOV.NR_DP, CTB_EXP_MOV.ANO, CTB_EXP_MOV.CD_BC_LANC, "
    "CTB_EXP_MOV.DT_GERACAO, ISNULL(CTB_EXP_MOV.CD_CENTRO_CTB_REDU, 0) AS CD_CENTRO_CTB_REDU, "
    "ISNULL(CTB_EXP_MOV.COD_INTERNO, 0) AS COD_INTERNO, ISNULL(CTB_EXP_MOV.LOTE, 0) AS LOTE, "
    "CASE WHEN ISNULL(RAT.QTRATEIO, 0) > 1 AND ISNULL(PARC.QT_PARC, 0) > 1 THEN 1 ELSE 0 END AS TIT_PARCELADO, "
    "ISNULL(CTB_EXP_MOV.TIPO_LANCTO, '') AS TIPO_LANCTO, ISNULL(CTB_EXP_MOV.CD_EVENTO, 0) AS CD_EVENTO");

// The group condition sits in the join's ON clause. Both OUTER APPLY lookups match the title
// number from its third character on, and the installment lookup also matches by year. Every
// movement row therefore stays, and ISNULL turns a missing count into 0.
const QString kFromGroup3 = QStringLiteral(
    " FROM CTB_EXP_MOV INNER JOIN PRC_FILIAL ON CTB_EXP_MOV.CD_EMP = PRC_FILIAL.CD_EMP"
    " AND CTB_EXP_MOV.CD_FILIAL = PRC_FILIAL.CD_FILIAL"
    " INNER JOIN PRC_GRP_ECON_PRC_FILIAL ON PRC_FILIAL.CD_EMP = PRC_GRP_ECON_PRC_FILIAL.CD_EMP"
    " AND PRC_FILIAL.CD_FILIAL = PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = 3"
    " OUTER APPLY (SELECT COUNT(1) AS QTRATEIO FROM PG_DESP_RAT_PG_CRED WHERE PG_DESP_RAT_PG_CRED.NR_DP = "
    "SUBSTRING(CAST(CTB_EXP_MOV.NR_DP AS VARCHAR(30)), 3, LEN(CTB_EXP_MOV.NR_DP))"
    " AND PG_DESP_RAT_PG_CRED.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL AND PG_DESP_RAT_PG_CRED.CD_EMP = CTB_EXP_MOV.CD_EMP) RAT"
    " OUTER APPLY (SELECT MAX(PARC.QT_PARC) AS QT_PARC FROM V_PG_CRED_NR_PARC PARC WHERE PARC.CD_EMP = CTB_EXP_MOV.CD_EMP"
    " AND PARC.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL AND SUBSTRING(CAST(CTB_EXP_MOV.NR_DP AS VARCHAR(30)), 3, LEN(CTB_EXP_MOV.NR_DP))"
    " = PARC.NR_DP AND CTB_EXP_MOV.ANO = PARC.ANO) PARC");

// The leading and doubled blanks are part of the expected text. VLR_LANC > 0 leaves out zero and
// negative values.
const QString kWhere = QStringLiteral(
    "  WHERE CD_FILIAL_EXPORT IN (1,2,3)  AND CD_MOVIMENTO IN (2,4)  AND DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'"
    "  AND VLR_LANC > 0  ");

// Ordering by kind, entry, company, branch and transaction type puts both sides of an entry next
// to each other.
const QString kOrder = QStringLiteral(
    "  ORDER BY  CD_MOVIMENTO  ,CD_LANC  ,CTB_EXP_MOV.CD_EMP ,CTB_EXP_MOV.CD_FILIAL ,CTB_EXP_MOV.TP_TRANSA ");

TEST(PesquisarLancamentos, WholeStatementWithoutFilter)
{
    const SearchStatement st = buildSearchStatement(march(), FilterBoxes{});
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(st.text, kSelect + kFromGroup3 + kWhere + kOrder);
    // The select list must be as long as SearchField, since rows are read by SearchField index.
    EXPECT_EQ(searchSelectExpressions().size(), SearchField::Count);
}

TEST(PesquisarLancamentos, FilterGoesBetweenPositiveValueAndOrder)
{
    struct Case {
        const char *name;
        FilterBoxes boxes;
        QString filter;
    };
    // The boxes hold a mode, two values, a title and a document. Mode 0 reads the value in
    // Brazilian format ('1.234,50' becomes 1234.5), compares the title unquoted and doubles the
    // document's quote. Mode 4 gives only a value range, and nothing without a final value. Mode 5
    // adds no condition.
    const QList<Case> cases = {
        {"Igual value title document", {0, "1.234,50", "", "1234", "NF'1"},
         "  AND CTB_EXP_MOV.VLR_LANC =  1234.5  AND NR_DP = 1234  AND NR_DOC = 'NF''1'"},
        {"Entre range", {4, "10", "20,5", "1", "d"}, "  AND CTB_EXP_MOV.VLR_LANC BETWEEN  10 AND  20.5"},
        {"Entre without final", {4, "10", "", "", ""}, ""},
        {"Nao definido", {5, "10", "20", "1", "d"}, ""},
    };
    for (const Case &c : cases) {
        const SearchStatement st = buildSearchStatement(march(), c.boxes);
        ASSERT_TRUE(st.ok()) << c.name;
        EXPECT_EQ(st.text, kSelect + kFromGroup3 + kWhere + c.filter + kOrder) << c.name;
    }
}

TEST(PesquisarLancamentos, GroupJoinRestrictedOnlyForAChosenGroup)
{
    // The group condition must sit inside the join, right before the first OUTER APPLY.
    const QString restricted = QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = 12 OUTER APPLY");
    EXPECT_TRUE(searchFromClause(12).contains(restricted));
    // Group 0 means no group chosen: the join keeps every link of a branch, so a branch in two
    // groups yields its rows twice.
    EXPECT_FALSE(searchFromClause(0).contains(QStringLiteral("CD_GRP_ECON =")));
    EXPECT_EQ(searchFromClause(3), kFromGroup3);
}

TEST(PesquisarLancamentos, RefusedFilterBuildsNoStatement)
{
    // A title that is not a plain number makes the builder refuse. It produces no text, so there
    // is nothing to run.
    const SearchStatement st = buildSearchStatement(march(), {0, "", "", "1 OR 1=1", ""});
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.problem, FilterProblem::CtrDupl);
    EXPECT_TRUE(st.text.isEmpty());
}

TEST(PesquisarLancamentos, ChecksBeforeTheSearch)
{
    SearchSelection s = march();
    EXPECT_TRUE(searchSelectionMessage(s).isEmpty());
    s.movimentos.clear();
    EXPECT_EQ(searchSelectionMessage(s), QStringLiteral("Escolha uma movimentacao para iniciar a pesquisa"));
    s.filiais.clear();
    // With both lists empty the branch message is returned, so branches are checked before kinds.
    EXPECT_EQ(searchSelectionMessage(s), QStringLiteral("Informe no minimo uma filial."));
}

TEST(MontaListaSelecionados, CodesJoined)
{
    EXPECT_EQ(joinCodes({3, 7, 12}, false), QStringLiteral("3,7,12"));
    EXPECT_EQ(joinCodes({3, 7, 12}, true), QStringLiteral("(3,7,12)"));
    // An empty list yields an empty string even when parentheses are asked for.
    EXPECT_EQ(joinCodes({}, true), QString());
}

} // namespace
