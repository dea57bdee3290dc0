#include "platform/core/program_end.h"

#include <cstdlib>

namespace {
ProgramEndHandler &installedHandler()
{
    static ProgramEndHandler handler;
    return handler;
}

ProgramEndRelease &installedRelease()
{
    static ProgramEndRelease release;
    return release;
}
} // namespace

void endProgram(int exitCode)
{
    // Resources go first: the exit handlers run after this, when the libraries that the
    // connections need may already be gone.
    releaseProgramResources();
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

ProgramEndRelease setProgramEndRelease(ProgramEndRelease release)
{
    ProgramEndRelease previous = std::move(installedRelease());
    installedRelease() = std::move(release);
    return previous;
}

void releaseProgramResources()
{
    // Taken out before it runs, so a second end (or an end raised inside it) releases nothing twice.
    const ProgramEndRelease release = std::move(installedRelease());
    installedRelease() = nullptr;
    if (release)
        release();
}
