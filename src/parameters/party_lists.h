#pragma once
// The list routines of the financial-party pages of the parameters window: donation entities,
// bank accounts, card administrators, agreements and PBM programmes. Each reads its rows through
// AbreRecordset and writes them into the page's grid array (column 1 the code, 2 the name, 3 the
// reduced account, 4 the analytic account). No widget: the window hands over the grid's model and
// its array, and the filters' states; it commits pending edits and redraws the grids itself.
#include "parameters/loaded_rows.h"

#include <QString>
#include <functional>

class ArrayGridModel;
class GridArray;

// ---- statements ------------------------------------------------------------------------------

struct ListQuery {
    QString tabelas;
    QString campos;
    QString criterio;
    QString ordem;
};

ListQuery donationEntitiesQuery(int company);
// `groupCodes`: the ticked groups' codes joined by "," (empty: every group).
ListQuery bankAccountsQuery(int company, const QString &groupCodes, bool withoutAccount, bool inactiveToo);
// kind 0 the administrator's own account, 1 its commission account.
ListQuery cardAdministratorsQuery(int company, int kind, bool withoutAccount);
ListQuery agreementsQuery(int company, bool pbm, bool withoutAccount);

// ---- what a list's save writes back ----------------------------------------------------------

// The stored account pairs a page's save writes back for the rows a list stands for (see
// loaded_rows.h), locked and compared by the save: whether a row has an account or not, so that a
// list of those without one still sees the account another clerk gives one of them. A list
// function reads them (readLoadedRows) before its list, so that another clerk's save between the
// two reads makes the grid's save refuse, never pass; when that read fails there is no list.
LoadedRows donationEntitiesRows(int company);
LoadedRows bankAccountsRows(int company, const QString &groupCodes, bool inactiveToo);
// Both kinds (own and commission) of every card administrator.
LoadedRows cardAdministratorsRows(int company);
LoadedRows agreementsRows(int company, bool pbm);

// ---- fills -----------------------------------------------------------------------------------

// `listed`, when given, receives the rows above as stored before the list, for the page's save to
// compare, whenever the list changes the array; a read that failed and emptied it empties them.

// Donation entities by name. When rows come back the array is sized anew to the rows + 10 and
// bound to the grid; with no row it stays as it was. True when rows came back.
bool ListaEntidadesDoacao(ArrayGridModel &grid, GridArray &array, LoadedRows *listed = nullptr);

// Bank accounts of the company, once per group link, by analytic account. Sized as the donation
// entities. True when rows came back.
bool ListaContasBancarias(ArrayGridModel &grid, GridArray &array, const QString &groupCodes, bool withoutAccount,
                          bool inactiveToo, LoadedRows *listed = nullptr);

// Card administrators with their kind-0 account into `own` and their kind-1 account into
// `commission`. Both arrays are emptied first; an array grows to the rows listed when they do not
// fit, and never shrinks.
void ListaAdministradorasCartao(ArrayGridModel &ownGrid, GridArray &own, ArrayGridModel &commissionGrid,
                                GridArray &commission, bool withoutAccount, LoadedRows *listed = nullptr);

// Agreements (TP_CONV other than 2) or PBM programmes (TP_CONV 2) by description, into an
// emptied array that grows when the rows do not fit.
void ListaConvenios(ArrayGridModel &grid, GridArray &array, bool pbm, bool withoutAccount,
                    LoadedRows *listed = nullptr);

// ---- edits -----------------------------------------------------------------------------------

// A bank account listed on several lines (one per group) holds one pair of accounts: the value
// just written into (row, column) of the array is copied to the account's other lines, so the
// save stores what was typed last whatever line it was typed on. Columns 3 and 4 only.
void copyToSameAccountLines(GridArray &array, int row, int column);

// The apply-to-all of pages 3 to 5: writes `reduced` into column 3 and `analytic` into column 4 of
// every row whose code has a leading number other than 0; `letEventsRun` runs after each row.
void applyAccountToListedRows(GridArray &array, const QString &reduced, const QString &analytic,
                              const std::function<void()> &letEventsRun = {});

// The leading whole number of a text, as the window reads codes typed into cells and boxes
// ("000012" is 12, "12,5" is 12, "" and "abc" are 0).
qint64 leadingNumber(const QString &text);
