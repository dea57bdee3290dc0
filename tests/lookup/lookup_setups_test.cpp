/*
 * Tests the request builders for the four searches and sapCodeSearchOn, without any database. Each
 * builder returns a SearchRequest whose texts the dialog uses as they are: the criteria table of
 * offered fields, caption, header layout, select list, FROM text, base condition, return columns
 * and mode. The expected strings therefore fix the exact SQL fragments each search sends.
 */
#include "lookup/lookup_setups.h"

#include <gtest/gtest.h>

namespace {

// Flattens each criteria row into "caption=field operator", skipping rows whose caption is blank
// after trimming. A table can therefore hold more rows than it offers: the cost centre table has 3
// rows but 1 offered field. The caption is not trimmed in the output, so "CGC/CPF " keeps its
// blank.
QStringList offeredFields(const ValueTable &criteria)
{
    QStringList out;
    for (int r = 0; r < criteria.rows; ++r)
        if (!criteria.at(r, 0).toString().trimmed().isEmpty())
            out << criteria.at(r, 0).toString() + QLatin1Char('=') + criteria.at(r, 1).toString() + QLatin1Char(' ') +
                       criteria.at(r, 2).toString();
    return out;
}

const QString kClientFrom = QStringLiteral(
    "RC_CLI LEFT JOIN GLB_CID ON RC_CLI.CD_CID = GLB_CID.CD_CID"
    " LEFT OUTER JOIN (RC_CLI_CONV INNER JOIN RC_CLI_CONV_RC_CLI ON RC_CLI_CONV.CD_EMP = RC_CLI_CONV_RC_CLI.CD_EMP"
    " AND RC_CLI_CONV.CD_CONV = RC_CLI_CONV_RC_CLI.CD_CONV) ON RC_CLI.CD_EMP = RC_CLI_CONV_RC_CLI.CD_EMP"
    " AND RC_CLI.CD_CLI = RC_CLI_CONV_RC_CLI.CD_CLI"
    " LEFT OUTER JOIN RC_CLI_FIDELI_CARTAO_CONV ON RC_CLI_FIDELI_CARTAO_CONV.CD_EMP = RC_CLI_CONV_RC_CLI.CD_EMP"
    " AND RC_CLI_FIDELI_CARTAO_CONV.CD_CLI = RC_CLI_CONV_RC_CLI.CD_CLI"
    " AND RC_CLI_FIDELI_CARTAO_CONV.CD_CONV = RC_CLI_CONV_RC_CLI.CD_CONV"
    " LEFT OUTER JOIN V_RC_CLI_FIDELI_CARTAO ON RC_CLI.CD_CLI = V_RC_CLI_FIDELI_CARTAO.CD_CLI"
    " AND RC_CLI.CD_EMP = V_RC_CLI_FIDELI_CARTAO.CD_EMP");

TEST(SearchSetups, CostCentres)
{
    SearchRequest r = centroCustoRequest(0, 1);
    EXPECT_EQ(r.criteria.rows, 3);
    EXPECT_EQ(offeredFields(r.criteria), QStringList{QStringLiteral("Descrição do Centro=DS_CENTRO_CTB LIKE")});
    EXPECT_EQ(r.caption, QStringLiteral("Consulta do Centro de Custo"));
    // The header uses the layout syntax read by gridLayoutText and headerRowCells: an optional
    // alignment mark, the caption, and the width in parentheses.
    EXPECT_EQ(r.header, QStringLiteral(">Código(6),>Reduzido(4),<Número conta(20),< Descrição(45)"));
    EXPECT_EQ(r.campos, QStringLiteral("CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB"));
    EXPECT_EQ(r.tabelas, QStringLiteral("CTB_CENTRO_CUSTO"));
    EXPECT_EQ(r.criterio, QStringLiteral("CD_EMP=1"));
    EXPECT_EQ(r.col1, QStringLiteral("0"));
    EXPECT_TRUE(r.col2.isEmpty());
    EXPECT_EQ(r.tpCons, 0);
    // Mode 1 both narrows the list to centres that take entries and collects several.
    r = centroCustoRequest(1, 2);
    EXPECT_EQ(r.criterio, QStringLiteral("CD_EMP=2 AND CNT_LANCTO=1"));
    EXPECT_EQ(r.tpCons, 1);
}

TEST(SearchSetups, Clients)
{
    // With the fourth argument false there is no SAP field, so the sixth criteria row has a blank
    // caption and is not offered.
    SearchRequest r = clienteRequest(0, 0, QString(), false, 1);
    EXPECT_EQ(r.criteria.rows, 6);
    EXPECT_EQ(offeredFields(r.criteria),
              (QStringList{QStringLiteral("Nome razão social=RZ_CLI LIKE"), QStringLiteral("Nome fantasia=NM_FANT LIKE"),
                           QStringLiteral("CGC/CPF =CGC_CPF LIKE"),
                           QStringLiteral("Nr. Cartão=V_RC_CLI_FIDELI_CARTAO.NR_CARTAO LIKE"),
                           QStringLiteral("Código do Cliente=RC_CLI.CD_CLI LIKE")}));
    EXPECT_EQ(r.caption, QStringLiteral("Consulta de clientes"));
    EXPECT_EQ(r.header, QStringLiteral("> Código(10),< Nome(31),<Nr. Cartão(22),<Cód. Conv(10),<Convênio(40),"
                                       "<CGC/CPF(18),<Cidade(20)"));
    // The card column prefers the agreement's card and falls back to the card in the view, with
    // ISNULL turning a missing card into an empty text.
    EXPECT_EQ(r.campos, QStringLiteral(
                            "RC_CLI.CD_CLI,RC_CLI.RZ_CLI,CASE WHEN ISNULL(RC_CLI_FIDELI_CARTAO_CONV.NR_CARTAO, '') <> ''"
                            " THEN RC_CLI_FIDELI_CARTAO_CONV.NR_CARTAO ELSE ISNULL(V_RC_CLI_FIDELI_CARTAO.NR_CARTAO, '')"
                            " END AS NR_CARTAO,RC_CLI_CONV.CD_CONV,RC_CLI_CONV.DS_CONV,RC_CLI.CGC_CPF,GLB_CID.DS_CID"));
    EXPECT_EQ(r.tabelas, kClientFrom);
    EXPECT_EQ(r.criterio, QStringLiteral(" RC_CLI.CD_EMP = 1"));
    EXPECT_EQ(r.col2, QStringLiteral("3"));

    // Mode 1 changes the caption and tpCons. Origin RC_CLI_CONV_SIMP with the second argument 1
    // adds the NOT EXISTS over card administrators. SAP on adds the GLB_DEPARA join and the SAP
    // field.
    r = clienteRequest(1, 1, QStringLiteral("RC_CLI_CONV_SIMP"), true, 1);
    EXPECT_EQ(r.caption, QStringLiteral("Consulta de clientes conveniados"));
    EXPECT_TRUE(r.col2.isEmpty());
    EXPECT_EQ(r.tpCons, 1);
    EXPECT_EQ(offeredFields(r.criteria).value(5), QStringLiteral("Cód. Cliente SAP=D_P.FK_REG LIKE"));
    EXPECT_EQ(r.tabelas,
              kClientFrom + QStringLiteral(" LEFT JOIN GLB_DEPARA d_p ON RC_CLI.CD_CLI = d_p.PK_REG AND d_p.TP_REG = 'SAP_CLI'"));
    EXPECT_EQ(r.criterio,
              QStringLiteral(" RC_CLI.CD_EMP = 1 AND NOT EXISTS(SELECT CD_EMP FROM RC_ADM_CARTAO_RC_CLI WHERE"
                             " RC_CLI.CD_EMP = RC_ADM_CARTAO_RC_CLI.CD_EMP AND RC_CLI.CD_CLI = RC_ADM_CARTAO_RC_CLI.CD_CLI)"));

    // Only 1 leaves card administrators out; the origin compares letter for letter.
    r = clienteRequest(0, 2, QStringLiteral("rc_cli_conv_simp"), false, 1);
    // Second argument 2 with the origin in lower case adds no NOT EXISTS and keeps the mode 0
    // caption and col2.
    EXPECT_EQ(r.criterio, QStringLiteral(" RC_CLI.CD_EMP = 1"));
    EXPECT_EQ(r.caption, QStringLiteral("Consulta de clientes"));
    EXPECT_EQ(r.col2, QStringLiteral("3"));
}

// One kind of item: the test name, the kind passed as tipo, the expected caption and the text
// expected after the common condition.
struct ItemCase {
    const char *name;
    qint16 tipo;
    const char *caption;
    const char *condition;
};

class ExpenseItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ExpenseItems, CaptionAndCondition)
{
    const ItemCase &c = GetParam();
    const SearchRequest r = despesaReceitaRequest(0, c.tipo, 1);
    EXPECT_EQ(r.caption, QString::fromUtf8(c.caption));
    // Company, STS_CNT=0, LIB_BC='S' and TP=1 are always in the condition; only the kind clause
    // appended after them changes.
    EXPECT_EQ(r.criterio, QStringLiteral("GLB_DESP_REC.CD_EMP =1 AND GLB_DESP_REC.STS_CNT=0 AND GLB_DESP_REC.LIB_BC='S'"
                                         " AND GLB_DESP_REC.TP=1") +
                              QString::fromUtf8(c.condition));
    EXPECT_EQ(offeredFields(r.criteria),
              (QStringList{QStringLiteral("Descrição=GLB_DESP_REC.DS_DESP_REC LIKE"),
                           QStringLiteral("Código contabil=GLB_DESP_REC.Nr_Cnt LIKE"),
                           QStringLiteral("Histórico=GLB_DESP_REC.DS_HIST LIKE")}));
    EXPECT_EQ(r.header, QStringLiteral(">Código(8),<Nº Conta(14),<Histórico(60)"));
    EXPECT_EQ(r.campos, QStringLiteral("GLB_DESP_REC.CD_DESP_REC, GLB_DESP_REC.NR_CNT, GLB_DESP_REC.DS_HIST"));
    EXPECT_EQ(r.tabelas, QStringLiteral("GLB_DESP_REC"));
}

// Kind 1 gives revenues, 2 gives an empty caption with no kind clause so both kinds are listed,
// and 0 and 3 both give expenses.
const ItemCase kItemCases[] = {
    {"Revenues", 1, "Consulta receita", " AND TP_DESP_REC = 1"},
    {"BothUnderAnEmptyTitle", 2, "", ""},
    {"OtherValuesAreExpenses", 3, "Consulta despesa", " AND TP_DESP_REC = 0"},
    {"Expenses", 0, "Consulta despesa", " AND TP_DESP_REC = 0"},
};

// The case name becomes the gtest parameter name, so it must stay alphanumeric.
INSTANTIATE_TEST_SUITE_P(Kinds, ExpenseItems, ::testing::ValuesIn(kItemCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SearchSetups, Suppliers)
{
    SearchRequest r = fornecedorRequest(false, false, QString(), false, 1);
    EXPECT_EQ(r.criteria.rows, 4);
    EXPECT_EQ(offeredFields(r.criteria),
              (QStringList{QStringLiteral("Nome Razão Social=RZ_FORN LIKE"), QStringLiteral("Nome Fantasia=NM_FANT LIKE"),
                           QStringLiteral("CGC/CPF =CGC_CPF LIKE")}));
    EXPECT_EQ(r.caption, QStringLiteral("Consulta Fornecedores"));
    EXPECT_EQ(r.header, QStringLiteral("> Código(8),< Nome(35),<CGC/CPF(18),< Fantasia(35),Cidade(20),Status(10)"));
    EXPECT_EQ(r.campos, QStringLiteral("PG_FORN.CD_FORN,PG_FORN.RZ_FORN,PG_FORN.CGC_CPF,PG_FORN.NM_FANT,GLB_CID.DS_CID,"
                                       "CASE WHEN PG_FORN.STS_FORN =0 THEN 'ATIVO' ELSE 'INATIVO' END AS STS_FORN"));
    EXPECT_EQ(r.tabelas, QStringLiteral("GLB_CID INNER JOIN PG_FORN ON GLB_CID.CD_CID = PG_FORN.CD_CID"));
    // A null status counts as active in this filter.
    EXPECT_EQ(r.criterio, QStringLiteral("PG_FORN.CD_EMP=1 AND (PG_FORN.STS_FORN = 0 OR PG_FORN.STS_FORN IS NULL)"));
    EXPECT_EQ(r.tpCons, 0);

    // With both flags on, tpCons is 1, the status filter is gone and the extra text is appended to
    // the company condition. The SAP field and the join are added as for clients.
    r = fornecedorRequest(true, true, QStringLiteral(" AND PG_FORN.CD_TP_FORN = 2"), true, 1);
    EXPECT_EQ(r.tpCons, 1);
    EXPECT_EQ(r.criterio, QStringLiteral("PG_FORN.CD_EMP=1 AND PG_FORN.CD_TP_FORN = 2"));
    EXPECT_EQ(offeredFields(r.criteria).value(3), QStringLiteral("Cód. Forn. SAP=D_P.FK_REG LIKE"));
    EXPECT_EQ(r.tabelas, QStringLiteral("GLB_CID INNER JOIN PG_FORN ON GLB_CID.CD_CID = PG_FORN.CD_CID"
                                        " LEFT JOIN GLB_DEPARA d_p ON PG_FORN.CD_FORN = d_p.PK_REG AND d_p.TP_REG = 'SAP_FOR'"));
}

TEST(SearchSetups, SapSettingIsReadAsALeadingNumber)
{
    struct Case {
        const char *setting;
        bool on;
    };
    // Blanks before the number are skipped and text after it is ignored. Only a leading number
    // other than zero turns the search on, so "0", "00", "S" and the empty text turn it off.
    const Case cases[] = {{"1", true}, {"2 ", true}, {" 1X", true}, {"0", false}, {"", false}, {"S", false}, {"00", false}};
    for (const Case &c : cases)
        EXPECT_EQ(sapCodeSearchOn(QString::fromUtf8(c.setting)), c.on) << c.setting;
}

} // namespace
