#pragma once
// The shapes the export shares: the work table CTB_EXP_MOV, the forty fields of the search
// result in their order, and the 31 columns of the review grid Flex_Mov_Geral with header,
// format and visibility. The grid columns are read by position by the writers, the cost-centre
// view and the grid's own handlers, so these indexes are the contract.
#include "platform/text/money.h"
#include "export/regional_format.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

// Columns of the work table as the program uses them; the declared type is the one of the
// table's temporary copy, or the type its use implies where none is declared.
struct WorkTableColumn {
    const char *name;
    const char *type;
};
const QList<WorkTableColumn> &workTableColumns();

// Fields of the search result, 0-based, in the statement's order. Two fields repeat a column
// (DT_MOV, RATEIO_CENTRO_CUSTO); reading by name gives the first.
namespace SearchField {
enum : int {
    CD_EMP, CD_FILIAL, MOVIMENTO, OPERACAO, DT_MOV, CNT_CONTABIL, CD_LANC, CNT_REDUZIDA,
    CD_CNT_RED, CD_CNT, CD_CNT_RED_DEBITO, CD_CNT_DEBITO, DT_MOV_2, HIST, VLR_LANC, TP_TRANSA,
    DS_CENTRO_CUSTO, CNT_CENTRO_CUSTO, VLR_CENTRO_CUSTO, RATEIO_CENTRO_CUSTO, ORIG_CONTA,
    COD_CONTA, NM_PROCEDURE, CD_FILIAL_EXPORT, CD_FILIAL_CONTAB, CD_MOVIMENTO, CD_GRP_ECON,
    FILIAL_MTZ_GRP_ECON, NR_DOC, RATEIO_CENTRO_CUSTO_2, NR_DP, ANO, CD_BC_LANC, DT_GERACAO,
    CD_CENTRO_CTB_REDU, COD_INTERNO, LOTE, TIT_PARCELADO, TIPO_LANCTO, CD_EVENTO,
    Count
};
}
static_assert(SearchField::Count == 40);

// The name under which the result carries each field ("DT_MOV" twice).
QString searchFieldName(int field);

// One row of the search result: the forty values in field order, as the recordset gives them.
using SearchRow = QList<QVariant>;

// Columns of the review grid.
namespace ReviewCol {
enum : int {
    Filial, Transa, Operacao, DataMov, ContaContabil, CntReduzida, Historico, Valor, CdLanc,
    Movimento, Procedure, CodConta, ContaCentroCusto, DescricaoCentroCusto, VlrCentroCusto,
    CodFilialContab, CodEvento, CodGrupoEcon, FilialMatrizGrp, NrDocumento, RateioCentroCusto,
    NumControleDuplicatas, AnoDp, CdBcLanc, CentroCusto, DataGeracao, ContaCentroCustoReduzida,
    CdMovimento, CodInterno, Lote, TitParcelado,
    Count
};
}
static_assert(ReviewCol::Count == 31);

enum class ColumnAlign { Left, Center, Right, Default }; // Default: texts left, numbers right

enum class CellFormat {
    Branch,       // at least three digits, zero-padded
    Text,         // as stored
    Date,         // dd/mm/yyyy (a text that reads as no date is shown as it is)
    MoneyGrouped, // thousands grouping, two decimals
    PlainNumber,  // the number's ordinary regional text
    YesNo,        // "Sim" for 1, "Não" otherwise
};

struct ReviewColumn {
    QString caption;
    ColumnAlign align;
    int headerWidth;   // characters, the leading blank included
    bool leadingBlank; // one blank before the caption
    int sourceField;   // SearchField index
    CellFormat format;
    bool visible;
};

const std::array<ReviewColumn, ReviewCol::Count> &reviewColumns();
// The header text: the caption (after its leading blank) padded with blanks to the width.
QString reviewHeaderText(int column);
QStringList reviewHeaderTexts();
// The technical columns that get width 0: 8, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 23, 27, 28, 29.
QList<int> hiddenReviewColumns();

// Second grid Flex_Mov_Dominio: 28 captions; hidden and never filled by a search.
const QStringList &dominioGridCaptions();
QList<int> hiddenDominioColumns(); // 9, 12 to 20, 22, 24

// What a writer settling an entry row reads of it: whether its branch cell (column 0) holds a
// branch (a day-subtotal row has none), the number that cell reads as, the day of its date
// (column 3; rows of the same day show the same date text) and whether its account cell
// (column 4) is empty.
struct ReviewRowKeys {
    bool hasBranch = false;
    qint64 branch = 0;
    qint64 day = 0;
    bool emptyAccount = false;
};

// Row kinds below the header. A day-subtotal row has an empty column 0; an entry row never.
enum class ReviewRowKind { Entry, DaySubtotal };
ReviewRowKind reviewRowKind(const QStringList &cells);

// Background of a credit entry row (column 1 exactly "C"): RGB 255, 255, 192.
constexpr int CreditRowRed = 255, CreditRowGreen = 255, CreditRowBlue = 192;
inline bool isCreditRow(const QStringList &cells) { return cells.value(ReviewCol::Transa) == QLatin1String("C"); }

// The 31 cell texts of one search-result row, each on its own. A history carrying tabs or line
// breaks shows them as blanks, so no text can split or shift the row.
QStringList reviewCells(const SearchRow &row, const RegionalSettings &rs = Regional::current());
// The same, taking the text of a column from the previous row where that row held the same
// value: consecutive rows share most values, and shared texts cost no memory of their own.
QStringList reviewCells(const SearchRow &row, const SearchRow *previousRow, const QStringList *previousCells,
                        const RegionalSettings &rs = Regional::current());

// The text of review-grid column `column` for the value of its field, as reviewCells gives it.
QString reviewCellText(int column, const QVariant &value, const RegionalSettings &rs = Regional::current());

// The subtotal row of a run of days: columns 0 to 5 empty, column 6 " Valor total do dia: " and
// the date, column 7 the total, the rest empty.
QStringList daySubtotalCells(const QString &dateText, Money total, const RegionalSettings &rs = Regional::current());
inline const QString daySubtotalCaption() { return QStringLiteral(" Valor total do dia: "); }
