/*
 * Builds the search requests for cost centres, clients, expense and revenue items and suppliers,
 * and opens the shared search dialog with one of them. Each builder is a plain function that fills
 * a criteria table of labelled LIKE fields, the caption, the grid header with its width and
 * alignment marks, the select list, the FROM text and a WHERE text scoped to the given company.
 * The Pesquisa* entry points add gCdEmp and, for clients and suppliers, the SAP setting, then pass
 * the request to openSearch, which returns when the modal dialog closes.
 */
#include "lookup/lookup_setups.h"

#include "common/settings.h"
#include "lookup/glb_consulta.h"
#include "platform/text/vb_format.h"

namespace {

// The company code as decimal text for a WHERE clause; for example 5 gives "5".
QString emp(qint16 cdEmp)
{
    return QString::number(cdEmp);
}

// A criteria table of `rows` rows whose first rows are the given fields, operator "LIKE".
ValueTable likeFields(int rows, const QList<QPair<QString, QString>> &fields)
{
    // Columns are label, column expression and operator. Rows past the given fields are left as
    // the table starts them: clienteRequest asks for 6 rows and fills only 5 when SAP is off.
    ValueTable table(rows, 3);
    for (int r = 0; r < fields.size(); ++r) {
        table.set(r, 0, fields[r].first);
        table.set(r, 1, fields[r].second);
        table.set(r, 2, QStringLiteral("LIKE"));
    }
    return table;
}

} // namespace

bool sapCodeSearchOn(const QString &setting)
{
    return Vb::val(setting) != 0;
}

// filial is a local 0 passed as an lvalue; whatever the call may leave in it is not used.
QString sapCodeSetting()
{
    qint32 filial = 0;
    return BuscaParametro(QStringLiteral("MDI_MENU"), QStringLiteral("GLB_PESQUISA_CODIGO_SAP"), NivelEmpresa, filial);
}

// A tpCons of 1 also narrows the rows to CNT_LANCTO=1 and is passed on as the consulta type. For
// example, company 5 with tpCons 1 gives "CD_EMP=5 AND CNT_LANCTO=1".
SearchRequest centroCustoRequest(qint16 tpCons, qint16 cdEmp)
{
    SearchRequest r;
    r.criteria = likeFields(3, {{QStringLiteral("Descrição do Centro"), QStringLiteral("DS_CENTRO_CTB")}});
    r.caption = QStringLiteral("Consulta do Centro de Custo");
    r.header = QStringLiteral(">Código(6),>Reduzido(4),<Número conta(20),< Descrição(45)");
    r.campos = QStringLiteral("CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB");
    r.tabelas = QStringLiteral("CTB_CENTRO_CUSTO");
    r.criterio = QStringLiteral("CD_EMP=") + emp(cdEmp);
    if (tpCons == 1)
        r.criterio += QStringLiteral(" AND CNT_LANCTO=1");
    r.tpCons = tpCons;
    return r;
}

// The SAP field searches D_P.FK_REG, which exists only through the GLB_DEPARA join added below
// under the same sap flag, so the field and the join must stay switched together.
SearchRequest clienteRequest(qint16 tpCons, qint16 semAdmCartao, const QString &origem, bool sap, qint16 cdEmp)
{
    SearchRequest r;
    QList<QPair<QString, QString>> fields{
        {QStringLiteral("Nome razão social"), QStringLiteral("RZ_CLI")},
        {QStringLiteral("Nome fantasia"), QStringLiteral("NM_FANT")},
        {QStringLiteral("CGC/CPF "), QStringLiteral("CGC_CPF")},
        {QStringLiteral("Nr. Cartão"), QStringLiteral("V_RC_CLI_FIDELI_CARTAO.NR_CARTAO")},
        {QStringLiteral("Código do Cliente"), QStringLiteral("RC_CLI.CD_CLI")},
    };
    if (sap)
        fields << qMakePair(QStringLiteral("Cód. Cliente SAP"), QStringLiteral("D_P.FK_REG"));
    r.criteria = likeFields(6, fields);
    // Origin RC_CLI_CONV_SIMP gets the agreement caption and an empty col2. Every other origin
    // gets the plain caption and col2 "3".
    const bool simple = origem == QLatin1String("RC_CLI_CONV_SIMP");
    r.caption = simple ? QStringLiteral("Consulta de clientes conveniados") : QStringLiteral("Consulta de clientes");
    r.header = QStringLiteral(
        "> Código(10),< Nome(31),<Nr. Cartão(22),<Cód. Conv(10),<Convênio(40),<CGC/CPF(18),<Cidade(20)");
    // The card of the agreement when it has one, otherwise the client's loyalty card.
    r.campos = QStringLiteral(
        "RC_CLI.CD_CLI,RC_CLI.RZ_CLI,"
        "CASE WHEN ISNULL(RC_CLI_FIDELI_CARTAO_CONV.NR_CARTAO, '') <> '' THEN RC_CLI_FIDELI_CARTAO_CONV.NR_CARTAO"
        " ELSE ISNULL(V_RC_CLI_FIDELI_CARTAO.NR_CARTAO, '') END AS NR_CARTAO,"
        "RC_CLI_CONV.CD_CONV,RC_CLI_CONV.DS_CONV,RC_CLI.CGC_CPF,GLB_CID.DS_CID");
    // The agreement join is parenthesised so the agreement and link tables are inner-joined first
    // and that pair is then left-joined. Clients without an agreement therefore still appear, with
    // empty agreement columns.
    r.tabelas = QStringLiteral(
        "RC_CLI"
        " LEFT JOIN GLB_CID ON RC_CLI.CD_CID = GLB_CID.CD_CID"
        " LEFT OUTER JOIN (RC_CLI_CONV INNER JOIN RC_CLI_CONV_RC_CLI"
        " ON RC_CLI_CONV.CD_EMP = RC_CLI_CONV_RC_CLI.CD_EMP AND RC_CLI_CONV.CD_CONV = RC_CLI_CONV_RC_CLI.CD_CONV)"
        " ON RC_CLI.CD_EMP = RC_CLI_CONV_RC_CLI.CD_EMP AND RC_CLI.CD_CLI = RC_CLI_CONV_RC_CLI.CD_CLI"
        " LEFT OUTER JOIN RC_CLI_FIDELI_CARTAO_CONV"
        " ON RC_CLI_FIDELI_CARTAO_CONV.CD_EMP = RC_CLI_CONV_RC_CLI.CD_EMP"
        " AND RC_CLI_FIDELI_CARTAO_CONV.CD_CLI = RC_CLI_CONV_RC_CLI.CD_CLI"
        " AND RC_CLI_FIDELI_CARTAO_CONV.CD_CONV = RC_CLI_CONV_RC_CLI.CD_CONV"
        " LEFT OUTER JOIN V_RC_CLI_FIDELI_CARTAO"
        " ON RC_CLI.CD_CLI = V_RC_CLI_FIDELI_CARTAO.CD_CLI AND RC_CLI.CD_EMP = V_RC_CLI_FIDELI_CARTAO.CD_EMP");
    if (sap)
        r.tabelas += QStringLiteral(" LEFT JOIN GLB_DEPARA d_p ON RC_CLI.CD_CLI = d_p.PK_REG AND d_p.TP_REG = 'SAP_CLI'");
    r.criterio = QStringLiteral(" RC_CLI.CD_EMP = ") + emp(cdEmp);
    // Only the value 1 excludes clients that have a row in RC_ADM_CARTAO_RC_CLI; any other value
    // adds nothing.
    if (semAdmCartao == 1)
        r.criterio += QStringLiteral(
            " AND NOT EXISTS(SELECT CD_EMP FROM RC_ADM_CARTAO_RC_CLI WHERE RC_CLI.CD_EMP = RC_ADM_CARTAO_RC_CLI.CD_EMP"
            " AND RC_CLI.CD_CLI = RC_ADM_CARTAO_RC_CLI.CD_CLI)");
    r.col2 = simple ? QString() : QStringLiteral("3");
    r.tpCons = tpCons;
    return r;
}

// tipo 1 gives the revenue caption and TP_DESP_REC = 1. tipo 2 gives an empty caption and no
// TP_DESP_REC filter. Any other value gives the expense caption and TP_DESP_REC = 0.
SearchRequest despesaReceitaRequest(qint16 tpCons, qint16 tipo, qint16 cdEmp)
{
    SearchRequest r;
    r.criteria = likeFields(3, {{QStringLiteral("Descrição"), QStringLiteral("GLB_DESP_REC.DS_DESP_REC")},
                                {QStringLiteral("Código contabil"), QStringLiteral("GLB_DESP_REC.Nr_Cnt")},
                                {QStringLiteral("Histórico"), QStringLiteral("GLB_DESP_REC.DS_HIST")}});
    r.caption = tipo == 1 ? QStringLiteral("Consulta receita")
                : tipo == 2 ? QString()
                            : QStringLiteral("Consulta despesa");
    r.header = QStringLiteral(">Código(8),<Nº Conta(14),<Histórico(60)");
    r.campos = QStringLiteral("GLB_DESP_REC.CD_DESP_REC, GLB_DESP_REC.NR_CNT, GLB_DESP_REC.DS_HIST");
    r.tabelas = QStringLiteral("GLB_DESP_REC");
    r.criterio = QStringLiteral("GLB_DESP_REC.CD_EMP =") + emp(cdEmp) +
                 QStringLiteral(" AND GLB_DESP_REC.STS_CNT=0 AND GLB_DESP_REC.LIB_BC='S' AND GLB_DESP_REC.TP=1");
    if (tipo == 1)
        r.criterio += QStringLiteral(" AND TP_DESP_REC = 1");
    else if (tipo != 2)
        r.criterio += QStringLiteral(" AND TP_DESP_REC = 0");
    r.tpCons = tpCons;
    return r;
}

// condicaoExtra is appended verbatim with no connective, so it must begin with its own, for
// example " AND ...". multiSelecao maps to consulta type 1, otherwise 0.
SearchRequest fornecedorRequest(bool multiSelecao, bool incluiInativos, const QString &condicaoExtra, bool sap,
                                qint16 cdEmp)
{
    SearchRequest r;
    QList<QPair<QString, QString>> fields{
        {QStringLiteral("Nome Razão Social"), QStringLiteral("RZ_FORN")},
        {QStringLiteral("Nome Fantasia"), QStringLiteral("NM_FANT")},
        {QStringLiteral("CGC/CPF "), QStringLiteral("CGC_CPF")},
    };
    if (sap)
        fields << qMakePair(QStringLiteral("Cód. Forn. SAP"), QStringLiteral("D_P.FK_REG"));
    r.criteria = likeFields(4, fields);
    r.caption = QStringLiteral("Consulta Fornecedores");
    r.header = QStringLiteral("> Código(8),< Nome(35),<CGC/CPF(18),< Fantasia(35),Cidade(20),Status(10)");
    r.campos = QStringLiteral("PG_FORN.CD_FORN,PG_FORN.RZ_FORN,PG_FORN.CGC_CPF,PG_FORN.NM_FANT,GLB_CID.DS_CID,"
                              "CASE WHEN PG_FORN.STS_FORN =0 THEN 'ATIVO' ELSE 'INATIVO' END AS STS_FORN");
    r.tabelas = QStringLiteral("GLB_CID INNER JOIN PG_FORN ON GLB_CID.CD_CID = PG_FORN.CD_CID");
    if (sap)
        r.tabelas += QStringLiteral(" LEFT JOIN GLB_DEPARA d_p ON PG_FORN.CD_FORN = d_p.PK_REG AND d_p.TP_REG = 'SAP_FOR'");
    r.criterio = QStringLiteral("PG_FORN.CD_EMP=") + emp(cdEmp);
    if (!incluiInativos)
        r.criterio += QStringLiteral(" AND (PG_FORN.STS_FORN = 0 OR PG_FORN.STS_FORN IS NULL)");
    if (!condicaoExtra.isEmpty())
        r.criterio += condicaoExtra;
    r.tpCons = multiSelecao ? 1 : 0;
    return r;
}

// The globals are set before the dialog is built because its constructor runs the load step over
// gPesqCriterios. gStrCampos is passed as an lvalue so the hand-over can write the row-limited
// list back into it. The dialog object ends when this function returns, while its state stays with
// GLB_CONSULTA::instance() for the next opening.
void openSearch(const SearchRequest &request)
{
    gPesqCriterios = request.criteria;
    gStrCampos = request.campos;
    gStrTabelas = request.tabelas;
    gStrCriterio = request.criterio;
    const std::shared_ptr<GlbConsultaState> state = GLB_CONSULTA::instance();
    GLB_CONSULTA dialog(state);
    dialog.InicializaVariaveis_Pesq(request.caption, request.header, request.col1, request.col2, gStrCampos,
                                    gStrCriterio, request.tpCons, QString(gStrTabelas));
    dialog.exec();
}

void PesquisaCentroCusto(qint16 tpCons)
{
    openSearch(centroCustoRequest(tpCons, gCdEmp));
}

// The SAP setting is read at every opening, so a changed setting takes effect at the next search.
void PesquisaCliente(qint16 tpCons, qint16 semAdmCartao, const QString &origem)
{
    const bool sap = sapCodeSearchOn(sapCodeSetting());
    openSearch(clienteRequest(tpCons, semAdmCartao, origem, sap, gCdEmp));
}

void PesquisaDespesaReceita(qint16 tpCons, qint16 tipo)
{
    openSearch(despesaReceitaRequest(tpCons, tipo, gCdEmp));
}

void PesquisaFornecedor(bool multiSelecao, bool incluiInativos, const QString &condicaoExtra)
{
    const bool sap = sapCodeSearchOn(sapCodeSetting());
    openSearch(fornecedorRequest(multiSelecao, incluiInativos, condicaoExtra, sap, gCdEmp));
}
