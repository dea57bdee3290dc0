/*
 * Exports laid-out pages to one worksheet in two passes. The first pass gathers every distinct
 * anchor of a text operation into an ordered map and numbers them left to right as columns. The
 * second pass sorts each page's texts by y and then by anchor, and starts a new spreadsheet row
 * whenever y changes. It adds one more row after each page that had texts. betweenPages is asked
 * after every page of both passes and can stop the export in either pass.
 */
#include "platform/report/report_excel.h"

#include "platform/files/excel_workbook.h"
#include "platform/text/regional.h"

#include <algorithm>
#include <map>
#include <vector>
#include <xlsxwriter.h>

namespace {

bool isRule(const QString &text)
{
    // An empty text is not a rule. Only a text made entirely of hyphens counts.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char('-'); });
}

} // namespace

namespace ReportExcel {

bool writeWorkbook(const ReportDocument &document, const QString &fileName, QString *error,
                   const std::function<bool(int pagesDone)> &betweenPages, int *errorNumber)
{
    // Columns: every distinct left edge of a text (right-aligned texts by their right edge).
    std::map<int, int> columnOf;
    auto anchor = [](const ReportDrawOp &op) {
        // A right-aligned text anchors on its right edge. For example, x = 5000 with w = 1000
        // anchors at 6000, so right-aligned amounts share a column.
        return (op.flags & ReportDrawOp::AlignRight) ? op.x + op.w : op.x;
    };
    for (int p = 0; p < document.pageCount(); ++p) {
        for (const ReportDrawOp &op : document.page(p).ops)
            if (op.kind == ReportDrawOp::Text || op.kind == ReportDrawOp::PageCount)
                columnOf.emplace(anchor(op), 0);
        if (betweenPages && !betweenPages(p + 1)) {
            if (error)
                error->clear();
            if (errorNumber)
                *errorNumber = 0;
            return false;
        }
    }
    int next = 0;
    // The map iterates by ascending position. Anchors at 720 and 6000 become columns 0 and 1.
    for (auto &entry : columnOf)
        entry.second = next++;

    return ExcelWorkbook::writeFile(fileName, [&](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format *money = workbook_add_format(workbook);
        format_set_num_format(money, "#,##0.00");
        lxw_format *bold = workbook_add_format(workbook);
        format_set_bold(bold);
        lxw_format *boldMoney = workbook_add_format(workbook);
        format_set_bold(boldMoney);
        format_set_num_format(boldMoney, "#,##0.00");

        lxw_row_t row = 0;
        // Once row reaches the sheet's row limit, no further pages are written.
        for (int p = 0; p < document.pageCount() && row < LXW_ROW_MAX; ++p) {
            const ReportPage page = document.page(p);
            std::vector<const ReportDrawOp *> texts;
            for (const ReportDrawOp &op : page.ops)
                if ((op.kind == ReportDrawOp::Text || op.kind == ReportDrawOp::PageCount) && !isRule(op.text))
                    texts.push_back(&op);
            std::stable_sort(texts.begin(), texts.end(), [&](const ReportDrawOp *a, const ReportDrawOp *b) {
                return a->y != b->y ? a->y < b->y : anchor(*a) < anchor(*b);
            });
            int lineY = -1;
            bool first = true;
            for (const ReportDrawOp *op : texts) {
                // Texts with equal y fall on the same row, so one printed line becomes one
                // spreadsheet row.
                if (!first && op->y != lineY)
                    ++row;
                first = false;
                lineY = op->y;
                const lxw_col_t col = static_cast<lxw_col_t>(columnOf[anchor(*op)]);
                const QString text = document.textOf(*op);
                bool ok = false;
                double number = 0;
                // Amounts (with decimals) become numbers; codes such as "01" stay texts.
                if ((op->flags & ReportDrawOp::Numeric) && text.contains(Regional::current().decimalSeparator))
                    number = Regional::parseNumber(text, &ok);
                if (ok) {
                    worksheet_write_number(sheet, row, col, number, op->bold() ? boldMoney : money);
                } else {
                    const QByteArray utf8 = text.toUtf8();
                    worksheet_write_string(sheet, row, col, utf8.constData(), op->bold() ? bold : nullptr);
                }
            }
            if (!texts.empty())
                ++row;
            // In the writing pass, stopping is signalled by throwing ExcelWorkbook::Abandoned out
            // of the callback instead of by a return value.
            if (betweenPages && !betweenPages(p + 1))
                throw ExcelWorkbook::Abandoned();
        }
        return QString();
    }, error, errorNumber);
}

} // namespace ReportExcel
