#pragma once
// ICMP echo ("ping") of one IPv4 address, with the reply record and status codes of the
// Windows ICMP service the program was written against. On Linux the echo goes through a
// datagram ping socket (allowed to the groups in net.ipv4.ping_group_range) and falls back to a
// raw socket (root or the cap_net_raw capability). Address 0 is never sent to: it stands for a
// text that was not an address, and Linux would otherwise deliver it to this machine.
//
// The sockets-layer start and stop of that platform are kept as a seam too: on Linux there is no
// layer to start, so both succeed unless a test installs a handler.
#include <QByteArray>
#include <QtGlobal>
#include <functional>

namespace IcmpStatus {
constexpr quint32 Success = 0;
constexpr quint32 DestinationHostUnreachable = 11003;
constexpr quint32 RequestTimedOut = 11010;
constexpr quint32 BadDestination = 11018;
constexpr quint32 GeneralFailure = 11050;
} // namespace IcmpStatus

// The reply record of one echo, filled by every send (all fields are overwritten).
struct IcmpEchoReply {
    static constexpr int DataRoom = 250; // room for the echoed data

    quint32 address = 0;       // responding address, network byte order
    quint32 status = 0;        // IcmpStatus
    quint32 roundTripTime = 0; // milliseconds
    quint16 dataSize = 0;
    quint16 reserved = 0;
    quint8 ttl = 0;
    quint8 tos = 0;
    quint8 flags = 0;
    quint8 optionsSize = 0;
    QByteArray data; // the echoed data, at most DataRoom bytes
};

// Sends one echo request with `data` to `address` (network byte order: the first part of the
// dotted text in the lowest byte) and waits up to `timeoutMs` for the answer. Returns the number of
// replies received (0 or 1); `reply` holds the answer or, without one, the failure status.
int sendIcmpEcho(quint32 address, const QByteArray &data, IcmpEchoReply &reply, int timeoutMs);

// True when this process may open an ICMP socket of either kind.
bool icmpEchoAvailable();

using IcmpEchoHandler =
    std::function<int(quint32 address, const QByteArray &data, IcmpEchoReply &reply, int timeoutMs)>;
// Installs a handler that answers every echo in place of the network; an empty handler restores
// the real echo. Returns the previous handler.
IcmpEchoHandler setIcmpEchoHandler(IcmpEchoHandler handler);

// The sockets layer: what its start reports, and its stop.
struct SocketsLayerStartup {
    int result = 0;           // 0 = started
    quint16 version = 0x0101; // granted version: low byte major, high byte minor
    int maxSockets = 32767;
};

struct SocketsLayerHandler {
    std::function<SocketsLayerStartup(quint16 requestedVersion)> start;
    std::function<int()> cleanup; // 0 = stopped
};

SocketsLayerStartup startSocketsLayer(quint16 requestedVersion);
int cleanupSocketsLayer();
// Installs handlers for the sockets layer (empty members keep the built-in behaviour).
// Returns the previous handlers.
SocketsLayerHandler setSocketsLayerHandler(SocketsLayerHandler handler);
