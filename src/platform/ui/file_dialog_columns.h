#pragma once
// The file list of Qt's own file dialog in the program's language and regional form: a folder's
// kind reads "Pasta" (Qt's translation leaves it in English) and the modification date is in the
// regional form of the program (dd/mm/yyyy), not in the system's, whose month names may be English.
class QFileDialog;

// Puts the file list of `dialog` (Qt's own dialog, not the desktop's) through a model that shows
// the kind and the date so. The dialog owns that model.
void showRegionalFileColumns(QFileDialog &dialog);
