#include "common/form_registry.h"

#include <QTreeWidget>

void RegistraFormulario(QWidget *, const QString &, bool) {}

void AdicionaFormAberto(const QString &legenda, const QString &nomeForm, QTreeWidget *lista)
{
    if (!lista)
        return;
    auto *item = new QTreeWidgetItem(lista);
    item->setText(0, legenda);
    item->setText(1, nomeForm);
}

void RemoveFormAberto(const QString &legenda, QTreeWidget *lista)
{
    if (!lista)
        return;
    for (int i = lista->topLevelItemCount() - 1; i >= 0; --i)
        if (lista->topLevelItem(i)->text(0) == legenda)
            delete lista->takeTopLevelItem(i);
}

bool LocalizaFormAberto(QTreeWidget *lista, const QString &textoProcurado)
{
    if (!lista)
        return false;
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        if (lista->topLevelItem(i)->text(1) == textoProcurado) {
            lista->setCurrentItem(lista->topLevelItem(i));
            lista->scrollToItem(lista->topLevelItem(i));
            return true;
        }
    return false;
}
