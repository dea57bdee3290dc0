/*
 * Builds the demo cube field table, derives the select list from it, and composes the filter and
 * recordset open that read company 1's rows of CTB_EXP_MOV. fields() walks definitions() on every
 * call, so the select list follows any change to the table. openRows takes a text made by
 * criterion() and opens the rows while a BulkReads object on gConexao is alive.
 */
#include "demo_pivot_definitions.h"

#include "common/sql_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"

#include <QStringList>

namespace DemoPivot {

namespace {

// A plain dimension entry: Tipo 1, with the column name serving as both field name and
// description.
CampoCubo dimension(const char *column, bool visivel, qint32 tipoDimensao)
{
    CampoCubo c;
    c.Tipo = 1;
    c.NomeCampo = c.Descricao = QString::fromLatin1(column);
    c.Visivel = visivel;
    c.TipoDimensao = tipoDimensao;
    return c;
}

} // namespace

QList<CampoCubo> definitions()
{
    QList<CampoCubo> table;
    table << dimension("CD_FILIAL", true, 0);     // rows
    table << dimension("CD_MOVIMENTO", true, 0);  // rows
    table << dimension("TP_TRANSA", true, 1);     // columns
    table << dimension("CD_CNT_RED", false, 0);   // filter area

    CampoCubo date;
    date.Tipo = 2;
    date.NomeCampo = date.Descricao = QStringLiteral("DT_MOV");
    date.Visivel = true;
    table << date;

    CampoCubo amount;
    amount.Tipo = 3;
    amount.NomeCampo = amount.Descricao = QStringLiteral("VLR_LANC");
    amount.Visivel = true;
    // Two decimal places for the amount.
    amount.CasasDecimais = 2;
    table << amount;

    CampoCubo count;
    count.Tipo = 4;
    count.Agregacao = 2;
    count.NomeCampo = QStringLiteral("CD_LANC");
    // Only the description differs from the column; fields() reads NomeCampo, so CD_LANC is what
    // the select list gets.
    count.Descricao = QStringLiteral("Cbqtde_count");
    count.Visivel = true;
    table << count;

    CampoCubo average;
    average.Tipo = 4;
    average.Agregacao = 5;
    average.NomeCampo = QStringLiteral("VLR_CENTRO_CUSTO");
    average.Descricao = QStringLiteral("Vlr_centro_custo");
    average.Visivel = true;
    average.CasasDecimais = 2;
    table << average;

    // The default-built element ends the table; fields() skips it because its NomeCampo is empty.
    table << CampoCubo{};
    return table;
}

QString fields()
{
    // Keeps first-seen order and drops repeats, giving "CD_FILIAL, CD_MOVIMENTO, TP_TRANSA,
    // CD_CNT_RED, DT_MOV, VLR_LANC, CD_LANC, VLR_CENTRO_CUSTO".
    QStringList columns;
    for (const CampoCubo &c : definitions())
        if (!c.NomeCampo.isEmpty() && !columns.contains(c.NomeCampo))
            columns << c.NomeCampo;
    return columns.join(QStringLiteral(", "));
}

QString criterion(const QList<qint32> &branches, const QString &startLiteral, const QString &endLiteral)
{
    QStringList codes;
    for (qint32 b : branches)
        codes << QString::number(b);
    // The date literals are pasted in as given; branches {3, 7} give "... CD_FILIAL_EXPORT IN
    // (3,7) AND DT_MOV BETWEEN <start> AND <end> AND VLR_LANC > 0".
    return QStringLiteral("CD_EMP = 1 AND CD_FILIAL_EXPORT IN (") + codes.join(QLatin1Char(','))
           + QStringLiteral(") AND DT_MOV BETWEEN ") + startLiteral + QStringLiteral(" AND ") + endLiteral
           + QStringLiteral(" AND VLR_LANC > 0");
}

bool openRows(Recordset &rs, const QString &criterion)
{
    // A month of rows, read as the review grid's search reads them.
    BulkReads bulk(gConexao.get());
    // The BulkReads object lives until the return, so AbreRecordset runs inside its scope.
    return AbreRecordset(rs, QStringLiteral("CTB_EXP_MOV"), fields(), criterion, QString(), false, true, QString(),
                         false);
}

} // namespace DemoPivot
