#include "layouts/mm_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"

namespace {

enum Cell { Filial, DataMov, Historico, Valor, ContaContabil, Transa, CntReduzida, FilialContab, VlrCentro, ContaCentro,
            CellCount };

const int kCols[CellCount] = {ReviewCol::Filial,        ReviewCol::DataMov,         ReviewCol::Historico,
                              ReviewCol::Valor,         ReviewCol::ContaContabil,   ReviewCol::Transa,
                              ReviewCol::CntReduzida,   ReviewCol::CodFilialContab, ReviewCol::VlrCentroCusto,
                              ReviewCol::ContaCentroCusto};

constexpr qsizetype kHistoryLength = 120;

const ExportByteMap &historyMap()
{
    static const ExportByteMap map = accountingTextMap();
    return map;
}

// The bytes of the value with two decimals (rounded half away from zero), no sign, no grouping.
int twoDecimalsWidth(Money value)
{
    const qint64 units = value.units();
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    quint64 whole = (magnitude + 50) / 100 / 100;
    int digits = 1;
    while (whole >= 10) {
        whole /= 10;
        ++digits;
    }
    return digits + 3;
}

} // namespace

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
    const ExportByteMap &historico = historyMap();

    const WindowCollections antes(run);
    const bool written = writeWhole(file, run, [&] {
        RunRecorder recorder;
        QStringView cell[CellCount];
        QString buffer;
        for (int r = 0; r < rows; ++r) {
            grid.cellViews(r, kCols, CellCount, cell, buffer);
            if (cell[Filial].isEmpty())
                continue;
            const int linha = r + 1;
            recorder.addDate(cell[DataMov], {run.datasExportadas});
            recorder.addBranch(cellNumber(cell[Filial], rs).units() / Money::UnitsPerWhole, {run.filiaisExportadas});
            const Money valor = cellNumber(cell[Valor], rs).abs();
            if (cell[ContaContabil].isEmpty() && !run.semAvisoContaZerada && avisos)
                warnAndAsk(zeroAccountWarning(cell[Filial].toString(),
                                              RetiraCaracteresEspeciaisContabil(cell[Historico].toString()).left(kHistoryLength),
                                              cell[Valor].toString(), rs),
                           avisos);
            putLeft(file, cell[DataMov], 10, linha, "data");
            const bool debito = cell[Transa] == QLatin1String("D");
            // An empty cost-centre value (a null one) or one that is no number counts as 0.
            const bool comCentro = cellNumber(cell[VlrCentro], rs).isPositive();
            const auto block = [&](bool own) {
                if (!own) {
                    FieldFormat::appendBlanks(file, 14);
                    return;
                }
                putZeroPatternLeft(file, cell[CntReduzida], 6, 6, linha, "conta reduzida");
                putZeroPatternLeft(file, cell[FilialContab], 2, 2, linha, "filial contábil");
                if (comCentro)
                    putZeroPatternLeft(file, cell[ContaCentro], 6, 6, linha, "centro de custo");
                else
                    FieldFormat::appendBlanks(file, 6);
            };
            block(debito);
            block(!debito);
            const int largura = twoDecimalsWidth(valor);
            if (largura > 15)
                throw FieldTooWide{linha, QStringLiteral("valor"), FieldFormat::twoDecimalsUngrouped(valor, rs.decimalSeparator)};
            FieldFormat::appendBlanks(file, 15 - largura);
            file.appendUnits(valor.units(), 2, rs.decimalSeparator);
            FieldFormat::appendBlanks(file, 5);
            file.appendMapped(cell[Historico], historico, kHistoryLength);
            file.endLine();
            if (run.progress)
                run.progress(r + 1, rows);
        }
    });
    if (!written) {
        antes.restore();
        return;
    }
    progressDone(run);
    MsgInformacao(msgArquivoGerado());
}
