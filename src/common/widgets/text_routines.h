#pragma once
// The shared routines that act on controls: focus and text selection, the common key filter
// (upper case as typed, Enter moves to the next control) and posting a key to the focused
// control. The routines without widgets are in common/text_routines.h.
#include "common/text_routines.h"
#include "platform/ui/focus_moves.h"

#include <QString>

class QWidget;
class KeyPreview;

// Gives `ctl` the focus when it is visible and enabled and its container is enabled.
void SetaFoco(QWidget *ctl);
// Selects the whole text of a text box (nothing for a control without a text selection).
void SelecionaTexto(QWidget *ctl);

// A box's entry and exit handlers act through gotFocusFromControl and lostFocusToControl
// (platform/ui/focus_moves.h).

// caixa 0: upper case; 1: lower case; other values: as typed. Enter becomes a Tab key press
// (the focus moves on) and is cancelled.
void TrataTeclaPressionada(qint16 &KeyAscii, qint16 caixa);
// Posts a press (pressiona non-zero) or release of the virtual key to the focused control.
void EnviaTecla(qint32 codigoTecla, qint16 pressiona);

// Installs the common key filter on a window: every key typed in it goes through
// TrataTeclaPressionada with `caixa`.
KeyPreview *installKeyHandling(QWidget *window, qint16 caixa = 0);
