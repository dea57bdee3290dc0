#pragma once
// Whether the generation waits for another clerk's run of the same branches. The database's
// generation runs one at a time per company and branch (PostgreSQL: advisory locks taken in branch
// order): a second "Gerar" on the same branches waits inside the procedure call until the first
// has committed. The window cannot ask its own connection while the call runs, so a session of
// its own, on a thread of its own, looks at the server's lock table for the generation's session
// waiting on such a lock. Other back ends, or a look that fails, see no wait.
#include "platform/db/connection_target.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class DbConnection;

inline QString generationWaitingText()
{
    return QStringLiteral("Aguardando o término da geração de outro usuário para as mesmas filiais");
}

// The server process of the PostgreSQL session of `connection`; 0 on another back end, on a
// closed connection or when the server does not say.
qint64 postgresBackend(DbConnection *connection);

// The statement that counts the advisory locks the server process `backend` waits for.
QString advisoryWaitQuery(qint64 backend);

class GenerationWaitWatch {
public:
    // Seconds the watch's own session waits for the server while it opens, and for each look.
    static constexpr int SessionTimeoutSeconds = 5;

    // Starts looking for `backend`'s waits, `delayMs` from now (a short call opens no session),
    // every `intervalMs` after that, through a session opened on `target`. A backend of 0 starts
    // nothing.
    GenerationWaitWatch(const ConnectionTarget &target, qint64 backend, int delayMs = 250, int intervalMs = 150);
    ~GenerationWaitWatch();
    GenerationWaitWatch(const GenerationWaitWatch &) = delete;
    GenerationWaitWatch &operator=(const GenerationWaitWatch &) = delete;

    // What the last look saw.
    bool waiting() const { return mState->waiting.load(); }

private:
    // Shared with the looking thread, which may outlive the watch: a session that hangs while it
    // opens or looks (a server that no longer answers) is left to end by itself, within its
    // time-outs, rather than holding the window; the program's end waits for it
    // (joinGenerationWaitWatches).
    struct State {
        std::atomic<bool> waiting{false};
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        bool done = false;
        // Sleeps up to `ms`; false when the watch is being stopped.
        bool pause(int ms);
    };
    static void watch(const std::shared_ptr<State> &state, const ConnectionTarget &target, qint64 backend,
                      int delayMs, int intervalMs);

    std::shared_ptr<State> mState = std::make_shared<State>();
    std::thread mThread;
};

// Waits for the looking threads that outlived their watches. Part of the program's release
// routine: a thread's session must end while the application object and its database drivers
// still exist.
void joinGenerationWaitWatches();
