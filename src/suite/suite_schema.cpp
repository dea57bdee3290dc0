#include "suite/suite_schema.h"

#include "suite/suite_generation.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One table a line: "NAME: COLUMN type[!], ...; pk COL,COL". "!" marks NOT NULL.
const char *const kTableText[] = {
    // Company, branches, groups and users (branch lists, settings, rights).
    "PRC_EMP: CD_EMP int!, RZ_EMP text(100), NM_FANT text(100), CGC text(20), TP_CTR_PERC_DESC int; pk CD_EMP",
    "PRC_FILIAL: CD_EMP int!, CD_FILIAL int!, RZ_FILIAL text(100), NM_FANT text(60), NM_FILIAL_LISTA text(60),"
    " ORDEM_LST_FILIAL int, TEL text(20), END_FILILAL text(100), CGC text(20), STS_FILIAL int, ESPECIE_FILIAL int,"
    " FLAG_OPERADOR_LOG int, FLAG_ANALISE_DRE int, FILIAL_MTZ int, FILIAL_MTZ_GRP_ECON int, DT_INI_SISTEMA date,"
    " CD_FILIAL_CONTAB int; pk CD_EMP,CD_FILIAL",
    "PRC_GRP_ECON: CD_GRP_ECON int!, NM_GRP_ECON ci(60), STS_GRP_ECON int, CD_EMP int, CD_FILIAL_MTZ int; pk CD_GRP_ECON",
    "PRC_GRP_ECON_PRC_FILIAL: CD_EMP int!, CD_FILIAL int!, CD_GRP_ECON int!; pk CD_EMP,CD_FILIAL,CD_GRP_ECON",
    "GLB_USU: CD_USU int!, NM_USU text(60), STS_USU int; pk CD_USU",
    "GLB_USU_PRC_GRP_ECON: CD_USU int!, CD_GRP_ECON int!; pk CD_USU,CD_GRP_ECON",
    "GLB_USU_FILIAL: CD_EMP int!, CD_FILIAL int!, CD_USU int!; pk CD_EMP,CD_FILIAL,CD_USU",
    "PRC_BANDEIRA_PRC_FILIAL: CD_EMP int!, CD_FILIAL int!, CD_BANDEIRA int!; pk CD_EMP,CD_FILIAL,CD_BANDEIRA",
    "TELE_PRC_FILIAL: CD_EMP int!, CD_FILIAL int!, FILIAL_POLO int; pk CD_EMP,CD_FILIAL",
    "PRC_REGIAO_FISCAL_PRC_FILIAL: CD_EMP int!, CD_FILIAL int!, CD_REGIAO_FISCAL int!; pk CD_EMP,CD_FILIAL,CD_REGIAO_FISCAL",
    "PRC_REGIAO_FILIAL_PRC_FILIAL: CD_EMP int!, CD_FILIAL int!, CD_REGIAO_FILIAL int!; pk CD_EMP,CD_FILIAL,CD_REGIAO_FILIAL",
    "PRC_CTR_DEPO: CD_EMP int!, CD_CTR_DEPO int!, CD_FILIAL_DEPO int!, DS_CTR_DEPO text(60); pk CD_EMP,CD_CTR_DEPO",
    "PRC_CTR_DEPO_PRC_FILIAL: CD_EMP int!, CD_CTR_DEPO int!, CD_FILIAL int!; pk CD_EMP,CD_CTR_DEPO,CD_FILIAL",
    "PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL: CD_EMP int!, CD_FILIAL int!, CD_CTR int!; pk CD_EMP,CD_FILIAL,CD_CTR",
    "EST_PRECIFICACAO_GRP_PRECO_FILIAL: CD_EMP int!, CD_FILIAL int!, CD_GRUPO int!; pk CD_EMP,CD_FILIAL,CD_GRUPO",
    // Settings and the form registry.
    "PRC_EMP_CONFIG: CD_EMP int!, CD_CHAVE ci(100)!, VALOR text(255); pk CD_EMP,CD_CHAVE",
    "PRC_FILIAL_CONFIG: CD_EMP int!, CD_FILIAL int!, CD_CHAVE ci(100)!, VALOR text(255); pk CD_EMP,CD_FILIAL,CD_CHAVE",
    "GLB_FRMS: CD_FRM int!, NM_FRM ci(100)!, DS_CAPTION ci(200), TP_FRM int, QT_ACESSOS int, DT_ULT_ALT date; pk CD_FRM",
    "GLB_CHAVE_FRM: CD_FRM int!, CD_CHAVE ci(100)!, TIPO_PARAMETRO int; pk CD_FRM,CD_CHAVE",
    "GLB_QUIVRA_SETTING: CD_USU int!, NM_FRM ci(100)!, NM_CTRL ci(100)!, VALOR ci(255); pk CD_USU,NM_FRM,NM_CTRL",
    "GLB_CHAVE_TABELA: NM_TABELA ci(100)!, VALORES ci(400)!, ULT_CHAVE int!; pk NM_TABELA,VALORES",
    // Scenarios of the dynamic report: a stored layout per calling window and name. The key makes
    // a second save of the same new name fail instead of storing the name twice.
    "GLB_CONSULTA_DINAMICA_CENARIOS: NM_FRM text(100)!, NM_CENARIO text(100)!, CD_USU int, DT_CAD datetime,"
    " ARQUIVO_CENARIO blob; pk NM_FRM,NM_CENARIO",
    // Clients, suppliers, cities, agreements, cards, code mappings and the plan of expense and
    // revenue items that the search set-ups read. Searched texts are plain (case-sensitive)
    // columns: PostgreSQL refuses LIKE under the nondeterministic ci collation.
    "GLB_CID: CD_CID int!, DS_CID text(60), UF text(2); pk CD_CID",
    "RC_CLI: CD_EMP int!, CD_CLI int!, RZ_CLI text(100), NM_FANT text(100), CGC_CPF text(20), INSC_EST text(20),"
    " END_CLI text(100), BAIRRO text(60), CD_CID int, ESP_CLI int; pk CD_EMP,CD_CLI",
    "RC_CLI_CONV: CD_EMP int!, CD_CONV int!, DS_CONV text(100), CD_CTB_CNT_RED int, CD_CTB_CNT text(30), TP_CONV int;"
    " pk CD_EMP,CD_CONV",
    "RC_CLI_CONV_RC_CLI: CD_EMP int!, CD_CONV int!, CD_CLI int!, STS_CRED int; pk CD_EMP,CD_CONV,CD_CLI",
    "RC_CLI_FIDELI_CARTAO_CONV: CD_EMP int!, CD_CLI int!, CD_CONV int!, NR_CARTAO text(30); pk CD_EMP,CD_CLI,CD_CONV",
    "RC_CLI_FIDELI_CARTAO: CD_EMP int!, CD_CLI int!, NR_CARTAO text(30)!, STS_CARTAO int; pk CD_EMP,CD_CLI,NR_CARTAO",
    "RC_ADM_CARTAO_RC_CLI: CD_EMP int!, CD_CLI int!; pk CD_EMP,CD_CLI",
    "GLB_DEPARA: TP_REG text(20)!, PK_REG int!, FK_REG text(30); pk TP_REG,PK_REG",
    "PG_FORN: CD_EMP int!, CD_FORN int!, RZ_FORN text(100), NM_FANT text(100), CGC_CPF text(20), INSC_EST text(20),"
    " END_FORN text(100), BAIRRO_FORN text(60), CD_CID int, CD_TP_FORN int, STS_FORN int; pk CD_EMP,CD_FORN",
    "GLB_DESP_REC: CD_EMP int!, CD_DESP_REC int!, DS_DESP_REC text(100), NR_CNT text(30), CD_CNT_CTB_RED int,"
    " TP_DESP_REC int, DS_HIST text(100), STS_CNT int, LIB_BC text(1), TP int; pk CD_EMP,CD_DESP_REC",
    // Rights and audit.
    "GLB_GRP_USU: CD_GRP int!, DS_GRP text(60), TD_PRIV int, STS_GRP int; pk CD_GRP",
    "GLB_USU_GRP: CD_USU int!, CD_GRP int!; pk CD_USU,CD_GRP",
    "GLB_PROCD: CD_GRP int!, CD_FRM int!, PROCD int!, STS_PROCD int; pk CD_GRP,CD_FRM,PROCD",
    "GLB_PROCD_OUTR: CD_OUTR_PROCD int!, DS_OUTR_PROCD ci(200); pk CD_OUTR_PROCD",
    "GLB_PROCD_OUTR_GLB_FRMS: CD_FRM int!, CD_OUTR_PROCD int!; pk CD_FRM,CD_OUTR_PROCD",
    "GLB_GRP_USU_AUTR: CD_GRP int!, CD_PROCD int!, TP_PROCD int!; pk CD_GRP,CD_PROCD,TP_PROCD",
    "GLB_USU_AUDITORIA: CD_USU int, ACAO_FRM text(300), MAQUINA text(255), SISTEMA text(100), VERSAO text(50),"
    " CD_FILIAL int, DT_AUDITORIA datetime=now",
    "FP_FUNC: CD_FUN int!, NM_FUN text(60), PERC_DESC num(9,4); pk CD_FUN",
    "EST_PROD: CD_PROD int!, DS_PROD text(100); pk CD_PROD",
    "EST_PROD_TBL_DESC_PADRAO: CD_EMP int!, CD_FILIAL int!, CD_PROD int!, PERC_DESC num(9,4); pk CD_EMP,CD_FILIAL,CD_PROD",
    // Code-and-description tables of the registration window, the product tables its delete
    // checks, and the internal messages.
    "PG_TP_FORN: CD_EMP int!, CD_TP_FORN int!, DS_TP text(60), TP_FORN int; pk CD_EMP,CD_TP_FORN",
    "BC_BANCO: CD_EMP int!, CD_BANCO int!, DS_BANCO text(60), STS_BANCO int, QTD_NF_IMPRESSAO_BOLETO int;"
    " pk CD_EMP,CD_BANCO",
    "EST_ARV_MERC_PAPEL: CD_EMP int!, CD_PAPEL int!, DS_PAPEL text(60), TP_PAPEL int; pk CD_EMP,CD_PAPEL",
    "PRC_REGIAO_FISCAL: CD_REGIAO_FISCAL int!, DS_REGIAO_FISCAL text(60), TIPO_REGIME_EMPRESA int,"
    " FLAG_FRETE_BASE_ICMS int, FLAG_GERAR_IMPOSTO_RETIDO int; pk CD_REGIAO_FISCAL",
    "GLB_ESPECIALIDADES: CD_ESPECIALIDADE text(6)!, DS_ESPECIALIDADE text(60), SIGLA text(10), DT_CAD date,"
    " DT_ULT_ALT date; pk CD_ESPECIALIDADE",
    "EST_PROD_PRECO_DESC_CLAS_CLIENTE: CD_CLAS_CLIENTE int!, DS_CLAS_CLIENTE text(60), CD_USU int, DT_CAD date,"
    " FLAG_PRECO_GRATUITO int; pk CD_CLAS_CLIENTE",
    "EST_PROD_PRT: CD_EMP int!, CD_PRT int!, DS_PRT text(60); pk CD_EMP,CD_PRT",
    "EST_PROD_GVT: CD_EMP int!, CD_GVT int!, DS_GVT text(60); pk CD_EMP,CD_GVT",
    "EST_PROD_CPL: CD_EMP int!, CD_PROD int!, PRAT int, GAV int; pk CD_EMP,CD_PROD",
    "EST_PROD_PRT_PRC_FILIAL: CD_EMP int!, CD_FILIAL int!, CD_PRT int!; pk CD_EMP,CD_FILIAL,CD_PRT",
    "EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL: CD_EMP int!, CD_GRP_RESSUPRIMENTO int!, CD_PRT int!;"
    " pk CD_EMP,CD_GRP_RESSUPRIMENTO,CD_PRT",
    "EST_PROD_GVT_PRC_FILIAL: CD_EMP int!, CD_FILIAL int!, CD_GVT int!; pk CD_EMP,CD_FILIAL,CD_GVT",
    "GLB_EMAIL: CD_EMP int!, CD_FILIAL int!, CD_CTR int!, STS_MSG int; pk CD_EMP,CD_FILIAL,CD_CTR",
    // Period locks and the checks behind the date validation.
    "CTB_EXP_CTR: CD_EMP int!, CD_FILIAL int!, DT_EXP date!, TP_EXP int!, DT_CAD date, CD_USU int, LIBERADO text(1),"
    " CD_USU_LIBERACAO int, DT_CAD_LIBERACAO date",
    "CTB_CONTROLE_EXPORTACAO: CD_EMP int!, CD_FILIAL int!, DT_EXPORT date!, LIBERADO text(1), CD_USU_FECHAMENTO int,"
    " DT_FECHAMENTO date, CD_USU_LIBERACAO int, DT_LIBERACAO date; pk CD_EMP,CD_FILIAL,DT_EXPORT",
    "PRC_FILIAL_EST_FECHA: CD_EMP int!, CD_FILIAL int!, ANO_FECHA int!, MES_FECHA int!; pk CD_EMP,CD_FILIAL,ANO_FECHA,MES_FECHA",
    "EST_PROD_BALAN: CD_BALAN int!, CD_EMP int!, CD_FILIAL int!, DT_CAD date, STS_BALAN int; pk CD_BALAN",
    "EST_PROD_INVENTARIO: DT_REF date!, CD_EMP int!, CD_FILIAL int!",
    "BC_LANC_DT_CONC_BLQ: DT_LANCTO date!",
    "PG_CRED_VENCTO_BLQ: DT_VENCTO date!",
    // Accounting: chart of accounts, cost centres, movement kinds (the expense items are GLB_DESP_REC's).
    "CTB_PLANO_CONTAS: CD_EMP int!, CD_CNT text(30)!, CD_CNT_RED int, DS_CNT text(100); pk CD_EMP,CD_CNT",
    "CTB_CENTRO_CUSTO: CD_EMP int!, CD_CENTRO_CTB int!, CD_CENTRO_CTB_REDU int, DS_CENTRO_CTB text(200),"
    " CNT_CENTRO_CTB text(20), CNT_LANCTO int; pk CD_EMP,CD_CENTRO_CTB",
    "CTB_MOVIMENTO: CD_MOVIMENTO int!, DS_MOVIMENTO text(200)!, NM_PROCEDURE text(80), ORIG_CONTA text(100),"
    " DS_OPERACAO_CRED text(200), DS_OPERACAO_DEB text(200), COD_HISTORICO int, FLAG_DOMINIO int; pk CD_MOVIMENTO",
    // Payables, bank movement and their cost-centre apportionment.
    "PG_CRED: CD_PG_CRED int!, CD_EMP int!, CD_FILIAL int!, NR_DP int!, ANO int!, PARC int!, DT_CAD date, NR_NF int,"
    " CD_FORN int, DT_VENCTO date, VLR_PARC money; pk CD_PG_CRED",
    "PG_DESP_RAT_PG_CRED: CD_EMP int!, CD_FILIAL int!, NR_DP int!, ANO int!, CD_DESP_REC int!, VLR_RAT_DESP money;"
    " pk CD_EMP,CD_FILIAL,NR_DP,ANO,CD_DESP_REC",
    "PG_DESP_RAT_CENTRO_CUSTO: CD_PG_CRED int!, CD_DESP_REC int!, CD_CENTRO_CTB int!, VLR_RAT_CENTRO_CUSTO money;"
    " pk CD_PG_CRED,CD_DESP_REC,CD_CENTRO_CTB",
    "BC_LANC: CD_BC_LANC int!, CD_EMP int!, CD_FILIAL int!, DT_LANCTO date, VLR_LANC money, HIST text(300); pk CD_BC_LANC",
    "BC_LANC_RAT_CENTRO_CUSTO: CD_BC_LANC int!, CD_DESP_REC int!, CD_CENTRO_CTB int!, VLR_DESP money;"
    " pk CD_BC_LANC,CD_DESP_REC,CD_CENTRO_CTB",
    // Account mappings of the parameters window: branch kinds, clients and card administrators,
    // suppliers, donation entities and bank accounts, with the credit-sale models of clients.
    "PRC_FILIAL_CNT_CTB: CD_EMP int!, CD_FILIAL int!, TP_CNT_CTB int!, CD_CTB_CNT text(30), CD_CTB_CNT_RED int,"
    " CD_CENTRO_CTB int; pk CD_EMP,CD_FILIAL,TP_CNT_CTB",
    "RC_CLI_CREDIARIO: CD_EMP int!, CD_CLI int!, NR_SEQ int!, CD_MDL_VD int; pk CD_EMP,CD_CLI,NR_SEQ",
    "RC_CLI_CNT_CTB: CD_EMP int!, CD_CLI int!, TP_CNT_CTB int!, CD_CTB_CNT text(30), CD_CTB_CNT_RED int;"
    " pk CD_EMP,CD_CLI,TP_CNT_CTB",
    "RC_ADM_CARTAO: CD_EMP int!, CD_ADM_CARTAO int!, DS_ADM text(60), CD_CLI int; pk CD_EMP,CD_ADM_CARTAO",
    "PG_FORN_CNT_CTB: CD_EMP int!, CD_FORN int!, TP_CNT_CTB int!, CD_CTB_CNT text(30), CD_CTB_CNT_RED int,"
    " FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT int; pk CD_EMP,CD_FORN,TP_CNT_CTB",
    "EST_ENTID_DOACAO: CD_EMP int!, CD_ENTID int!, NM_ENTID text(100), CD_CTB_CNT text(30), CD_CTB_CNT_RED int;"
    " pk CD_EMP,CD_ENTID",
    "BC_CONTAS: CD_EMP int!, CD_CNT int!, DS_CNT text(60), NR_CNT text(20), CD_CTB_CNT text(30), CD_CTB_CNT_RED int,"
    " STS_CNT int; pk CD_EMP,CD_CNT",
    "BC_CONTAS_PRC_GRP_ECON: CD_EMP int!, CD_CNT int!, CD_GRP_ECON int!; pk CD_EMP,CD_CNT,CD_GRP_ECON",
    // Cash side and movement natures of the parameters window: the cash account of each branch,
    // the items of the point-of-sale cash closing with their cost centres per branch, and the
    // accounts of each movement nature and account type, with their per-branch replacements.
    "PRC_FILIAL_GLB_DESP_REC_PARAM: CD_EMP int!, CD_FILIAL int!, CD_DESP_REC int!, TP_LANC int!;"
    " pk CD_EMP,CD_FILIAL,CD_DESP_REC,TP_LANC",
    "PDV_VD_GLB_DESP_REC: CD_EMP int!, CD_DESP_REC int!; pk CD_EMP,CD_DESP_REC",
    "PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO: CD_EMP int!, CD_DESP_REC int!, CD_CENTRO_CTB int, CD_FILIAL int!, CD_USU int;"
    " pk CD_EMP,CD_FILIAL,CD_DESP_REC",
    "GLB_MOV_OP_CNT_CTB: CD_MOV_OP int!, CD_CTB_CNT_DEB text(30), CD_CTB_CNT_RED_DEB int, CD_CTB_CNT_CRED text(30),"
    " CD_CTB_CNT_RED_CRED int, TIPO_CONTA int!, DS_MOV_OP_CONTABIL text(50), FLAG_USAR_CENTRO_CUSTO_FILIAL int,"
    " FLAG_APLICAR_CENTRO_CUSTO_CREDITO int, FLAG_APLICAR_CENTRO_CUSTO_DEBITO int, CD_CTA_DEB int, CD_CTA_CRED int,"
    " FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT int=0; pk CD_MOV_OP,TIPO_CONTA",
    "GLB_MOV_OP_CNT_CTB_PRC_FILIAL: CD_MOV_OP int!, CD_FILIAL int!, TIPO_CONTA int!, CD_CTA_DEB int, CD_CTA_CRED int,"
    " CD_CTA_DEB_VINC int, CD_CTA_CRED_VINC int; pk CD_MOV_OP,TIPO_CONTA,CD_FILIAL",
    // Fiscal notes behind the sales-return check.
    "GLB_MOV_OP: CD_MOV_OP int!, DS_MOV_OP text(100), TP_MOV_OP_TRANSA int, TP_MOV int, STS_MOV int; pk CD_MOV_OP",
    "EST_NF_ENT: CD_NF int!, CD_EMP int!, CD_FILIAL int!, NR_NF int, DT_ENT date, DT_CONTABILIZAR date, VLR_NF money,"
    " STS_NF int, CD_NT_MOV int; pk CD_NF",
    "EST_NF_SAI: CD_NF int!, CD_EMP int!, CD_FILIAL int!, NR_NF int, DT_EMI date, VLR_NF money, VLR_LIQ money; pk CD_NF",
    "EST_NF_SAI_NF_ENT: CD_EMP int!, CD_FILIAL int!, CD_NF_ENT int!, CD_NF_SAI int!; pk CD_EMP,CD_FILIAL,CD_NF_ENT,CD_NF_SAI",
    // What the Prosoft export looks up besides the nature accounts above (their counterparty flag
    // and per-branch links between items): the other party of an invoice (supplier of an incoming
    // one, client and nature of an outgoing one) and the settlement amounts of a title.
    "EST_NF_ENT_FORN: CD_NF int!, CD_FORN int; pk CD_NF",
    "EST_NF_SAI_CLI: CD_NF int!, CD_CLI int, CD_MOV_OP int; pk CD_NF",
    "PG_CRED_BAIXA: CD_PG_CRED int!, VLR_DESP_OUTR money, VLR_DESC money, VLR_JUROS money; pk CD_PG_CRED",
    // The suite's source movement, from which the generation builds the work table.
    "CTB_MOV_ORIGEM: CD_MOV_ORIGEM int!, CD_EMP int!, CD_FILIAL int!, DT_MOV date!, CD_MOVIMENTO int!,"
    " CD_CNT_CRED text(30), CD_CNT_DEB text(30), HIST text(300), VLR_LANC money!, NR_DOC text(30), NR_DP digits(30),"
    " ANO int, CD_BC_LANC int, COD_CONTA int, COD_INTERNO int, LOTE int, TIPO_LANCTO text(1), CD_EVENTO int,"
    " CD_CENTRO_CTB int, LADO_CENTRO_CUSTO text(1), RATEIO int, PRIMEIRO_LADO text(1)!, ORIG_CONTA_CRED text(100),"
    " ORIG_CONTA_DEB text(100), NM_PROCEDURE text(80); pk CD_MOV_ORIGEM",
    // The work table and its cost centres.
    "CTB_EXP_MOV: CD_EMP int, CD_FILIAL int, CD_FILIAL_EXPORT int, CD_FILIAL_CONTAB int, CD_GRP_ECON int,"
    " FILIAL_MTZ_GRP_ECON int, CD_MOVIMENTO int, MOVIMENTO text(200), CD_LANC int!, TP_TRANSA text(1)!,"
    " OPERACAO text(200), OPERACAO_DEBITO text(200), CD_CNT text(200), CD_CNT_DEBITO text(100), CD_CNT_RED text(200),"
    " CD_CNT_RED_DEBITO text(200), DT_MOV date, HIST text(300), VLR_LANC money, DS_CENTRO_CUSTO text(200),"
    " CNT_CENTRO_CUSTO text(20), VLR_CENTRO_CUSTO money, RATEIO_CENTRO_CUSTO int, CD_CENTRO_CTB_REDU int,"
    " ORIG_CONTA text(100), COD_CONTA int, NM_PROCEDURE text(80), NR_DOC text(30), NR_DP digits(30), ANO int,"
    " CD_BC_LANC int, DT_GERACAO text(13), TIPO_LANCTO text(1), CD_EVENTO int, COD_INTERNO int, LOTE int,"
    " NM_PROJETO text(100); pk CD_LANC,TP_TRANSA",
    "CTB_EXP_MOV_CENTRO_CUSTO: CD_LANC int!, CD_CENTRO_CTB int!; pk CD_LANC,CD_CENTRO_CTB",
};

const char *const kIndexText[] = {
    "CREATE INDEX IX_CTB_MOV_ORIGEM_FILIAL ON CTB_MOV_ORIGEM (CD_EMP, CD_FILIAL, DT_MOV)",
    // The simplified layout's procedure reads one branch's movement of one kind in the period, by
    // date and entry, without the company: one call for each kind and branch of the export.
    "CREATE INDEX IX_CTB_MOV_ORIGEM_MOVIMENTO ON CTB_MOV_ORIGEM (CD_FILIAL, CD_MOVIMENTO, DT_MOV)",
    "CREATE INDEX IX_CTB_EXP_MOV_FILIAL ON CTB_EXP_MOV (CD_EMP, CD_FILIAL, DT_MOV)",
    "CREATE INDEX IX_CTB_EXP_MOV_EXPORT ON CTB_EXP_MOV (CD_FILIAL_EXPORT, DT_MOV)",
    "CREATE INDEX IX_CTB_EXP_MOV_MOVIMENTO ON CTB_EXP_MOV (CD_MOVIMENTO, CD_LANC)",
    // An entry's rows by its number, with the company and branch the share statements join on:
    // without statistics SQLite would otherwise prefer the branch index, which equals two of
    // their terms, and read the branch's month for every statement.
    "CREATE INDEX IX_CTB_EXP_MOV_LANC ON CTB_EXP_MOV (CD_LANC, CD_EMP, CD_FILIAL)",
    "CREATE INDEX IX_CTB_EXP_CTR ON CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP)",
    "CREATE INDEX IX_PG_CRED_TITULO ON PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO)",
    // The instalment-title share statement selects a title's expense items by branch, number and
    // year, without the company.
    "CREATE INDEX IX_PG_DESP_RAT_PG_CRED_TITULO ON PG_DESP_RAT_PG_CRED (CD_FILIAL, NR_DP, ANO)",
    "CREATE UNIQUE INDEX IX_GLB_FRMS_NOME ON GLB_FRMS (NM_FRM)",
};

// PostgreSQL only. The search matches the payables titles on NR_DP against a cut text of the work
// table's NR_DP; the text-number operator turns that into NR_DP::numeric = number, which the plain
// integer indexes cannot serve, so each work row would read every title of its branch. These
// indexes hold the same key with NR_DP as numeric. (SQLite compares the integer column with the
// text under numeric affinity and uses the plain indexes.)
const char *const kPostgresIndexText[] = {
    "CREATE INDEX IX_PG_DESP_RAT_PG_CRED_TITULO_NUM ON PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, CAST(NR_DP AS NUMERIC))",
    "CREATE INDEX IX_PG_CRED_TITULO_NUM ON PG_CRED (CD_EMP, CD_FILIAL, CAST(NR_DP AS NUMERIC), ANO)",
};

struct ViewText {
    const char *name;
    const char *select;
};

const ViewText kViews[] = {
    {"V_PRC_FILIAL_DEPOSITO",
     "SELECT F.CD_EMP, F.CD_FILIAL, D.CD_FILIAL_DEPO, D.CD_CTR_DEPO"
     " FROM PRC_CTR_DEPO_PRC_FILIAL F INNER JOIN PRC_CTR_DEPO D"
     " ON D.CD_EMP = F.CD_EMP AND D.CD_CTR_DEPO = F.CD_CTR_DEPO"},
    // One row per title (its parcel with the lowest CD_PG_CRED) with the count of its parcels: the
    // same rows as grouping PG_CRED by title, but without GROUP BY, so that a caller's condition on
    // the title reaches the index of PG_CRED (a grouped view is built whole for each correlated
    // lookup on SQLite).
    {"V_PG_CRED_NR_PARC",
     "SELECT P.CD_EMP, P.CD_FILIAL, P.NR_DP, P.ANO,"
     " (SELECT COUNT(*) FROM PG_CRED C WHERE C.CD_EMP = P.CD_EMP AND C.CD_FILIAL = P.CD_FILIAL"
     " AND C.NR_DP = P.NR_DP AND C.ANO = P.ANO) AS QT_PARC"
     " FROM PG_CRED P"
     " WHERE NOT EXISTS (SELECT 1 FROM PG_CRED E WHERE E.CD_EMP = P.CD_EMP AND E.CD_FILIAL = P.CD_FILIAL"
     " AND E.NR_DP = P.NR_DP AND E.ANO = P.ANO AND E.CD_PG_CRED < P.CD_PG_CRED)"},
    {"V_PG_DESP_RAT_CONTAS_PAGAR_CONTABIL",
     "SELECT R.CD_EMP, R.CD_FILIAL, T.DT_CAD, R.CD_DESP_REC, T.NR_NF, T.CD_FORN, R.NR_DP, R.ANO,"
     " R.VLR_RAT_DESP, D.CD_CNT_CTB_RED"
     " FROM PG_DESP_RAT_PG_CRED R"
     " INNER JOIN PG_CRED T ON T.CD_EMP = R.CD_EMP AND T.CD_FILIAL = R.CD_FILIAL AND T.NR_DP = R.NR_DP"
     " AND T.ANO = R.ANO AND T.PARC = 1"
     " INNER JOIN GLB_DESP_REC D ON D.CD_EMP = R.CD_EMP AND D.CD_DESP_REC = R.CD_DESP_REC"},
    // The cost-centre shares of the payables and of the bank movements. The share statements run
    // once per apportioned entry, so each must be a cheap indexed look-up with a cheap plan: the
    // cost centre's and the expense item's columns are scalar look-ups by key rather than joins,
    // which keeps the planner's join search to the two tables that select the rows (every share
    // names a cost centre and an item of its company, so the rows are those of the joins).
    // SQLite keeps the payables' view as a table (kSqliteShareTable), see there.
    {"V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL",
     "SELECT T.CD_EMP, T.CD_FILIAL, T.DT_CAD, R.CD_DESP_REC, T.NR_NF, T.CD_FORN, T.NR_DP, T.ANO, T.CD_PG_CRED,"
     " T.PARC, R.CD_CENTRO_CTB,"
     " (SELECT C.CD_CENTRO_CTB_REDU FROM CTB_CENTRO_CUSTO C WHERE C.CD_EMP = T.CD_EMP AND C.CD_CENTRO_CTB = R.CD_CENTRO_CTB)"
     " AS CD_CENTRO_CTB_REDU,"
     " (SELECT C.DS_CENTRO_CTB FROM CTB_CENTRO_CUSTO C WHERE C.CD_EMP = T.CD_EMP AND C.CD_CENTRO_CTB = R.CD_CENTRO_CTB)"
     " AS DS_CENTRO_CTB,"
     " (SELECT C.CNT_CENTRO_CTB FROM CTB_CENTRO_CUSTO C WHERE C.CD_EMP = T.CD_EMP AND C.CD_CENTRO_CTB = R.CD_CENTRO_CTB)"
     " AS CNT_CENTRO_CTB,"
     " R.VLR_RAT_CENTRO_CUSTO,"
     " (SELECT D.CD_CNT_CTB_RED FROM GLB_DESP_REC D WHERE D.CD_EMP = T.CD_EMP AND D.CD_DESP_REC = R.CD_DESP_REC)"
     " AS CD_CNT_CTB_RED"
     " FROM PG_DESP_RAT_CENTRO_CUSTO R"
     " INNER JOIN PG_CRED T ON T.CD_PG_CRED = R.CD_PG_CRED"},
    {"V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL",
     "SELECT B.CD_BC_LANC, B.CD_CENTRO_CTB,"
     " (SELECT C.CD_CENTRO_CTB_REDU FROM CTB_CENTRO_CUSTO C WHERE C.CD_EMP = L.CD_EMP AND C.CD_CENTRO_CTB = B.CD_CENTRO_CTB)"
     " AS CD_CENTRO_CTB_REDU,"
     " B.CD_DESP_REC,"
     " (SELECT C.DS_CENTRO_CTB FROM CTB_CENTRO_CUSTO C WHERE C.CD_EMP = L.CD_EMP AND C.CD_CENTRO_CTB = B.CD_CENTRO_CTB)"
     " AS DS_CENTRO_CTB,"
     " (SELECT C.CNT_CENTRO_CTB FROM CTB_CENTRO_CUSTO C WHERE C.CD_EMP = L.CD_EMP AND C.CD_CENTRO_CTB = B.CD_CENTRO_CTB)"
     " AS CNT_CENTRO_CTB,"
     " B.VLR_DESP,"
     " (SELECT D.CD_CNT_CTB_RED FROM GLB_DESP_REC D WHERE D.CD_EMP = L.CD_EMP AND D.CD_DESP_REC = B.CD_DESP_REC)"
     " AS CD_CNT_CTB_RED"
     " FROM BC_LANC_RAT_CENTRO_CUSTO B"
     " INNER JOIN BC_LANC L ON L.CD_BC_LANC = B.CD_BC_LANC"},
    {"V_EST_NF_ENT_EXPORT_CONTABIL",
     "SELECT E.CD_EMP, E.CD_FILIAL, E.NR_NF, E.DT_ENT, E.DT_CONTABILIZAR, E.DT_ENT AS DT_DEVO, E.VLR_NF,"
     " S.VLR_LIQ AS VLR_LIQ_VD"
     " FROM EST_NF_ENT E"
     " INNER JOIN EST_NF_SAI_NF_ENT L ON L.CD_EMP = E.CD_EMP AND L.CD_FILIAL = E.CD_FILIAL AND L.CD_NF_ENT = E.CD_NF"
     " INNER JOIN EST_NF_SAI S ON S.CD_NF = L.CD_NF_SAI"
     " WHERE E.STS_NF = 0"},
    // The invoices and payable titles as the Prosoft export reads them, each with its other party.
    {"V_EST_NF_ENT",
     "SELECT E.CD_NF, E.CD_EMP, E.CD_FILIAL, E.NR_NF, E.DT_ENT, E.CD_NT_MOV AS CD_MOV_OP, F.CGC_CPF"
     " FROM EST_NF_ENT E"
     " LEFT JOIN EST_NF_ENT_FORN P ON P.CD_NF = E.CD_NF"
     " LEFT JOIN PG_FORN F ON F.CD_EMP = E.CD_EMP AND F.CD_FORN = P.CD_FORN"},
    {"V_EST_NF_SAI",
     "SELECT S.CD_NF, S.CD_EMP, S.CD_FILIAL, S.NR_NF AS NF_NF, S.DT_EMI AS DT_EMI_NF, P.CD_MOV_OP, C.CGC_CPF"
     " FROM EST_NF_SAI S"
     " LEFT JOIN EST_NF_SAI_CLI P ON P.CD_NF = S.CD_NF"
     " LEFT JOIN RC_CLI C ON C.CD_EMP = S.CD_EMP AND C.CD_CLI = P.CD_CLI"},
    {"V_PG_CRED",
     "SELECT T.CD_PG_CRED, T.CD_EMP, T.CD_FILIAL, T.CD_FORN, CAST(T.NR_DP AS VARCHAR(30)) AS NR_TIT, T.PARC,"
     " B.VLR_DESP_OUTR, B.VLR_DESC, B.VLR_JUROS"
     " FROM PG_CRED T LEFT JOIN PG_CRED_BAIXA B ON B.CD_PG_CRED = T.CD_PG_CRED"},
    // The active loyalty card of a client (the lowest number when there are several).
    {"V_RC_CLI_FIDELI_CARTAO",
     "SELECT C.CD_EMP, C.CD_CLI, MIN(C.NR_CARTAO) AS NR_CARTAO"
     " FROM RC_CLI_FIDELI_CARTAO C WHERE C.STS_CARTAO = 0 GROUP BY C.CD_EMP, C.CD_CLI"},
};

// SQLite: the payables' cost-centre shares as a table kept by triggers. The instalment-title share
// statement left-joins this view, and SQLite cannot merge a view of several tables into the right
// side of a LEFT JOIN: it would build the whole view for every statement. A table with its
// indexes is looked up by key instead. Each change of a share, a title, a cost centre or an
// expense item writes again the rows it touches, from the same join the view would give.
const char kSqliteShareTable[] = "V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL";

QStringList sqliteShareTable()
{
    const QString table = QString::fromLatin1(kSqliteShareTable);
    const QString columns = QStringLiteral(
        "CD_EMP, CD_FILIAL, DT_CAD, CD_DESP_REC, NR_NF, CD_FORN, NR_DP, ANO, CD_PG_CRED, PARC, CD_CENTRO_CTB,"
        " CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_CENTRO_CTB, VLR_RAT_CENTRO_CUSTO, CD_CNT_CTB_RED");
    const QString join = QStringLiteral(
        "SELECT T.CD_EMP, T.CD_FILIAL, T.DT_CAD, R.CD_DESP_REC, T.NR_NF, T.CD_FORN, T.NR_DP, T.ANO, T.CD_PG_CRED,"
        " T.PARC, R.CD_CENTRO_CTB, C.CD_CENTRO_CTB_REDU, C.DS_CENTRO_CTB, C.CNT_CENTRO_CTB,"
        " R.VLR_RAT_CENTRO_CUSTO, D.CD_CNT_CTB_RED"
        " FROM PG_DESP_RAT_CENTRO_CUSTO R"
        " INNER JOIN PG_CRED T ON T.CD_PG_CRED = R.CD_PG_CRED"
        " INNER JOIN CTB_CENTRO_CUSTO C ON C.CD_EMP = T.CD_EMP AND C.CD_CENTRO_CTB = R.CD_CENTRO_CTB"
        " INNER JOIN GLB_DESP_REC D ON D.CD_EMP = T.CD_EMP AND D.CD_DESP_REC = R.CD_DESP_REC");
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (CD_EMP INTEGER, CD_FILIAL INTEGER, DT_CAD DATE, CD_DESP_REC INTEGER,"
                          " NR_NF INTEGER, CD_FORN INTEGER, NR_DP INTEGER, ANO INTEGER, CD_PG_CRED INTEGER, PARC INTEGER,"
                          " CD_CENTRO_CTB INTEGER, CD_CENTRO_CTB_REDU INTEGER, DS_CENTRO_CTB VARCHAR(200),"
                          " CNT_CENTRO_CTB VARCHAR(20), VLR_RAT_CENTRO_CUSTO NUMERIC(19,4), CD_CNT_CTB_RED INTEGER)")
               .arg(table);
    out << QStringLiteral("CREATE INDEX IX_RAT_CC_PAGAR_PARCELA ON %1 (CD_PG_CRED)").arg(table);
    out << QStringLiteral("CREATE INDEX IX_RAT_CC_PAGAR_TITULO ON %1 (CD_FILIAL, NR_DP, ANO, CD_DESP_REC)").arg(table);
    // The rows a changed row of `source` touches: by parcel, cost centre or expense item.
    struct Source {
        const char *table;
        const char *alias;
        QStringList keys;   // columns naming the rows it touches (the same names in the share table)
    };
    const Source sources[] = {
        {"PG_DESP_RAT_CENTRO_CUSTO", "R", {QStringLiteral("CD_PG_CRED")}},
        {"PG_CRED", "T", {QStringLiteral("CD_PG_CRED")}},
        {"CTB_CENTRO_CUSTO", "C", {QStringLiteral("CD_EMP"), QStringLiteral("CD_CENTRO_CTB")}},
        {"GLB_DESP_REC", "D", {QStringLiteral("CD_EMP"), QStringLiteral("CD_DESP_REC")}},
    };
    for (const Source &source : sources) {
        const auto rewrite = [&](const QString &row) {
            QStringList mine, theirs;
            for (const QString &key : source.keys) {
                mine << QStringLiteral("%1 = %2.%1").arg(key, row);
                theirs << QStringLiteral("%1.%2 = %3.%2").arg(QLatin1String(source.alias), key, row);
            }
            return QStringLiteral("DELETE FROM %1 WHERE %2; INSERT INTO %1 (%3) %4 WHERE %5;")
                .arg(table, mine.join(QStringLiteral(" AND ")), columns, join, theirs.join(QStringLiteral(" AND ")));
        };
        const QString name = QString::fromLatin1(source.table);
        out << QStringLiteral("CREATE TRIGGER TR_%1_RAT_CC_INS AFTER INSERT ON %1 BEGIN %2 END").arg(name, rewrite(QStringLiteral("NEW")));
        out << QStringLiteral("CREATE TRIGGER TR_%1_RAT_CC_DEL AFTER DELETE ON %1 BEGIN %2 END").arg(name, rewrite(QStringLiteral("OLD")));
        out << QStringLiteral("CREATE TRIGGER TR_%1_RAT_CC_UPD AFTER UPDATE ON %1 BEGIN %2 %3 END")
                   .arg(name, rewrite(QStringLiteral("OLD")), rewrite(QStringLiteral("NEW")));
    }
    return out;
}

QList<SuiteTableInfo> parseTables()
{
    QList<SuiteTableInfo> tables;
    for (const char *line : kTableText) {
        const QString text = QString::fromUtf8(line);
        SuiteTableInfo table;
        const int colon = text.indexOf(QLatin1Char(':'));
        table.name = text.left(colon).trimmed();
        QString body = text.mid(colon + 1);
        const int pk = body.indexOf(QStringLiteral("; pk "));
        if (pk >= 0) {
            table.primaryKey = body.mid(pk + 5).trimmed().split(QLatin1Char(','));
            body = body.left(pk);
        }
        // Split at commas outside parentheses (num(9,4)).
        QStringList parts;
        int depth = 0;
        QString current;
        for (QChar c : body) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            if (c == QLatin1Char(',') && depth == 0) {
                parts << current;
                current.clear();
            } else {
                current += c;
            }
        }
        parts << current;
        for (const QString &part : parts) {
            const QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            SuiteColumnInfo column;
            column.name = words.value(0);
            column.type = words.value(1);
            if (column.type.endsWith(QLatin1Char('!'))) {
                column.notNull = true;
                column.type.chop(1);
            }
            table.columns << column;
        }
        tables << table;
    }
    return tables;
}

QString sqlType(const QString &neutral, SuiteDialect dialect, QString *suffix)
{
    static const QRegularExpression sized(QStringLiteral("^(\\w+)\\(([\\d,]+)\\)$"));
    QString base = neutral;
    QString size;
    const auto match = sized.match(neutral);
    if (match.hasMatch()) {
        base = match.captured(1);
        size = match.captured(2);
    }
    suffix->clear();
    QString defaultValue;
    if (base.endsWith(QStringLiteral("=now"))) {
        base.chop(4);
        defaultValue = QStringLiteral(" DEFAULT CURRENT_TIMESTAMP");
    } else if (const qsizetype equals = base.indexOf(QLatin1Char('=')); equals > 0) {
        // A whole-number default: "int=0".
        defaultValue = QStringLiteral(" DEFAULT ") + base.mid(equals + 1);
        base.truncate(equals);
    }
    const bool pg = dialect == SuiteDialect::Postgres;
    QString type;
    if (base == QLatin1String("int")) {
        type = QStringLiteral("INTEGER");
    } else if (base == QLatin1String("text")) {
        type = QStringLiteral("VARCHAR(%1)").arg(size);
    } else if (base == QLatin1String("ci")) {
        type = QStringLiteral("VARCHAR(%1)").arg(size);
        *suffix = pg ? QStringLiteral(" COLLATE ci") : QStringLiteral(" COLLATE NOCASE");
    } else if (base == QLatin1String("digits")) {
        type = QStringLiteral("VARCHAR(%1)").arg(size);
        if (!pg)
            *suffix = QStringLiteral(" COLLATE DIGITS");
    } else if (base == QLatin1String("date")) {
        type = QStringLiteral("DATE");
    } else if (base == QLatin1String("datetime")) {
        type = pg ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("DATETIME");
    } else if (base == QLatin1String("blob")) {
        type = pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    } else if (base == QLatin1String("money")) {
        type = QStringLiteral("NUMERIC(19,4)");
    } else if (base == QLatin1String("num")) {
        type = QStringLiteral("NUMERIC(%1)").arg(size);
    } else {
        qFatal("suite schema: unknown column type %s", qPrintable(neutral));
    }
    *suffix += defaultValue;
    return type;
}

QString createTableStatement(const SuiteTableInfo &table, SuiteDialect dialect)
{
    QStringList lines;
    for (const SuiteColumnInfo &column : table.columns) {
        QString suffix;
        const QString type = sqlType(column.type, dialect, &suffix);
        lines << QStringLiteral("%1 %2%3%4").arg(column.name, type, suffix,
                                                 column.notNull ? QStringLiteral(" NOT NULL") : QString());
    }
    if (!table.primaryKey.isEmpty())
        lines << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, lines.join(QStringLiteral(", ")));
}

// PostgreSQL: SQL Server compares a text with a number by converting the text; these operators
// give the same between texts and whole or decimal numbers (a text that is not a number compares
// as unknown instead of failing the statement).
QStringList textNumberOperators()
{
    QStringList out;
    out << QStringLiteral(
        "CREATE FUNCTION quendral_texto_numero(t text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$"
        " SELECT CASE WHEN t ~ '^\\s*[-+]?[0-9]+(\\.[0-9]*)?\\s*$' THEN btrim(t)::numeric END $$");
    const struct {
        const char *op;
        const char *name;
    } ops[] = {{"=", "eq"}, {"<>", "ne"}, {"<", "lt"}, {">", "gt"}, {"<=", "le"}, {">=", "ge"}};
    const char *numberTypes[] = {"integer", "bigint", "numeric"};
    for (const auto &op : ops) {
        for (const char *number : numberTypes) {
            const QString n = QString::fromLatin1(number);
            const QString o = QString::fromLatin1(op.op);
            const QString fnTextLeft = QStringLiteral("quendral_%1_texto_%2").arg(QString::fromLatin1(op.name), n);
            const QString fnTextRight = QStringLiteral("quendral_%1_%2_texto").arg(QString::fromLatin1(op.name), n);
            out << QStringLiteral("CREATE FUNCTION %1(a text, b %2) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$"
                                  " SELECT quendral_texto_numero(a) %3 b $$")
                       .arg(fnTextLeft, n, o);
            out << QStringLiteral("CREATE OPERATOR %1 (LEFTARG = text, RIGHTARG = %2, FUNCTION = %3)")
                       .arg(o, n, fnTextLeft);
            out << QStringLiteral("CREATE FUNCTION %1(a %2, b text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$"
                                  " SELECT a %3 quendral_texto_numero(b) $$")
                       .arg(fnTextRight, n, o);
            out << QStringLiteral("CREATE OPERATOR %1 (LEFTARG = %2, RIGHTARG = text, FUNCTION = %3)")
                       .arg(o, n, fnTextRight);
        }
    }
    // LIKE between a whole number and a text pattern, as SQL Server compares the number's text.
    for (const char *number : {"integer", "bigint"}) {
        const QString n = QString::fromLatin1(number);
        out << QStringLiteral("CREATE FUNCTION quendral_like_%1_texto(a %1, b text) RETURNS boolean LANGUAGE sql"
                              " IMMUTABLE AS $$ SELECT a::text LIKE b $$")
                   .arg(n);
        out << QStringLiteral("CREATE OPERATOR ~~ (LEFTARG = %1, RIGHTARG = text, FUNCTION = quendral_like_%1_texto)")
                   .arg(n);
    }
    return out;
}

QStringList postgresRoutines()
{
    QStringList out;
    // The generation: the same statements as the SQLite stand-in, on the parsed branch list.
    QString body;
    for (const QString &statement : generationStatements(SuiteDialect::Postgres))
        body += QStringLiteral("  ") + statement + QStringLiteral(";\n");
    out << QStringLiteral(
               "CREATE PROCEDURE P_EXP_CTB_EXP_MOV_PROC_ALL(p_cd_emp integer, p_filiais varchar, p_dt_ini date,"
               " p_dt_fim date)\nLANGUAGE plpgsql AS $$\n"
               "DECLARE\n  v_filiais integer[] := '{}';\n  v_item text;\n  v_filial integer;\n"
               "BEGIN\n"
               "  IF p_filiais IS NOT NULL AND btrim(p_filiais) <> '' THEN\n"
               "    IF length(p_filiais) > 10000 THEN\n"
               "      RAISE EXCEPTION 'Lista de filiais maior que 10000 caracteres';\n"
               "    END IF;\n"
               "    FOREACH v_item IN ARRAY string_to_array(p_filiais, ',') LOOP\n"
               "      IF btrim(v_item) !~ '^[0-9]{1,9}$' THEN\n"
               "        RAISE EXCEPTION 'Lista de filiais inválida: %', p_filiais;\n"
               "      END IF;\n"
               "      v_filiais := v_filiais || btrim(v_item)::integer;\n"
               "    END LOOP;\n"
               "  END IF;\n"
               // One run at a time per company and branch, whatever the period: a second run on
               // rows of the first waits until the first has committed, then deletes and writes
               // them again. Taken in branch order, so that two runs never wait for each other.
               "  FOR v_filial IN SELECT DISTINCT f FROM unnest(v_filiais) AS f ORDER BY f LOOP\n"
               "    PERFORM pg_advisory_xact_lock(hashtext('P_EXP_CTB_EXP_MOV_PROC_ALL ' || p_cd_emp), v_filial);\n"
               "  END LOOP;\n"
               "%1"
               // Fresh statistics for the rows just written: without them the planner takes the
               // month's work table for the tiny one it last measured, and the first search after
               // a generation runs for minutes.
               "  ANALYZE CTB_EXP_MOV;\n"
               "  ANALYZE CTB_EXP_MOV_CENTRO_CUSTO;\n"
               "END $$")
               .arg(body);
    out << QStringLiteral(
               "CREATE FUNCTION P_GERA_MOV_VENDAS_DOMINIO(p_filial integer, p_dt_ini date, p_dt_fim date,"
               " p_movimento integer)\n"
               "RETURNS TABLE (Dt_Mov date, COD_CONTA_DEBITO integer, COD_CONTA_CREDITO integer, Valor numeric,"
               " COD_HISTORICO integer, COMPLEMENTO_HISTORICO varchar, INICIA_LOTE integer, CODIGO_FILIAL integer,"
               " CENTRO_DE_CUSTO_DEBITO integer, CENTRO_DE_CUSTO_CREDITO integer)\n"
               "LANGUAGE sql STABLE AS $$\n%1\n$$")
               .arg(dominioStatement(SuiteDialect::Postgres));
    // The next key of a table for the values of a condition: a counter per table and values.
    out << QStringLiteral(
        "CREATE FUNCTION quendral_proxima_chave(p_tabela text, p_valores text) RETURNS TABLE (CHAVE2 integer)"
        " LANGUAGE sql AS $$"
        " INSERT INTO GLB_CHAVE_TABELA (NM_TABELA, VALORES, ULT_CHAVE) VALUES (p_tabela, p_valores, 1)"
        " ON CONFLICT (NM_TABELA, VALORES) DO UPDATE SET ULT_CHAVE = GLB_CHAVE_TABELA.ULT_CHAVE + 1"
        " RETURNING ULT_CHAVE $$");
    for (int count = 0; count <= 4; ++count) {
        for (const char *type : {"numeric", "text"}) {
            if (count == 0 && QLatin1String(type) == QLatin1String("text"))
                continue;
            QStringList params{QStringLiteral("p_tabela text")};
            QStringList values;
            for (int i = 1; i <= count; ++i) {
                params << QStringLiteral("p_v%1 %2").arg(i).arg(QString::fromLatin1(type));
                values << QStringLiteral("btrim(p_v%1::text)").arg(i);
            }
            const QString joined = values.isEmpty() ? QStringLiteral("''")
                                                    : QStringLiteral("concat_ws(',', %1)").arg(values.join(QStringLiteral(", ")));
            out << QStringLiteral("CREATE FUNCTION P_GET_NEXT_KEY_TABLE(%1) RETURNS TABLE (CHAVE2 integer)"
                                  " LANGUAGE sql AS $$ SELECT * FROM quendral_proxima_chave(p_tabela, %2) $$")
                       .arg(params.join(QStringLiteral(", ")), joined);
        }
    }
    return out;
}

// F_PAD_STRING and UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO, created with `prefix` ("dbo." or none).
QStringList postgresSuiteFunctions(const QString &prefix, bool replace)
{
    const QString create = replace ? QStringLiteral("CREATE OR REPLACE FUNCTION ") : QStringLiteral("CREATE FUNCTION ");
    return {
        // Pads `texto` with `caractere` up to `tamanho` characters: on the left for direction 0,
        // on the right otherwise. A longer text comes back whole.
        create + prefix
            + QStringLiteral("F_PAD_STRING(texto text, caractere text, tamanho integer,"
                             " direcao integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$"
                             " SELECT CASE WHEN texto IS NULL THEN NULL"
                             " WHEN length(texto) >= tamanho OR coalesce(caractere, '') = '' THEN texto"
                             " WHEN direcao = 0 THEN repeat(left(caractere, 1), tamanho - length(texto)) || texto"
                             " ELSE texto || repeat(left(caractere, 1), tamanho - length(texto)) END $$"),
        // The default discount of a product in a branch, else the company-wide one (branch 0).
        create + prefix
            + QStringLiteral("UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO(p_cd_emp integer,"
                             " p_cd_filial integer, p_cd_prod integer, p_valor numeric, p_qtde integer)"
                             " RETURNS TABLE (PERC_DESC numeric) LANGUAGE sql STABLE AS $$"
                             " SELECT T.PERC_DESC FROM EST_PROD_TBL_DESC_PADRAO T"
                             " WHERE T.CD_EMP = p_cd_emp AND T.CD_PROD = p_cd_prod AND T.CD_FILIAL IN (p_cd_filial, 0)"
                             " ORDER BY CASE WHEN T.CD_FILIAL = p_cd_filial THEN 0 ELSE 1 END LIMIT 1 $$"),
    };
}

// Functions of the schema "dbo": shared by every schema of the database, so created or replaced.
// They name the suite's tables unqualified: the caller's search_path finds them.
QStringList postgresDboFunctions()
{
    return QStringList{QStringLiteral("CREATE SCHEMA IF NOT EXISTS dbo")}
           + postgresSuiteFunctions(QStringLiteral("dbo."), true);
}

} // namespace

const QList<SuiteTableInfo> &suiteTables()
{
    static const QList<SuiteTableInfo> tables = parseTables();
    return tables;
}

QStringList suiteViewNames()
{
    QStringList names;
    for (const ViewText &view : kViews)
        names << QString::fromLatin1(view.name);
    return names;
}

QStringList suiteSchemaStatements(SuiteDialect dialect)
{
    QStringList out;
    if (dialect == SuiteDialect::Postgres) {
        out << QStringLiteral("CREATE COLLATION ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
        out << textNumberOperators();
    }
    for (const SuiteTableInfo &table : suiteTables())
        out << createTableStatement(table, dialect);
    for (const char *index : kIndexText)
        out << QString::fromLatin1(index);
    if (dialect == SuiteDialect::Postgres) {
        for (const char *index : kPostgresIndexText)
            out << QString::fromLatin1(index);
    }
    for (const ViewText &view : kViews) {
        if (dialect == SuiteDialect::Sqlite && qstrcmp(view.name, kSqliteShareTable) == 0)
            out << sqliteShareTable();
        else
            out << QStringLiteral("CREATE VIEW %1 AS %2").arg(QString::fromLatin1(view.name), QString::fromLatin1(view.select));
    }
    if (dialect == SuiteDialect::Postgres) {
        out << postgresRoutines();
        // The same functions unqualified, for statements whose "dbo." the dialect layer dropped.
        out << postgresSuiteFunctions(QString(), false);
    }
    return out;
}

QStringList suiteDropStatements()
{
    QStringList out;
    out << QStringLiteral("DROP PROCEDURE IF EXISTS P_EXP_CTB_EXP_MOV_PROC_ALL(integer, varchar, date, date)");
    out << QStringLiteral("DROP FUNCTION IF EXISTS P_GERA_MOV_VENDAS_DOMINIO(integer, date, date, integer)");
    out << QStringLiteral("DROP FUNCTION IF EXISTS quendral_proxima_chave(text, text) CASCADE");
    for (int i = suiteViewNames().size() - 1; i >= 0; --i)
        out << QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(suiteViewNames().at(i));
    for (const SuiteTableInfo &table : suiteTables())
        out << QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(table.name);
    // The key functions have overloads; the text-number operators go with their base function.
    out << QStringLiteral("DO $$ DECLARE r record; BEGIN"
                          " FOR r IN SELECT p.oid::regprocedure AS sig FROM pg_proc p"
                          " WHERE p.pronamespace = current_schema()::regnamespace"
                          " AND (lower(p.proname) IN ('p_get_next_key_table', 'f_pad_string',"
                          " 'ufd_busca_est_prod_tbl_desc_padrao') OR p.proname LIKE 'quendral\\_%')"
                          " LOOP EXECUTE 'DROP FUNCTION IF EXISTS ' || r.sig || ' CASCADE'; END LOOP; END $$");
    out << QStringLiteral("DROP COLLATION IF EXISTS ci");
    return out;
}

SuiteDialect suiteDialectOf(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return SuiteDialect::Sqlite;
    return SuiteDialect::Postgres;
}

bool createSuiteSchema(QSqlDatabase &db, SuiteDialect dialect, QString *error)
{
    QSqlQuery query(db);
    auto run = [&](const QString &statement) {
        if (query.exec(statement))
            return true;
        if (error)
            *error = QStringLiteral("%1\n%2").arg(query.lastError().text(), statement.left(400));
        return false;
    };
    if (dialect == SuiteDialect::Postgres) {
        // The dbo functions are shared by every schema of the database: build them one builder
        // at a time.
        if (!db.transaction()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        // Their bodies name the suite's tables, which the schema may not hold yet.
        bool ok = run(QStringLiteral("SELECT pg_advisory_xact_lock(7312026)"))
                  && run(QStringLiteral("SET LOCAL check_function_bodies = false"));
        for (const QString &statement : postgresDboFunctions()) {
            if (!ok)
                break;
            ok = run(statement);
        }
        if (!ok) {
            db.rollback();
            return false;
        }
        db.commit();
    }
    const bool useTransaction = db.transaction();
    for (const QString &statement : suiteSchemaStatements(dialect)) {
        if (!run(statement)) {
            if (useTransaction)
                db.rollback();
            return false;
        }
    }
    if (useTransaction && !db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}
