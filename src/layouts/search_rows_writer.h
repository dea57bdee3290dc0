#pragma once
// The frame of the writers that read the search recordset row by row and lock the branches of
// their own run (Mult, RADAR): "Não há dados para geração de arquivo, neste movimento." without
// rows, the open error without a file, ProgressBar1 from 0 to 100, each row's branch accounting
// code and date, the run's own collections of dates and branches, the file kept whole or not at
// all.
#include "layouts/layout_common.h"

#include <functional>

// What the frame reads of a row before the writer's own part sees it.
struct SearchLine {
    int row = 0;
    qint64 filial = 0;
    // The branch's accounting code as read (empty for a branch without one).
    QString codigo;
    QDate data;
    // The date in the form the writer's lines give it.
    QString dataLinha;
};

struct SearchRowsLayout {
    // The line form of the row's date (QDate::toString).
    QString lineDateFormat;
    // The columns of CD_FILIAL and DT_MOV among those the writer reads.
    int filialColumn = 0;
    int dateColumn = 0;
    // Whether a row is read at all (null: every row); a row passed over is not recorded.
    std::function<bool(const SearchColumns &c, int row)> takes;
    // Checks and writes the lines of a row read.
    std::function<void(ExportFile &file, const SearchColumns &c, const SearchLine &row)> write;
};

// Runs `layout` over the search recordset with the columns `names`; the branches of the rows read
// go to `filiais`. False when there is no file: the reason has been shown (or the error dialog
// said it), ProgressBar1 is back at 0, and nothing is locked.
bool writeSearchRows(LayoutRun &run, std::initializer_list<const char *> names, const SearchRowsLayout &layout,
                     QStringList &filiais);

// The zero-account warning of a row whose accounts are both missing, with its date.
void warnSearchRow(const LayoutRun &run, const SearchColumns &c, const SearchLine &row, int histColumn,
                   int valueColumn);
