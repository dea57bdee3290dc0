/*
 * Assembles the review search's SQL from fixed pieces. The select list holds one expression per
 * field, and the FROM clause joins the work table to its branches and adds two OUTER APPLY counts.
 * The WHERE clause takes the ticked codes, the period literals and the filter boxes.
 * buildSearchStatement joins these in that order, and it checks the filter first so that a refused
 * box gives back only the problem. The caller runs searchSelectionMessage before it, because
 * joinCodes of an empty list would leave an IN with nothing after it.
 */
#include "export/search_statement.h"

#include "export/review_columns.h"

// The codes are integers, so they are written without quotes or escaping: {4,7} gives "4,7", or
// "(4,7)" with parentheses.
QString joinCodes(const QList<qint32> &codes, bool parentheses)
{
    // An empty list gives an empty text even when parentheses are asked for, never "()".
    if (codes.isEmpty())
        return QString();
    QString text;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(codes[i]);
    }
    return parentheses ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString searchSelectionMessage(const SearchSelection &selection)
{
    // Branches are checked before kinds, so when both lists are empty the branch message is the
    // one returned.
    if (selection.filiais.isEmpty())
        return msgInformeFilial();
    if (selection.movimentos.isEmpty())
        return msgEscolhaMovimentacao();
    return QString();
}

// The title number of the payables tables: NR_DP from its third character on.
static QString cutTitleNumber()
{
    // SUBSTRING from position 3 drops the first two characters, so "AB12345" reads "12345". LEN of
    // the whole value is always long enough for the rest.
    return QStringLiteral("SUBSTRING(CAST(CTB_EXP_MOV.NR_DP AS VARCHAR(30)), 3, LEN(CTB_EXP_MOV.NR_DP))");
}

const QStringList &searchSelectExpressions()
{
    // The list is built once, on the first call, and C++ makes the initialisation of this static
    // local thread-safe. Each slot is indexed by SearchField, so the column order follows the
    // enum, not the order of these lines.
    static const QStringList expressions = [] {
        QStringList e(SearchField::Count);
        namespace S = SearchField;
        e[S::CD_EMP] = QStringLiteral("CTB_EXP_MOV.CD_EMP");
        e[S::CD_FILIAL] = QStringLiteral("CTB_EXP_MOV.CD_FILIAL");
        e[S::MOVIMENTO] = QStringLiteral("CTB_EXP_MOV.MOVIMENTO");
        // For a row whose TP_TRANSA is 'C' the credit column is taken, and for any other side the
        // debit one. The AS alias keeps the field's name on the computed column.
        e[S::OPERACAO] = QStringLiteral(
            "CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN CTB_EXP_MOV.OPERACAO ELSE CTB_EXP_MOV.OPERACAO_DEBITO END AS OPERACAO");
        e[S::DT_MOV] = QStringLiteral("CTB_EXP_MOV.DT_MOV");
        e[S::CNT_CONTABIL] = QStringLiteral(
            "CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN ISNULL(CTB_EXP_MOV.CD_CNT, '') ELSE ISNULL(CTB_EXP_MOV.CD_CNT_DEBITO, '') END AS CNT_CONTABIL");
        e[S::CD_LANC] = QStringLiteral("CTB_EXP_MOV.CD_LANC");
        // A null account becomes '0' for the reduced codes and '' for the full codes, so these
        // fields never read as null.
        e[S::CNT_REDUZIDA] = QStringLiteral(
            "CASE WHEN CTB_EXP_MOV.TP_TRANSA = 'C' THEN ISNULL(CTB_EXP_MOV.CD_CNT_RED, '0') ELSE ISNULL(CTB_EXP_MOV.CD_CNT_RED_DEBITO, '0') END AS CNT_REDUZIDA");
        e[S::CD_CNT_RED] = QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CNT_RED, '0') AS CD_CNT_RED");
        e[S::CD_CNT] = QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CNT, '') AS CD_CNT");
        e[S::CD_CNT_RED_DEBITO] = QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CNT_RED_DEBITO, '0') AS CD_CNT_RED_DEBITO");
        e[S::CD_CNT_DEBITO] = QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CNT_DEBITO, '') AS CD_CNT_DEBITO");
        e[S::DT_MOV_2] = QStringLiteral("CTB_EXP_MOV.DT_MOV");
        // Tabs, line feeds and carriage returns in the history become spaces, so none of them
        // reaches a cell.
        e[S::HIST] = QStringLiteral(
            "REPLACE(REPLACE(REPLACE(ISNULL(CTB_EXP_MOV.HIST, ''), CHAR(9), ' '), CHAR(10), ' '), CHAR(13), ' ') AS HIST");
        e[S::VLR_LANC] = QStringLiteral("ISNULL(CTB_EXP_MOV.VLR_LANC, 0) AS VLR_LANC");
        e[S::TP_TRANSA] = QStringLiteral("CTB_EXP_MOV.TP_TRANSA");
        e[S::DS_CENTRO_CUSTO] = QStringLiteral("CTB_EXP_MOV.DS_CENTRO_CUSTO");
        e[S::CNT_CENTRO_CUSTO] = QStringLiteral("CTB_EXP_MOV.CNT_CENTRO_CUSTO");
        e[S::VLR_CENTRO_CUSTO] = QStringLiteral("CTB_EXP_MOV.VLR_CENTRO_CUSTO");
        e[S::RATEIO_CENTRO_CUSTO] = QStringLiteral("CTB_EXP_MOV.RATEIO_CENTRO_CUSTO");
        e[S::ORIG_CONTA] = QStringLiteral("CTB_EXP_MOV.ORIG_CONTA");
        e[S::COD_CONTA] = QStringLiteral("CTB_EXP_MOV.COD_CONTA");
        e[S::NM_PROCEDURE] = QStringLiteral("CTB_EXP_MOV.NM_PROCEDURE");
        e[S::CD_FILIAL_EXPORT] = QStringLiteral("CTB_EXP_MOV.CD_FILIAL_EXPORT");
        e[S::CD_FILIAL_CONTAB] = QStringLiteral("ISNULL(CTB_EXP_MOV.CD_FILIAL_CONTAB, 0) AS CD_FILIAL_CONTAB");
        e[S::CD_MOVIMENTO] = QStringLiteral("CTB_EXP_MOV.CD_MOVIMENTO");
        e[S::CD_GRP_ECON] = QStringLiteral("CTB_EXP_MOV.CD_GRP_ECON");
        e[S::FILIAL_MTZ_GRP_ECON] = QStringLiteral("CTB_EXP_MOV.FILIAL_MTZ_GRP_ECON");
        // When the document number is null or empty, the bank entry code is shown as text in its
        // place, or '' when that is null too.
        e[S::NR_DOC] = QStringLiteral(
            "CASE WHEN ISNULL(CTB_EXP_MOV.NR_DOC, '') <> '' THEN CTB_EXP_MOV.NR_DOC ELSE ISNULL(CONVERT(VARCHAR(50), CTB_EXP_MOV.CD_BC_LANC), '') END AS NR_DOC");
        e[S::RATEIO_CENTRO_CUSTO_2] = QStringLiteral("CTB_EXP_MOV.RATEIO_CENTRO_CUSTO");
        e[S::NR_DP] = QStringLiteral("CTB_EXP_MOV.NR_DP");
        e[S::ANO] = QStringLiteral("CTB_EXP_MOV.ANO");
        e[S::CD_BC_LANC] = QStringLiteral("CTB_EXP_MOV.CD_BC_LANC");
        e[S::DT_GERACAO] = QStringLiteral("CTB_EXP_MOV.DT_GERACAO");
        e[S::CD_CENTRO_CTB_REDU] = QStringLiteral("ISNULL(CTB_EXP_MOV.CD_CENTRO_CTB_REDU, 0) AS CD_CENTRO_CTB_REDU");
        e[S::COD_INTERNO] = QStringLiteral("ISNULL(CTB_EXP_MOV.COD_INTERNO, 0) AS COD_INTERNO");
        e[S::LOTE] = QStringLiteral("ISNULL(CTB_EXP_MOV.LOTE, 0) AS LOTE");
        // The flag is 1 only when both applied counts exceed 1. ISNULL covers PARC's MAX, which is
        // null when no instalment row matches.
        e[S::TIT_PARCELADO] = QStringLiteral(
            "CASE WHEN ISNULL(RAT.QTRATEIO, 0) > 1 AND ISNULL(PARC.QT_PARC, 0) > 1 THEN 1 ELSE 0 END AS TIT_PARCELADO");
        e[S::TIPO_LANCTO] = QStringLiteral("ISNULL(CTB_EXP_MOV.TIPO_LANCTO, '') AS TIPO_LANCTO");
        e[S::CD_EVENTO] = QStringLiteral("ISNULL(CTB_EXP_MOV.CD_EVENTO, 0) AS CD_EVENTO");
        return e;
    }();
    return expressions;
}

QString workTableFromClause(qint32 cdGrpEcon)
{
    QString from = QStringLiteral(
        " FROM CTB_EXP_MOV"
        " INNER JOIN PRC_FILIAL ON CTB_EXP_MOV.CD_EMP = PRC_FILIAL.CD_EMP"
        " AND CTB_EXP_MOV.CD_FILIAL = PRC_FILIAL.CD_FILIAL"
        " INNER JOIN PRC_GRP_ECON_PRC_FILIAL ON PRC_FILIAL.CD_EMP = PRC_GRP_ECON_PRC_FILIAL.CD_EMP"
        " AND PRC_FILIAL.CD_FILIAL = PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL");
    // Only a group above 0 narrows the branch-to-group join. The number is written into the text
    // as digits.
    if (cdGrpEcon > 0)
        from += QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = ") + QString::number(cdGrpEcon);
    return from;
}

QString searchFromClause(qint32 cdGrpEcon)
{
    QString from = workTableFromClause(cdGrpEcon);
    // OUTER APPLY keeps rows that have no match. COUNT always returns a row, so QTRATEIO is 0
    // rather than null when nothing matches. Both counts match on the cut title number.
    from += QStringLiteral(" OUTER APPLY (SELECT COUNT(1) AS QTRATEIO FROM PG_DESP_RAT_PG_CRED"
                           " WHERE PG_DESP_RAT_PG_CRED.NR_DP = ")
            + cutTitleNumber()
            + QStringLiteral(" AND PG_DESP_RAT_PG_CRED.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL"
                             " AND PG_DESP_RAT_PG_CRED.CD_EMP = CTB_EXP_MOV.CD_EMP) RAT"
                             " OUTER APPLY (SELECT MAX(PARC.QT_PARC) AS QT_PARC FROM V_PG_CRED_NR_PARC PARC"
                             " WHERE PARC.CD_EMP = CTB_EXP_MOV.CD_EMP"
                             " AND PARC.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL AND ")
            + cutTitleNumber()
            + QStringLiteral(" = PARC.NR_DP AND CTB_EXP_MOV.ANO = PARC.ANO) PARC");
    return from;
}

SearchStatement buildSearchStatement(const SearchSelection &selection, const FilterBoxes &boxes,
                                     const RegionalSettings &rs)
{
    SearchStatement out;
    const FilterCondition filter = searchFilterCondition(boxes, rs);
    // A refused filter leaves out.text empty, and callers test ok() before running the statement.
    if (!filter.ok()) {
        out.problem = filter.problem;
        return out;
    }
    QString sql = QStringLiteral("SELECT ") + searchSelectExpressions().join(QStringLiteral(", "));
    sql += searchFromClause(selection.cdGrpEcon);
    sql += QStringLiteral("  WHERE CD_FILIAL_EXPORT IN ") + joinCodes(selection.filiais, true);
    sql += QStringLiteral("  AND CD_MOVIMENTO IN ") + joinCodes(selection.movimentos, true);
    // The date literals are pasted in as given, already in the connection's dialect.
    sql += QStringLiteral("  AND DT_MOV BETWEEN ") + selection.dataInicialLiteral + QStringLiteral(" AND ")
           + selection.dataFinalLiteral;
    // WHERE cannot see the select list's aliases, so this tests the table column itself, and a
    // null value is excluded.
    sql += QStringLiteral("  AND VLR_LANC > 0  ");
    sql += filter.text;
    // Kind and entry number, then the entry's rows the same way on every back end and at every
    // search of unchanged rows: by branch and side. The entry number and the side are the work
    // table's key, so no two rows are left to the database's choice.
    sql += QStringLiteral("  ORDER BY ") + QStringLiteral(" CD_MOVIMENTO ") + QStringLiteral(" ,CD_LANC ")
           + QStringLiteral(" ,CTB_EXP_MOV.CD_EMP ,CTB_EXP_MOV.CD_FILIAL ,CTB_EXP_MOV.TP_TRANSA ");
    out.text = sql;
    return out;
}
