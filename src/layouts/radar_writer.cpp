#include "layouts/radar_writer.h"

#include "layouts/search_rows_writer.h"
#include "platform/db/recordset.h"

#include <algorithm>
#include <cstring>

namespace {

enum Col { CdFilial, DtMov, CdCnt, CdCntDebito, VlrLanc, Hist, CntCentroCusto };

// The file writes a control character as a blank, so it counts as one: an account is written
// without the blanks and control characters around it, and a cost centre of only those is none.
bool blankInFile(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() || u < 0x20 || u == 0x7F;
}

QStringView withoutBlanksAround(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && blankInFile(text[begin]))
        ++begin;
    while (end > begin && blankInFile(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

void ExportarLayoutRadar(LayoutRun &run)
{
    bool inconsistente = false;
    const ExportByteMap &historico = quotedHistoryMap();

    SearchRowsLayout layout;
    layout.lineDateFormat = QStringLiteral("ddMMyy");
    layout.filialColumn = CdFilial;
    layout.dateColumn = DtMov;
    layout.settle = [&](const SearchColumns &c, const SearchLine &line) {
        const int r = line.row;
        // Both accounts empty as read: an account of blanks is not missing.
        if (c.textIsEmpty(r, CdCntDebito) && c.textIsEmpty(r, CdCnt)) {
            inconsistente = true;
            if (!run.semAvisoContaZerada)
                warnSearchRow(run, c, line, Hist, VlrLanc);
        }
        return true;
    };
    layout.write = [&](ExportBytes &out, const SearchColumns &c, const SearchLine &line, SearchBuffers &buffers) {
        const int r = line.row;
        // A row of value 0 writes no line (its date and branch are recorded all the same).
        const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
        if (valor.isZero())
            return;
        out.append(line.textos->campoFilial);
        out.appendLatin1(",0,");
        out.append(line.textos->dataLinha);
        out.append(',');
        out.append(withoutBlanksAround(c.textView(r, CdCntDebito, buffers.texts[0])));
        out.append(',');
        out.append(withoutBlanksAround(c.textView(r, CdCnt, buffers.texts[1])));
        out.append(',');
        const qsizetype valorInicio = out.mark();
        out.appendAmount(valor, -1, QLatin1Char('.'));
        // The value again on the cost-centre line: the bytes just written (at most a sign and
        // nineteen digits with a point and four decimals).
        char valorTexto[32];
        const QByteArrayView escrito = out.since(valorInicio);
        const qsizetype valorTamanho = std::min<qsizetype>(escrito.size(), qsizetype(sizeof valorTexto));
        std::memcpy(valorTexto, escrito.data(), size_t(valorTamanho));
        out.appendLatin1(",1,\"");
        c.appendText(out, r, Hist, historico);
        out.append('"');
        out.endLine();
        if (c.isNull(r, CntCentroCusto))
            return;
        const QStringView centro = c.textView(r, CntCentroCusto, buffers.texts[2]);
        if (!withoutBlanksAround(centro).isEmpty()) {
            out.appendLatin1(valorTexto, valorTamanho);
            out.append(',');
            out.append(centro);
            out.endLine();
        }
    };

    const WrittenAndLocked written = writeSearchRows(
        run, {"CD_FILIAL", "DT_MOV", "CD_CNT", "CD_CNT_DEBITO", "VLR_LANC", "HIST", "CNT_CENTRO_CUSTO"}, layout);
    if (written == WrittenAndLocked::NotWritten)
        return;
    const ReleasedSearch busca = releaseSearch(run);
    if (written == WrittenAndLocked::Locked)
        closeLocked(inconsistente);
}
