#pragma once
// A TCP relay of a test's own between the program and a server (the PostgreSQL test server): the
// program's data source names the relay's port, and the test makes the server seem down and back
// without touching the real one. cut() closes every relayed connection and stops accepting (a
// connect is refused, as by a stopped server); restore() accepts again on the same port.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TcpRelay {
public:
    // Listens on 127.0.0.1, on a port the system chooses, and relays to host:port.
    TcpRelay(const QString &host, int port);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    bool listening() const { return mPort > 0; }
    int port() const { return mPort; }
    // Connections relayed since the start.
    int accepted();
    // Of the connections relayed from now on, counts those whose client sends `text` (a statement
    // of their own tells them apart from the others); marked() is that count.
    void markSessionsSending(const QByteArray &text);
    int marked();

    // Both return once the relay has done it.
    void cut();
    void restore();

private:
    enum class Command { None, Cut, Restore, Stop };
    struct Pair {
        int client;
        int server;
        // The last bytes the client sent, where the marking text may have begun.
        std::string tail;
        bool marked = false;
    };
    void run();
    void command(Command c);
    void openListener();
    void closeAll();
    void acceptOne();
    bool forward(int from, int to, Pair *fromClient = nullptr);

    QString mHost;
    int mTargetPort;
    int mPort = 0;
    int mListener = -1;
    int mWake[2] = {-1, -1};
    std::vector<Pair> mPairs;
    std::mutex mMutex;
    std::condition_variable mDone;
    Command mCommand = Command::None;
    int mAccepted = 0;
    QByteArray mMark;
    int mMarked = 0;
    std::thread mThread;
};

// Opens gConexao again through `relay`, by the connection routine with the entry it loaded, in a
// session that starts on `searchPath` (so does a session opened again after a cut). True when the
// connection is open and went through the relay.
bool reconnectThroughRelay(TcpRelay &relay, const QString &searchPath);
