#pragma once
// The file list of Qt's own file dialog in the program's language and regional form: a folder's
// kind reads "Pasta" (Qt's translation leaves it in English) and the modification date is in the
// regional form of the program (dd/mm/yyyy), not in the system's, whose month names may be English.
class QFileDialog;

// Puts the file list of `dialog` (Qt's own dialog, not the desktop's) through a model that shows
// the kind and the date so. The dialog owns that model. The list's columns are kept as wide as
// their captions and what they show, measured in the list's fonts, whatever widths the user's
// settings kept from a former dialog; the name takes the room left.
void showRegionalFileColumns(QFileDialog &dialog);
