#include "platform/core/program_end.h"

#include "platform/core/window_thread.h"

#include <cstdlib>
#include <mutex>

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

// The exit status of the end asked for where the program could not end yet.
std::mutex gRequestMutex;
std::optional<int> gRequested;
} // namespace

void endProgram(int exitCode)
{
    if (!onWindowThreadNow() || windowThreadServesWaitingWork()) {
        // The first request stands: the job's caller ends with the status it was asked for first.
        int status = exitCode;
        {
            const std::lock_guard lock(gRequestMutex);
            if (!gRequested)
                gRequested = exitCode;
            status = *gRequested;
        }
        throw ProgramEndRequested{status};
    }
    {
        const std::lock_guard lock(gRequestMutex);
        gRequested.reset();
    }
    // Resources go first: the exit handlers run after this, when the libraries that the
    // connections need may already be gone.
    releaseProgramResources();
    if (installedHandler())
        installedHandler()(exitCode);
    std::exit(exitCode);
}

std::optional<int> programEndRequested()
{
    const std::lock_guard lock(gRequestMutex);
    return gRequested;
}

void endRequestedProgram()
{
    if (const std::optional<int> code = programEndRequested())
        endProgram(*code);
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
