#pragma once
// The form registry (GLB_FRMS) and the main frame's list of open windows.
#include <QString>

class QWidget;
class QTreeWidget;

void RegistraFormulario(QWidget *frm, const QString &sufixo, bool formGenerico);
void AdicionaFormAberto(const QString &legenda, const QString &nomeForm, QTreeWidget *lista);
void RemoveFormAberto(const QString &legenda, QTreeWidget *lista);
bool LocalizaFormAberto(QTreeWidget *lista, const QString &textoProcurado);
