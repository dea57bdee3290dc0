/*
 * Pings a server by its dotted IPv4 address. Each echo converts the address, starts the sockets
 * layer, sends one echo with a fixed payload and timeout, then cleans the layer up, so every try
 * pays for its own startup and cleanup. PingServidor sends three echoes into one shared reply and
 * reads its status only after the last try. Sockets-layer failures show plain boxes. Conversion
 * errors are thrown as run-time errors to the caller.
 */
#include "common/ping.h"

#include "platform/core/run_time_error.h"
#include "platform/core/message_box.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
constexpr int kTentativas = 3;
constexpr int kTempoLimiteMs = 200;
constexpr quint16 kVersaoSockets = 0x0101; // 1.1
constexpr int kMinimoSockets = 1;

// The ping's own boxes are plain ones, in English, captioned with the program's title.
void caixaSimples(MessageBoxIcon icone, const QString &texto)
{
    MessageBoxRequest request;
    request.icon = icone;
    request.buttons = MessageBoxButtons::Ok;
    request.title = QStringLiteral("Quendral");
    request.text = texto;
    showMessageBox(request);
}

// A part of the address as a whole number, the way the conversion of a text to a number does it:
// blanks around it are allowed, anything else that is not a number is a type mismatch.
qint64 parteComoNumero(const QString &parte)
{
    bool ok = false;
    // " 12 " gives 12, while "1a" or an empty part throws a type mismatch.
    const qint64 valor = parte.trimmed().toLongLong(&ok);
    if (!ok)
        throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Type mismatch"));
    return valor;
}
} // namespace

bool PingServidor(const QString &endereco)
{
    RespostaEco resposta;
    // All three tries always run, even after one succeeds.
    for (int i = 0; i < kTentativas; ++i)
        EnviaEcoIcmp(endereco, resposta);
    if (resposta.status == IcmpStatus::Success) {
        QCoreApplication::processEvents();
        return true;
    }
    return false;
}

qint32 EnviaEcoIcmp(const QString &endereco, RespostaEco &resposta)
{
    // Conversion runs before the sockets layer starts, so an address that throws leaves nothing
    // started to clean up.
    const quint32 endereco32 = ConverteEnderecoIp(endereco);
    IniciaWinsock();
    const int respostas = sendIcmpEcho(endereco32, QByteArrayLiteral("Echo This"), resposta, kTempoLimiteMs);
    const qint32 resultado = respostas != 0 ? qint32(resposta.roundTripTime) : -qint32(resposta.status);
    FinalizaWinsock();
    return resultado;
}

quint32 ConverteEnderecoIp(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char('.'));
    if (partes.size() > 4)
        throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                           QStringLiteral("Subscript out of range"));
    // Fewer than four parts, such as "10.0.0", return 0 without converting anything.
    if (partes.size() != 4)
        return 0;
    // Each part contributes its lowest byte; the first part ends in the lowest byte of the result.
    quint32 endereco = 0;
    for (int i = 3; i >= 0; --i)
        endereco = (endereco << 8) | quint32(parteComoNumero(partes[i]) & 0xFF);
    return endereco;
}

bool IniciaWinsock()
{
    const SocketsLayerStartup inicio = startSocketsLayer(kVersaoSockets);
    if (inicio.result != 0) {
        caixaSimples(MessageBoxIcon::None, QStringLiteral("Windows Sockets for 32 bit Windows ") +
                                               QStringLiteral("environments is not successfully responding."));
        return false;
    }
    // The low byte holds the major version and the high byte the minor one, so 0x0101 reads as
    // 1.1. Versions below 1.1 are refused.
    const qint32 alto = ByteAlto(qint16(inicio.version));
    const qint32 baixo = ByteBaixo(qint16(inicio.version));
    if (baixo < 1 || (baixo == 1 && alto < 1)) {
        caixaSimples(MessageBoxIcon::Warning,
                     QStringLiteral("Windows Sockets Version %1.%2 is not supported by Windows ").arg(baixo).arg(alto) +
                         QStringLiteral("Sockets for 32 bit Windows environments."));
        return false;
    }
    if (inicio.maxSockets < kMinimoSockets) {
        caixaSimples(
            MessageBoxIcon::Warning,
            QStringLiteral("This application requires a minimum of %1 supported sockets.").arg(kMinimoSockets));
        return false;
    }
    return true;
}

bool FinalizaWinsock()
{
    const int resultado = cleanupSocketsLayer();
    if (resultado != 0) {
        caixaSimples(MessageBoxIcon::Warning,
                     QStringLiteral("Windows Sockets error %1 occurred in Cleanup.").arg(resultado));
        return false;
    }
    return true;
}

qint32 ByteAlto(qint16 valor)
{
    // Division truncates toward zero, so a negative value differs from a shift: -1 gives 0, not
    // 255.
    return (qint32(valor) / 256) & 0xFF;
}

qint32 ByteBaixo(qint16 valor)
{
    // The sign-extended value is masked, so -1 gives 255.
    return qint32(valor) & 0xFF;
}
