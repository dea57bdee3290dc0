#include "layouts/radar_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"
#include "platform/db/recordset.h"

namespace {
enum Col { CdFilial, DtMov, CdCnt, CdCntDebito, VlrLanc, Hist, CntCentroCusto };
}

void ExportarLayoutRadar(LayoutRun &run)
{
    const Recordset *rs = searchRows(run);
    if (!rs)
        return;
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgErroAbrirArquivoZembravel());
        return;
    }
    const int rows = rs->recordCount();
    const SearchColumns c(*rs, {"CD_FILIAL", "DT_MOV", "CD_CNT", "CD_CNT_DEBITO", "VLR_LANC", "HIST", "CNT_CENTRO_CUSTO"});
    if (run.progress)
        run.progress(0, 100);
    bool inconsistente = false;
    QStringList datas, filiais;

    const bool written = writeWhole(file, run, [&] {
        BranchAccountingCode codigos;
        RunRecorder recorder;
        for (int r = 0; r < rows; ++r) {
            if (run.progress)
                run.progress(int(qint64(r) * 100 / rows), 100);
            const qint64 filial = c.integer(r, CdFilial);
            const QString codigo = codigos.codeFor(filial);
            const QDate data = c.date(r, DtMov);
            recorder.addDate(RegionalFormat::shortDate(data, run.regional), {&datas});
            recorder.addBranch(filial, {&filiais});
            const QString debito = c.text(r, CdCntDebito).trimmed();
            const QString credito = c.text(r, CdCnt).trimmed();
            if (debito.isEmpty() && credito.isEmpty()) {
                inconsistente = true;
                if (!run.semAvisoContaZerada)
                    MsgAdvertencia(zeroAccountWarningWithDate(filial, data, c.text(r, Hist), c.money(r, VlrLanc),
                                                              run.regional));
            }
            const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
            if (valor.isZero())
                continue;
            const QString valorTexto = FieldFormat::pointNumber(valor);
            file.append(codigo);
            file.appendLatin1(",0,");
            file.append(data.toString(QStringLiteral("ddMMyy")));
            file.append(',');
            file.append(debito);
            file.append(',');
            file.append(credito);
            file.append(',');
            file.append(valorTexto);
            file.appendLatin1(",1,\"");
            // A quote inside the quoted history would end the field early.
            file.append(blankOut(RetiraCaracteresEspeciaisContabil(c.text(r, Hist)), QLatin1Char('"')));
            file.append('"');
            file.endLine();
            const QString centro = c.text(r, CntCentroCusto);
            if (!centro.trimmed().isEmpty()) {
                file.append(valorTexto);
                file.append(',');
                file.append(centro);
                file.endLine();
            }
        }
    });
    if (!written)
        return;
    // The window holds no search result afterwards: a new search is needed.
    if (run.movimento)
        run.movimento->reset();
    lockAndClose(run, filiais, inconsistente);
}
