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

// The text cells a line reads, in the order of its columns; its numbers and date are read apart.
enum Cell { Historico, Transa, Conta, CodConta, DescricaoCentro, CellCount };

// The history: cut to 100 characters before the clean-up.
constexpr qsizetype kHistoryLength = 100;

} // namespace

void ExportarLayoutQuivra(LayoutRun &run)
{
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgArquivoNaoGravado(msgErroAbrirArquivoZembravel(), file));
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
    const int cols[CellCount] = {ReviewCol::Historico, ReviewCol::Transa,
                                 run.contaReduzida ? ReviewCol::CntReduzida : ReviewCol::ContaContabil,
                                 ReviewCol::CodConta, ReviewCol::DescricaoCentroCusto};

    const WindowCollections antes(run);
    const WrittenAndLocked written = writeWholeAndLock(file, run, filiais, [&] {
        GridRowCheck linha(grid, rs);
        const auto settle = [&](int r) {
            if (!linha.read(r, {&datasJanela, &datas}, {&filiaisJanela, &filiais}))
                return false;
            if (linha.semConta()) {
                inconsistente = true;
                if (!run.semAvisoContaZerada && avisos)
                    linha.warn(r,
                               blankOut(RetiraCaracteresEspeciaisContabil(linha.historico().left(kHistoryLength).toString()),
                                        QLatin1Char('|')),
                               avisos);
            }
            if (run.progress)
                run.progress(r + 1, rows);
            return true;
        };
        const auto format = [&](ExportBytes &out, int r, QString &cells) {
            QStringView cell[CellCount];
            grid.cellViews(r, cols, CellCount, cell, cells);
            out.appendLatin1("|L|");
            out.appendMapped(cell[Transa], texto);
            out.append('|');
            out.appendInteger(gridNumber(grid, r, ReviewCol::Filial, rs).units() / Money::UnitsPerWhole, 4);
            out.append('|');
            appendGridDateCompact(out, grid, r, ReviewCol::DataMov);
            out.append('|');
            out.appendMapped(cell[Conta], texto);
            out.append('|');
            out.appendUnits(gridNumber(grid, r, ReviewCol::Valor, rs).units(), -1, rs.decimalSeparator);
            out.append('|');
            out.appendMapped(cell[Historico].left(kHistoryLength), historicoMap);
            out.append('|');
            out.endLine();
            // An empty cost-centre value (a null one) or one that is no number counts as 0.
            const Money centro = gridNumber(grid, r, ReviewCol::VlrCentroCusto, rs);
            if (centro.isPositive()) {
                out.appendLatin1("|C|");
                out.appendMapped(cell[CodConta], texto);
                out.append('|');
                out.appendMapped(cell[DescricaoCentro], texto);
                out.append('|');
                out.appendUnits(centro.units(), -1, rs.decimalSeparator);
                out.append('|');
                out.endLine();
            }
        };
        writeGridRows(file, grid, settle, format);
    });
    // Exactly the branches of this file are locked: earlier exports of the window are not locked
    // again.
    if (written == WrittenAndLocked::NotWritten)
        antes.restore();
    else if (written == WrittenAndLocked::Locked)
        closeLocked(inconsistente);
}
