#pragma once
// The bound combos of the cash-closing and movement-nature pages: choosing a row by its bound
// value, reading the chosen row's bound value as text, and the reload of the five combos that
// keeps each one's choice (CarregaCombosContas).
#include <QString>

class DataCombo;

// The chosen row's bound value as text; empty when no row is chosen.
QString boundCode(const DataCombo &combo);
// Chooses the row whose bound value reads as `code` (no row for an empty or unknown code). The
// combo's click does not run.
void chooseBound(DataCombo &combo, const QString &code);

// Reloads the five combos in order (a null one is skipped), each keeping the row it had chosen.
void CarregaCombosContas(DataCombo *centres, DataCombo *debit, DataCombo *debitLink, DataCombo *credit,
                         DataCombo *creditLink);
