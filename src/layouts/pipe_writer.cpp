#include "layouts/pipe_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"

namespace {

// A "|" inside a text would add a field: written as a blank, in the history after the clean-up.
const ExportByteMap &pipeTextMap()
{
    static const ExportByteMap map = blankingMap({u'|'});
    return map;
}

const ExportByteMap &pipeHistoryMap()
{
    static const ExportByteMap map = accountingTextMap({u'|'});
    return map;
}

// The cells a line reads, in the order of kCols.
enum Cell { Filial, DataMov, Historico, Valor, ContaContabil, Transa, Conta, VlrCentro, CodConta, DescricaoCentro,
            CellCount };

// The history: cut to 100 characters before the clean-up.
constexpr qsizetype kHistoryLength = 100;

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
    const ExportByteMap &texto = pipeTextMap();
    const ExportByteMap &historicoMap = pipeHistoryMap();
    const int cols[CellCount] = {ReviewCol::Filial,        ReviewCol::DataMov,
                                 ReviewCol::Historico,     ReviewCol::Valor,
                                 ReviewCol::ContaContabil, ReviewCol::Transa,
                                 run.contaReduzida ? ReviewCol::CntReduzida : ReviewCol::ContaContabil,
                                 ReviewCol::VlrCentroCusto, ReviewCol::CodConta,
                                 ReviewCol::DescricaoCentroCusto};

    const WindowCollections antes(run);
    const bool written = writeWhole(file, run, [&] {
        RunRecorder recorder;
        QStringView cell[CellCount];
        QString buffer;
        for (int r = 0; r < rows; ++r) {
            grid.cellViews(r, cols, CellCount, cell, buffer);
            if (cell[Filial].isEmpty())
                continue;
            const qint64 filial = cellNumber(cell[Filial], rs).units() / Money::UnitsPerWhole;
            recorder.addDate(cell[DataMov], {&datasJanela, &datas});
            recorder.addBranch(filial, {&filiaisJanela, &filiais});
            if (cell[ContaContabil].isEmpty()) {
                inconsistente = true;
                if (!run.semAvisoContaZerada && avisos) {
                    const QString limpo
                        = blankOut(RetiraCaracteresEspeciaisContabil(cell[Historico].left(kHistoryLength).toString()), QLatin1Char('|'));
                    warnAndAsk(zeroAccountWarning(cell[Filial].toString(), limpo, cell[Valor].toString(), rs), avisos);
                }
            }
            file.appendLatin1("|L|");
            file.appendMapped(cell[Transa], texto);
            file.append('|');
            file.appendInteger(filial, 4);
            file.append('|');
            appendGridDateCompact(file, cell[DataMov]);
            file.append('|');
            file.appendMapped(cell[Conta], texto);
            file.append('|');
            file.appendUnits(cellNumber(cell[Valor], rs).units(), -1, rs.decimalSeparator);
            file.append('|');
            file.appendMapped(cell[Historico].left(kHistoryLength), historicoMap);
            file.append('|');
            file.endLine();
            // An empty cost-centre value (a null one) or one that is no number counts as 0.
            const Money centro = cellNumber(cell[VlrCentro], rs);
            if (centro.isPositive()) {
                file.appendLatin1("|C|");
                file.appendMapped(cell[CodConta], texto);
                file.append('|');
                file.appendMapped(cell[DescricaoCentro], texto);
                file.append('|');
                file.appendUnits(centro.units(), -1, rs.decimalSeparator);
                file.append('|');
                file.endLine();
            }
            if (run.progress)
                run.progress(r + 1, rows);
        }
    });
    if (!written) {
        antes.restore();
        return;
    }
    // Exactly the branches of this file: earlier exports of the window are not locked again.
    lockAndClose(run, filiais, inconsistente);
}
