/*
 * Turns one review-grid row into the cost-centre apportionment panel's content, and copies the
 * review grid to the clipboard. The row's cells give an ApportionmentKey, which fills the union
 * statement over the payables and bank apportionment views. loadApportionment opens that statement
 * and makes one panel line from each record. It then sums the lines' "Valor" cells back into the
 * panel's total, so the total is built from the same text the panel shows.
 */
#include "export/apportionment.h"

#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "common/sql_routines.h"
#include "export/export_dispatch.h"
#include "export/grid_cells.h"
#include "export/review_columns.h"
#include "platform/db/recordset.h"

namespace {

// The number a text begins with (digits after an optional sign), 0 when it begins with none.
qint64 leadingNumber(const QString &text)
{
    // The text is trimmed first so leading blanks do not hide the number: " -12ab" gives -12,
    // "ab12" gives 0.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; ++i) {
        // Reading stops before value * 10 + 9 could pass the largest qint64, so a longer run of
        // digits gives the value of its first digits instead of overflowing.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (t[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

qint64 wholeNumber(const QString &text)
{
    return cellInteger(text);
}

// A null or invalid value gives an empty cell. A value Money cannot read is shown as its own text.
// A money value is rounded to whole units and zero-padded to width, with the sign kept in front of
// the padding.
QString zeroPadded(const QVariant &value, int width)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const std::optional<Money> m = Money::fromVariant(value);
    if (!m)
        return value.toString();
    qint64 units = m->units();
    const bool negative = units < 0;
    if (negative)
        units = -units;
    // The rounding works on the magnitude, so halves go away from zero. With width 6, 12.5 gives
    // "000013" and -2.5 gives "-000003".
    QString digits = QString::number((units + Money::UnitsPerWhole / 2) / Money::UnitsPerWhole);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace

bool isApportionedRow(const QStringList &cells)
{
    return cells.value(ReviewCol::CentroCusto) == QLatin1String("Sim");
}

bool isApportionedDominioRow(const QStringList &cells)
{
    // The second grid has no named columns; its indices are fixed, here and in
    // apportionmentKeyOfDominioRow.
    return cells.value(25) == QLatin1String("Sim");
}

ApportionmentKey apportionmentKeyOfRow(const QStringList &cells)
{
    ApportionmentKey key;
    // Only the entry and title columns take the leading number, so text after their digits does
    // not turn them into 0; the other three go through cellInteger.
    key.cdLanc = leadingNumber(cells.value(ReviewCol::CdLanc));
    key.nrDp = leadingNumber(cells.value(ReviewCol::NumControleDuplicatas));
    key.ano = wholeNumber(cells.value(ReviewCol::AnoDp));
    key.cdBcLanc = wholeNumber(cells.value(ReviewCol::CdBcLanc));
    key.cdDespRec = wholeNumber(cells.value(ReviewCol::CodConta));
    return key;
}

ApportionmentKey apportionmentKeyOfDominioRow(const QStringList &cells)
{
    ApportionmentKey key;
    key.cdLanc = wholeNumber(cells.value(9));
    key.nrDp = wholeNumber(cells.value(22));
    key.ano = wholeNumber(cells.value(23));
    key.cdBcLanc = wholeNumber(cells.value(24));
    key.cdDespRec = wholeNumber(cells.value(12));
    return key;
}

// The first part joins the payables view to the movement on title, year and branch. The second
// joins the bank view on the bank entry. The entry code is bound in both parts, and UNION ALL
// keeps a share that appears in both.
BoundStatement apportionmentStatement(const ApportionmentKey &key)
{
    BoundStatement statement;
    statement << QStringLiteral(" SELECT CD_DESP_REC,"
                                " V.CD_CENTRO_CTB,"
                                " DS_CENTRO_CTB,"
                                " CNT_CENTRO_CTB,"
                                " VLR_RAT_CENTRO_CUSTO VLR_RAT"
                                " FROM  CTB_EXP_MOV INNER JOIN CTB_EXP_MOV_CENTRO_CUSTO ON"
                                " CTB_EXP_MOV.CD_LANC = CTB_EXP_MOV_CENTRO_CUSTO.CD_LANC"
                                " INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL V ON"
                                " V.CD_CENTRO_CTB = CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB"
                                " AND V.NR_DP = CTB_EXP_MOV.NR_DP"
                                " AND V.ANO = CTB_EXP_MOV.ANO"
                                " AND V.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL"
                                " WHERE "
                                " CTB_EXP_MOV.NR_DP =");
    statement.wholeNumber(key.nrDp) << QStringLiteral(" AND CTB_EXP_MOV.ANO = ");
    statement.wholeNumber(key.ano) << QStringLiteral(" AND CTB_EXP_MOV.CD_LANC = ");
    statement.wholeNumber(key.cdLanc) << QStringLiteral(" AND V.CD_DESP_REC = ");
    statement.wholeNumber(key.cdDespRec) << QStringLiteral(" UNION ALL "
                                                           " SELECT CD_DESP_REC,"
                                                           "   CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB,"
                                                           "   DS_CENTRO_CTB,"
                                                           "   CNT_CENTRO_CTB,"
                                                           "   VLR_DESP VLR_RAT"
                                                           " FROM CTB_EXP_MOV INNER JOIN CTB_EXP_MOV_CENTRO_CUSTO ON"
                                                           " CTB_EXP_MOV.CD_LANC = CTB_EXP_MOV_CENTRO_CUSTO.CD_LANC"
                                                           " INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL V ON"
                                                           " V.CD_CENTRO_CTB = CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB"
                                                           " AND V.CD_BC_LANC = CTB_EXP_MOV.CD_BC_LANC"
                                                           " WHERE  CTB_EXP_MOV.CD_LANC = ");
    statement.wholeNumber(key.cdLanc) << QStringLiteral(" AND CTB_EXP_MOV.CD_BC_LANC = ");
    statement.wholeNumber(key.cdBcLanc);
    return statement;
}

const QList<ApportionmentColumn> &apportionmentColumns()
{
    // Built once; the function returns a reference, which stays valid because the list is static.
    static const QList<ApportionmentColumn> columns = {
        {QStringLiteral("Despesa"), 12, Qt::AlignCenter},
        {QStringLiteral("Código"), 12, Qt::AlignCenter},
        {QStringLiteral("Conta"), 23, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Centro de custo"), 90, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Valor"), 29, Qt::AlignRight | Qt::AlignVCenter},
    };
    return columns;
}

QStringList apportionmentHeaderTexts()
{
    QStringList texts;
    for (const ApportionmentColumn &c : apportionmentColumns())
        texts << c.caption.leftJustified(c.paddedWidth, QLatin1Char(' '));
    return texts;
}

QStringList apportionmentLine(const QVariant &cdDespRec, const QVariant &cdCentroCtb, const QVariant &cntCentroCtb,
                              const QVariant &dsCentroCtb, const QVariant &vlrRat, const RegionalSettings &rs)
{
    QString valor;
    // With a null or invalid amount, "Valor" stays empty; a value Money cannot read shows as its
    // text.
    if (!vlrRat.isNull() && vlrRat.isValid()) {
        const std::optional<Money> m = Money::fromVariant(vlrRat);
        valor = m ? RegionalFormat::groupedTwoDecimals(*m, rs) : vlrRat.toString();
    }
    return {zeroPadded(cdDespRec, 6), zeroPadded(cdCentroCtb, 6), RegionalFormat::plainText(cntCentroCtb, rs),
            RegionalFormat::plainText(dsCentroCtb, rs), valor};
}

QString apportionmentTotal(const QList<QStringList> &lines, const RegionalSettings &rs)
{
    Money total;
    // Cell 4 is "Valor". It is read back with the same regional settings that formatted it, so the
    // total adds the amounts as displayed.
    for (const QStringList &line : lines)
        total += cellNumber(line.value(4), rs);
    return RegionalFormat::groupedTwoDecimals(total, rs);
}

ApportionmentPanel loadApportionment(const ApportionmentKey &key, const RegionalSettings &rs)
{
    ApportionmentPanel panel;
    Recordset recordset;
    // The statement is opened with true for the last argument. A failed open gives a panel with
    // hasRows false, no lines and an empty total.
    if (!openPreparedRecordset(recordset, apportionmentStatement(key), true))
        return panel;
    panel.hasRows = recordset.recordCount() > 0;
    for (int r = 0; r < recordset.recordCount(); ++r) {
        // The record's columns 3 and 2 are passed in that order, so CNT_CENTRO_CTB lands under
        // "Conta" and DS_CENTRO_CTB under "Centro de custo".
        panel.lines << apportionmentLine(recordset.valueAt(r, 0), recordset.valueAt(r, 1), recordset.valueAt(r, 3),
                                         recordset.valueAt(r, 2), recordset.valueAt(r, 4), rs);
    }
    panel.total = apportionmentTotal(panel.lines, rs);
    return panel;
}

void CopiarGridMovimento(const FlexGridModel &grid)
{
    // The hourglass shows for the length of the copy; false is passed to the shared copy as it
    // stands.
    MostraAmpulheta();
    CopiaGridParaMemoria(grid, false);
    RetiraAmpulheta();
}
