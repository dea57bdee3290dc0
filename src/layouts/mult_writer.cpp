/*
 * Writes the search recordset as comma-separated lines through writeSearchRows, set up by
 * SearchRowsLayout callbacks: takes keeps the first row of each entry code, settle flags and warns
 * on entries whose two reduced accounts are 0, and write emits the quoted fields. When
 * writeSearchRows reports Locked, closeLocked is told whether any entry was inconsistent.
 */
#include "layouts/mult_writer.h"

#include "common/message_boxes.h"
#include "export/zembravel_writer.h"
#include "layouts/search_rows_writer.h"

namespace {

// Indexes of the columns handed to writeSearchRows below, in the same order.
enum Col { CdLanc, CdFilial, DtMov, CdCntRed, CdCntRedDebito, VlrLanc, Hist };

} // namespace

void ExportarLayoutMult(LayoutRun &run)
{
    bool avisos = true;
    bool pergunta = true;
    bool inconsistente = false;
    // Starts at 0, so a first entry whose code is 0 is passed over like a repeat.
    qint64 ultimoLanc = 0;
    const ExportByteMap &historico = quotedHistoryMap();

    SearchRowsLayout layout;
    layout.lineDateFormat = QStringLiteral("dd/MM/yy");
    layout.filialColumn = CdFilial;
    layout.dateColumn = DtMov;
    // The code in three digits; a quote inside it would end the quoted field early.
    layout.branchField = [](const QString &codigo) {
        return blankOut(FieldFormat::zeroPattern(codigo, 3), QLatin1Char('"'));
    };
    // One line per entry, from its first row: the entry's other side is passed over.
    layout.takes = [&](const SearchColumns &c, int r) {
        const qint64 lanc = c.integer(r, CdLanc);
        // Only adjacent rows count as one entry: a code seen again after another code is taken
        // again.
        if (lanc == ultimoLanc)
            return false;
        ultimoLanc = lanc;
        return true;
    };
    layout.settle = [&](const SearchColumns &c, const SearchLine &line) {
        const int r = line.row;
        if (c.integer(r, CdCntRed) == 0 && c.integer(r, CdCntRedDebito) == 0) {
            // Set even when no warning is shown, so the inconsistency still reaches closeLocked.
            inconsistente = true;
            if (!run.semAvisoContaZerada && avisos) {
                warnSearchRow(run, c, line, Hist, VlrLanc);
                if (pergunta) {
                    // Asked once only; answering No stops every later warning of the run.
                    if (MsgPergunta(msgContinuarContasZeradas()) == vbNo)
                        avisos = false;
                    pergunta = false;
                }
            }
        }
        return true;
    };
    layout.write = [&](ExportBytes &out, const SearchColumns &c, const SearchLine &line, SearchBuffers &) {
        const int r = line.row;
        // An entry of value 0 writes no line (its date and branch are recorded all the same).
        const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
        if (valor.isZero())
            return;
        out.append('"');
        out.append(line.textos->campoFilial);
        out.appendLatin1("\",");
        out.append(line.textos->dataLinha);
        out.appendLatin1(",\"");
        // The debit account is written before the credit account.
        out.appendInteger(c.integer(r, CdCntRedDebito));
        out.appendLatin1("\",\"");
        out.appendInteger(c.integer(r, CdCntRed));
        out.appendLatin1("\",");
        // A point as the separator, whatever the regional setting.
        out.appendAmount(valor, -1, QLatin1Char('.'));
        out.appendLatin1(",\"0\",\"");
        c.appendText(out, r, Hist, historico);
        // Closes the line with four empty quoted fields.
        out.appendLatin1("\",\"\",\"\",\"\",\"\"");
        out.endLine();
    };

    if (writeSearchRows(run, {"CD_LANC", "CD_FILIAL", "DT_MOV", "CD_CNT_RED", "CD_CNT_RED_DEBITO", "VLR_LANC", "HIST"},
                        layout)
        == WrittenAndLocked::Locked)
        closeLocked(inconsistente);
}
