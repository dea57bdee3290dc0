#pragma once
// Every .xlsx workbook the program writes goes through libxlsxwriter here, in constant-memory
// mode (rows in order), into a temporary file beside its target that replaces the target in one
// rename only once the workbook is complete: the target appears whole or not at all. The
// temporary file is held locked while it is built; one that a killed run left behind (no lock
// on it, made before this process started) is removed by the next workbook written toward a
// target in that folder.
//
// ExcelWorkbook is a workbook of one sheet filled cell by cell: cells keep their types (numbers,
// dates with a date format, texts, NULL as an empty cell), and column widths follow the longest
// text written into each column (libxlsxwriter has no fit of its own). Every failure raises a
// RunTimeError (1004, or the file error of the step). ExcelWorkbook::writeFile hands the open
// workbook to a caller that lays its sheets out itself (reports, the dynamic report's grid).
#include "platform/db/db_types.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct lxw_workbook;

class ExcelWorkbook {
public:
    // The workbook is built in a temporary file in `folder` (a local path), beside its target;
    // `target` is the file its failures name (the folder when empty) until saveAs names another.
    explicit ExcelWorkbook(const QString &folder, const QString &target = QString());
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

    // Creates a workbook in a temporary file beside `fileName`, lets `fill` write it, closes it
    // and puts it in the place of `fileName` in one rename, with the permissions of the file it
    // replaces (or those of a new file). `fill` returns an empty text, or the reason it failed
    // (then nothing is kept). False with the reason in *error when the workbook is not written,
    // and the system's error number in *errorNumber (0 when the failure gave none).
    // `fill` may throw Abandoned to give the workbook up (the user stopped it): the workbook is
    // dropped unwritten, its temporary file removed, the target left as it was, and writeFile
    // answers false with *error empty.
    // With `whileClosing`, the workbook is closed (its sheets compressed into the file, the
    // longest step of a large workbook) on a thread of its own, while the calling thread calls
    // `whileClosing` at once and then every few milliseconds until the close has ended (a long
    // action's paint turns); once it has answered false, the closed workbook is given up as
    // after Abandoned.
    struct Abandoned {};
    static bool writeFile(const QString &fileName, const std::function<QString(lxw_workbook *)> &fill,
                          QString *error = nullptr, int *errorNumber = nullptr,
                          const std::function<bool()> &whileClosing = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};
