#include "layouts/mult_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"
#include "platform/db/recordset.h"

namespace {
enum Col { CdLanc, CdFilial, DtMov, CdCntRed, CdCntRedDebito, VlrLanc, Hist };
}

void ExportarLayoutMult(LayoutRun &run)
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
    const SearchColumns c(*rs, {"CD_LANC", "CD_FILIAL", "DT_MOV", "CD_CNT_RED", "CD_CNT_RED_DEBITO", "VLR_LANC", "HIST"});
    if (run.progress)
        run.progress(0, 100);
    bool avisos = true;
    bool pergunta = true;
    bool inconsistente = false;
    QStringList datas, filiais;

    const bool written = writeWhole(file, run, [&] {
        BranchAccountingCode codigos;
        RunRecorder recorder;
        qint64 ultimoLanc = 0;
        for (int r = 0; r < rows; ++r) {
            if (run.progress)
                run.progress(int(qint64(r) * 100 / rows), 100);
            const qint64 lanc = c.integer(r, CdLanc);
            if (lanc == ultimoLanc)
                continue; // the entry's other side
            ultimoLanc = lanc;
            const qint64 filial = c.integer(r, CdFilial);
            const QString codigo = codigos.codeFor(filial);
            const QString codigoFilial = FieldFormat::zeroPattern(codigo, 3);
            const QDate data = c.date(r, DtMov);
            recorder.addDate(RegionalFormat::shortDate(data, run.regional), {&datas});
            recorder.addBranch(filial, {&filiais});
            const qint64 credito = c.integer(r, CdCntRed);
            const qint64 debito = c.integer(r, CdCntRedDebito);
            if (credito == 0 && debito == 0) {
                inconsistente = true;
                if (!run.semAvisoContaZerada && avisos) {
                    MsgAdvertencia(zeroAccountWarningWithDate(filial, data, c.text(r, Hist), c.money(r, VlrLanc),
                                                              run.regional));
                    if (pergunta) {
                        if (MsgPergunta(msgContinuarContasZeradas()) == vbNo)
                            avisos = false;
                        pergunta = false;
                    }
                }
            }
            const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
            if (valor.isZero())
                continue;
            // A quote inside the quoted history would end the field early.
            const QString historico = blankOut(RetiraCaracteresEspeciaisContabil(c.text(r, Hist)), QLatin1Char('"'));
            file.append('"');
            file.append(blankOut(codigoFilial, QLatin1Char('"')));
            file.appendLatin1("\",");
            file.append(data.toString(QStringLiteral("dd/MM/yy")));
            file.appendLatin1(",\"");
            file.appendInteger(debito);
            file.appendLatin1("\",\"");
            file.appendInteger(credito);
            file.appendLatin1("\",");
            file.append(FieldFormat::pointNumber(valor));
            file.appendLatin1(",\"0\",\"");
            file.append(historico);
            file.appendLatin1("\",\"\",\"\",\"\",\"\"");
            file.endLine();
        }
    });
    if (!written)
        return;
    lockAndClose(run, filiais, inconsistente);
}
