#include "platform/report/report_excel.h"

#include "platform/text/regional.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>
#include <xlsxwriter.h>

namespace {

bool isRule(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char('-'); });
}

} // namespace

namespace ReportExcel {

bool writeWorkbookFile(const QString &fileName, const std::function<QString(lxw_workbook *)> &fill, QString *error)
{
    auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // libxlsxwriter writes only to a named file: the workbook goes to a temporary file beside the
    // target, which then replaces the target in one rename(2), so an earlier file of that name
    // stays whole until the new one is complete.
    const QFileInfo target(fileName);
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".report-XXXXXX.xlsx")));
    if (!temp.open())
        return failed(temp.errorString());
    const QString tempName = temp.fileName();
    temp.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray nativeName = QFile::encodeName(tempName);
    lxw_workbook *workbook = workbook_new_opt(nativeName.constData(), &options);
    if (!workbook)
        return failed(QStringLiteral("a pasta de trabalho não pôde ser criada"));
    const QString reason = fill(workbook);
    const lxw_error closed = workbook_close(workbook);
    if (!reason.isEmpty())
        return failed(reason);
    if (closed != LXW_NO_ERROR)
        return failed(QString::fromUtf8(lxw_strerror(closed)));
    // A temporary file is private to its owner; the workbook gets the permissions of the file it
    // replaces, or those of a new file.
    QFile::setPermissions(tempName, target.exists() ? QFile::permissions(target.absoluteFilePath())
                                                    : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    return true;
}

bool writeWorkbook(const ReportDocument &document, const QString &fileName, QString *error,
                   const std::function<void()> &betweenPages)
{
    // Columns: every distinct left edge of a text (right-aligned texts by their right edge).
    std::map<int, int> columnOf;
    auto anchor = [](const ReportDrawOp &op) {
        return (op.flags & ReportDrawOp::AlignRight) ? op.x + op.w : op.x;
    };
    for (int p = 0; p < document.pageCount(); ++p) {
        for (const ReportDrawOp &op : document.page(p).ops)
            if (op.kind == ReportDrawOp::Text || op.kind == ReportDrawOp::PageCount)
                columnOf.emplace(anchor(op), 0);
        if (betweenPages)
            betweenPages();
    }
    int next = 0;
    for (auto &entry : columnOf)
        entry.second = next++;

    return writeWorkbookFile(fileName, [&](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format *money = workbook_add_format(workbook);
        format_set_num_format(money, "#,##0.00");
        lxw_format *bold = workbook_add_format(workbook);
        format_set_bold(bold);
        lxw_format *boldMoney = workbook_add_format(workbook);
        format_set_bold(boldMoney);
        format_set_num_format(boldMoney, "#,##0.00");

        lxw_row_t row = 0;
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
            if (betweenPages)
                betweenPages();
        }
        return QString();
    }, error);
}

} // namespace ReportExcel
