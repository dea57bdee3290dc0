#pragma once
// Ending the program at once (the fatal cases of start-up and the error dialog's abort).
// Production leaves the process; tests install a handler that throws ProgramEnded, so the
// code after the call never runs and the test can see that the program would have ended.
//
// Before the process goes, the release routine installed by the program's start runs: it closes
// and releases what must not outlive the application object (the database connections). The
// normal end, after the last window has closed, runs the same routine before main returns.
//
// Only the window's thread ends the program, and only when no other thread's frames wait on it.
// Asked on another thread (a job of the statements' thread), or while the window's thread runs
// work that such a job handed to it and waits for, the end is recorded and ProgramEndRequested is
// raised in its place: the job unwinds, and its caller on the window's thread ends the program
// once it has (DbConnection's statements' thread does, see endRequestedProgram).
#include <functional>
#include <optional>
#include <stdexcept>

struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), exitCode(code) {}
    int exitCode;
};

// The end asked for where the program cannot end yet (see above). Not a std::exception, so that
// no handler of a job's errors takes it for one.
struct ProgramEndRequested {
    int exitCode;
};

using ProgramEndHandler = std::function<void(int exitCode)>;

[[noreturn]] void endProgram(int exitCode = 0);
ProgramEndHandler setProgramEndHandler(ProgramEndHandler handler);

// The exit status of an end that was asked for and not carried out yet.
std::optional<int> programEndRequested();
// Carries out the end that was asked for, if any: the caller of a job calls it once the job has
// unwound (a job that swallowed the request ends the program all the same).
void endRequestedProgram();

// The routine that releases the program's resources before it ends; returns the previous one.
using ProgramEndRelease = std::function<void()>;
ProgramEndRelease setProgramEndRelease(ProgramEndRelease release);
// Runs the release routine (once: later calls do nothing until a routine is installed again).
void releaseProgramResources();
