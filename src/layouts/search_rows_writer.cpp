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
        MsgInconsistencia(msgArquivoNaoGravado(msgErroAbrirArquivoZembravel(), file));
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
        // there are branches and dates (nearly every row of a month's entries): the texts of each
        // are made once, and the first row of a date records it.
        std::deque<SearchTexts> textos;
        QHash<QPair<qint64, qint64>, const SearchTexts *> textosFilialData;
        struct BranchTexts {
            QString codigo;
            QString campo;
        };
        std::unordered_map<qint64, BranchTexts> textosFilial;
        std::unordered_map<qint64, QString> textosData;
        // The pairs of branch and day met last, one a place, each answering a row of its pair
        // without the three look-ups behind it; a pair that finds its place taken goes the long
        // way, and then holds the place.
        struct RecentPair {
            qint64 filial = 0;
            qint64 dia = 0;
            const SearchTexts *textos = nullptr;
        };
        constexpr int kRecentBits = 8;
        std::vector<RecentPair> recentes(size_t(1) << kRecentBits);
        const auto textsOf = [&](qint64 filialLinha, QDate dataLinha) {
            const qint64 dia = dataLinha.toJulianDay();
            const quint64 mistura = (quint64(filialLinha) * 37 + quint64(dia)) * 0x9E3779B97F4A7C15ull;
            RecentPair &recente = recentes[size_t(mistura >> (64 - kRecentBits))];
            if (recente.textos && recente.filial == filialLinha && recente.dia == dia)
                return recente.textos;
            // The branch before the day, as a row that changes both has them read and recorded.
            auto branch = textosFilial.find(filialLinha);
            if (branch == textosFilial.end()) {
                BranchTexts texts;
                texts.codigo = codigos.codeFor(filialLinha);
                texts.campo = layout.branchField ? layout.branchField(texts.codigo) : texts.codigo;
                branch = textosFilial.emplace(filialLinha, std::move(texts)).first;
            }
            auto day = textosData.find(dia);
            if (day == textosData.end()) {
                day = textosData.emplace(dia, dataLinha.toString(layout.lineDateFormat)).first;
                recorder.addDate(RegionalFormat::shortDate(dataLinha, run.regional), {&datas});
            }
            const QPair<qint64, qint64> key(filialLinha, dia);
            auto shared = textosFilialData.constFind(key);
            if (shared == textosFilialData.constEnd()) {
                textos.push_back(SearchTexts{branch->second.codigo, branch->second.campo, day->second});
                shared = textosFilialData.insert(key, &textos.back());
            }
            // A branch is recorded the first time a row meets it; a row answered from its place
            // belongs to a pair met before, whose branch has been recorded.
            recorder.addBranch(filialLinha, {&filiais});
            recente = RecentPair{filialLinha, dia, shared.value()};
            return recente.textos;
        };
        const SearchTexts *atual = nullptr;
        qint64 filial = 0;
        QDate data;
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
                const qint64 filialLinha = c.integer(r, layout.filialColumn);
                const QDate dataLinha = c.date(r, layout.dateColumn);
                if (!atual || filialLinha != filial || dataLinha != data) {
                    filial = filialLinha;
                    data = dataLinha;
                    atual = textsOf(filial, data);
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
