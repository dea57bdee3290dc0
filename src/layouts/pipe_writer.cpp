#include "layouts/pipe_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"

namespace {

// A "|" inside a text would add a field.
QString pipeText(const QString &text)
{
    return blankOut(text, QLatin1Char('|'));
}

} // namespace

void ExportarLayoutQuivra(LayoutRun &run)
{
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgErroAbrirArquivoZembravel());
        return;
    }
    const ReviewGridCells &grid = *run.grid;
    const RegionalSettings &rs = run.regional;
    const int rows = grid.rowCount();
    if (run.progress)
        run.progress(0, rows);
    bool avisos = true;
    bool inconsistente = false;
    QStringList datas, filiais; // this file's, besides the window's
    QStringList &datasJanela = *run.datasExportadas;
    QStringList &filiaisJanela = *run.filiaisExportadas;

    const bool written = writeWhole(file, run, [&] {
        RunRecorder recorder;
        for (int r = 0; r < rows; ++r) {
            if (grid.cellIsEmpty(r, ReviewCol::Filial))
                continue;
            const QString filialCelula = grid.cell(r, ReviewCol::Filial);
            const QString dataCelula = grid.cell(r, ReviewCol::DataMov);
            const qint64 filial = cellInteger(filialCelula, rs);
            recorder.addDate(dataCelula, {&datasJanela, &datas});
            recorder.addBranch(filial, {&filiaisJanela, &filiais});
            const QString historico = pipeText(RetiraCaracteresEspeciaisContabil(grid.cell(r, ReviewCol::Historico).left(100)));
            const QString valorCelula = grid.cell(r, ReviewCol::Valor);
            if (grid.cellIsEmpty(r, ReviewCol::ContaContabil)) {
                inconsistente = true;
                if (!run.semAvisoContaZerada && avisos)
                    warnAndAsk(zeroAccountWarning(filialCelula, historico, valorCelula, rs), avisos);
            }
            file.appendLatin1("|L|");
            file.append(pipeText(grid.cell(r, ReviewCol::Transa)));
            file.append('|');
            file.appendInteger(filial, 4);
            file.append('|');
            file.append(gridDateCompact(dataCelula));
            file.append('|');
            file.append(pipeText(grid.cell(r, run.contaReduzida ? ReviewCol::CntReduzida : ReviewCol::ContaContabil)));
            file.append('|');
            file.append(FieldFormat::plainNumber(cellNumber(valorCelula, rs), rs.decimalSeparator));
            file.append('|');
            file.append(historico);
            file.append('|');
            file.endLine();
            // An empty cost-centre value (a null one) or one that is no number counts as 0.
            const Money centro = cellNumber(grid.cell(r, ReviewCol::VlrCentroCusto), rs);
            if (centro.isPositive()) {
                file.appendLatin1("|C|");
                file.append(pipeText(grid.cell(r, ReviewCol::CodConta)));
                file.append('|');
                file.append(pipeText(grid.cell(r, ReviewCol::DescricaoCentroCusto)));
                file.append('|');
                file.append(FieldFormat::plainNumber(centro, rs.decimalSeparator));
                file.append('|');
                file.endLine();
            }
            if (run.progress)
                run.progress(r + 1, rows);
        }
    });
    if (!written)
        return;
    // Exactly the branches of this file: earlier exports of the window are not locked again.
    lockAndClose(run, filiais, inconsistente);
}
