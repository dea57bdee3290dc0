#include "layouts/mm_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"

void ExportarLayoutMM(LayoutRun &run)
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

    const bool written = writeWhole(file, run, [&] {
        RunRecorder recorder;
        for (int r = 0; r < rows; ++r) {
            if (grid.cellIsEmpty(r, ReviewCol::Filial))
                continue;
            const int linha = r + 1;
            const QString filialCelula = grid.cell(r, ReviewCol::Filial);
            const QString dataCelula = grid.cell(r, ReviewCol::DataMov);
            recorder.addDate(dataCelula, {run.datasExportadas});
            recorder.addBranch(cellInteger(filialCelula, rs), {run.filiaisExportadas});
            const QString historico = RetiraCaracteresEspeciaisContabil(grid.cell(r, ReviewCol::Historico)).left(120);
            const QString valorCelula = grid.cell(r, ReviewCol::Valor);
            const QString valorTexto
                = FieldFormat::twoDecimalsUngrouped(cellNumber(valorCelula, rs).abs(), rs.decimalSeparator);
            if (grid.cellIsEmpty(r, ReviewCol::ContaContabil) && !run.semAvisoContaZerada && avisos)
                warnAndAsk(zeroAccountWarning(filialCelula, historico, valorCelula, rs), avisos);
            putLeft(file, dataCelula, 10, linha, "data");
            const bool debito = grid.cell(r, ReviewCol::Transa) == QLatin1String("D");
            // An empty cost-centre value (a null one) or one that is no number counts as 0.
            const bool comCentro = cellNumber(grid.cell(r, ReviewCol::VlrCentroCusto), rs).isPositive();
            const auto block = [&](bool own) {
                if (!own) {
                    FieldFormat::appendBlanks(file, 14);
                    return;
                }
                putLeft(file, FieldFormat::zeroPattern(grid.cell(r, ReviewCol::CntReduzida), 6), 6, linha, "conta reduzida");
                putLeft(file, FieldFormat::zeroPattern(grid.cell(r, ReviewCol::CodFilialContab), 2), 2, linha,
                        "filial contábil");
                if (comCentro)
                    putLeft(file, FieldFormat::zeroPattern(grid.cell(r, ReviewCol::ContaCentroCusto), 6), 6, linha,
                            "centro de custo");
                else
                    FieldFormat::appendBlanks(file, 6);
            };
            block(debito);
            block(!debito);
            putRight(file, valorTexto, 15, linha, "valor");
            FieldFormat::appendBlanks(file, 5);
            file.append(historico);
            file.endLine();
            if (run.progress)
                run.progress(r + 1, rows);
        }
    });
    if (!written)
        return;
    progressDone(run);
    MsgInformacao(msgArquivoGerado());
}
