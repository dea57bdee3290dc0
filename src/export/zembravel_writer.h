#pragma once
// The Zembravel layout: one line of quoted, comma-separated fields per entry row of the review
// grid, or one line per cost-centre share when the entry is apportioned; the zero-account
// warnings; the file written whole or not at all (Windows-1252, CR LF after every line); then
// the export lock of the branches written to the file and the closing message.
#include "export/export_dispatch.h"
#include "export/grid_cells.h"
#include "platform/db/bound_statement.h"
#include "platform/files/export_file.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

// One cost-centre share of an apportioned entry, as the share statements return it.
struct ZembravelShare {
    Money valor;         // VLR_RAT
    QString centroCusto; // CD_CENTRO_CTB_REDU, as read
    QString conta;       // CD_CNT_CTB_RED
};

// Runs one share statement and gives its rows (none when it found none); nothing when the
// statement failed, which ends the export without a file.
using ZembravelShareReader = std::function<std::optional<QList<ZembravelShare>>(const BoundStatement &statement)>;
// Through AbreRecordset's road, as a complete statement without a time-out, the statement
// prepared once for the whole export. A failure (the error dialog cancelled, or the link to the
// server lost) gives nothing.
std::optional<QList<ZembravelShare>> readZembravelShares(const BoundStatement &statement);
class Recordset;
// The shares of a share statement's rows.
QList<ZembravelShare> zembravelSharesOf(const Recordset &rs);

// The share statement of the entry row `row`: the instalment-title statement when column 30 is
// not 0, else the union of the payable and bank selections. Cells enter it only as checked
// numbers (a cell that is no whole number becomes NULL, which matches nothing) or, for the title
// number that is not made of digits, as a quoted literal. The numbers are bound in the statement's
// marked form, so the entries' statements of one kind are the same statement. The shares come in
// the order of the share tables' keys (the title's expense item, then its cost centre; the
// payable's parcel, item and cost centre before the bank movement's), never in the order the
// database happens to keep its rows: the same file on every back end and from run to run.
BoundStatement zembravelSharesStatement(const ReviewGridCells &grid, int row, const RegionalSettings &rs = Regional::current());

// The shares of the entry rows `rows` (their indexes in `grid`), each row's as its own share
// statement gives them, read set-wise: a few statements for all of them, each for a list of
// entries or titles (rows whose title number is not made of digits run their own statement).
// When a statement fails, nothing more is read and every row maps to nothing.
using ZembravelShareSets = QHash<int, std::optional<QList<ZembravelShare>>>;
ZembravelShareSets readZembravelSharesOfRows(const ReviewGridCells &grid, const QList<int> &rows,
                                             const RegionalSettings &rs = Regional::current());
// The statements that read: the set-wise statements of `rows` in the order they run, then the
// single statements of the rows that run their own.
QStringList zembravelShareStatementsOfRows(const ReviewGridCells &grid, const QList<int> &rows,
                                           const RegionalSettings &rs = Regional::current());
// The entry rows whose shares the writer may need: every row marked apportioned (column 24
// "Sim"); none when cost centres are ignored.
QList<int> zembravelApportionedRows(const ReviewGridCells &grid, bool ignorarCentroCusto);

// Where the writer takes the shares from: by default the database, read set-wise before the rows
// are written (readZembravelSharesOfRows); or each apportioned row's own share statement handed
// to `reader` when the writer comes to that row.
class ZembravelShares {
public:
    ZembravelShares() = default;
    template <class Reader,
              std::enable_if_t<std::is_invocable_v<const Reader &, const BoundStatement &>, int> = 0>
    ZembravelShares(Reader reader)
        : mOneByOne([reader](const BoundStatement &statement) -> std::optional<QList<ZembravelShare>> {
              return reader(statement);
          })
    {
    }
    // Empty for the database's set-wise read.
    const ZembravelShareReader &oneByOne() const { return mOneByOne; }

private:
    ZembravelShareReader mOneByOne;
};

struct ZembravelOptions {
    QString caminho;                   // LBL_CAMINHO: the file, a Windows path
    QString dataFinal;                 // end of the last search's period: the lock date
    bool contaReduzida = false;        // CHK_CNT_REDUZIDA
    bool semAvisoContaZerada = false;  // CHK_MSG
    bool ignorarCentroCusto = false;   // IGNORAR_CENTRO_CUSTO_EXP_CONTABIL not 0
    RegionalSettings regional = Regional::current();
    // Grids of at least this many rows have their lines formatted on several threads (the bytes
    // are the same either way).
    int parallelFromRows = 4096;
};

struct ZembravelOutcome {
    bool written = false;      // the file is complete on disk
    bool inconsistent = false; // a row had a zero or empty reduced account
    qint64 lines = 0;
    QStringList datas;         // dates written to this file, "dd/mm/yyyy", each once
    QStringList filiais;       // branches written to this file, each once
};

// Opens the file, writes every entry row (zero-account warnings included), commits the file.
// Records dates and branches both in the outcome and in the window's collections. On a file that
// cannot be opened or written (its message followed by the file and the cause), or a share
// statement that fails: its message, no file, and the window's collections as they were.
ZembravelOutcome writeZembravelFile(const ReviewGridCells &grid, const ZembravelOptions &options, ExportedItems &exportados,
                                    const ExportProgress &progress = {}, const ZembravelShares &shares = {});

// The company setting IGNORAR_CENTRO_CUSTO_EXP_CONTABIL: true when its numeric value is not 0;
// none when it could not be read at all.
std::optional<bool> ignorarCentroCustoExportacao();

// ExportarLayoutZembravel: reads the setting (options.ignorarCentroCusto is replaced by it), writes
// the file, locks the branches written to it at options.dataFinal and shows the closing message.
// A lock that cannot be written ends with the lock's warning in place of the closing message
// (bloqueiaMovimentoExportado): the file stays complete. A setting that could not be read ends the
// export before the file: its message (for a link lost since the last statement, that the export
// was not completed, with that cause), no file, no lock.
void ExportarLayoutZembravel(const ReviewGridCells &grid, ZembravelOptions options, ExportedItems &exportados,
                             const ExportProgress &progress = {}, const ZembravelShares &shares = {});

// The closing messages and the zero-account texts.
inline QString msgErroAbrirArquivoZembravel() { return QStringLiteral("Erro ao abrir o arquivo para exportação."); }
// A share statement failed: the entry number of its row (column 8).
QString msgErroLerRateio(const QString &cdLanc);
// The company setting of the cost centres could not be read.
QString msgErroLerParametroCentroCusto();
// The export ended before the file because the link to the database was lost (the cause follows).
QString msgExportacaoInterrompida();
inline QString msgContinuarContasZeradas() { return QStringLiteral("Deseja continuar informando sobre contas zeradas?"); }
QString zeroAccountWarning(const QString &filialCell, const QString &historico, const QString &valorCampo,
                           const RegionalSettings &rs = Regional::current());
QString zembravelClosingMessage(bool inconsistent);
