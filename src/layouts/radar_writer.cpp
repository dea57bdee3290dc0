#include "layouts/radar_writer.h"

#include "layouts/search_rows_writer.h"
#include "platform/db/recordset.h"

#include <algorithm>
#include <cstring>

namespace {

enum Col { CdFilial, DtMov, CdCnt, CdCntDebito, VlrLanc, Hist, CntCentroCusto };

// The history cleaned for accounting; a quote inside it would end the quoted field early.
const ExportByteMap &historyMap()
{
    static const ExportByteMap map = accountingTextMap({u'"'});
    return map;
}

} // namespace

void ExportarLayoutRadar(LayoutRun &run)
{
    bool inconsistente = false;
    const ExportByteMap &historico = historyMap();
    QString buffer;

    SearchRowsLayout layout;
    layout.lineDateFormat = QStringLiteral("ddMMyy");
    layout.filialColumn = CdFilial;
    layout.dateColumn = DtMov;
    layout.write = [&](ExportFile &file, const SearchColumns &c, const SearchLine &row) {
        const int r = row.row;
        const bool semDebito = c.textView(r, CdCntDebito, buffer).trimmed().isEmpty();
        if (semDebito && c.textView(r, CdCnt, buffer).trimmed().isEmpty()) {
            inconsistente = true;
            if (!run.semAvisoContaZerada)
                warnSearchRow(run, c, row, Hist, VlrLanc);
        }
        const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
        if (valor.isZero())
            return;
        file.append(row.codigo);
        file.appendLatin1(",0,");
        file.append(row.dataLinha);
        file.append(',');
        file.append(c.textView(r, CdCntDebito, buffer).trimmed());
        file.append(',');
        file.append(c.textView(r, CdCnt, buffer).trimmed());
        file.append(',');
        const qsizetype valorInicio = file.mark();
        file.appendAmount(valor, -1, QLatin1Char('.'));
        // The value again on the cost-centre line: the bytes just written (at most a sign and
        // nineteen digits with a point and four decimals).
        char valorTexto[32];
        const QByteArrayView escrito = file.since(valorInicio);
        const qsizetype valorTamanho = std::min<qsizetype>(escrito.size(), qsizetype(sizeof valorTexto));
        std::memcpy(valorTexto, escrito.data(), size_t(valorTamanho));
        file.appendLatin1(",1,\"");
        c.appendText(file, r, Hist, historico);
        file.append('"');
        file.endLine();
        const QStringView centro = c.textView(r, CntCentroCusto, buffer);
        if (!centro.trimmed().isEmpty()) {
            file.appendLatin1(valorTexto, valorTamanho);
            file.append(',');
            file.append(centro);
            file.endLine();
        }
    };

    QStringList filiais;
    if (!writeSearchRows(run, {"CD_FILIAL", "DT_MOV", "CD_CNT", "CD_CNT_DEBITO", "VLR_LANC", "HIST", "CNT_CENTRO_CUSTO"},
                         layout, filiais))
        return;
    // The window holds no search result afterwards: a new search is needed.
    if (run.movimento)
        run.movimento->reset();
    lockAndClose(run, filiais, inconsistente);
}
