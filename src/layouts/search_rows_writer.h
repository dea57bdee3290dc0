#pragma once
// The frame of the writers that read the search recordset row by row and lock the branches of
// their own run (Mult, RADAR): "Não há dados para geração de arquivo, neste movimento." without
// rows, the open error without a file, ProgressBar1 from 0 to 100, each row's branch accounting
// code and date, the run's own collections of dates and branches, the file kept whole or not at
// all. The rows are settled in order on this thread (the look-ups, the warnings) and their lines
// formatted in blocks on the thread pool, a window of rows while the next settles, handed to the
// file in row order: the bytes are those of one pass.
#include "layouts/layout_common.h"

#include <functional>

// The texts a run of rows shares: those of one branch and one day.
struct SearchTexts {
    // The branch's accounting code as read (empty for a branch without one).
    QString codigo;
    // The branch's field as the layout's lines give it.
    QString campoFilial;
    // The date in the form the layout's lines give it.
    QString dataLinha;
};

// A row of the search as the frame read it.
struct SearchLine {
    int row = 0;
    qint64 filial = 0;
    QDate data;
    const SearchTexts *textos = nullptr;
};

// Room for the texts the recordset does not keep as such, one block's own.
struct SearchBuffers {
    QString texts[3];
};

struct SearchRowsLayout {
    // The line form of the row's date (QDate::toString).
    QString lineDateFormat;
    // The columns of CD_FILIAL and DT_MOV among those the writer reads.
    int filialColumn = 0;
    int dateColumn = 0;
    // The branch's field from its accounting code (null: the code as read).
    std::function<QString(const QString &codigo)> branchField;
    // Whether a row is read at all (null: every row); a row passed over is not recorded.
    std::function<bool(const SearchColumns &c, int row)> takes;
    // In row order on this thread, after the row's date and branch were recorded: the warnings
    // and whatever depends on earlier rows; whether the row goes on to `write` (which may still
    // write nothing for it). It runs while the pool writes the window before, so it must not
    // change what `write` reads.
    std::function<bool(const SearchColumns &c, const SearchLine &line)> settle;
    // The lines of a row that writes, from its own row alone: on any thread, with its block's
    // own buffers.
    std::function<void(ExportBytes &out, const SearchColumns &c, const SearchLine &line, SearchBuffers &buffers)> write;
};

// Runs `layout` over the search recordset with the columns `names` and locks the branches of the
// rows read (writeWholeAndLock). NotWritten when there is no file: the reason has been shown (or
// the error dialog said it), ProgressBar1 is back at 0, and nothing is locked.
WrittenAndLocked writeSearchRows(LayoutRun &run, std::initializer_list<const char *> names,
                                 const SearchRowsLayout &layout);

// The history cleaned for accounting, a quote inside it written as a blank (it would end the
// quoted field early).
const ExportByteMap &quotedHistoryMap();

// The zero-account warning of a row whose accounts are both missing, with its date.
void warnSearchRow(const LayoutRun &run, const SearchColumns &c, const SearchLine &line, int histColumn,
                   int valueColumn);
