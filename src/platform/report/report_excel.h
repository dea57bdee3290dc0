#pragma once
// Writes laid-out report pages as an Excel workbook (.xlsx): one sheet, one spreadsheet row per
// printed line, one column per distinct left position of the texts. Numbers stay numbers.
#include "platform/report/report_document.h"

#include <QString>
#include <functional>

struct lxw_workbook;

namespace ReportExcel {

// Creates a constant-memory workbook in a temporary file beside `fileName`, lets `fill` write
// it, closes it and puts it in the place of `fileName` in one rename, so the file appears whole
// or not at all. `fill` returns an empty text, or the reason it failed (then nothing is kept).
bool writeWorkbookFile(const QString &fileName, const std::function<QString(lxw_workbook *)> &fill,
                       QString *error = nullptr);

// False when the workbook cannot be written, with the reason in *error; the file appears whole,
// replacing an earlier one in one step, or not at all. betweenPages (when given) runs after each
// page of each pass.
bool writeWorkbook(const ReportDocument &document, const QString &fileName, QString *error = nullptr,
                   const std::function<void()> &betweenPages = {});

} // namespace ReportExcel
