/*
 * Keeps the main frame's list of open windows in a QTreeWidget. Each top-level item holds the
 * window's key under a private data role, its caption in column 0 and the caption wrapped in "***"
 * in column 1. Adding refuses a key already present, comparing without regard to case. Finding
 * matches column 1 by a whole-word prefix. Removing first finds the item, which makes it current,
 * then deletes the current item.
 */
#include "common/widgets/form_registry.h"

#include <QTreeWidget>
#include <QWidget>

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
const QString kMarker = QStringLiteral("***");

QTreeWidgetItem *itemWithKey(QTreeWidget *lista, const QString &chave)
{
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lista->topLevelItem(i);
        if (chaveFormAberto(item).compare(chave, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

// The list's whole-word match: the text begins with the searched text, and a word ends there.
bool wholeWordMatch(const QString &texto, const QString &procurado)
{
    // "***Clientes" matches "***Clientes***" because the next character, '*', is not a letter,
    // digit or underscore; "***Cli" fails on the 'e'.
    if (procurado.isEmpty() || !texto.startsWith(procurado, Qt::CaseInsensitive))
        return false;
    if (texto.size() == procurado.size())
        return true;
    const QChar next = texto.at(procurado.size());
    return !next.isLetterOrNumber() && next != QLatin1Char('_');
}
} // namespace

void RegistraFormulario(QWidget *frm, const QString &sufixo, bool formGenerico)
{
    if (!frm)
        return;
    registerFormRow(nomeRegistroFormulario(frm->objectName(), sufixo), frm->windowTitle(), formGenerico);
}

QString chaveFormAberto(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

void AdicionaFormAberto(const QString &legenda, const QString &nomeForm, QTreeWidget *lista)
{
    if (!lista || itemWithKey(lista, nomeForm))
        return;
    auto *item = new QTreeWidgetItem(lista);
    item->setData(0, kKeyRole, nomeForm);
    item->setText(0, legenda);
    item->setToolTip(0, legenda);
    item->setText(1, kMarker + legenda + kMarker);
    lista->setCurrentItem(item);
}

void RemoveFormAberto(const QString &legenda, QTreeWidget *lista)
{
    if (!lista)
        return;
    if (!LocalizaFormAberto(lista, kMarker + legenda + kMarker))
        return;
    // LocalizaFormAberto has made the found entry current; deleting it takes it out of the tree.
    delete lista->currentItem();
}

bool LocalizaFormAberto(QTreeWidget *lista, const QString &textoProcurado)
{
    if (!lista)
        return false;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lista->topLevelItem(i);
        if (wholeWordMatch(item->text(1), textoProcurado)) {
            lista->scrollToItem(item);
            lista->setCurrentItem(item);
            return true;
        }
    }
    return false;
}
