#pragma once
// The supplier accounts of the parameters window (page "Fornecedores"): the look-up of one active
// supplier, its individual save, the list of the ticked supplier types into the grid or into a
// workbook, and the grid's save. Saves run inside the save road's transaction and raise their
// errors.
#include "parameters/party_account_rows.h"

#include <QList>
#include <QTime>

// The list's statement for the ticked type codes (at least one).
QString supplierListStatement(int company, const QList<qint32> &types, bool withoutAccountOnly);

// The workbook of the list: C:\Fornecedores\Cad_Forn_Conta_contabil, the time as hhmmss, .xlsx.
QString supplierWorkbookPath(const QTime &time);

struct SupplierListResult {
    bool found = false; // rows came back (listed, or written to the workbook)
    int count = 0;
    QString workbook;   // the path written, when the list went to a workbook whole
};

// Lists the working company's suppliers of the types, active or not. With no type: the message
// "Selecione pelo menos um tipo de fornecedor." and nothing else. With `toWorkbook` the rows go to
// the workbook of `now` through the recordset export (the folder made when missing) and the grid
// stays as it was; the path is shown once the workbook was written whole, otherwise the export's
// own error text (no file is left). Otherwise they fill the grid (see fillPartyGrid) and `listed`,
// when given, receives every account row of the suppliers of the types as stored before the list
// (listedAccountRows), for the grid's save to compare; it stays empty when no grid was filled.
SupplierListResult ListaFornecedores(const QList<qint32> &types, bool withoutAccountOnly, bool toWorkbook,
                                     const QTime &now, ArrayGridModel &model, GridArray &array, QProgressBar *bar,
                                     LoadedRows *listed = nullptr);

// The look-up of leaving TXT_CD_FORN: active suppliers only.
PartyLookup lookupSupplier(const QString &boxText);
// The kind-0 account row of the supplier a code box names, as the look-up reads it
// (individualAccountRows).
LoadedRows supplierAccountRow(const QString &boxText);

// The individual save (sub-page "Individual"): kind-0 row of PG_FORN_CNT_CTB with the flag.
bool GravaContaFornecedorIndividual(const IndividualAccount &entry);

// The grid save: for every saved row, every row of the supplier replaced by one of kind 0 that
// keeps the supplier's stored flag (0 when it had none; the flags read in one statement before the
// first row); the bar follows the rows and ends at 0, and the screen is kept alive. -1 when every row was written; errors are raised.
qint16 GravaContasFornecedores(const GridArray &array, QProgressBar *bar);
