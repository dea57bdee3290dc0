#pragma once
// Which push button of a dialog takes Enter. A dialog the program builds has a default button
// only where it names one (QPushButton::setDefault): no other button becomes the default, neither
// when the dialog opens nor after the focus passed over it, so Enter in a text box or a list of a
// dialog that names none presses nothing. Enter on a button that has the focus presses that
// button. Qt's own dialogs and the message boxes (their buttons stand in a QDialogButtonBox,
// which names the default itself) keep their own rule.
//
// Installed once for the whole program, at its start (installWidgetDialogs); it holds for every
// dialog shown after, built later included.
void installDefaultButtonRule();
