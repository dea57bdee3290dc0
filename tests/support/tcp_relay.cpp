/*
 * Relays TCP connections from loopback clients to a target server on one background thread, which
 * polls a wake pipe, the listening socket and both sockets of every client/server pair. Other
 * threads steer it through command(): the command is stored under mMutex, a byte is written to the
 * pipe, and the caller waits on mDone until run() has acted and reset the command to None. While
 * the thread runs, only it touches mPairs and the listener, while the counters and the mark text
 * are shared under mMutex. reconnectThroughRelay points the program's data source at the relay's
 * port and reopens the global connection through it.
 */
#include "tcp_relay.h"

#include "common/connection.h"
#include "common/globals.h"
#include "db_test_support.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

void closeSocket(int &fd)
{
    // Shutting down both directions before close ends the connection for the peer at once, and
    // setting fd to -1 makes a repeated call, and every fd < 0 test, treat it as already closed.
    if (fd < 0)
        return;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    fd = -1;
}

// A connected socket to host:port, or -1.
int connectTo(const QString &host, int port)
{
    addrinfo hints{};
    // AF_UNSPEC lets the name resolve to IPv4 and IPv6 addresses alike, and the loop tries each in
    // turn.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toLocal8Bit().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        // A failed connect closes the socket and resets fd to -1, so the loop moves on to the next
        // address; a failed socket() leaves fd at -1 the same way.
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0)
            closeSocket(fd);
    }
    ::freeaddrinfo(found);
    return fd;
}

} // namespace

TcpRelay::TcpRelay(const QString &host, int port) : mHost(host), mTargetPort(port)
{
    // The pipe is what wakes the relay thread's poll; without it no listener or thread is started,
    // mPort stays 0 and listening() is false.
    if (::pipe(mWake) != 0)
        return;
    openListener();
    if (mListener < 0)
        return;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // The listener was bound to port 0, so the system chose the port; reading it back into mPort
    // makes every later openListener() bind that same port, e.g. 41234 after a cut, where the
    // clients already point.
    if (::getsockname(mListener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay()
{
    if (mThread.joinable()) {
        // Stop makes run() close every socket and return, so the join cannot hang on a poll that
        // would otherwise never wake.
        command(Command::Stop);
        mThread.join();
    }
    // Covers the sockets left when no thread ever started.
    closeAll();
    ::close(mWake[0]);
    ::close(mWake[1]);
}

int TcpRelay::accepted()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mAccepted;
}

void TcpRelay::markSessionsSending(const QByteArray &text)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mMark = text;
}

int TcpRelay::marked()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mMarked;
}

void TcpRelay::cut()
{
    command(Command::Cut);
}

void TcpRelay::restore()
{
    command(Command::Restore);
}

void TcpRelay::command(Command c)
{
    // Without a running thread nothing would read the pipe, so the call returns at once instead of
    // waiting forever.
    if (!mThread.joinable())
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    // The command is stored under the lock before the wake byte is written, so the thread always
    // finds it once poll returns.
    mCommand = c;
    const char byte = 1;
    // If the byte cannot be written the thread is never woken, so the call returns without
    // waiting.
    if (::write(mWake[1], &byte, 1) != 1)
        return;
    // The wait releases the lock while the thread acts and returns only once run() has set
    // mCommand back to None.
    mDone.wait(lock, [this] { return mCommand == Command::None; });
}

void TcpRelay::openListener()
{
    // Restoring while already listening does nothing.
    if (mListener >= 0)
        return;
    mListener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (mListener < 0)
        return;
    // SO_REUSEADDR lets restore() bind the same port again right after cut() closed it, while the
    // old connections still linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(mPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed bind or listen leaves mListener at -1, so run() no longer polls or accepts.
    if (::bind(mListener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(mListener, 16) != 0)
        closeSocket(mListener);
}

void TcpRelay::closeAll()
{
    for (Pair &pair : mPairs) {
        closeSocket(pair.client);
        closeSocket(pair.server);
    }
    mPairs.clear();
    closeSocket(mListener);
}

void TcpRelay::acceptOne()
{
    // A client whose target connection fails is closed at once, so the program sees its connection
    // drop as it would with a server that refuses.
    int client = ::accept(mListener, nullptr, nullptr);
    if (client < 0)
        return;
    int server = connectTo(mHost, mTargetPort);
    if (server < 0) {
        closeSocket(client);
        return;
    }
    // mPairs is touched only on the relay thread and needs no lock; mAccepted is read from other
    // threads by accepted(), so it is counted under mMutex.
    mPairs.push_back({client, server, {}, false});
    const std::lock_guard<std::mutex> lock(mMutex);
    ++mAccepted;
}

bool TcpRelay::forward(int from, int to, Pair *fromClient)
{
    char buffer[65536];
    // One recv of up to 64 KiB; 0 (the peer closed) or an error returns false, and run() then
    // closes both sides of the pair.
    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    if (fromClient && !fromClient->marked) {
        const std::lock_guard<std::mutex> lock(mMutex);
        // The isEmpty check also keeps mark.size() - 1 below from wrapping around.
        if (!mMark.isEmpty()) {
            std::string seen = fromClient->tail;
            seen.append(buffer, size_t(n));
            const std::string mark = mMark.toStdString();
            if (seen.find(mark) != std::string::npos) {
                fromClient->marked = true;
                ++mMarked;
            }
            // Keeps the last mark.size() - 1 bytes, so a mark split across two reads is still
            // found: with a 5-byte mark the tail keeps 4 bytes, and a read ending in "SE" followed
            // by one starting with "T x" gives seen = tail + buffer, which holds the whole mark.
            fromClient->tail = seen.substr(seen.size() - std::min(seen.size(), mark.size() - 1));
        }
    }
    for (ssize_t sent = 0; sent < n;) {
        // send may write only part of the buffer, so it loops until all n bytes are out;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t m = ::send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
        if (m <= 0)
            return false;
        sent += m;
    }
    return true;
}

void TcpRelay::run()
{
    for (;;) {
        // The poll set is rebuilt on each pass because pairs and the listener come and go: index 0
        // is the pipe, index 1 the listener when open, then two entries per pair from firstPair
        // on.
        std::vector<pollfd> fds;
        fds.push_back({mWake[0], POLLIN, 0});
        if (mListener >= 0)
            fds.push_back({mListener, POLLIN, 0});
        const size_t firstPair = fds.size();
        for (const Pair &pair : mPairs) {
            fds.push_back({pair.client, POLLIN, 0});
            fds.push_back({pair.server, POLLIN, 0});
        }
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char byte = 0;
            [[maybe_unused]] const ssize_t n = ::read(mWake[0], &byte, 1);
            std::unique_lock<std::mutex> lock(mMutex);
            const Command c = mCommand;
            lock.unlock();
            if (c == Command::Cut || c == Command::Stop)
                closeAll();
            else if (c == Command::Restore)
                openListener();
            lock.lock();
            // Resetting to None and notifying under the lock is exactly what command() waits for.
            mCommand = Command::None;
            mDone.notify_all();
            if (c == Command::Stop)
                return;
            continue;  // the sockets polled may be gone
        }
        std::vector<Pair> kept;
        for (size_t i = 0; i < mPairs.size(); ++i) {
            Pair &pair = mPairs[i];
            const short clientEvents = fds[firstPair + 2 * i].revents;
            const short serverEvents = fds[firstPair + 2 * i + 1].revents;
            bool alive = true;
            // POLLHUP and POLLERR also go through forward(), whose recv then returns 0 or an
            // error, so a closed or broken side drops the pair.
            if (clientEvents & (POLLIN | POLLHUP | POLLERR))
                alive = forward(pair.client, pair.server, &pair);
            if (alive && (serverEvents & (POLLIN | POLLHUP | POLLERR)))
                alive = forward(pair.server, pair.client);
            if (alive) {
                kept.push_back(pair);
            } else {
                closeSocket(pair.client);
                closeSocket(pair.server);
            }
        }
        mPairs = std::move(kept);
        // Accepting after the pairs have been walked keeps the new pair out of this pass's index
        // layout; firstPair > 1 shows that the listener was polled, at index 1.
        if (mListener >= 0 && firstPair > 1 && (fds[1].revents & POLLIN))
            acceptOne();
    }
}

bool reconnectThroughRelay(TcpRelay &relay, const QString &searchPath)
{
    // Without a listening relay or an existing global connection there is nothing to reopen.
    if (!relay.listening() || !gConexao)
        return false;
    // The data source is named after the relay's port, so each relay gets an entry of its own
    // pointing at that port.
    gBancoDados = dbtest::postgresDataSourceWithSearchPath(QStringLiteral("QuendralRelay%1").arg(relay.port()),
                                                           searchPath, relay.port());
    const int before = relay.accepted();
    gConexao->close();
    ConectaBanco(*gConexao);
    // Comparing accepted() before and after the reconnect proves that the new session went through
    // this relay and not straight to the server.
    return gConexao->isOpen() && relay.accepted() > before;
}
