#pragma once
// The form registry (GLB_FRMS) and the main frame's list of open windows.
//
// Every window has a row in GLB_FRMS that gives it the code (CD_FRM) to which rights and
// settings keys are attached. A window registers itself when it loads: the first load creates
// the row, later loads bring its caption up to date. Windows inside the main frame can list
// themselves in the frame's open-window list while they are open.
#include <QString>

class QWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Registers `frm` under its object name in upper case; the generic registration window
// "GLB_COMUM" registers as "GLB_COMUM_" + `sufixo` in upper case. `formGenerico` gives TP_FRM.
// Database failures of the insert and update reach the caller; when the lookup of the row fails,
// nothing is written (a failure is not taken for "no row yet").
void RegistraFormulario(QWidget *frm, const QString &sufixo, bool formGenerico);

// The name under which a window is registered.
QString nomeRegistroFormulario(const QString &nomeForm, const QString &sufixo);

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
