/*
 * Reloads bound combos without losing each one's choice. For each combo, boundCode reads the
 * chosen row's bound value as text, CarregaDataCombo refills the list from the matching query, and
 * chooseBound picks the row with that value again. The queries from accountComboQueries are paired
 * with the combo pointers by position.
 */
#include "parameters/account_combos.h"

#include "common/grid_routines.h"
#include "parameters/cash_accounts.h"
#include "platform/ui/data_combo.h"

#include <QLineEdit>
#include <QSignalBlocker>

QString boundCode(const DataCombo &combo)
{
    const QVariant value = combo.boundText();
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

void chooseBound(DataCombo &combo, const QString &code)
{
    // Signals stay blocked until the function returns, so neither setCurrentIndex nor clearing the
    // line edit runs the combo's click.
    const QSignalBlocker quiet(&combo);
    int found = -1;
    if (!code.trimmed().isEmpty())
        for (int i = 0; i < combo.count() && found < 0; ++i)
            if (combo.itemData(i).toString() == code.trimmed())
                found = i;
    // Index -1 leaves no row chosen for an empty or unknown code; the editable text is then
    // cleared so it cannot show a stale caption.
    combo.setCurrentIndex(found);
    if (found < 0 && combo.lineEdit())
        combo.lineEdit()->clear();
}

void CarregaCombosContas(DataCombo *centres, DataCombo *debit, DataCombo *debitLink, DataCombo *credit,
                         DataCombo *creditLink)
{
    DataCombo *const combos[] = {centres, debit, debitLink, credit, creditLink};
    const QList<AccountComboQuery> queries = accountComboQueries();
    // Query i fills combo i; the saved code is read before the refill, since the refill replaces
    // the rows it would be read from.
    for (int i = 0; i < queries.size(); ++i) {
        DataCombo *combo = combos[i];
        if (!combo)
            continue;
        const QString kept = boundCode(*combo);
        const AccountComboQuery &q = queries.at(i);
        CarregaDataCombo(*combo, q.tables, q.fields, q.condition, q.order, 0);
        chooseBound(*combo, kept);
    }
}
