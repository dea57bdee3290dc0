#pragma once
// Qt's own texts in Brazilian Portuguese: the standard dialogs (files, printing), the text boxes'
// context menu and the standard buttons, as the program's users read every other text.
class QCoreApplication;
class QTranslator;

// Loads Qt's Brazilian Portuguese translation (qtbase_pt_BR.qm from Qt's translations folder)
// into `app`, which owns it. Null when the file is missing or unreadable; Qt then keeps its
// English texts.
QTranslator *installQtTranslations(QCoreApplication &app);
