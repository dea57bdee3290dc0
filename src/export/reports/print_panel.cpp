/*
 * Runs the three prints of the export window's panel. Each procedure opens its statement into a
 * Recordset, or takes the window's last search, and binds those rows to a shared static report
 * through ReportReadsRecordset. It then hands the report to the injected preview callback.
 * ImprimirOpcao picks the procedure from the option and turns exceptions into messages. An RAII
 * guard removes the hourglass on normal return and on exceptions alike.
 */
#include "export/reports/print_panel.h"

#include "common/date_literals.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "export/reports/report_layouts.h"
#include "platform/core/run_time_error.h"
#include "platform/db/recordset.h"

namespace {

// Removes the hourglass however the procedure ends.
struct HourglassOff {
    // Declared right after MostraAmpulheta, so the hourglass is removed on every way out of the
    // procedure, including an exception thrown by AbreRecordset or the preview.
    ~HourglassOff() { RetiraAmpulheta(); }
};

void moveFirstWhenRows(Recordset *rs)
{
    // Null, closed and empty recordsets are left alone, so a caller may pass whatever the window
    // holds.
    if (rs && rs->isOpen() && rs->recordCount() > 0)
        rs->moveFirst();
}

} // namespace

SaldoStatementParts saldoStatementParts(const QString &filiais, const QString &movimentos,
                                        const QString &dataInicialSql, const QString &dataFinalSql)
{
    SaldoStatementParts parts;
    parts.campos = QStringLiteral("CD_FILIAL, DT_MOV, DS_MOV, SUM(VLR_LANC_DEBITO) AS DEBITO, "
                                  "SUM(VLR_LANC_CREDITO) AS CREDITO, "
                                  "SUM(VLR_LANC_CREDITO) - SUM(VLR_LANC_DEBITO) AS SALDO");
    // The inner select puts each entry's VLR_LANC in one column by TP_TRANSA: a 'C' row adds to
    // credit only, a 'D' row to debit only. A branch with C 100 and D 30 on one date and movement
    // gives DEBITO 30, CREDITO 100, SALDO 70. filiais and movimentos are pasted in as
    // parenthesised lists; the GROUP BY follows the derived table's alias RS inside the table
    // part.
    parts.tabelas = QStringLiteral("(SELECT CD_FILIAL_EXPORT AS CD_FILIAL, DT_MOV, MOVIMENTO AS DS_MOV, "
                                   "CASE WHEN TP_TRANSA = 'C' THEN 0 ELSE VLR_LANC END AS VLR_LANC_DEBITO, "
                                   "CASE WHEN TP_TRANSA = 'D' THEN 0 ELSE VLR_LANC END AS VLR_LANC_CREDITO "
                                   "FROM CTB_EXP_MOV WHERE CD_FILIAL_EXPORT IN ")
                    + filiais + QStringLiteral(" AND CD_MOVIMENTO IN ") + movimentos
                    + QStringLiteral(" AND DT_MOV BETWEEN ") + dataInicialSql + QStringLiteral(" AND ")
                    + dataFinalSql + QStringLiteral(") RS GROUP BY CD_FILIAL, DT_MOV, DS_MOV");
    parts.ordem = QStringLiteral("CD_FILIAL,DT_MOV");
    return parts;
}

QString devolucaoStatement(qint32 cdEmp, const QString &filiais, const QString &dataInicialSql)
{
    const QString emp = QString::number(cdEmp);
    // Two halves with the same column order, joined by UNION ALL. The first takes entry notes of
    // the start date with STS_NF 0, the given operation types and no link in EST_NF_SAI_NF_ENT,
    // labelled 'DÉBITO' with a null return date and zero sale value. The second takes view rows
    // returned on that date, labelled 'CRÉDITO'. The ORDER BY matches the branch and operation
    // groups of EST_114_01.
    return QStringLiteral("SELECT EST_NF_ENT.CD_EMP, EST_NF_ENT.CD_FILIAL, EST_NF_ENT.NR_NF, EST_NF_ENT.DT_ENT, "
                          "EST_NF_ENT.DT_CONTABILIZAR, NULL AS DT_DEVO, EST_NF_ENT.VLR_NF, 0 AS VLR_LIQ_VD, "
                          "'DÉBITO' AS OPERACAO "
                          "FROM EST_NF_ENT INNER JOIN GLB_MOV_OP ON EST_NF_ENT.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP "
                          "WHERE EST_NF_ENT.CD_EMP = ")
           + emp + QStringLiteral(" AND EST_NF_ENT.CD_FILIAL IN ") + filiais
           + QStringLiteral(" AND EST_NF_ENT.DT_ENT = ") + dataInicialSql
           + QStringLiteral(" AND EST_NF_ENT.STS_NF = 0 AND GLB_MOV_OP.TP_MOV_OP_TRANSA = 0 AND GLB_MOV_OP.TP_MOV = 11"
                            " AND NOT EXISTS (SELECT 1 FROM EST_NF_SAI_NF_ENT"
                            " WHERE EST_NF_SAI_NF_ENT.CD_EMP = EST_NF_ENT.CD_EMP"
                            " AND EST_NF_SAI_NF_ENT.CD_FILIAL = EST_NF_ENT.CD_FILIAL"
                            " AND EST_NF_SAI_NF_ENT.CD_NF_ENT = EST_NF_ENT.CD_NF)"
                            " UNION ALL "
                            "SELECT CD_EMP, CD_FILIAL, NR_NF, DT_ENT, DT_CONTABILIZAR, DT_DEVO, VLR_NF, VLR_LIQ_VD, "
                            "'CRÉDITO' AS OPERACAO FROM V_EST_NF_ENT_EXPORT_CONTABIL WHERE CD_EMP = ")
           + emp + QStringLiteral(" AND CD_FILIAL IN ") + filiais + QStringLiteral(" AND DT_DEVO = ") + dataInicialSql
           + QStringLiteral(" ORDER BY CD_FILIAL, OPERACAO, NR_NF");
}

void ImprimirMovimento(Recordset *rsMovimento, const QString &caption, const ReportPreview &preview)
{
    // No recordset, a closed one and an empty one all give the same message, and nothing is
    // previewed.
    if (!rsMovimento || !rsMovimento->isOpen() || rsMovimento->recordCount() == 0) {
        MsgInformacao(QStringLiteral("Não existe informação para imprimir !"));
        return;
    }
    // The report reads rows by index, not through the cursor; this only leaves the recordset on
    // its first row.
    rsMovimento->moveFirst();
    // The report reads the search's rows where they are: no copy of the month.
    EST100 &report = est100();
    // rows must outlive the preview call: its destructor detaches the rows from the shared report,
    // and this happens here at scope end.
    ReportReadsRecordset rows(report, *rsMovimento);
    preview(report, caption, 1);
}

void ImprimirSaldo(const PrintSelection &selection, Recordset *rsMovimento, const ReportPreview &preview)
{
    MostraAmpulheta();
    HourglassOff off;
    const SaldoStatementParts parts =
        saldoStatementParts(selection.filiais, selection.movimentos, FormataDataSQL(QVariant(selection.dataInicial)),
                            FormataDataSQL(QVariant(selection.dataFinal)));
    Recordset rs;
    // When the statement cannot be opened only the not-found message is shown; the rewind of
    // rsMovimento below runs in both cases.
    if (AbreRecordset(rs, parts.tabelas, parts.campos, QString(), parts.ordem, false, false, QString(), false)) {
        EST114 &report = est114();
        // The emission date is written into the label before each preview, because the static
        // report keeps whatever text the last print left.
        report.item(QStringLiteral("LBL_DATA"))->text = QStringLiteral("Data de Emissão: ") + serverDateText();
        ReportReadsRecordset rows(report, rs);
        preview(report, QStringLiteral("Movimentos com saldo"), 1);
    } else {
        MsgRegistroNaoLocalizado();
    }
    moveFirstWhenRows(rsMovimento);
}

void ImprimirDevolucao(const PrintSelection &selection, const ReportPreview &preview)
{
    HourglassOff off;
    // The company filter is the global gCdEmp, and only the start date takes part; the end date of
    // the selection is not used.
    const QString sql = devolucaoStatement(gCdEmp, selection.filiais, FormataDataSQL(QVariant(selection.dataInicial)));
    Recordset rs;
    if (AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, sql, false)) {
        EST_114_01 &report = est114_01();
        report.item(QStringLiteral("LBL_DATA"))->text = QStringLiteral("Data de Emissão: ") + serverDateText();
        ReportReadsRecordset rows(report, rs);
        preview(report, QStringLiteral("Movimentos de devolução de vendas"), 1);
    } else {
        MsgRegistroNaoLocalizado();
    }
}

void ImprimirOpcao(int opcao, const PrintSelection &selection, Recordset *rsMovimento, const QString &caption,
                   const ReportPreview &preview)
{
    try {
        switch (opcao) {
        case 0:
            ImprimirMovimento(rsMovimento, caption, preview);
            break;
        case 1:
            ImprimirSaldo(selection, rsMovimento, preview);
            break;
        case 2:
            ImprimirDevolucao(selection, preview);
            break;
        // Any option other than 0, 1 or 2 does nothing.
        default:
            break;
        }
    } catch (const RunTimeError &e) {
        // The panel goes on (and hides itself), but the user learns why nothing was shown.
        MsgInconsistencia(e.description());
    } catch (const std::exception &e) {
        // what() is a narrow string, converted with the local 8-bit codec before it is shown.
        MsgInconsistencia(QString::fromLocal8Bit(e.what()));
    }
}
