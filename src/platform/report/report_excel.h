#pragma once
// Writes laid-out report pages as an Excel workbook (.xlsx): one sheet, one spreadsheet row per
// printed line, one column per distinct left position of the texts. Numbers stay numbers.
#include "platform/report/report_document.h"

#include <QString>

namespace ReportExcel {

// False when the workbook cannot be written; the file appears whole or not at all.
bool writeWorkbook(const ReportDocument &document, const QString &fileName);

} // namespace ReportExcel
