#pragma once
// What the grid's exporters share: how a fact's number picture reads, the plain form of a
// number, and the error of a file that cannot be written.
#include "platform/core/run_time_error.h"
#include "platform/files/export_file.h"
#include "platform/pivot/cube.h"

#include <QRgb>
#include <QString>
#include <vector>

namespace Pivot {

// Rows a writer that works row by row on its own thread writes between two steps.
constexpr int kRowsBetweenSteps = 64;

// The decimals of a number picture ("#,##0.00" 2, "##0." 0) and whether it shows a percentage.
struct NumberPicture {
    int decimals = 2;
    bool percent = false;
};
NumberPicture numberPicture(const QString &format);
// The picture of every fact of the cube, by fact index.
std::vector<NumberPicture> factPictures(const Cube &cube);
// A value in the regional form without grouping: its picture's decimals, a percentage times 100
// followed by "%"; nothing for an absent value.
void appendPlainNumber(ExportBytes &out, const CellValue &value, const NumberPicture &picture, QChar decimal);

// The colour a fact's values are written in (opaque), or 0 for the default.
QRgb factTextColour(const Fact &fact);

// The error raised for a file that cannot be written: error 75, the library's reason as its
// description, the sentence naming the file and the cause (from the system's error number) as its message.
RunTimeError exportFileError(const QString &fileName, const QString &reason = QString(), int errorNumber = 0);

} // namespace Pivot
