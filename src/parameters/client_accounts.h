#pragma once
// The client accounts of the parameters window (page "Clientes"): the look-up of one client,
// its individual save, the list of a client type into the grid and the grid's save. Saves run
// inside the save road's transaction and raise their errors.
#include "parameters/party_account_rows.h"

#include <QStringList>

// The client types of the by-type list; an item's index is the filter it stands for.
const QStringList &clientTypeTexts();
namespace ClientType {
constexpr int Todos = 7;
}

// The list's statement for a type index, only clients without an own account when asked.
QString clientListStatement(int company, int clientType, bool withoutAccountOnly);

// Lists the working company's clients of the type into the grid's array (see fillPartyGrid) and
// returns how many came back; with none the array stays as it was. A failed read was shown by the
// error dialog and counts as none. `listed`, when given, receives the clients' kind-0 rows of the
// type as stored before the list (listedAccountRows), for the grid's save to compare; it stays
// empty when the list's read failed.
int ListaClientes(int clientType, bool withoutAccountOnly, ArrayGridModel &model, GridArray &array, QProgressBar *bar,
                  LoadedRows *listed = nullptr);

// The look-up of leaving TXT_CD_CLIENTE: any client of the company, active or not.
PartyLookup lookupClient(const QString &boxText);
// The kind-0 account row of the client a code box names, as the look-up reads it
// (individualAccountRows).
LoadedRows clientAccountRow(const QString &boxText);

// The individual save (sub-page "Cliente individual"): kind-0 row of RC_CLI_CNT_CTB.
bool GravaContaClienteIndividual(const IndividualAccount &entry);

// The grid save: for every saved row, the client's kind-0 row replaced; its other kinds stay.
// -1 when every row was written; errors are raised.
qint16 GravaContasClientes(const GridArray &array);
