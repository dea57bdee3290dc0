#pragma once
// The server ping that precedes a PostgreSQL connection: three ICMP echoes of 200 ms each to a
// dotted IPv4 address. Run-time errors of the address conversion go up to the caller.
#include "platform/net/icmp_echo.h"

#include <QString>

// The reply buffer one ping fills and all its tries share.
using RespostaEco = IcmpEchoReply;

bool PingServidor(const QString &endereco);
// Sends one echo; the round-trip time in milliseconds when answered, otherwise the status negated.
qint32 EnviaEcoIcmp(const QString &endereco, RespostaEco &resposta);
// The address of a dotted text in network byte order, 0 unless the text has exactly three dots.
// Raises error 9 for a fifth part and error 13 for a part that is not a number.
quint32 ConverteEnderecoIp(const QString &texto);
bool IniciaWinsock();
bool FinalizaWinsock();
qint32 ByteAlto(qint16 valor);
qint32 ByteBaixo(qint16 valor);
