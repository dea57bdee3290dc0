#include "layouts/mult_writer.h"

#include "common/message_boxes.h"
#include "export/zembravel_writer.h"
#include "layouts/search_rows_writer.h"

namespace {

enum Col { CdLanc, CdFilial, DtMov, CdCntRed, CdCntRedDebito, VlrLanc, Hist };

// The history cleaned for accounting; a quote inside it would end the quoted field early.
const ExportByteMap &historyMap()
{
    static const ExportByteMap map = accountingTextMap({u'"'});
    return map;
}

} // namespace

void ExportarLayoutMult(LayoutRun &run)
{
    bool avisos = true;
    bool pergunta = true;
    bool inconsistente = false;
    qint64 ultimoLanc = 0;
    // Field 1 of the branch of the row before: its code in three digits, quotes blanked.
    bool temCampoFilial = false;
    qint64 filialDoCampo = 0;
    QString campoFilial;
    const ExportByteMap &historico = historyMap();

    SearchRowsLayout layout;
    layout.lineDateFormat = QStringLiteral("dd/MM/yy");
    layout.filialColumn = CdFilial;
    layout.dateColumn = DtMov;
    // One line per entry, from its first row: the entry's other side is passed over.
    layout.takes = [&](const SearchColumns &c, int r) {
        const qint64 lanc = c.integer(r, CdLanc);
        if (lanc == ultimoLanc)
            return false;
        ultimoLanc = lanc;
        return true;
    };
    layout.write = [&](ExportFile &file, const SearchColumns &c, const SearchLine &row) {
        const int r = row.row;
        const qint64 credito = c.integer(r, CdCntRed);
        const qint64 debito = c.integer(r, CdCntRedDebito);
        if (credito == 0 && debito == 0) {
            inconsistente = true;
            if (!run.semAvisoContaZerada && avisos) {
                warnSearchRow(run, c, row, Hist, VlrLanc);
                if (pergunta) {
                    if (MsgPergunta(msgContinuarContasZeradas()) == vbNo)
                        avisos = false;
                    pergunta = false;
                }
            }
        }
        const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
        if (valor.isZero())
            return;
        if (!temCampoFilial || row.filial != filialDoCampo) {
            temCampoFilial = true;
            filialDoCampo = row.filial;
            campoFilial = blankOut(FieldFormat::zeroPattern(row.codigo, 3), QLatin1Char('"'));
        }
        file.append('"');
        file.append(campoFilial);
        file.appendLatin1("\",");
        file.append(row.dataLinha);
        file.appendLatin1(",\"");
        file.appendInteger(debito);
        file.appendLatin1("\",\"");
        file.appendInteger(credito);
        file.appendLatin1("\",");
        file.appendAmount(valor, -1, QLatin1Char('.'));
        file.appendLatin1(",\"0\",\"");
        c.appendText(file, r, Hist, historico);
        file.appendLatin1("\",\"\",\"\",\"\",\"\"");
        file.endLine();
    };

    QStringList filiais;
    if (!writeSearchRows(run, {"CD_LANC", "CD_FILIAL", "DT_MOV", "CD_CNT_RED", "CD_CNT_RED_DEBITO", "VLR_LANC", "HIST"},
                         layout, filiais))
        return;
    lockAndClose(run, filiais, inconsistente);
}
