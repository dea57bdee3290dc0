#include "layouts/fortes_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"

#include <vector>

namespace {

QString compactDate(const QString &text)
{
    return periodDate(text).toString(QStringLiteral("yyyyMMdd"));
}

// The text cells a line reads; its value is read apart.
enum Cell { Filial, Historico, ContaContabil, Transa, CellCount };

const int kCols[CellCount] = {ReviewCol::Filial, ReviewCol::Historico, ReviewCol::ContaContabil, ReviewCol::Transa};

// History pieces of 40 characters, five at most, each cut and then cleaned.
constexpr qsizetype kPiece = 40;

const ExportByteMap &historyMap()
{
    static const ExportByteMap map = accountingTextMap();
    return map;
}

// Whether a piece, as cut from the history (before its clean-up), holds a character other than
// a blank: such a piece gets its record even when the clean-up leaves nothing of it.
bool hasText(QStringView piece)
{
    for (QChar c : piece) {
        if (c != QLatin1Char(' '))
            return true;
    }
    return false;
}

} // namespace

void ExportarLayoutFortes(LayoutRun &run)
{
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgArquivoNaoGravado(msgErroAbrirArquivoZembravel(), file));
        return;
    }
    const ReviewGridCells &grid = *run.grid;
    const RegionalSettings &rs = run.regional;
    const int rows = grid.rowCount();
    bool avisos = true;
    bool inconsistente = false;
    QStringList filiais; // this file's, besides the window's
    const ExportByteMap &historico = historyMap();

    const WindowCollections antes(run);
    const WrittenAndLocked written = writeWholeAndLock(file, run, filiais, [&] {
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
        // The continuation records of each row, counted where its lines are written (on the
        // thread that formats the row; each row its own element).
        std::vector<quint8> continuacoes(size_t(rows), 0);
        GridRowCheck linha(grid, rs);
        const auto settle = [&](int r) {
            if (!linha.read(r, {run.datasExportadas}, {run.filiaisExportadas, &filiais}))
                return false;
            ++registros;
            if (linha.semConta()) {
                inconsistente = true;
                if (!run.semAvisoContaZerada && avisos)
                    linha.warn(r, RetiraCaracteresEspeciaisContabil(linha.historico().mid(0, kPiece).toString()), avisos);
            }
            if (run.progress)
                run.progress(r + 1, rows);
            return true;
        };
        const auto format = [&](ExportBytes &out, int r, QString &cells) {
            const int linha = r + 1;
            QStringView cell[CellCount];
            grid.cellViews(r, kCols, CellCount, cell, cells);
            const QStringView texto = cell[Historico];
            const Money valor = gridNumber(grid, r, ReviewCol::Valor, rs);
            out.appendLatin1(cell[Transa] == QLatin1String("D") ? "10050D0" : "10050C0");
            FieldFormat::appendBlanks(out, 9);
            putLeft(out, cell[ContaContabil], 15, linha, "conta contábil");
            putZeroPatternLeft(out, cell[Filial], 4, 4, linha, "filial");
            out.appendLatin1("001");
            FieldFormat::appendBlanks(out, 22);
            // The first piece, cleaned, in forty columns (the clean-up never lengthens it).
            const qsizetype antes = out.mark();
            out.appendMapped(texto.mid(0, kPiece), historico);
            FieldFormat::appendBlanks(out, int(kPiece - (out.mark() - antes)));
            const int largura = FieldFormat::blankSignNumberWidth(valor);
            if (largura > 15)
                throw FieldTooWide{linha, QStringLiteral("valor"), FieldFormat::blankSignNumber(valor)};
            FieldFormat::appendBlanks(out, 15 - largura);
            FieldFormat::appendBlankSignNumber(out, valor);
            out.endLine();
            for (qsizetype k = 1; k < 5; ++k) {
                const QStringView parte = texto.mid(kPiece * k, kPiece);
                if (!hasText(parte))
                    continue;
                out.appendLatin1("10051");
                out.appendMapped(parte, historico);
                out.endLine();
                ++continuacoes[size_t(r)];
            }
        };
        writeGridRows(file, grid, settle, format);
        for (const quint8 n : continuacoes)
            registros += n;
        file.append('9');
        file.appendInteger(registros + 2);
        // Ten minus the length of the grid's row count (heading included) written with its sign
        // blank.
        const int brancos = 9 - int(QString::number(rows + 1).size());
        FieldFormat::appendBlanks(file, brancos);
        putRight(file, FieldFormat::blankSignNumber(cellNumber(run.totalCredito, rs)), 15, 0, "total de créditos");
        file.endLine();
    });
    // Exactly the branches of this file are locked: earlier exports of the window are not locked
    // again.
    if (written == WrittenAndLocked::NotWritten)
        antes.restore();
    else if (written == WrittenAndLocked::Locked)
        closeLocked(inconsistente);
}
