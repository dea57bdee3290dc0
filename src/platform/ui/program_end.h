#pragma once
// Ending the program at once (the fatal cases of start-up and the error dialog's abort).
// Production leaves the process; tests install a handler that throws ProgramEnded, so the
// code after the call never runs and the test can see that the program would have ended.
#include <functional>
#include <stdexcept>

struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), exitCode(code) {}
    int exitCode;
};

using ProgramEndHandler = std::function<void(int exitCode)>;

[[noreturn]] void endProgram(int exitCode = 0);
ProgramEndHandler setProgramEndHandler(ProgramEndHandler handler);
