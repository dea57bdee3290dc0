// The searches on PostgreSQL: the configured kind "POSTGRESQL" takes the point-of-sale road
// through "PDV_LJ01", registered to the test database.
#include "../lookup_road_cases.h"

#include "platform/core/run_time_error.h"

#include <QPushButton>

namespace {

// At the end of the whole run, drops the schema named after this process, and only when the
// PostgreSQL test server is available.
class DropSchemaAtEnd : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (PostgresTestServer::available())
            dropTestSchema(lookuptest::postgresSchema());
    }
};

// Registering at static initialisation puts the environment in place before any test runs; gtest
// owns the object, and the pointer is kept only so the call has somewhere to go.
const auto *const kDropSchema = ::testing::AddGlobalTestEnvironment(new DropSchemaAtEnd);

} // namespace

// Runs the shared bodies of lookup_road_cases.h on PostgreSQL, where the searches go through
// "PDV_LJ01".
INSTANTIATE_TEST_SUITE_P(Postgres, LookupOnSuite, ::testing::Values(TestBackend::Postgres), testBackendName);

class PointOfSaleRoad : public LookupOnSuite {};

// DISTINCT lists ordered by an expression outside the list: each of these fields fails on
// PostgreSQL as the statement was first written.
TEST_P(PointOfSaleRoad, FieldsOrderedOutsideTheDistinctListFindTheirRows)
{
    setSetting(QStringLiteral("GLB_PESQUISA_CODIGO_SAP"), QStringLiteral("1"));
    drive([] { PesquisaCliente(0, 0, QString()); },
          [&](GLB_CONSULTA &d) {
              // On PostgreSQL withRowLimit puts DISTINCT in front of the list instead of TOP.
              EXPECT_TRUE(d.state().Campos_Grid.startsWith(QStringLiteral(" DISTINCT RC_CLI.CD_CLI")));
              // Fields 1, 3 and 5 order by expressions outside the DISTINCT list, so each is sent
              // in the grouped form built by posStatement.
              search(d, 1, QStringLiteral("CARTAO VERDE"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("3")});
              search(d, 3, QStringLiteral("7001000000000001"));
              EXPECT_EQ(column(d, 0), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
              search(d, 5, QStringLiteral("SAP-C-0002"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("2")});
          });
    drive([] { PesquisaFornecedor(false, false, QString()); },
          [&](GLB_CONSULTA &d) {
              search(d, 3, QStringLiteral("SAP-F"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("1")});
          });
    drive([] { PesquisaDespesaReceita(0, 0); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("ENERGIA"));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("2")});
              EXPECT_EQ(column(d, 1), QStringList{QStringLiteral("4.1.01.002")});
          });
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
}

// The statement as first written is refused by the server; the grouped form returns the rows.
TEST_P(PointOfSaleRoad, ServerRefusesDistinctOrderedOutsideItsList)
{
    // Builds the statement the way the dialog does, ordered by DS_DESP_REC, which is not in the
    // list.
    const SearchRequest r = despesaReceitaRequest(0, 0, 1);
    const QString list = QStringLiteral(" DISTINCT ") + r.campos;
    const QString where = r.criterio + QStringLiteral(" And GLB_DESP_REC.DS_DESP_REC LIKE '%A%'");
    const QString asWritten = QStringLiteral("Select ") + list + QStringLiteral(" from ") + r.tabelas +
                              QStringLiteral(" Where ") + where +
                              QStringLiteral(" Order by GLB_DESP_REC.DS_DESP_REC Limit 1000");
    // Sent as written, DISTINCT with an order outside the list is refused, and the connection
    // throws RunTimeError.
    EXPECT_THROW(gConexao->openRecordset(asWritten), RunTimeError);
    const Recordset rs = gConexao->openRecordset(
        SearchRules::posStatement(r.tabelas, list, where, QStringLiteral("GLB_DESP_REC.DS_DESP_REC")));
    EXPECT_EQ(rs.recordCount(), 3); // ALUGUEL DE LOJAS, ENERGIA ELETRICA, TAXA D'AGUA E ESGOTO
}

TEST_P(PointOfSaleRoad, AFailingStatementShowsTheProvidersText)
{
    SearchRequest r = centroCustoRequest(0, 1);
    // A column the table lacks makes the server reject the statement.
    r.campos = QStringLiteral("CD_CENTRO_CTB, COLUNA_QUE_NAO_EXISTE");
    drive([&] { openSearch(r); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("OPERACAO"));
              // After the refusal the dialog stays usable for another search.
              EXPECT_TRUE(d.Frame1->isEnabled());
              EXPECT_TRUE(d.CMD_PESQ->isEnabled());
          });
    ASSERT_EQ(boxes.shown().size(), 1);
    // Compared without case, since PostgreSQL reports unquoted names in lower case.
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("coluna_que_nao_existe"), Qt::CaseInsensitive))
        << qPrintable(boxes.texts().at(0));
    // The failure arrives as one message box with the provider's text, not through the error
    // dialog.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(PointOfSaleRoad, NoDataSourceForTheBranchDisablesTheDialog)
{
    // Only "PDV_LJ01" is registered, so with branch 7 the search finds no data source.
    gCdFilial = 7;
    drive([] { PesquisaCentroCusto(0); },
          [&](GLB_CONSULTA &d) {
              search(d, 0, QStringLiteral("OPERACAO"));
              // Without a data source every search control is disabled, so nothing can be searched
              // or picked.
              EXPECT_FALSE(d.CMD_PESQ->isEnabled());
              EXPECT_FALSE(d.txt_Procura->isEnabled());
              EXPECT_FALSE(d.CBO_CAMPOS->isEnabled());
              EXPECT_FALSE(d.Grid1->isEnabled());
          });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(
        QStringLiteral("Não foi encontrada a Fonte de dados de usuário (ODBC) para conexão com o banco de dados do P.D.V,")))
        << qPrintable(boxes.texts().at(0));
    EXPECT_EQ(gPesqRetorno1.toString(), QString());
}

INSTANTIATE_TEST_SUITE_P(Postgres, PointOfSaleRoad, ::testing::Values(TestBackend::Postgres), testBackendName);
