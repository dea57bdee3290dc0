#pragma once
// Ending the program at once (the fatal cases of start-up and the error dialog's abort).
// Production leaves the process; tests install a handler that throws ProgramEnded, so the
// code after the call never runs and the test can see that the program would have ended.
//
// Before the process goes, the release routine installed by the program's start runs: it closes
// and releases what must not outlive the application object (the database connections). The
// normal end, after the last window has closed, runs the same routine before main returns.
#include <functional>
#include <stdexcept>

struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), exitCode(code) {}
    int exitCode;
};

using ProgramEndHandler = std::function<void(int exitCode)>;

[[noreturn]] void endProgram(int exitCode = 0);
ProgramEndHandler setProgramEndHandler(ProgramEndHandler handler);

// The routine that releases the program's resources before it ends; returns the previous one.
using ProgramEndRelease = std::function<void()>;
ProgramEndRelease setProgramEndRelease(ProgramEndRelease release);
// Runs the release routine (once: later calls do nothing until a routine is installed again).
void releaseProgramResources();
