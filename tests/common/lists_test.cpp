/*
 * Tests the list, combo and grid loading helpers in two layers. The first layer covers ListBox
 * selection behaviour and the SQL text builders, which write the shared globals gStrTabelas,
 * gStrCriterio and gStrOrdem as well as returning their parts. The second layer loads real rows
 * from a SQLite suite database that a fixture builds per test. That fixture creates the schema,
 * inserts companies, groups, branches, user links and users, writes an INI naming the database
 * file, and only then creates gConexao. Results are read back through small helpers that collect
 * each entry's text and code in list order.
 */
#include "common/error_road.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/widgets/lists.h"
#include "platform/text/win1252.h"
#include "suite/suite_schema.h"
#include "test_support.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Collects every entry text in list order so a whole load can be compared in one expectation.
QStringList texts(const ListBox &list)
{
    QStringList out;
    for (int i = 0; i < list.listCount(); ++i)
        out << list.entryText(i);
    return out;
}

// Collects the item data code of each entry in list order; checking it next to texts catches a
// load that pairs the right text with the wrong code.
QList<qint32> codes(const ListBox &list)
{
    QList<qint32> out;
    for (int i = 0; i < list.listCount(); ++i)
        out << list.itemData(i);
    return out;
}

// Adds one entry per value, with the number as text and the value as item data; {3,5} gives
// entries "3" and "5" coded 3 and 5. Depends on addEntry returning the new entry's index, and
// returns the same list.
ListBox &listWithCodes(ListBox &list, const QList<qint32> &values)
{
    for (qint32 v : values)
        list.setItemData(list.addEntry(QString::number(v)), v);
    return list;
}
} // namespace

// ---- lists without a database ----------------------------------------------------------------

TEST(MontaListaSelecionados, JoinsSelectedCodesInListOrder)
{
    ListBox list;
    listWithCodes(list, {3, 5, 7, 12});
    // With nothing selected, both forms are an empty string, so the parentheses appear only around
    // a non-empty list.
    EXPECT_EQ(MontaListaSelecionados(list, false), QString());
    EXPECT_EQ(MontaListaSelecionados(list, true), QString());
    list.setSelected(0, true);
    list.setSelected(2, true);
    list.setSelected(3, true);
    // The flag chooses the bare comma list (true) or the parenthesised form (false); codes follow
    // list position, not selection order.
    EXPECT_EQ(MontaListaSelecionados(list, true), QStringLiteral("3,7,12"));
    EXPECT_EQ(MontaListaSelecionados(list, false), QStringLiteral("(3,7,12)"));

    // A Standard-style list behaves the same, and leaving out the flag gives the parenthesised
    // form.
    ListBox standard(nullptr, ListBox::Style::Standard);
    listWithCodes(standard, {4, 9});
    standard.setSelected(1, true);
    EXPECT_EQ(MontaListaSelecionados(standard), QStringLiteral("(9)"));
}

TEST(CarregaListaArray, LoadsEveryRowWithTextAOneRowTableToo)
{
    ListBox list;
    // A table with a single row is still loaded, and the true flag selects the loaded entry.
    CarregaListaArray(list, {{QStringLiteral("Único"), QStringLiteral("4")}}, true);
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("Único")});
    EXPECT_EQ(codes(list), QList<qint32>{4});
    EXPECT_TRUE(list.selected(0));

    // Rows whose text is only spaces are skipped, and a row with an empty code is kept with code
    // 0.
    CarregaListaArray(list, {{QStringLiteral("Venda"), QStringLiteral("1")},
                             {QStringLiteral("   "), QStringLiteral("2")},
                             {QStringLiteral("Sem código"), QString()},
                             {QStringLiteral("Compra"), QStringLiteral("3")}},
                      false);
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("Venda"), QStringLiteral("Sem código"), QStringLiteral("Compra")}));
    EXPECT_EQ(codes(list), (QList<qint32>{1, 0, 3}));
    EXPECT_FALSE(list.selected(0));

    // Loading an empty table clears whatever the previous load left.
    CarregaListaArray(list, {}, true);
    EXPECT_EQ(list.listCount(), 0);
}

TEST(MarcaTodosLista, SelectsEveryItemAndClicksTheFirst)
{
    ListBox list;
    listWithCodes(list, {1, 2, 3});
    // Counts listClicked emissions, because marking everything must also make the first entry
    // current.
    QSignalSpy clicks(&list, &ListBox::listClicked);
    MarcaTodosLista(list, true);
    EXPECT_EQ(MontaListaSelecionados(list, true), QStringLiteral("1,2,3"));
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(clicks.count(), 1);
    // Passing false clears every selection; the comma list comes back empty.
    MarcaTodosLista(list, false);
    EXPECT_EQ(MontaListaSelecionados(list, true), QString());

    // On an empty list nothing can become current, so the index stays -1.
    ListBox empty;
    MarcaTodosLista(empty, true);
    EXPECT_EQ(empty.listIndex(), -1);
}

TEST(DesmarcaOutrosItensLista, KeepsOnlyItemsSharingTheCodeOfTheGivenItem)
{
    ListBox list;
    listWithCodes(list, {10, 20, 30, 30});
    list.setSelected(0, true);
    list.setSelected(2, true);
    list.setSelected(3, true);
    // Item 2 has code 30; every item with that code, including item 3, stays selected, and all
    // others are cleared.
    DesmarcaOutrosItensLista(list, 2);
    EXPECT_FALSE(list.selected(0));
    EXPECT_FALSE(list.selected(1));
    EXPECT_TRUE(list.selected(2));
    EXPECT_TRUE(list.selected(3));
}

TEST(ListBox, ACurrentItemSetFromCodeRunsTheClickButSelectionChangesDoNot)
{
    ListBox list;
    listWithCodes(list, {1, 2});
    QSignalSpy clicks(&list, &ListBox::listClicked);
    // Changing selection alone emits no click.
    list.setSelected(1, true);
    EXPECT_EQ(clicks.count(), 0);
    // Setting the current index from code emits exactly one click, as a user click would.
    list.setListIndex(1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(list.selected(1));
    EXPECT_FALSE(list.selected(0));
    // Clearing the list emits nothing, so the count stays at 1.
    list.clearList();
    EXPECT_EQ(clicks.count(), 1);
}

// ---- statement texts -------------------------------------------------------------------------

TEST(CarregaListaSQL, StatementText)
{
    // A false last argument adds DISTINCT, and every statement is capped with "top 32767".
    EXPECT_EQ(listaSqlText(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X=1"),
                           QStringLiteral("A"), false),
              QStringLiteral("Select DISTINCT top 32767 A,B From T Where X=1 Order By A"));
    // True drops DISTINCT but leaves its space, giving two spaces; an empty second field,
    // condition or order drops that part entirely.
    EXPECT_EQ(listaSqlText(QStringLiteral("T"), QStringLiteral("A"), QString(), QString(), QString(), true),
              QStringLiteral("Select  top 32767 A From T"));
    // Emptiness is the length: a blank condition is still written.
    EXPECT_EQ(listaSqlText(QStringLiteral("T"), QStringLiteral("A"), QString(), QStringLiteral(" "), QString(), false),
              QStringLiteral("Select DISTINCT top 32767 A From T Where  "));
}

TEST(CarregaGruposEconomicos, StatementParts)
{
    // In user mode the group table is joined to the user link, filtered on user 7 and active
    // status, and the extra condition is appended after it.
    montaSqlGruposEconomicos(7, QStringLiteral("AND PRC_GRP_ECON.CD_GRP_ECON <> 3"), false);
    EXPECT_EQ(gStrTabelas, QStringLiteral("PRC_GRP_ECON,GLB_USU_PRC_GRP_ECON "));
    EXPECT_EQ(gStrCriterio, QStringLiteral("GLB_USU_PRC_GRP_ECON.CD_GRP_ECON = PRC_GRP_ECON.CD_GRP_ECON  AND "
                                           "GLB_USU_PRC_GRP_ECON.CD_USU = 7 AND PRC_GRP_ECON.STS_GRP_ECON = 0 "
                                           "AND PRC_GRP_ECON.CD_GRP_ECON <> 3"));
    EXPECT_EQ(gStrOrdem, QStringLiteral(" NM_GRP_ECON"));
    // With the last flag true, only active groups are listed, the user join is gone and the extra
    // condition is ignored.
    montaSqlGruposEconomicos(7, QStringLiteral("ignored"), true);
    EXPECT_EQ(gStrTabelas, QStringLiteral(" PRC_GRP_ECON "));
    EXPECT_EQ(gStrCriterio, QStringLiteral(" PRC_GRP_ECON.STS_GRP_ECON = 0"));
}

namespace {
// The user-branch join expected in most cases; the 1 and 7 come from gCdEmp and gCdUsuario set in
// SetUp.
const QString kUser = QStringLiteral(" GLB_USU_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND GLB_USU_FILIAL.CD_FILIAL = "
                                     "PRC_FILIAL.CD_FILIAL AND GLB_USU_FILIAL.CD_EMP =1 AND GLB_USU_FILIAL.CD_USU =7");
// Join expected whenever a single group or a group list is filtered.
const QString kGroupJoin = QStringLiteral(
    "PRC_FILIAL.CD_EMP = PRC_GRP_ECON_PRC_FILIAL.CD_EMP  AND PRC_FILIAL.CD_FILIAL = PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL "
    " AND GLB_USU_FILIAL.CD_USU = GLB_USU_PRC_GRP_ECON.CD_USU AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = "
    "GLB_USU_PRC_GRP_ECON.CD_GRP_ECON");
// Active-branch filter that ends the condition unless inactive branches are included.
const QString kActive = QStringLiteral(" AND PRC_FILIAL.STS_FILIAL=0");

// One parameterised case: name becomes the test suffix, set adjusts the filters, and the two
// strings are the expected tables and condition.
struct BranchSqlCase {
    const char *name;
    std::function<void(FiltrosListaFiliais &)> set;
    QString tabelas;
    QString criterio;
};

class ListaFiliaisSql : public ::testing::TestWithParam<BranchSqlCase> {
protected:
    // The expected strings embed company 1 and user 7, so globals are reset and these two set
    // before each case.
    void SetUp() override
    {
        resetGlobals();
        gCdEmp = 1;
        gCdUsuario = 7;
    }
    // Resetting again keeps later tests from seeing this company and user.
    void TearDown() override { resetGlobals(); }
};
} // namespace

TEST_P(ListaFiliaisSql, TablesAndCondition)
{
    FiltrosListaFiliais f;
    GetParam().set(f);
    const SqlListaFiliais sql = montaSqlListaFiliais(f);
    EXPECT_EQ(sql.tabelas, GetParam().tabelas);
    EXPECT_EQ(sql.criterio, GetParam().criterio);
    // The builder also writes the globals, which must mirror its return value.
    EXPECT_EQ(gStrTabelas, sql.tabelas);
    EXPECT_EQ(gStrCriterio, sql.criterio);
    EXPECT_EQ(gStrOrdem, QStringLiteral(" PRC_FILIAL.ORDEM_LST_FILIAL"));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ListaFiliaisSql,
    ::testing::Values(
        BranchSqlCase{"NoFilter", [](FiltrosListaFiliais &) {}, QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL "), kUser + kActive},
        BranchSqlCase{"Group", [](FiltrosListaFiliais &f) { f.cdGrpEcon = 5; },
                      QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, PRC_GRP_ECON_PRC_FILIAL, GLB_USU_PRC_GRP_ECON "),
                      kGroupJoin + QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = 5 AND ") + kUser + kActive},
        BranchSqlCase{"GroupList", [](FiltrosListaFiliais &f) { f.listaGrpEcon = QStringLiteral("1,5"); },
                      QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, PRC_GRP_ECON_PRC_FILIAL, GLB_USU_PRC_GRP_ECON "),
                      kGroupJoin + QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON IN ( 1,5) AND ") + kUser + kActive},
        BranchSqlCase{"Banner", [](FiltrosListaFiliais &f) { f.cdBandeira = 3; },
                      QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, PRC_BANDEIRA_PRC_FILIAL "),
                      QStringLiteral("PRC_FILIAL.CD_EMP = PRC_BANDEIRA_PRC_FILIAL.CD_EMP  AND PRC_FILIAL.CD_FILIAL = "
                                     "PRC_BANDEIRA_PRC_FILIAL.CD_FILIAL  AND PRC_BANDEIRA_PRC_FILIAL.CD_BANDEIRA= 3 AND ")
                          + kUser + kActive},
        BranchSqlCase{"BannerListReplacesGroup",
                      [](FiltrosListaFiliais &f) {
                          // When a group and a banner list are both set, the banner tables and
                          // condition replace the group ones entirely.
                          f.cdGrpEcon = 5;
                          f.listaBandeiras = QStringLiteral("2,3");
                      },
                      QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, PRC_BANDEIRA_PRC_FILIAL "),
                      QStringLiteral("PRC_FILIAL.CD_EMP = PRC_BANDEIRA_PRC_FILIAL.CD_EMP  AND PRC_FILIAL.CD_FILIAL = "
                                     "PRC_BANDEIRA_PRC_FILIAL.CD_FILIAL  AND PRC_BANDEIRA_PRC_FILIAL.CD_BANDEIRA IN ( 2,3) AND ")
                          + kUser + kActive},
        BranchSqlCase{"HubRegionsAndFlags",
                      [](FiltrosListaFiliais &f) {
                          // Here -1 for polo adds FILIAL_POLO=1, -1 for operadorLog gives
                          // FLAG_OPERADOR_LOG=0, and -1 for incluiInativas drops kActive. The
                          // filters follow kUser, and the table list has its own spacing without a
                          // trailing space.
                          f.polo = -1;
                          f.listaRegiaoFiscal = QStringLiteral("4");
                          f.listaRegiaoFilial = QStringLiteral("8,9");
                          f.operadorLog = -1;
                          f.analiseDre = 1;
                          f.incluiInativas = -1;
                          f.condicaoExtra = QStringLiteral("AND PRC_FILIAL.CD_FILIAL <> 7");
                      },
                      QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL , TELE_PRC_FILIAL, PRC_REGIAO_FISCAL_PRC_FILIAL, "
                                     "PRC_REGIAO_FILIAL_PRC_FILIAL"),
                      kUser
                          + QStringLiteral(" AND TELE_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND TELE_PRC_FILIAL.CD_FILIAL = "
                                           "PRC_FILIAL.CD_FILIAL AND TELE_PRC_FILIAL.FILIAL_POLO=1"
                                           " AND PRC_REGIAO_FISCAL_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND "
                                           "PRC_REGIAO_FISCAL_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL AND "
                                           "PRC_REGIAO_FISCAL_PRC_FILIAL.CD_REGIAO_FISCAL IN (4)"
                                           " AND PRC_REGIAO_FILIAL_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND "
                                           "PRC_REGIAO_FILIAL_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL AND "
                                           "PRC_REGIAO_FILIAL_PRC_FILIAL.CD_REGIAO_FILIAL IN (8,9)"
                                           " AND PRC_FILIAL.FLAG_OPERADOR_LOG=0 AND PRC_FILIAL.FLAG_ANALISE_DRE = 1 "
                                           "AND PRC_FILIAL.CD_FILIAL <> 7")},
        BranchSqlCase{"DepotAndPriceGroup",
                      [](FiltrosListaFiliais &f) {
                          // The depot branch and depot centre each add their own
                          // V_PRC_FILIAL_DEPOSITO join, while the table appears once; the price
                          // group condition sits between them.
                          f.cdFilialDepo = 2;
                          f.cdCtrDepo = 6;
                          f.listaGrpPreco = QStringLiteral("11");
                      },
                      QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, V_PRC_FILIAL_DEPOSITO, EST_PRECIFICACAO_GRP_PRECO_FILIAL"),
                      kUser + kActive
                          + QStringLiteral(" AND PRC_FILIAL.CD_EMP = V_PRC_FILIAL_DEPOSITO.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
                                           "V_PRC_FILIAL_DEPOSITO.CD_FILIAL AND CD_FILIAL_DEPO = 2"
                                           " AND EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND "
                                           "EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL AND "
                                           "EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_GRUPO IN (11)"
                                           " AND PRC_FILIAL.CD_EMP = V_PRC_FILIAL_DEPOSITO.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
                                           "V_PRC_FILIAL_DEPOSITO.CD_FILIAL AND CD_CTR_DEPO = 6")},
        BranchSqlCase{"ElectronicOrders", [](FiltrosListaFiliais &f) { f.listaPedEletr = QStringLiteral("1,2"); },
                      QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL "),
                      QStringLiteral("PRC_FILIAL.CD_EMP = PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_EMP  AND "
                                     "PRC_FILIAL.CD_FILIAL = PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_FILIAL  AND "
                                     "PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_CTR IN ( 1,2) AND ")
                          + kUser + kActive},
        BranchSqlCase{"AllBranchesOnlyKeepKindOne",
                      [](FiltrosListaFiliais &f) {
                          // todas = -1 drops the user join, the group filter, the active filter
                          // and the operator flag, leaving only the kind-1 condition on
                          // PRC_FILIAL.
                          f.todas = -1;
                          f.especie1 = -1;
                          f.cdGrpEcon = 5;
                          f.operadorLog = -1;
                      },
                      QStringLiteral("PRC_FILIAL"), QStringLiteral(" PRC_FILIAL.ESPECIE_FILIAL = 1")},
        BranchSqlCase{"KindOne", [](FiltrosListaFiliais &f) { f.especie1 = 1; }, QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL "),
                      kUser + kActive + QStringLiteral(" AND  PRC_FILIAL.ESPECIE_FILIAL = 1")}),
    [](const ::testing::TestParamInfo<BranchSqlCase> &info) { return std::string(info.param.name); });

TEST(CarregaComboFiliais, StatementParts)
{
    // Not a fixture, so globals are reset by hand and again at the end.
    resetGlobals();
    gCdEmp = 1;
    gCdUsuario = 7;
    const QString joins = QStringLiteral(
        "GLB_USU_FILIAL u  INNER JOIN PRC_FILIAL f ON   U.CD_EMP = F.CD_EMP AND   U.CD_FILIAL = F.CD_FILIAL  INNER JOIN "
        "PRC_GRP_ECON_PRC_FILIAL e ON F.CD_FILIAL = E.CD_FILIAL INNER JOIN GLB_USU_PRC_GRP_ECON  ge ON E.CD_GRP_ECON = "
        "GE.CD_GRP_ECON");
    const QString user = QStringLiteral("  U.CD_USU = GE.CD_USU AND U.CD_EMP =1 AND U.CD_USU =7 AND F.STS_FILIAL=0");

    // Base shape: branches joined through the user's groups, user 7 of company 1, active branches
    // only, ordered by list order.
    SqlComboFiliais sql = montaSqlComboFiliais(-1, -1, 0, -1, -1, QString(), 0);
    EXPECT_EQ(sql.tabelas, joins);
    EXPECT_EQ(sql.criterio, user);
    EXPECT_EQ(gStrOrdem, QStringLiteral(" F.ORDEM_LST_FILIAL"));

    // First argument 1 adds FILIAL_MTZ =1, second argument 0 gives FLAG_OPERADOR_LOG =1, fourth
    // argument 2 adds FILIAL_MTZ_GRP_ECON =2, and the sixth is appended last.
    sql = montaSqlComboFiliais(1, 0, 0, 2, -1, QStringLiteral("AND F.CD_FILIAL <> 3"), 0);
    EXPECT_EQ(sql.criterio, user + QStringLiteral(" AND F.FILIAL_MTZ =1 AND F.FLAG_OPERADOR_LOG =1 AND "
                                                  "F.FILIAL_MTZ_GRP_ECON =2  AND F.CD_FILIAL <> 3"));
    // Fifth argument 0 limits the kinds to 0 and 1.
    sql = montaSqlComboFiliais(-1, -1, 0, -1, 0, QString(), 0);
    EXPECT_EQ(sql.criterio, user + QStringLiteral(" AND ESPECIE_FILIAL IN( 0,1 )"));
    // With the third and last arguments -1, the joins and user filter vanish, leaving a bare table
    // and the kind-1 condition.
    sql = montaSqlComboFiliais(-1, -1, -1, -1, -1, QString(), -1);
    EXPECT_EQ(sql.tabelas, QStringLiteral(" PRC_FILIAL F "));
    EXPECT_EQ(sql.criterio, QStringLiteral("ESPECIE_FILIAL = 1"));
    resetGlobals();
}

// ---- on the suite database (SQLite) ------------------------------------------------------------

namespace {
class ListsOnSuite : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = env.root() + QStringLiteral("/suite.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lists-setup"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(createSuiteSchema(db, SuiteDialect::Sqlite, &error)) << error.toStdString();
            QSqlQuery q(db);
            // Group 3 is inactive but linked to user 7, branch 9 is inactive, branch 12 belongs
            // only to user 8, company 2's branch 3 is linked to user 7, and branch 7 sits in
            // groups 5 and 1. The tests below rely on these shapes.
            const char *rows[] = {
                "INSERT INTO PRC_EMP (CD_EMP, NM_FANT) VALUES (1, 'Rede')",
                "INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON, STS_GRP_ECON) VALUES "
                "(1, 'GRUPO NORTE', 0), (2, 'grupo sul', 0), (3, 'GRUPO INATIVO', 1), (5, 'GRUPO CINCO', 0)",
                "INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (7, 1), (7, 5), (7, 3)",
                "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, NM_FANT, NM_FILIAL_LISTA, ORDEM_LST_FILIAL, TEL, "
                "END_FILILAL, CGC, STS_FILIAL, ESPECIE_FILIAL, FLAG_OPERADOR_LOG, FLAG_ANALISE_DRE) VALUES "
                "(1, 1, 'MATRIZ LTDA', 'Loja Matriz', NULL, 3, '1133334444', 'RUA A, 1', '12345678000190', 0, 1, 0, 1),"
                "(1, 7, 'LOJA CENTRO', 'Centro', '  loja centro ', 1, NULL, 'RUA B', '123456', 0, 0, 1, 0),"
                "(1, 9, 'LOJA FECHADA', 'Fechada', NULL, 2, NULL, NULL, NULL, 1, 0, 0, 0),"
                "(1, 12, 'LOJA SUL', 'Sul', 'Loja Sul', 4, NULL, NULL, NULL, 0, 0, 0, 0),"
                "(2, 3, 'OUTRA', 'Outra', NULL, 0, NULL, NULL, NULL, 0, 0, 0, 0)",
                "INSERT INTO GLB_USU_FILIAL VALUES (1, 1, 7), (1, 7, 7), (1, 9, 7), (2, 3, 7), (1, 12, 8)",
                "INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 1, 5), (1, 7, 5), (1, 9, 5), (1, 12, 5), (1, 7, 1)",
                "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (7, '  Maria da Silva  '), "
                "(8, 'Nome Com Trinta Caracteres Ok'), (9, NULL)",
            };
            // Each insert must succeed; a failure reports the statement and the driver error.
            for (const char *sql : rows)
                ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lists-setup"));
        QFile ini(env.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The INI is written in Windows-1252 with CRLF line ends and names the SQLite file built
        // above.
        ini.write(Win1252::encode(QStringLiteral("[Banco de Dados]\r\nNome=SQLITE\r\nServidor=localhost\r\n"
                                                 "Arquivo Dados=%1\r\nConexao=0\r\nAutentica Windows=0\r\n")
                                      .arg(path)));
        ini.close();
        // Created only after the INI naming the SQLite file has been written.
        gConexao = std::make_shared<DbConnection>();
        gCdEmp = 1;
        // Branch 1 is the current branch, which BuscaDadosFilial uses when it is given branch 0.
        gCdFilial = 1;
        gCdUsuario = 7;
    }

    TestEnvironment env;
    // Records message boxes so a test can assert that none was shown.
    ScriptedMessageBoxes boxes;
    QString path;
};
} // namespace

TEST_F(ListsOnSuite, GroupsOfTheUserOrAllActiveOnes)
{
    ListBox list;
    QSignalSpy clicks(&list, &ListBox::listClicked);
    CarregaGruposEconomicos(list, 7);
    // User 7 is linked to groups 1, 3 and 5, and inactive group 3 is dropped. Ordering by name
    // puts CINCO before NORTE.
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("GRUPO CINCO"), QStringLiteral("GRUPO NORTE")}));
    EXPECT_EQ(codes(list), (QList<qint32>{5, 1}));
    EXPECT_EQ(MontaListaSelecionados(list), QString());
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(clicks.count(), 1);
    // gSQL keeps the statement that was run, here the DISTINCT form.
    EXPECT_TRUE(gSQL.startsWith(QStringLiteral("Select DISTINCT top 32767 NM_GRP_ECON,PRC_GRP_ECON.CD_GRP_ECON From ")));

    // User 8 has no groups: the list is emptied and no further click is emitted.
    CarregaGruposEconomicos(list, 8);
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(clicks.count(), 1);

    // With both flags true, user 8 still gets every active group, all selected. Ordering on the
    // stored names puts lowercase "grupo sul" last (codes 5,1,2), and its text is shown
    // uppercased.
    CarregaGruposEconomicos(list, 8, true, QString(), true);
    EXPECT_EQ(codes(list), (QList<qint32>{5, 1, 2}));
    EXPECT_EQ(list.entryText(2), QStringLiteral("GRUPO SUL"));
    EXPECT_EQ(MontaListaSelecionados(list, true), QStringLiteral("5,1,2"));
}

TEST_F(ListsOnSuite, BranchesOfAGroupTheUserMayWorkWith)
{
    ListBox list;
    QSignalSpy clicks(&list, &ListBox::listClicked);
    CarregaListaFiliais(list, 5);
    // Group 5 holds branches 1, 7, 9 and 12; 12 is not user 7's and 9 is inactive. The list order
    // values (1 and 3) put branch 7 first, and the texts are uppercased company names.
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("LOJA CENTRO"), QStringLiteral("LOJA MATRIZ")}));
    EXPECT_EQ(codes(list), (QList<qint32>{7, 1}));
    EXPECT_EQ(clicks.count(), 1);

    // Group list "1" contains only branch 7, and the true flag selects it.
    CarregaListaFiliais(list, 0, true, QString(), 0, 0, 0, QStringLiteral("1"));
    EXPECT_EQ(codes(list), QList<qint32>{7});
    EXPECT_TRUE(list.selected(0));

    CarregaListaFiliais(list, 0, false, QStringLiteral("AND PRC_FILIAL.CD_FILIAL <> 7"));
    EXPECT_EQ(codes(list), QList<qint32>{1});

    // The last argument -1 includes inactive branch 9, which takes its list-order place between 7
    // and 1.
    CarregaListaFiliais(list, 0, false, QString(), 0, 0, 0, QString(), 0, QString(), 0, QString(), 0, 0, QString(),
                        0, QString(), QString(), 0, -1);
    EXPECT_EQ(codes(list), (QList<qint32>{7, 9, 1}));

    // Fifth argument -1 keeps only branch 1, the single row whose ESPECIE_FILIAL is 1.
    CarregaListaFiliais(list, 0, false, QString(), -1);
    EXPECT_EQ(codes(list), QList<qint32>{1});
}

TEST_F(ListsOnSuite, EveryBranchOfEveryCompanyAndTheTaxNumberText)
{
    ListBox list;
    // Fifth and sixth arguments -1 list every branch of every company, including inactive 9 and
    // user 8's branch 12. They are ordered by list order 0 to 4, and the text comes from the
    // uppercased trade name ("Fechada" becomes "FECHADA").
    CarregaListaFiliais(list, 5, false, QString(), -1, -1);
    EXPECT_EQ(codes(list), (QList<qint32>{3, 7, 9, 1, 12}));
    EXPECT_EQ(list.entryText(2), QStringLiteral("FECHADA"));

    // Sixth and seventh arguments -1 narrow the list to branch 1 alone.
    CarregaListaFiliais(list, 0, false, QString(), 0, -1, -1);
    EXPECT_EQ(codes(list), QList<qint32>{1});

    CarregaListaFiliais(list, 5, false, QString(), 0, 0, 0, QString(), 0, QString(), 0, QString(), 0, 0, QString(), 1);
    EXPECT_EQ(codes(list), (QList<qint32>{1, 7}));
    // With the sixteenth argument 1, the text is the code padded to four digits, " / ", and the
    // raw tax number, so branch 1 becomes "0001 / 12345678000190".
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("0001 / 12345678000190"), QStringLiteral("0007 / 123456")}));
}

TEST_F(ListsOnSuite, BranchDropDownAndDataCombo)
{
    DataCombo combo;
    combo.setListField(QStringLiteral("NM_FANT"));
    combo.setBoundColumn(QStringLiteral("CD_FILIAL"));
    CarregaComboFiliais(combo);
    ASSERT_EQ(combo.rowCount(), 3);   // branch 7 belongs to two of the user's groups
    EXPECT_EQ(combo.count(), 3);
    // The entry text is the list name with surrounding spaces trimmed ('  loja centro ' becomes
    // "loja centro"), not the NM_FANT list field.
    EXPECT_EQ(combo.itemText(0), QStringLiteral("loja centro"));
    EXPECT_EQ(combo.itemData(0).toInt(), 7);
    EXPECT_EQ(combo.itemData(2).toInt(), 1);
    // Loading selects no row, so the combo text stays empty.
    EXPECT_EQ(combo.text(), QString());

    // A query with no rows returns false, empties the combo and drops its row source.
    EXPECT_FALSE(CarregaDataCombo(combo, QStringLiteral("PRC_FILIAL"), QStringLiteral("NM_FANT, CD_FILIAL"),
                                  QStringLiteral("CD_FILIAL = 999"), QString(), -1));
    EXPECT_EQ(combo.count(), 0);
    EXPECT_FALSE(combo.hasRowSource());

    EXPECT_TRUE(CarregaDataCombo(combo, QStringLiteral("PRC_FILIAL"), QStringLiteral("NM_FANT, CD_FILIAL"),
                                 QStringLiteral("CD_EMP = 1"), QStringLiteral("ORDEM_LST_FILIAL"), -1));
    // With rows and a last argument of -1, the first row in ORDEM_LST_FILIAL order (branch 7,
    // order 1) becomes current.
    EXPECT_EQ(combo.text(), QStringLiteral("Centro"));
    EXPECT_EQ(combo.boundText().toInt(), 7);
}

TEST_F(ListsOnSuite, ColumnValueListFromAQueryOrARecordset)
{
    ArrayGridModel grid;
    grid.setColumns({QStringLiteral("Grupo")});
    ArrayGrid array;
    qint16 colunas = 0;
    // Two rows in one column; the value is then placed at array position (1,1), which the grid
    // shows as row 1, column 0.
    InicializaArrayGrid(grid, array, 2, colunas, 0);
    array.setValue(1, 1, 5);
    CarregaValoresColunaGrid(grid, 0, QStringLiteral("PRC_GRP_ECON"), QStringLiteral("STS_GRP_ECON = 0"),
                             QStringLiteral("CD_GRP_ECON"), QStringLiteral("NM_GRP_ECON"), true,
                             QStringLiteral("CD_GRP_ECON"));
    // Only the three active groups (1, 2, 5) enter the column's value list.
    EXPECT_EQ(grid.valueList(0).items.size(), 3);
    // The stored code 5 is displayed as its group name.
    EXPECT_EQ(grid.cellText(1, 0), QStringLiteral("GRUPO CINCO"));

    CarregaValoresColunaGrid(grid, 0, QStringLiteral("PRC_GRP_ECON"), QStringLiteral("CD_GRP_ECON = 99"),
                             QStringLiteral("CD_GRP_ECON"), QStringLiteral("NM_GRP_ECON"), true);
    // A query returning no rows leaves the previous value list of three in place.
    EXPECT_EQ(grid.valueList(0).items.size(), 3);

    Recordset empty;
    // An empty recordset passed in place of a query raises RunTimeError.
    EXPECT_THROW(CarregaValoresColunaGrid(grid, 0, QString(), QString(), QString(), QString(), true, QString(),
                                          QString(), &empty, -1, 0),
                 RunTimeError);
}

TEST_F(ListsOnSuite, BranchDisplayTexts)
{
    // The first argument picks the format: 5 gives the code padded to three digits and the company
    // name.
    EXPECT_EQ(BuscaDadosFilial(5, 7), QStringLiteral("007 - LOJA CENTRO"));
    // Format 0 appends the phone, and branch 7's NULL phone leaves nothing after "FONE: ".
    EXPECT_EQ(BuscaDadosFilial(0, 7), QStringLiteral("LOJA CENTRO - FONE: "));
    EXPECT_EQ(BuscaDadosFilial(0, 0), QStringLiteral("MATRIZ LTDA - FONE: 1133334444"));   // current branch
    EXPECT_EQ(BuscaDadosFilial(3, 1), QStringLiteral("MATRIZ LTDA"));
    // Format 7 pairs the trade name with the address; format 8 below formats the 14-digit tax
    // number with dots, a slash and a dash.
    EXPECT_EQ(BuscaDadosFilial(7, 1), QStringLiteral("Loja Matriz - RUA A, 1"));
    EXPECT_EQ(BuscaDadosFilial(8, 1), QStringLiteral("Loja Matriz - 12.345.678/0001-90"));
    EXPECT_EQ(BuscaDadosFilial(9, 1), QStringLiteral("MATRIZ LTDA - 12345678000190"));
    EXPECT_EQ(BuscaDadosFilial(10, 1), QStringLiteral("12345678000190"));
    EXPECT_EQ(BuscaDadosFilial(1, 1), QStringLiteral("Loja Matriz"));
    // With branch 0 and a prefix, the branch is found by tax-number prefix; "1234567800" matches
    // branch 1.
    EXPECT_EQ(BuscaDadosFilial(1, 0, QStringLiteral("1234567800")), QStringLiteral("Loja Matriz"));
    // An unknown branch gives an empty string rather than an error.
    EXPECT_EQ(BuscaDadosFilial(1, 44), QString());
    EXPECT_THROW(BuscaDadosFilial(10, 9), RunTimeError);   // a NULL tax number alone

    // A typed prefix stays a literal: the apostrophe finds nothing instead of breaking the query.
    EXPECT_EQ(BuscaDadosFilial(1, 0, QStringLiteral("1' OR '1'='1")), QString());
    // The quoted prefix produced no message box.
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Each apostrophe is doubled inside the LIKE literal.
    EXPECT_TRUE(gSQL.contains(QStringLiteral("LIKE '1'' OR ''1''=''1%'")));
}

TEST_F(ListsOnSuite, UserNames)
{
    // The lookup runs directly on the open connection.
    ListBox list;
    // Loading groups first leaves the connection open before the lookup.
    CarregaGruposEconomicos(list, 7);
    ASSERT_TRUE(gConexao->isOpen());
    // The stored name is returned with its surrounding spaces trimmed.
    EXPECT_EQ(BuscaNomeUsuario(7), QStringLiteral("Maria da Silva"));
    EXPECT_EQ(gSQL, QStringLiteral("SELECT GLB_USU.NM_USU FROM GLB_USU WHERE GLB_USU.CD_USU=7"));
    // Names are cut to 20 characters; "Nome Com Trinta Cara" is the first 20 of the stored 29.
    EXPECT_EQ(BuscaNomeUsuario(8), QStringLiteral("Nome Com Trinta Cara"));
    // A user with no row gives the fixed text "Não definido".
    EXPECT_EQ(BuscaNomeUsuario(404), QStringLiteral("Não definido"));
}
