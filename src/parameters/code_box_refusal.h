#pragma once
// A code box whose look-up refused the code typed ("não encontrado"): the refusal is said once per
// value typed. Leaving the box again without typing in it looks nothing up and says nothing more;
// typing in it, or a code the program puts in it, is looked up again.
class QLineEdit;

// The look-up of the box's code was refused and the clerk told so.
void noteCodeRefused(QLineEdit *box);
// Whether the box still holds the refused code, untouched since the refusal.
bool refusedCodeUnchanged(const QLineEdit *box);
