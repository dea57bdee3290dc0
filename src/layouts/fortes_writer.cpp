#include "layouts/fortes_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"

namespace {

QString compactDate(const QString &text)
{
    return periodDate(text).toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

void ExportarLayoutFortes(LayoutRun &run)
{
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgErroAbrirArquivoZembravel());
        return;
    }
    const ReviewGridCells &grid = *run.grid;
    const RegionalSettings &rs = run.regional;
    const int rows = grid.rowCount();
    bool avisos = true;
    bool inconsistente = false;
    QStringList filiais; // this file's, besides the window's

    const bool written = writeWhole(file, run, [&] {
        const QString inicio = compactDate(run.dataInicial);
        const QString fim = compactDate(run.dataFinal);
        file.appendLatin1("05AC        QUIVRA    ");
        putLeft(file, FieldFormat::zeroPattern(run.empresaContabil.trimmed(), 4), 4, 0, "empresa");
        file.append(inicio);
        file.append(fim);
        file.appendLatin1(" MOVIMENTO ");
        file.append(inicio);
        file.appendLatin1(" a ");
        file.append(fim);
        file.endLine();
        if (run.progress)
            run.progress(0, rows);
        qint64 registros = 0;
        RunRecorder recorder;
        for (int r = 0; r < rows; ++r) {
            if (grid.cellIsEmpty(r, ReviewCol::Filial))
                continue;
            const int linha = r + 1;
            const QString historico = grid.cell(r, ReviewCol::Historico);
            const auto piece = [&](int k) { return RetiraCaracteresEspeciaisContabil(historico.mid(40 * k, 40)); };
            const QString parte1 = piece(0);
            const QString filialCelula = grid.cell(r, ReviewCol::Filial);
            const qint64 filial = cellInteger(filialCelula, rs);
            recorder.addDate(grid.cell(r, ReviewCol::DataMov), {run.datasExportadas});
            recorder.addBranch(filial, {run.filiaisExportadas, &filiais});
            const QString valorCelula = grid.cell(r, ReviewCol::Valor);
            const Money valor = cellNumber(valorCelula, rs);
            if (grid.cellIsEmpty(r, ReviewCol::ContaContabil)) {
                inconsistente = true;
                if (!run.semAvisoContaZerada && avisos)
                    warnAndAsk(zeroAccountWarning(filialCelula, parte1, valorCelula, rs), avisos);
            }
            file.appendLatin1(grid.cell(r, ReviewCol::Transa) == QLatin1String("D") ? "10050D0" : "10050C0");
            FieldFormat::appendBlanks(file, 9);
            putLeft(file, grid.cell(r, ReviewCol::ContaContabil), 15, linha, "conta contábil");
            putLeft(file, FieldFormat::zeroPattern(filialCelula, 4), 4, linha, "filial");
            file.appendLatin1("001");
            FieldFormat::appendBlanks(file, 22);
            putLeft(file, parte1, 40, linha, "histórico");
            putRight(file, FieldFormat::blankSignNumber(valor), 15, linha, "valor");
            file.endLine();
            ++registros;
            for (int k = 1; k < 5; ++k) {
                const QString parte = piece(k);
                if (parte.trimmed().isEmpty())
                    continue;
                file.appendLatin1("10051");
                file.append(parte);
                file.endLine();
                ++registros;
            }
            if (run.progress)
                run.progress(r + 1, rows);
        }
        file.append('9');
        file.appendInteger(registros + 2);
        // Ten minus the length of the grid's row count (heading included) written with its sign
        // blank.
        const int brancos = 9 - int(QString::number(rows + 1).size());
        FieldFormat::appendBlanks(file, brancos);
        putRight(file, FieldFormat::blankSignNumber(cellNumber(run.totalCredito, rs)), 15, 0, "total de créditos");
        file.endLine();
    });
    if (!written)
        return;
    // Exactly the branches of this file: earlier exports of the window are not locked again.
    lockAndClose(run, filiais, inconsistente);
}
