#pragma once
// The form registry (GLB_FRMS), its part without widgets.
//
// Every window has a row in GLB_FRMS that gives it the code (CD_FRM) to which rights and
// settings keys are attached. A window registers itself when it loads: the first load creates
// the row, later loads bring its caption up to date. The windows' side (registering a window,
// the main frame's list of open windows) is in common/widgets/form_registry.h.
#include <QString>

// The name under which a window is registered.
QString nomeRegistroFormulario(const QString &nomeForm, const QString &sufixo);

// Creates the row of the window registered as `nome` with caption `legenda` (`formGenerico`
// gives TP_FRM), or brings the caption of its row up to date. Database failures of the insert
// and update reach the caller; when the lookup of the row fails, nothing is written (a failure
// is not taken for "no row yet").
void registerFormRow(const QString &nome, const QString &legenda, bool formGenerico);
