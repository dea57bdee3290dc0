/*
 * Builds the statements of the temporary-table search and runs the copy. #MOV's column list and
 * the copy's select list are two parallel lists joined by position, because the INSERT names no
 * columns, so both must keep the same 35-entry order. copiaMovSql and insereCfopSql join the same
 * select list, joins, conditions and order, and differ only in the target table, the document
 * column and where the value filter comes from. preencheTabelaMov runs the create-or-empty step,
 * then the copy, then the read, all on gConexao, where #MOV lives.
 */
#include "export/temporary_search.h"

#include "common/globals.h"
#include "common/sql_routines.h"
#include "export/search_statement.h"

namespace {

// The column definitions of #MOV, in order.
const char *const kColunasMov[] = {
    "CD_EMP INT",
    "CD_FILIAL INT",
    "MOVIMENTO VARCHAR(200)",
    "OPERACAO VARCHAR(200)",
    "CNT_CONTABIL VARCHAR(200)",
    "CD_LANC INT",
    "CNT_REDUZIDA VARCHAR(200)",
    "CD_CNT_RED VARCHAR(200)",
    "CD_CNT VARCHAR(200)",
    "CD_CNT_RED_DEBITO VARCHAR(200)",
    "CD_CNT_DEBITO VARCHAR(100)",
    "DT_MOV DATETIME",
    "HIST VARCHAR(300)",
    "VLR_LANC MONEY",
    "TP_TRANSA VARCHAR(1)",
    "DS_CENTRO_CUSTO VARCHAR(200)",
    "CNT_CENTRO_CUSTO VARCHAR(20)",
    "VLR_CENTRO_CUSTO MONEY",
    "RATEIO_CENTRO_CUSTO INT",
    "ORIG_CONTA VARCHAR(100)",
    "COD_CONTA INT",
    "NM_PROCEDURE VARCHAR(80)",
    "CD_FILIAL_EXPORT INT",
    "CD_FILIAL_CONTAB INT",
    "CD_MOVIMENTO INT",
    "CD_GRP_ECON INT",
    "FILIAL_MTZ_GRP_ECON INT",
    "NR_DOC VARCHAR(30)",
    "NR_DP VARCHAR(30)",
    "ANO INT",
    "CD_BC_LANC INT",
    "DT_GERACAO VARCHAR(13)",
    "CD_CENTRO_CTB_REDU INT",
    "TIPO_LANCTO VARCHAR(1)",
    "CD_EVENTO INT",
};
// Index 27 in both kColunasMov and selecaoMov's list; moving a column in one list without the
// other makes the CFOP swap replace the wrong expression and shifts every later column of the
// copy.
constexpr int kNrDocPosition = 27; // 0-based position of NR_DOC

// The copy's order qualifies DT_MOV with CTB_EXP_MOV; leituraMovSql repeats the order on #MOV
// because the order rows are inserted in gives no order when they are selected back.
const QString kOrdemCopia = QStringLiteral("  ORDER BY CD_FILIAL,CTB_EXP_MOV.DT_MOV, CD_MOVIMENTO ,NR_DOC, TP_TRANSA");

} // namespace

QString criaTabelaMovSql()
{
    QString sql = QStringLiteral(" CREATE TABLE ") + tabelaMov() + QStringLiteral(" (");
    const int count = int(std::size(kColunasMov));
    for (int i = 0; i < count; ++i) {
        sql += QStringLiteral("  ") + QString::fromLatin1(kColunasMov[i]);
        // Each definition but the last is followed by a comma, and the last one closes the list,
        // so no trailing comma has to be trimmed.
        sql += i + 1 < count ? QStringLiteral(",") : QStringLiteral(" )");
    }
    return sql;
}

QString esvaziaTabelaMovSql()
{
    return QStringLiteral("TRUNCATE TABLE ") + tabelaMov();
}

QStringList selecaoMov(bool paraCfop)
{
    // Each expression fills the #MOV column at the same position. A credit row (TP_TRANSA 'C')
    // takes OPERACAO, CD_CNT and CD_CNT_RED, and any other value takes the debit columns. Missing
    // accounts become '' or '0', tabs, line feeds and carriage returns in HIST become blanks, and
    // CD_EVENTO is always 0.
    QStringList e = {
        QStringLiteral("CTB_EXP_MOV.CD_EMP"),
        QStringLiteral("CTB_EXP_MOV.CD_FILIAL AS CD_FILIAL"),
        QStringLiteral("CTB_EXP_MOV.MOVIMENTO"),
        QStringLiteral("CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN CTB_EXP_MOV.OPERACAO ELSE CTB_EXP_MOV.OPERACAO_DEBITO END AS OPERACAO"),
        QStringLiteral("CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN ISNULL(CTB_EXP_MOV.CD_CNT, '') ELSE ISNULL(CTB_EXP_MOV.CD_CNT_DEBITO, '') END AS CNT_CONTABIL"),
        QStringLiteral("CTB_EXP_MOV.CD_LANC"),
        QStringLiteral("CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN ISNULL(CTB_EXP_MOV.CD_CNT_RED, '0') ELSE ISNULL(CTB_EXP_MOV.CD_CNT_RED_DEBITO, '0') END AS CNT_REDUZIDA"),
        QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CNT_RED, '0') AS CD_CNT_RED"),
        QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CNT, '') AS CD_CNT"),
        QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CNT_RED_DEBITO, '0') AS CD_CNT_RED_DEBITO"),
        QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CNT_DEBITO, '') AS CD_CNT_DEBITO"),
        QStringLiteral("CTB_EXP_MOV.DT_MOV"),
        QStringLiteral("REPLACE(REPLACE(REPLACE(ISNULL(CTB_EXP_MOV.HIST, ''), CHAR(9), ' '), CHAR(10), ' '), CHAR(13), ' ') AS HIST"),
        QStringLiteral("ISNULL(CTB_EXP_MOV.VLR_LANC, 0) AS VLR_LANC"),
        QStringLiteral("CTB_EXP_MOV.TP_TRANSA"),
        QStringLiteral("CTB_EXP_MOV.DS_CENTRO_CUSTO"),
        QStringLiteral("CTB_EXP_MOV.CNT_CENTRO_CUSTO"),
        QStringLiteral("CTB_EXP_MOV.VLR_CENTRO_CUSTO"),
        QStringLiteral("CTB_EXP_MOV.RATEIO_CENTRO_CUSTO"),
        QStringLiteral("CTB_EXP_MOV.ORIG_CONTA"),
        QStringLiteral("CTB_EXP_MOV.COD_CONTA"),
        QStringLiteral("CTB_EXP_MOV.NM_PROCEDURE"),
        QStringLiteral("CTB_EXP_MOV.CD_FILIAL_EXPORT"),
        QStringLiteral("ISNULL(CTB_EXP_MOV.CD_FILIAL_CONTAB, 0) AS CD_FILIAL_CONTAB"),
        QStringLiteral("CTB_EXP_MOV.CD_MOVIMENTO"),
        QStringLiteral("CTB_EXP_MOV.CD_GRP_ECON"),
        QStringLiteral("CTB_EXP_MOV.FILIAL_MTZ_GRP_ECON"),
        QStringLiteral("NR_DOC AS NUM_DOC"),
        QStringLiteral("CTB_EXP_MOV.NR_DP"),
        QStringLiteral("CTB_EXP_MOV.ANO"),
        QStringLiteral("CTB_EXP_MOV.CD_BC_LANC"),
        QStringLiteral("CTB_EXP_MOV.DT_GERACAO"),
        QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CENTRO_CTB_REDU, 0) AS CD_CENTRO_CTB_REDU"),
        QStringLiteral("ISNULL(CTB_EXP_MOV.TIPO_LANCTO, '') AS TIPO_LANCTO"),
        QStringLiteral("0 AS CD_EVENTO"),
    };
    // For #CFOP the document column carries NR_DP under the name NR_DOC; the other name, NUM_DOC,
    // does not matter to the #MOV copy, which fills columns by position.
    if (paraCfop)
        e[kNrDocPosition] = QStringLiteral("NR_DP AS NR_DOC");
    return e;
}

QString origemMov(qint32 cdGrpEcon)
{
    return workTableFromClause(cdGrpEcon);
}

QString criterioMov(const SearchSelection &selecao)
{
    // Branches are matched on CD_FILIAL_EXPORT, not CD_FILIAL; BETWEEN includes both dates, which
    // arrive as ready-made literals. The last condition drops zero and negative amounts.
    QString sql = QStringLiteral("  WHERE CD_FILIAL_EXPORT IN ") + joinCodes(selecao.filiais, true);
    sql += QStringLiteral("  AND CD_MOVIMENTO IN ") + joinCodes(selecao.movimentos, true);
    sql += QStringLiteral("  AND DT_MOV BETWEEN ") + selecao.dataInicialLiteral + QStringLiteral(" AND ") +
           selecao.dataFinalLiteral;
    sql += QStringLiteral("  AND VLR_LANC > 0");
    return sql;
}

QString copiaMovSql(const SearchSelection &selecao, const QString &filtroValores)
{
    // The value filter sits after the fixed conditions and before ORDER BY, so it must be empty or
    // start with "  AND".
    return QStringLiteral(" INSERT INTO ") + tabelaMov() + QStringLiteral(" SELECT ") +
           selecaoMov(false).join(QStringLiteral(", ")) + origemMov(selecao.cdGrpEcon) + criterioMov(selecao) +
           filtroValores + kOrdemCopia;
}

QString leituraMovSql()
{
    return QStringLiteral("SELECT  * FROM ") + tabelaMov() +
           QStringLiteral(" ORDER BY CD_FILIAL, DT_MOV, CD_MOVIMENTO ,NR_DOC, TP_TRANSA");
}

SearchStatement insereCfopSql(const SearchSelection &selecao, const FilterBoxes &caixas,
                              const RegionalSettings &rs)
{
    SearchStatement out;
    const FilterCondition filtro = searchFilterCondition(caixas, rs);
    // A refused filter box stops the build: the text stays empty and only the problem goes back.
    if (!filtro.ok()) {
        out.problem = filtro.problem;
        return out;
    }
    out.text = QStringLiteral(" INSERT INTO #CFOP SELECT ") + selecaoMov(true).join(QStringLiteral(", ")) +
               origemMov(selecao.cdGrpEcon) + criterioMov(selecao) + filtro.text + kOrdemCopia;
    return out;
}

bool preencheTabelaMov(Recordset &rs, const SearchSelection &selecao, const QString &filtroValores)
{
    // Emptying keeps #MOV and its columns for the next search on the same connection; ExisteTabela
    // decides which of the two statements runs.
    if (ExisteTabela(tabelaMov()))
        gConexao->execute(esvaziaTabelaMovSql());
    else
        gConexao->execute(criaTabelaMovSql());
    // The copy runs directly on the connection, with no time limit, neither kept as the last
    // statement nor logged.
    gConexao->setCommandTimeout(0);
    gConexao->execute(copiaMovSql(selecao, filtroValores));
    // Only the read goes through AbreRecordset, with leituraMovSql's own order.
    return AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, leituraMovSql(), false);
}
