/*
 * Writes the review grid as fixed-width text lines through writeWhole and writeGridRows: settle
 * reads and filters a row, warns and moves the progress on, and format builds the line's bytes. A
 * line holds the date in 10 columns, a debit block and a credit block of 14 columns each, with
 * only the side named by the transaction filled, the value right-aligned in 15 columns, five
 * blanks and the mapped history of up to 120 bytes. A failed write restores the window collections
 * captured before it.
 */
#include "layouts/mm_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"

namespace {

// The text cells a line reads; its numbers are read apart.
enum Cell { Historico, Transa, CntReduzida, FilialContab, ContaCentro, CellCount };

// Grid columns read for each Cell, in the enum's order; cellViews fills the views in this same
// order.
const int kCols[CellCount] = {ReviewCol::Historico, ReviewCol::Transa, ReviewCol::CntReduzida, ReviewCol::CodFilialContab,
                              ReviewCol::ContaCentroCusto};

constexpr qsizetype kHistoryLength = 120;

const ExportByteMap &historyMap()
{
    // Built on the first call and kept for the rest of the run.
    static const ExportByteMap map = accountingTextMap();
    return map;
}

// The bytes of the value with two decimals (rounded half away from zero), no sign, no grouping.
int twoDecimalsWidth(Money value)
{
    const qint64 units = value.units();
    // Negating in unsigned arithmetic gives the lowest qint64 a magnitude as well.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    // Adding 50 before dropping two digits rounds to cents, then a further /100 keeps the whole
    // part: 123456 units (12.3456) gives 1235 cents, whole 12, 2 digits, width 5 for "12.35".
    quint64 whole = (magnitude + 50) / 100 / 100;
    int digits = 1;
    while (whole >= 10) {
        whole /= 10;
        ++digits;
    }
    // The three are the separator and the two decimals.
    return digits + 3;
}

} // namespace

void ExportarLayoutMM(LayoutRun &run)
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
    // Checked before each warning and handed to warn with it.
    bool avisos = true;
    const ExportByteMap &historico = historyMap();

    // Captured before writing so that a failed write can put the collections back.
    const WindowCollections antes(run);
    const bool written = writeWhole(file, run, [&] {
        GridRowCheck linha(grid, rs);
        const auto settle = [&](int r) {
            // A row that read rejects gives false, before any warning or progress for it.
            if (!linha.read(r, {run.datasExportadas}, {run.filiaisExportadas}))
                return false;
            if (linha.semConta() && !run.semAvisoContaZerada && avisos)
                linha.warn(r, RetiraCaracteresEspeciaisContabil(linha.historico().toString()).left(kHistoryLength), avisos);
            if (run.progress)
                run.progress(r + 1, rows);
            return true;
        };
        const auto format = [&](ExportBytes &out, int r, QString &cells) {
            // One-based, for the messages of fields that do not fit.
            const int linha = r + 1;
            QStringView cell[CellCount];
            grid.cellViews(r, kCols, CellCount, cell, cells);
            const Money valor = gridNumber(grid, r, ReviewCol::Valor, rs).abs();
            // The date's ten columns, from the day behind it where the grid gives it.
            if (!appendGridDay(out, grid, r, ReviewCol::DataMov))
                putLeft(out, gridCell(grid, r, ReviewCol::DataMov), 10, linha, "data");
            // Any transaction other than "D" is written as a credit.
            const bool debito = cell[Transa] == QLatin1String("D");
            // An empty cost-centre value (a null one) or one that is no number counts as 0.
            const bool comCentro = gridNumber(grid, r, ReviewCol::VlrCentroCusto, rs).isPositive();
            // The own side takes 6 + 2 + 6 = 14 columns, the same width as the blanks of the other
            // side, so every line keeps its columns.
            const auto block = [&](bool own) {
                if (!own) {
                    FieldFormat::appendBlanks(out, 14);
                    return;
                }
                putZeroPatternLeft(out, cell[CntReduzida], 6, 6, linha, "conta reduzida");
                putZeroPatternLeft(out, cell[FilialContab], 2, 2, linha, "filial contábil");
                if (comCentro)
                    putZeroPatternLeft(out, cell[ContaCentro], 6, 6, linha, "centro de custo");
                else
                    FieldFormat::appendBlanks(out, 6);
            };
            block(debito);
            block(!debito);
            const int largura = twoDecimalsWidth(valor);
            // A whole part of 13 digits gives 16 columns and ends the write with this error.
            if (largura > 15)
                throw FieldTooWide{linha, QStringLiteral("valor"), FieldFormat::twoDecimalsUngrouped(valor, rs.decimalSeparator)};
            // Right-aligns: a width of 5 for "12.35" is led by 10 blanks.
            FieldFormat::appendBlanks(out, 15 - largura);
            out.appendUnits(valor.units(), 2, rs.decimalSeparator);
            FieldFormat::appendBlanks(out, 5);
            out.appendMapped(cell[Historico], historico, kHistoryLength);
            out.endLine();
        };
        writeGridRows(file, grid, settle, format);
    });
    if (!written) {
        antes.restore();
        return;
    }
    progressDone(run);
    MsgInformacao(msgArquivoGerado());
}
