/*
 * Runs the installed end handler, if any, then leaves the process with the exit code; a handler
 * that throws never reaches the exit.
 */
#include "platform/ui/program_end.h"

#include <QCoreApplication>
#include <cstdlib>

namespace {
ProgramEndHandler &installedHandler()
{
    static ProgramEndHandler handler;
    return handler;
}
} // namespace

void endProgram(int exitCode)
{
    if (installedHandler())
        installedHandler()(exitCode);
    std::exit(exitCode);
}

ProgramEndHandler setProgramEndHandler(ProgramEndHandler handler)
{
    ProgramEndHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}
