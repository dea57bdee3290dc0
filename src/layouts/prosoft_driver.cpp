#include "layouts/prosoft_driver.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "layouts/layout_common.h"
#include "layouts/prosoft_record.h"
#include "layouts/prosoft_settlements.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"

namespace Prosoft {

namespace {

// An ascending order on a column that may be null, nulls first on every back end.
QString nullsFirst(const QString &column)
{
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END, %1").arg(column);
}

// The value filter of a pass: MontarFiltroValores with the title in apostrophes, over the filter
// boxes of the last search. A box that cannot be written (never, once the search took it) ends
// the export.
QString passFilter(const LayoutRun &run)
{
    const FilterCondition filtro = MontarFiltroValores(run.filtro, 1, run.regional);
    if (!filtro.ok()) {
        MsgAdvertencia(filterProblemMessage(filtro.problem));
        throw LookupGivenUp{};
    }
    return filtro.text;
}

// Opens a pass's statement with no time limit: true with rows; false for none. A statement given
// up in the error dialog ends the export.
bool openPass(Recordset &rs, const QString &sql)
{
    if (AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, sql, false))
        return rs.recordCount() > 0;
    if (lastRecordsetOpenFailed())
        throw LookupGivenUp{msgLeituraFalhou(QStringLiteral("o movimento"))};
    return false;
}

const char kReceiptColumns[] = "CNT_REDUZIDA, TP_TRANSA, VLR_LANC, HIST, %1 AS DOCUMENTO, CD_MOVIMENTO, DT_MOV,"
                               " CD_FILIAL, CNT_CONTABIL, ORIG_CONTA, VLR_CENTRO_CUSTO, %2 AS TIPO_DOC,"
                               " CNT_CENTRO_CUSTO, CD_LANC";

} // namespace

QString pass1Sql(const QString &filtro)
{
    return QStringLiteral("SELECT (SELECT MIN(D.CD_DESP_REC) FROM GLB_DESP_REC D WHERE D.CD_EMP = %1"
                          " AND D.NR_CNT = M.CNT_CONTABIL"
                          " AND D.TP_DESP_REC = CASE WHEN M.TP_TRANSA = 'C' THEN 1 ELSE 0 END) AS COD_VINC_ANT, M.*"
                          " FROM #MOV M WHERE M.CD_MOVIMENTO NOT IN (16, 18)")
               .arg(gCdEmp)
           + filtro + QStringLiteral(" ORDER BY CD_FILIAL, DT_MOV, CD_MOVIMENTO, ") + nullsFirst(QStringLiteral("NR_DOC"))
           + QStringLiteral(", VLR_LANC DESC, TP_TRANSA, CD_LANC");
}

QString pass2Sql(const QString &filtro)
{
    return QStringLiteral("SELECT CNT_REDUZIDA, TP_TRANSA, VLR_LANC, HIST,"
                          " CASE WHEN ORIG_CONTA = 'CNT BANC' THEN 0 WHEN ORIG_CONTA = 'FORNECEDOR' THEN 1 ELSE 2 END"
                          " AS ORDEM_REG, NR_DP, CD_MOVIMENTO, NR_DOC, DT_MOV, CD_FILIAL, CNT_CONTABIL, ORIG_CONTA,"
                          " VLR_CENTRO_CUSTO, CNT_CENTRO_CUSTO FROM #MOV WHERE CD_MOVIMENTO = 16")
           + filtro + QStringLiteral(" ORDER BY DT_MOV, ") + nullsFirst(QStringLiteral("NR_DP"))
           + QStringLiteral(", ORDEM_REG, CD_LANC, TP_TRANSA");
}

QString pass3Sql(const QString &filtro)
{
    const QString half = QStringLiteral("SELECT ") + QString::fromLatin1(kReceiptColumns)
                         + QStringLiteral(" FROM #MOV WHERE CD_MOVIMENTO = 18 AND TIPO_LANCTO = '%3'");
    return QStringLiteral("SELECT * FROM (") + half.arg(QStringLiteral("NR_DP"), QStringLiteral("0"), QStringLiteral("X"))
           + filtro + QStringLiteral(" UNION ALL ")
           + half.arg(QStringLiteral("NR_DOC"), QStringLiteral("1"), QStringLiteral("T")) + filtro
           + QStringLiteral(") R ORDER BY TIPO_DOC, CD_FILIAL, DT_MOV, ") + nullsFirst(QStringLiteral("DOCUMENTO"))
           + QStringLiteral(", TP_TRANSA DESC, ") + nullsFirst(QStringLiteral("ORIG_CONTA")) + QStringLiteral(", CD_LANC");
}

PassLines writePasses(ExportBytes &file, const LayoutRun &run, Lookups &lookups)
{
    PassLines lines;
    struct PassSteps {
        Pass pass;
        QString (*sql)(const QString &);
        QString (*status)();
        void (*write)(const Recordset &, PassOutput &);
        int *lines;
    };
    const PassSteps passes[] = {
        {Pass::Lancamentos, pass1Sql, statusLancamentos, GravarLancamentosProsoft, &lines.lancamentos},
        {Pass::Pagamentos, pass2Sql, statusPagamentos, GravarPagamentosProsoft, &lines.pagamentos},
        {Pass::Recebimentos, pass3Sql, statusRecebimentos, GravarRecebimentosProsoft, &lines.recebimentos},
    };
    for (const PassSteps &pass : passes) {
        Recordset rs;
        if (!openPass(rs, pass.sql(passFilter(run))))
            continue;
        lookups.passRows(pass.pass, rs);
        PassOutput out(file, run, lookups);
        out.status(pass.status());
        out.progress(0, rs.recordCount());
        pass.write(rs, out);
        *pass.lines = out.lines();
    }
    return lines;
}

} // namespace Prosoft

void ExportarLayoutProsoft(LayoutRun &run)
{
    using namespace Prosoft;
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgArquivoNaoGravado(msgErroAbrirArquivoProsoft(), file));
        return;
    }
    // mArquivoProsoft and mGerandoProsoft say the file is open; the status caption is empty after
    // the export, however it ends.
    struct OpenFile {
        const LayoutRun &run;
        explicit OpenFile(const LayoutRun &r) : run(r)
        {
            if (run.arquivoProsoft)
                run.arquivoProsoft(true);
        }
        ~OpenFile()
        {
            if (run.arquivoProsoft)
                run.arquivoProsoft(false);
            if (run.status)
                run.status(QString());
        }
    } openFile(run);
    if (run.progress)
        run.progress(0, 0);
    // The statements of the passes and of their lookups run on a thread of their own while the
    // window goes on painting (its input held back by the export's gate); the writers' loops keep
    // it painted through their progress.
    const StatementsAside aside(gConexao.get());
    DatabaseLookups lookups;
    if (!writeWhole(file, run, [&] { writePasses(file, run, lookups); }))
        return;
    progressDone(run);
    MsgInformacao(msgArquivoGerado());
}
