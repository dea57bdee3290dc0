#pragma once
// A workbook of one sheet written through libxlsxwriter in constant-memory mode (rows in order),
// into a temporary file that replaces the target only once it is complete. Cells keep their
// types: numbers, dates with a date format, texts, NULL as an empty cell. Column widths follow
// the longest text written into each column (libxlsxwriter has no fit of its own).
//
// Every failure raises a RunTimeError (1004, or the file error of the step).
#include "platform/db/db_types.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class ExcelWorkbook {
public:
    // The workbook is built in a temporary file in `folder` (a local path), beside its target.
    explicit ExcelWorkbook(const QString &folder);
    ~ExcelWorkbook();
    ExcelWorkbook(const ExcelWorkbook &) = delete;
    ExcelWorkbook &operator=(const ExcelWorkbook &) = delete;

    // Rows a sheet holds.
    static constexpr int MaxRows = 1048576;

    // A header cell in the given font, bold.
    void writeHeader(int row, int col, const QString &text, const QString &fontName, double fontSize);
    // A value of a recordset column; NULL leaves the cell empty.
    void writeValue(int row, int col, const QVariant &value, DbType type);
    // Each column written gets the width of its longest text.
    void fitColumns();
    void setReadOnlyRecommended();
    // Closes the workbook and moves it over `localTarget`.
    void saveAs(const QString &localTarget);
    // Closes the workbook and keeps it in its temporary file, whose path is returned.
    QString saveTemporary();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
