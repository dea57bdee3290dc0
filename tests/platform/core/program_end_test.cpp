/*
 * Tests that ending the program runs the installed release routine once, before the end handler,
 * even across two end calls and a later direct release.
 */
#include "platform/core/program_end.h"

#include <QStringList>
#include <gtest/gtest.h>

// The release routine runs before the program ends, before the end handler, and only once.
TEST(ProgramEnd, ReleasesResourcesFirstAndOnce)
{
    QStringList order;
    const ProgramEndHandler previousHandler = setProgramEndHandler([&](int code) {
        order << QStringLiteral("end %1").arg(code);
        // Throwing hands control back to the test instead of ending the process.
        throw ProgramEnded(code);
    });
    const ProgramEndRelease previousRelease = setProgramEndRelease([&] { order << QStringLiteral("release"); });

    EXPECT_THROW(endProgram(3), ProgramEnded);
    // Neither this second end nor the direct release adds another "release" entry.
    EXPECT_THROW(endProgram(0), ProgramEnded);
    releaseProgramResources();
    EXPECT_EQ(order, (QStringList{QStringLiteral("release"), QStringLiteral("end 3"), QStringLiteral("end 0")}));

    setProgramEndRelease(previousRelease);
    setProgramEndHandler(previousHandler);
}
