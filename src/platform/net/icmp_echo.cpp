/*
 * Pings one IPv4 address through a datagram ICMP socket, or a raw socket when that cannot be
 * opened, unless a handler installed with setIcmpEchoHandler answers in place of the network.
 * realEcho builds an echo request with a process-wide sequence number, sends it, then polls and
 * reads packets until the matching reply arrives or the time runs out, and fills the reply record.
 * The sockets-layer start and cleanup return a handler's result when one is set and otherwise
 * report success. The handlers live in function-local statics shared by every caller, and each
 * setter returns the previous handler so that it can be put back.
 */
#include "platform/net/icmp_echo.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A function-local static is built on first use, so the handler exists whenever any caller reaches
// it.
IcmpEchoHandler &echoHandler()
{
    static IcmpEchoHandler handler;
    return handler;
}

SocketsLayerHandler &layerHandler()
{
    static SocketsLayerHandler handler;
    return handler;
}

// An open ICMP socket, closed on scope exit. `raw` tells whether received packets carry the IP
// header (raw sockets) or start at the ICMP header (datagram ping sockets).
struct IcmpSocket {
    int fd = -1;
    bool raw = false;
    // Tries the datagram ping socket first and a raw socket only when that fails. The raw flag is
    // set only when the raw socket opens, and fd stays -1 when neither kind opens.
    IcmpSocket()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0) {
            fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            raw = fd >= 0;
        }
    }
    ~IcmpSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    IcmpSocket(const IcmpSocket &) = delete;
    IcmpSocket &operator=(const IcmpSocket &) = delete;
};

// Sums the bytes as big-endian 16-bit words, with an odd last byte taken as the high byte of a
// zero-padded word. It folds the carries back in and returns the one's complement. Example: the
// bytes 08 00 00 00 sum to 0x0800, which gives 0xF7FF.
quint16 internetChecksum(const unsigned char *bytes, size_t size)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(bytes[i]) << 8 | bytes[i + 1];
    if (size % 2)
        sum += quint32(bytes[size - 1]) << 8;
    // Folds the carries until none remain: a sum of 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum & 0xFFFF);
}

// One counter is shared by every echo of the process. It returns 1 first, and after 65535 it wraps
// to 0.
quint16 nextSequence()
{
    static quint16 sequence = 0;
    return ++sequence;
}

// Returns 0, the count of replies, so each failure path sets the status and returns in one
// statement.
int failWith(IcmpEchoReply &reply, quint32 status)
{
    reply.status = status;
    return 0;
}

int realEcho(quint32 address, const QByteArray &data, IcmpEchoReply &reply, int timeoutMs)
{
    // Clears the whole record first, so no field of an earlier reply survives a failure.
    reply = IcmpEchoReply();
    if (address == 0)
        return failWith(reply, IcmpStatus::BadDestination);

    IcmpSocket socket;
    if (socket.fd < 0)
        return failWith(reply, IcmpStatus::GeneralFailure);
    // Only datagram sockets need IP_RECVTTL, because a raw socket reads the TTL from the IP header
    // that comes with each packet. A refused option is ignored and leaves the TTL at 0.
    if (!socket.raw) {
        const int on = 1;
        ::setsockopt(socket.fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
    }

    // Datagram ping sockets put their own port into the identifier; raw ones send ours.
    const quint16 identifier = quint16(::getpid() & 0xFFFF);
    const quint16 sequence = nextSequence();
    // The packet is a zeroed ICMP header followed by the caller's data. The checksum field must be
    // zero while the checksum is computed, because the sum covers the whole header.
    QByteArray packet(int(sizeof(icmphdr)), '\0');
    packet += data;
    auto *header = reinterpret_cast<icmphdr *>(packet.data());
    header->type = ICMP_ECHO;
    header->code = 0;
    header->un.echo.id = htons(identifier);
    header->un.echo.sequence = htons(sequence);
    header->checksum = 0;
    // internetChecksum gives the sum as a host-order number, and htons stores it big-endian as the
    // header expects.
    header->checksum = htons(internetChecksum(reinterpret_cast<const unsigned char *>(packet.constData()),
                                              size_t(packet.size())));

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;   // already in network byte order

    // The clock starts before the send, so the round-trip time and the timeout both count from
    // here.
    QElapsedTimer clock;
    clock.start();
    if (::sendto(socket.fd, packet.constData(), size_t(packet.size()), 0,
                 reinterpret_cast<const sockaddr *>(&target), sizeof target) < 0) {
        // A send refused because the network or host is unreachable is reported as
        // DestinationHostUnreachable; any other error is reported as GeneralFailure.
        const int error = errno;
        return failWith(reply, error == ENETUNREACH || error == EHOSTUNREACH
                                   ? IcmpStatus::DestinationHostUnreachable
                                   : IcmpStatus::GeneralFailure);
    }

    unsigned char buffer[1500];
    char control[128];
    for (;;) {
        // The time left is recomputed on every pass, so packets that are not the answer never
        // stretch the wait past timeoutMs. Example: with 1000 ms allowed and 400 ms gone, poll
        // waits at most 600 ms.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return failWith(reply, IcmpStatus::RequestTimedOut);
        pollfd waiting{socket.fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, int(left));
        // A signal restarts the wait with the time that is left. A result of 0 means poll ran out
        // of time.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return failWith(reply, IcmpStatus::RequestTimedOut);

        sockaddr_in from{};
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        // On a datagram socket the control buffer receives the IP_TTL message.
        message.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(socket.fd, &message, 0);
        if (received < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return failWith(reply, IcmpStatus::GeneralFailure);
        }

        const unsigned char *icmp = buffer;
        size_t icmpSize = size_t(received);
        quint8 ttl = 0, tos = 0, optionsSize = 0;
        // ihl counts 32-bit words: 5 gives 20 bytes, and 6 gives 24 bytes, reported as 4 bytes of
        // options. Short packets, non-ICMP packets and packets whose header length is impossible
        // are skipped rather than failed.
        if (socket.raw) {
            if (icmpSize < sizeof(iphdr))
                continue;
            const auto *ip = reinterpret_cast<const iphdr *>(buffer);
            const size_t ipSize = size_t(ip->ihl) * 4;
            if (ip->protocol != IPPROTO_ICMP || ipSize < sizeof(iphdr) || icmpSize < ipSize)
                continue;
            ttl = ip->ttl;
            tos = ip->tos;
            optionsSize = quint8(ipSize - sizeof(iphdr));
            icmp += ipSize;
            icmpSize -= ipSize;
        } else {
            // The TTL arrives as an int in a control message. On this path tos and optionsSize
            // stay 0.
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
                    int value = 0;
                    std::memcpy(&value, CMSG_DATA(c), sizeof value);
                    ttl = quint8(value);
                }
            }
        }
        if (icmpSize < sizeof(icmphdr))
            continue;
        icmphdr answer;
        std::memcpy(&answer, icmp, sizeof answer);
        // A raw socket also sees our own request on the loopback and every other echo of the
        // machine: only the answer to this request counts.
        if (answer.type != ICMP_ECHOREPLY || ntohs(answer.un.echo.sequence) != sequence)
            continue;
        // The identifier and source address are compared only on a raw socket, because the
        // datagram socket puts its own port into the identifier.
        if (socket.raw && (ntohs(answer.un.echo.id) != identifier || from.sin_addr.s_addr != address))
            continue;

        // Everything after the ICMP header counts as echoed data. Only the first DataRoom bytes
        // are kept, and dataSize is the length kept, not the length received.
        const QByteArray echoed(reinterpret_cast<const char *>(icmp + sizeof(icmphdr)),
                                int(icmpSize - sizeof(icmphdr)));
        reply.address = from.sin_addr.s_addr;
        reply.status = IcmpStatus::Success;
        reply.roundTripTime = quint32(clock.elapsed());
        reply.data = echoed.left(IcmpEchoReply::DataRoom);
        reply.dataSize = quint16(reply.data.size());
        reply.ttl = ttl;
        reply.tos = tos;
        reply.optionsSize = optionsSize;
        return 1;
    }
}

} // namespace

// With a handler installed, the network is never touched.
int sendIcmpEcho(quint32 address, const QByteArray &data, IcmpEchoReply &reply, int timeoutMs)
{
    if (echoHandler())
        return echoHandler()(address, data, reply, timeoutMs);
    return realEcho(address, data, reply, timeoutMs);
}

// Opens a socket and closes it at once, trying both kinds in the same order as a send.
bool icmpEchoAvailable()
{
    IcmpSocket socket;
    return socket.fd >= 0;
}

// The previous handler is moved out before the new one is moved in. An empty handler makes
// sendIcmpEcho fall back to realEcho.
IcmpEchoHandler setIcmpEchoHandler(IcmpEchoHandler handler)
{
    IcmpEchoHandler previous = std::move(echoHandler());
    echoHandler() = std::move(handler);
    return previous;
}

// Without a start handler, it reports result 0 and grants exactly the requested version, with the
// default socket count.
SocketsLayerStartup startSocketsLayer(quint16 requestedVersion)
{
    if (layerHandler().start)
        return layerHandler().start(requestedVersion);
    SocketsLayerStartup startup;
    startup.version = requestedVersion;
    return startup;
}

int cleanupSocketsLayer()
{
    if (layerHandler().cleanup)
        return layerHandler().cleanup();
    return 0;
}

SocketsLayerHandler setSocketsLayerHandler(SocketsLayerHandler handler)
{
    SocketsLayerHandler previous = std::move(layerHandler());
    layerHandler() = std::move(handler);
    return previous;
}
