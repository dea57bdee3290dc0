#pragma once
// Writes laid-out report pages as an Excel workbook (.xlsx): one sheet, one spreadsheet row per
// printed line, one column per distinct left position of the texts. Numbers stay numbers.
#include "platform/report/report_document.h"

#include <QString>
#include <functional>

namespace ReportExcel {

// False when the workbook cannot be written, with the reason in *error and the system's error
// number in *errorNumber (0 when the failure gave none); the file appears whole, replacing an
// earlier one in one step, or not at all. betweenPages (when given) runs after each page of each
// pass (the pass that reads the columns, then the pass that writes), with the pages of that pass
// done so far; when it answers false the workbook is given up there: no file is left (the earlier
// one stays), and the answer is false with *error empty.
bool writeWorkbook(const ReportDocument &document, const QString &fileName, QString *error = nullptr,
                   const std::function<bool(int pagesDone)> &betweenPages = {}, int *errorNumber = nullptr);

} // namespace ReportExcel
