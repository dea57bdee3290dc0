#pragma once
// The cost-centre apportionment of one review-grid entry, shown in the panel
// PF_RateioCentroCusto: the key read from the grid's current row, the statement over the payable
// and bank apportionment views, the panel's lines and total; and the copy of the review grid to
// the clipboard (the button "Co&piar").
#include "export/regional_format.h"
#include "platform/db/bound_statement.h"

#include <QList>
#include <QString>
#include <QStringList>

class FlexGridModel;

// The key of one entry. Every value is held in 64 bits, so no code of the database overflows.
struct ApportionmentKey {
    qint64 cdLanc = 0;    // column 8
    qint64 nrDp = 0;      // column 21
    qint64 ano = 0;       // column 22
    qint64 cdBcLanc = 0;  // column 23
    qint64 cdDespRec = 0; // column 11
};

// Whether the right-click menu is offered for a row: column 24 exactly "Sim" (review grid), or
// column 25 (the second grid).
bool isApportionedRow(const QStringList &cells);
bool isApportionedDominioRow(const QStringList &cells);

// The key of the review grid's row: columns 8 and 21 as the number their text begins with (0 for
// none); columns 22, 23 and 11 as whole numbers, an empty cell reading as 0.
ApportionmentKey apportionmentKeyOfRow(const QStringList &cells);
// The second grid's row: entry 9, title 22, year 23, bank entry 24, item 12, all whole numbers.
ApportionmentKey apportionmentKeyOfDominioRow(const QStringList &cells);

// The union of the payables part and the bank part, the key values as plain decimal text (bound in
// the statement's marked form, so every entry's statement is the same prepared statement).
BoundStatement apportionmentStatement(const ApportionmentKey &key);

// The menu of the right click: one item, identifier 1.
inline QString menuVisualisarCentroCusto() { return QStringLiteral("Visualisar centro de custo"); }
constexpr int kMenuVisualisarCentroCusto = 1;

// The panel's grid MSHFlexGridCentroCusto.
struct ApportionmentColumn {
    QString caption;
    int paddedWidth;   // the caption padded with blanks to this many characters
    Qt::Alignment align;
};
const QList<ApportionmentColumn> &apportionmentColumns();
QStringList apportionmentHeaderTexts();

struct ApportionmentPanel {
    bool hasRows = false;     // false: the panel is not shown (an open panel keeps its total)
    QList<QStringList> lines; // five cells per share
    QString total;            // LBL_TOT_C_CUSTO, in the standard number format
};

// One line of the panel from the statement's values (CD_DESP_REC, CD_CENTRO_CTB, CNT_CENTRO_CTB,
// DS_CENTRO_CTB, VLR_RAT); a null value gives an empty cell.
QStringList apportionmentLine(const QVariant &cdDespRec, const QVariant &cdCentroCtb, const QVariant &cntCentroCtb,
                              const QVariant &dsCentroCtb, const QVariant &vlrRat,
                              const RegionalSettings &rs = Regional::current());
// The sum of the "Valor" column of the lines, in the standard number format.
QString apportionmentTotal(const QList<QStringList> &lines, const RegionalSettings &rs = Regional::current());

// ExibirRateioCentroCusto without the panel: runs the statement on AbreRecordset's road (complete
// statement, no time limit) and gives the panel's content.
ApportionmentPanel loadApportionment(const ApportionmentKey &key, const RegionalSettings &rs = Regional::current());

// cmdCopiar_Click: the hourglass, the review grid with its hidden columns left out copied to the
// clipboard (with the confirmation or the warning of the shared copy), the hourglass removed.
void CopiarGridMovimento(const FlexGridModel &grid);
