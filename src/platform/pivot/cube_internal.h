#pragma once
// What the cube's source files share: its limits, its error and how a number format reads.
// Private to the cube.
#include "platform/core/run_time_error.h"
#include "platform/pivot/cube.h"

#include <QString>
#include <limits>

namespace Pivot::internal {

inline constexpr quint32 kNoMember = std::numeric_limits<quint32>::max();
inline constexpr int kCubeError = 5; // invalid procedure call or argument
inline constexpr int kMaxFormulaDepth = 32;
// An operand that is not a stored fact of the same cell: read through factValue.
inline constexpr int kThroughFact = -2;
inline constexpr size_t kDenseGroupLimit = size_t(1) << 22;
inline constexpr size_t kDenseCellLimit = size_t(1) << 22;

[[noreturn]] inline void fail(const QString &text)
{
    throw RunTimeError(kCubeError, cubeErrorSource(), text);
}

// Decimals that a number format shows, and whether it shows a percentage (the value × 100).
inline void formatPrecision(const QString &format, int &decimals, bool &percent)
{
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    percent = section.contains(QLatin1Char('%'));
    decimals = 0;
    const qsizetype point = section.indexOf(QLatin1Char('.'));
    if (point < 0)
        return;
    for (qsizetype i = point + 1; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++decimals;
        else
            break;
    }
}

} // namespace Pivot::internal
