#pragma once
// A window's registration in the form registry (common/form_registry.h) and the main frame's
// list of open windows: windows inside the main frame can list themselves in it while they are
// open.
#include "common/form_registry.h"

#include <QString>

class QWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Registers `frm` under its object name in upper case; the generic registration window
// "GLB_COMUM" registers as "GLB_COMUM_" + `sufixo` in upper case. `formGenerico` gives TP_FRM.
// Database failures of the insert and update reach the caller; when the lookup of the row fails,
// nothing is written (a failure is not taken for "no row yet").
void RegistraFormulario(QWidget *frm, const QString &sufixo, bool formGenerico);

// Adds an entry for an open window: key `nomeForm` (unique in the list), text and tooltip
// `legenda`, column "ID" "***" + legenda + "***"; the entry is selected. A key already in the
// list, or no list, leaves the list as it was.
void AdicionaFormAberto(const QString &legenda, const QString &nomeForm, QTreeWidget *lista);

// Takes out the first entry whose marker is "***" + legenda + "***"; anything else leaves the
// list as it was.
void RemoveFormAberto(const QString &legenda, QTreeWidget *lista);

// Finds the first entry whose "ID" column matches `textoProcurado` (the list's whole-word
// match: without regard to case, the column's text begins with the searched text and a word
// ends there); selects it and scrolls it into view.
bool LocalizaFormAberto(QTreeWidget *lista, const QString &textoProcurado);

// The key under which an entry was added (its window's name).
QString chaveFormAberto(const QTreeWidgetItem *item);
