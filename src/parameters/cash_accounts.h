#pragma once
// The cash side of the parameters window without a widget: page "Contas contábeis" (the plan item
// that stands for each branch's cash account, PRC_FILIAL_GLB_DESP_REC_PARAM) and page "Fechamento
// de caixa\Centro de custo" (a cost centre per branch for each item of the point-of-sale cash
// closing, PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO). Box texts reach statements only as checked whole
// numbers, before any statement: the boxes of "Contas contábeis" as codes above 0 (error 9999 naming
// the box otherwise), anything else through checkedWholeNumber (error 13).
#include "parameters/loaded_rows.h"

#include <QString>
#include <functional>
#include <optional>

class FlexGridModel;
class GridArray;

// ---- page "Contas contábeis" -------------------------------------------------------------------

// The branch box and its label after leaving the box.
struct BranchBox {
    QString text;   // TXT_FILIAL
    QString label;  // LBL_FILIAL
};
// The look-up on leaving TXT_FILIAL: empty becomes "0", 0 stops; otherwise three digits and the
// trade name. A branch the user may not enter is replaced by the working branch, once: a second
// refusal stops with the working branch's code in the box.
BranchBox consultaFilialCaixa(const BranchBox &box);

struct ItemBox {
    QString text;   // TXT_CD_CNT
    QString label;  // LBL_CNT_HIST
};
// The look-up on leaving TXT_CD_CNT: a text that is no number becomes "0", 0 stops; found: six
// digits and "account - description" (empty when either is missing); not found: the message and
// false (the focus goes back to the box), the box and label unchanged.
bool consultaItemCaixa(ItemBox &box);

// The save inside the save road's transaction: the pair (company, branch, item, kind 0) deleted
// and inserted. -1 when both ran. A box that is empty, 0 or no whole number raises error 9999
// naming the box ("Informe o código da filial." / "Informe o código da conta.") before any
// statement.
qint16 GravaContaCaixaFilial(const QString &branchBox, const QString &itemBox);
// The row that save writes, to lock only (after the branch's own row): the row is the pair typed
// and nothing else (every column is its key), so no value of another clerk's can be written over,
// and nothing is compared.
LoadedRows cashPairRow(const QString &branchBox, const QString &itemBox);

// The list MSHCNTPARAM: code "000", trade name, "account - description", item code (hidden).
QString cashListLayout();
void CarregaContasCaixaFiliais(FlexGridModel &list);

// The boxes a double click on list row `row` fills: columns 0 and 3, when column 3 reads as a
// number.
std::optional<std::pair<QString, QString>> linhaContaCaixa(const FlexGridModel &list, int row);

// The delete button's routine inside the save road's transaction (ParameterWrite::CashPairDelete,
// whose rows are cashPairRow's): the pair deleted. True when the statement ran (a pair that had no
// row too). A box that is empty, 0 or no whole number raises error 9999 naming the box before any
// statement.
bool ExcluiContaCaixaFilial(const QString &branchBox, const QString &itemBox);

// ---- page "Fechamento de caixa\Centro de custo" -------------------------------------------------

// The value list of the grid's "Centro de Custo" column: the statement parts (tables, condition,
// value, text) of the company's cost centres that take entries.
struct CentreListQuery {
    QString tables;
    QString condition;
    QString valueField;
    QString textField;
};
CentreListQuery centreListQuery();

// Sizes `items` to the cash-closing items (ordered by description, six columns) and writes the
// branch's stored cost centres into column 5. Errors are raised. `loaded`, when given, receives the
// branch's rows as read (closingCentresRows), for the save to compare.
void CarregaDespesasCaixa(GridArray &items, const QString &branch, LoadedRows *loaded = nullptr);

// The branch's stored cost centres of the page, which its save replaces, locked after the branch's
// own row.
LoadedRows closingCentresRows(const QString &branch);

// Column 5 of every item row = `centre` (empty clears).
void aplicaCentroCustoDespesas(GridArray &items, const QString &centre);

QString msgContasSemReduzida();
// Every listed item must have a reduced account other than 0 (message and false otherwise); an
// array without items gives false without a message.
bool ValidaContasFechamentoCaixa(const GridArray &items);

// The save inside the save road's transaction: -1 when written, 0 when the check failed. A branch
// that is no whole number (none selected) raises error 13 before any statement.
qint16 GravaCentroCustoDespesas(const GridArray &items, const QString &branch);

// The statement parts of the combos that CarregaCombosContas reloads, in its order.
struct AccountComboQuery {
    const char *combo;
    QString tables;
    QString fields;
    QString condition;
    QString order;
};
QList<AccountComboQuery> accountComboQueries();
