#include "layouts/search_rows_writer.h"

#include "common/message_boxes.h"
#include "export/zembravel_writer.h"
#include "platform/db/recordset.h"
#include "platform/files/block_lines.h"

#include <QHash>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

WrittenAndLocked writeSearchRows(LayoutRun &run, std::initializer_list<const char *> names,
                                 const SearchRowsLayout &layout)
{
    const Recordset *rs = searchRows(run);
    if (!rs)
        return WrittenAndLocked::NotWritten;
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgErroAbrirArquivoZembravel());
        return WrittenAndLocked::NotWritten;
    }
    const int rows = rs->recordCount();
    const SearchColumns c(*rs, names);
    if (run.progress)
        run.progress(0, 100);
    QStringList datas;

    QStringList filiais;
    return writeWholeAndLock(file, run, filiais, [&] {
        // Rows are settled a window at a time while the pool formats the window before, so
        // settling never runs more than a window ahead of the formatting.
        constexpr int kWindowRows = 16384;
        const int threads = BlockLines::poolThreads();
        BranchAccountingCode codigos;
        RunRecorder recorder;
        // One element for each branch and day met; a deque keeps each where it is. The search's
        // rows go by movement kind, so branch and date change between rows far more often than
        // there are branches and dates: the texts of each are made once, and the first row of a
        // date records it.
        std::deque<SearchTexts> textos;
        QHash<QPair<qint64, qint64>, const SearchTexts *> textosFilialData;
        struct BranchTexts {
            QString codigo;
            QString campo;
        };
        // Node maps: a value stays where it is while others are added, so the current branch's and
        // day's texts are held by address rather than copied at every change.
        std::unordered_map<qint64, BranchTexts> textosFilial;
        const BranchTexts *atualFilial = nullptr;
        const QString *atualData = nullptr;
        const SearchTexts *atual = nullptr;
        bool temFilial = false;
        qint64 filial = 0;
        bool temData = false;
        QDate data;
        std::unordered_map<qint64, QString> textosData;
        // ProgressBar1 moves when the share of rows gone through reaches its next whole percent.
        int percentual = 0;
        qint64 proximoPercentual = rows / 100 + (rows % 100 != 0);
        // The lines of the window being settled, and of the window the pool formats meanwhile.
        std::vector<SearchLine> linhas[2];
        WindowedBlockLines blocks(file, threads);
        SearchBuffers buffers;
        int turn = 0;
        for (int first = 0; first < rows; first += kWindowRows, turn ^= 1) {
            const int last = std::min(rows, first + kWindowRows);
            std::vector<SearchLine> &janela = linhas[turn];
            janela.clear();
            janela.reserve(size_t(last - first));
            for (int r = first; r < last; ++r) {
                if (r >= proximoPercentual) {
                    percentual = int(qint64(r) * 100 / rows);
                    // The first row of the next percent: ceil(rows * (percent + 1) / 100).
                    proximoPercentual = (qint64(rows) * (percentual + 1) + 99) / 100;
                    if (run.progress)
                        run.progress(percentual, 100);
                }
                if (layout.takes && !layout.takes(c, r))
                    continue;
                bool mudou = false;
                const qint64 filialLinha = c.integer(r, layout.filialColumn);
                if (!temFilial || filialLinha != filial) {
                    temFilial = true;
                    filial = filialLinha;
                    auto branch = textosFilial.find(filial);
                    if (branch == textosFilial.end()) {
                        BranchTexts texts;
                        texts.codigo = codigos.codeFor(filial);
                        texts.campo = layout.branchField ? layout.branchField(texts.codigo) : texts.codigo;
                        branch = textosFilial.emplace(filial, std::move(texts)).first;
                    }
                    atualFilial = &branch->second;
                    mudou = true;
                }
                const QDate dataLinha = c.date(r, layout.dateColumn);
                if (!temData || dataLinha != data) {
                    temData = true;
                    data = dataLinha;
                    auto texts = textosData.find(data.toJulianDay());
                    if (texts == textosData.end()) {
                        texts = textosData.emplace(data.toJulianDay(), data.toString(layout.lineDateFormat)).first;
                        recorder.addDate(RegionalFormat::shortDate(data, run.regional), {&datas});
                    }
                    atualData = &texts->second;
                    mudou = true;
                }
                if (mudou) {
                    const QPair<qint64, qint64> key(filial, data.toJulianDay());
                    auto shared = textosFilialData.constFind(key);
                    if (shared == textosFilialData.constEnd()) {
                        textos.push_back(SearchTexts{atualFilial->codigo, atualFilial->campo, *atualData});
                        shared = textosFilialData.insert(key, &textos.back());
                    }
                    atual = shared.value();
                    recorder.addBranch(filial, {&filiais});
                }
                const SearchLine linha{r, filial, data, atual};
                if (layout.settle(c, linha))
                    janela.push_back(linha);
            }
            // A block reads what it needs from its own copies: the variables of this thread's
            // frame change row after row, and a pool thread reading beside them would wait on
            // every row.
            blocks.add(0, int(janela.size()), [&, lines = janela.data()](ExportBytes &out, int from, int to, bool) {
                const auto write = layout.write;
                SearchBuffers blockBuffers;
                SearchBuffers &b = threads == 1 ? buffers : blockBuffers;
                for (int i = from; i < to; ++i)
                    write(out, c, lines[i], b);
            });
        }
        blocks.finish();
    });
}

const ExportByteMap &quotedHistoryMap()
{
    static const ExportByteMap map = accountingTextMap({u'"'});
    return map;
}

void warnSearchRow(const LayoutRun &run, const SearchColumns &c, const SearchLine &line, int histColumn,
                   int valueColumn)
{
    MsgAdvertencia(zeroAccountWarningWithDate(line.filial, line.data, c.text(line.row, histColumn),
                                              c.money(line.row, valueColumn), run.regional));
}
