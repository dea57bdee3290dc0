#pragma once
// What the client and supplier pages of the parameters window share: the code boxes read as
// their leading whole number, the look-up of one client or supplier, the individual save, the
// grid of a listed type (filled from its recordset, an account applied to every row, saved row by
// row). No widget but the progress bar the list and the save move.
#include "parameters/loaded_rows.h"

#include <QString>
#include <QStringList>
#include <functional>

class ArrayGridModel;
class GridArray;
class QProgressBar;
class Recordset;

// The leading whole number of a code box as digits without leading zeros: the digits it starts
// with, blanks around it ignored ("12,5" is "12", "0012" is "12"); "0" when it starts with
// anything else. A number of more than nine digits names no code (checkedWholeNumber refuses it).
QString leadingCodeDigits(const QString &boxText);

// One client or supplier as the look-up found it.
struct PartyLookup {
    enum class Outcome {
        Skipped,  // the box reads as 0: nothing was looked up, the page keeps what it shows
        NotFound, // "Registro solicitado não localizado.", the box emptied
        Failed,   // the read failed (and said so): the labels stay empty
        Found,
    };
    Outcome outcome = Outcome::Skipped;
    // The code box's text afterwards: "0000" for an empty box, empty when not found.
    QString boxText;
    QString name, tradeName, taxNumber, stateRegistration, address, city;
    // The stored account row of kind 0, when there is one (a stored null shows as empty).
    bool hasAccountRow = false;
    QString analytic, reduced;
    bool noPartnerCode = false; // suppliers: the row's FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT
    // The account row as the look-up read it (none included), for the individual save to compare.
    LoadedRows accountRows;
};

// What a look-up reads: the party's statement parts and its account table.
struct PartyLookupQuery {
    QString tables;       // party joined to its city
    QString fields;       // name, trade name, tax number, state registration, address, city
    QString keyColumn;    // CD_CLI or CD_FORN
    QString partyTable;   // RC_CLI or PG_FORN
    QString extraCondition;
    bool districtApart = false; // the address and its district come as two fields
    QString accountTable; // RC_CLI_CNT_CTB or PG_FORN_CNT_CTB
    QString accountFields;
    QString failedRead;   // what the box says when a read fails
};
PartyLookup lookupParty(const QString &boxText, const PartyLookupQuery &query);

// The kind-0 account row in `table` (`fields` of it) of the party a code box names (see
// leadingCodeDigits): the row an individual save writes, which it locks after the party's own row
// in `partyTable` (so that a save of a party without an account row takes turns with another
// writer of the party's accounts), and compares when the boxes show it as a look-up of that party
// read it. No fingerprint.
LoadedRows individualAccountRows(const QString &table, const QString &partyTable, const QString &keyColumn,
                                 const QString &fields, const QString &boxText);

// The rows of `partyTable` (RC_CLI, PG_FORN; `keyColumn` its code) that `condition` selects, as a
// write of their account rows locks them first, in the codes' order.
LoadedRows::Also partyRowsLockedFirst(const QString &partyTable, const QString &keyColumn, const QString &condition);

// The boxes of an individual save.
struct IndividualAccount {
    QString code;
    QString analytic;
    QString reduced;
    bool isNew = false;         // mNovaContaCliente / mNovaContaFornecedor
    bool noPartnerCode = false; // suppliers: ChkCodTerceiroArqTextoForInd
};

// The texts of the individual save's checks, in check order: code, analytic, reduced.
struct IndividualAccountTexts {
    QString code;
    QString analytic;
    QString reduced;
};

// The source of the individual saves' checks (error 9999).
QString individualSaveSource();

// Checks the boxes (error 9999 with the texts), then inserts the kind-0 row (isNew) or updates
// it, with `extraColumns`/`extraValues` written by both. True when the statement wrote the row;
// false when the update found no row to change. The reduced number passes checkedWholeNumber.
bool saveIndividualAccount(const IndividualAccount &entry, const IndividualAccountTexts &texts,
                           const QString &table, const QString &keyColumn, const QStringList &extraColumns,
                           const QStringList &extraValues);

// Array size before any list, and the rows a list adds below its own.
constexpr int kPartyGridRowsAtOpening = 50;
constexpr int kPartyGridRowsAfterList = 10;

// Sizes `array` to the recordset's rows plus 10 (cleared, bound to `model`) and fills it from
// the current row on: code as "000000" (field 1), name (field 2), reduced (field 4, empty when
// 0), analytic trimmed (field 3); the bar runs from 0 to the row count, and the screen is kept
// alive. The bar ends at 0.
void fillPartyGrid(Recordset &rs, ArrayGridModel &model, GridArray &array, QProgressBar *bar);

// Writes `reduced` into column 3 and `analytic` into column 4 of every row whose code reads as a
// number other than 0; the bar follows the rows and ends at 0.
void applyAccountToRows(GridArray &array, const QString &reduced, const QString &analytic, QProgressBar *bar);

// Whether a grid row is saved: a code, and a reduced account that is a number above 0. A reduced
// cell that is not a number at all (or is 0 or less) skips the row; a number that is not a plain
// whole number ("1.000", "12,5") raises error 13.
bool partyRowSaved(const GridArray &array, int row);

// Runs `write` for every saved row (see partyRowSaved) with its code and reduced number as checked
// whole numbers and its analytic account as a text literal; the bar, when given, follows the rows
// (its steps posted to the window's thread, which a job on the statements' thread does not wait
// for) and ends at 0, and the screen is kept alive. The rows' statements look at the
// configuration file once. Codes that are not whole numbers raise error 13.
void forEachSavedRow(const GridArray &array, QProgressBar *bar,
                     const std::function<void(const QString &code, const QString &reduced, const QString &analytic)> &write);

// The total box's text: the count as "###,###,##0".
QString partyCountText(int count);

// The account rows `table` holds for the parties a list of a type stands for, read now: the rows
// the grid's save replaces (and locks and compares, see loaded_rows.h). Read before the list, so
// that another clerk's save between the two reads makes the grid's save refuse, never pass.
// The parties are those of the type whether they have an account or not: a list of those without
// one must still see the account another clerk gives one of them. Errors are raised.
// `kept`, when given, receives the rows read (for standForListed: a list of those without an
// account stands for the parties it shows only). The save locks `parties`, the parties' own rows,
// first: a party without an account row when the save began has nothing else to lock.
LoadedRows listedAccountRows(const QString &table, const QString &fields, const QString &condition,
                             const QString &order, const LoadedRows::Also &parties, Recordset *kept = nullptr);
