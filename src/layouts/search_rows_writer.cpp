#include "layouts/search_rows_writer.h"

#include "common/message_boxes.h"
#include "export/zembravel_writer.h"
#include "platform/db/recordset.h"

bool writeSearchRows(LayoutRun &run, std::initializer_list<const char *> names, const SearchRowsLayout &layout,
                     QStringList &filiais)
{
    const Recordset *rs = searchRows(run);
    if (!rs)
        return false;
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgErroAbrirArquivoZembravel());
        return false;
    }
    const int rows = rs->recordCount();
    const SearchColumns c(*rs, names);
    if (run.progress)
        run.progress(0, 100);
    QStringList datas;

    return writeWhole(file, run, [&] {
        BranchAccountingCode codigos;
        RunRecorder recorder;
        SearchLine linha;
        // The texts of the date of the row before, which most rows repeat.
        bool temData = false;
        QString dataCurta;
        int percentual = 0;
        for (int r = 0; r < rows; ++r) {
            const int agora = int(qint64(r) * 100 / rows);
            if (run.progress && agora != percentual) {
                percentual = agora;
                run.progress(agora, 100);
            }
            if (layout.takes && !layout.takes(c, r))
                continue;
            linha.row = r;
            linha.filial = c.integer(r, layout.filialColumn);
            linha.codigo = codigos.codeFor(linha.filial);
            const QDate data = c.date(r, layout.dateColumn);
            if (!temData || data != linha.data) {
                temData = true;
                linha.data = data;
                linha.dataLinha = data.toString(layout.lineDateFormat);
                dataCurta = RegionalFormat::shortDate(data, run.regional);
            }
            recorder.addDate(dataCurta, {&datas});
            recorder.addBranch(linha.filial, {&filiais});
            layout.write(file, c, linha);
        }
    });
}

void warnSearchRow(const LayoutRun &run, const SearchColumns &c, const SearchLine &row, int histColumn,
                   int valueColumn)
{
    MsgAdvertencia(zeroAccountWarningWithDate(row.filial, row.data, c.text(row.row, histColumn),
                                              c.money(row.row, valueColumn), run.regional));
}
