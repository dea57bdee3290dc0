// A process that builds one workbook for the tests of what a killed run leaves behind:
//   workbook_child <road> <target> hold|write
// road "cells" builds it cell by cell (ExcelWorkbook), "laid-out" through ExcelWorkbook::writeFile.
// "hold" writes its first cells, says "open" on its output and waits for a line on its input
// before it finishes the workbook and puts it in place ("saved"); "write" does it all at once.
#include "platform/files/excel_workbook.h"
#include "platform/core/run_time_error.h"

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace {

void waitIfHeld(bool hold)
{
    if (!hold)
        return;
    std::puts("open");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(3);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString road = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const bool hold = std::strcmp(argv[3], "hold") == 0;
    try {
        if (road == QLatin1String("cells")) {
            ExcelWorkbook book(QFileInfo(target).absolutePath(), target);
            for (int row = 0; row < 100; ++row)
                book.writeValue(row, 0, QVariant(qlonglong(row)), DbType::Integer);
            waitIfHeld(hold);
            book.saveAs(target);
        } else {
            QString error;
            const bool written = ExcelWorkbook::writeFile(
                target,
                [hold](lxw_workbook *workbook) {
                    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
                    for (int row = 0; row < 100; ++row)
                        worksheet_write_number(sheet, lxw_row_t(row), 0, row, nullptr);
                    waitIfHeld(hold);
                    return QString();
                },
                &error);
            if (!written) {
                std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
                return 1;
            }
        }
    } catch (const RunTimeError &failure) {
        std::fprintf(stderr, "%s\n", failure.description().toLocal8Bit().constData());
        return 1;
    }
    std::puts("saved");
    return 0;
}
