/*
 * Builds the program's version text and shows the standard message boxes through one helper that
 * fills a platform message-box request and appends the version text to each box's title word. The
 * Msg functions differ only in title word, icon, text, buttons and details. Only MsgPergunta reads
 * the answer, which it turns into the 6 or 7 codes. The last two functions only return caption and
 * failure texts and show nothing.
 */
#include "common/message_boxes.h"

#include "platform/core/version.h"
#include "platform/core/message_box.h"

QString formatProgramVersion(int major, int minor, int revision)
{
    // Each field is zero-padded to a minimum width and never cut, so 1, 2, 37 gives "01.02.0037"
    // and a revision of 12345 stays "12345".
    return QStringLiteral("%1.%2.%3")
        .arg(major, 2, 10, QLatin1Char('0'))
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'));
}

QString VersaoPrograma()
{
    return formatProgramVersion(ProgramVersion::Major, ProgramVersion::Minor, ProgramVersion::Revision);
}

namespace {
// Every box goes through here. Each title word ends with a space so the version follows it, as in
// "Advertência 01.02.0037". defaultButton is passed to the request unchanged.
MessageBoxAnswer show(const QString &titleWord, MessageBoxIcon icon, const QString &text,
                      MessageBoxButtons buttons = MessageBoxButtons::Ok, int defaultButton = 0,
                      const QString &details = QString())
{
    MessageBoxRequest request;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.title = titleWord + VersaoPrograma();
    request.text = text;
    request.details = details;
    return showMessageBox(request);
}
} // namespace

void MsgInconsistencia(const QString &texto)
{
    show(QStringLiteral("Inconsistência de dados "), MessageBoxIcon::Critical, texto);
}

void MsgFalha(const QString &frase, const RunTimeError &erro)
{
    // The error's message, when present, follows the sentence after a blank line. The details read
    // as the number, " - ", then the description.
    show(QStringLiteral("Inconsistência de dados "), MessageBoxIcon::Critical,
         erro.message().isEmpty() ? frase : frase + QStringLiteral("\r\n\r\n") + erro.message(), MessageBoxButtons::Ok,
         0, QString::number(erro.number()) + QStringLiteral(" - ") + erro.description());
}

void MsgAdvertencia(const QString &texto)
{
    show(QStringLiteral("Advertência "), MessageBoxIcon::Warning, texto);
}

void MsgAdvertencia(const QString &texto, const QString &detalhes)
{
    show(QStringLiteral("Advertência "), MessageBoxIcon::Warning, texto, MessageBoxButtons::Ok, 0, detalhes);
}

void MsgTransacaoNaoEfetuada()
{
    show(QStringLiteral("Transação "), MessageBoxIcon::Information, QStringLiteral("Transação não efetuada."));
}

void MsgTransacaoEfetuada()
{
    show(QStringLiteral("Transação "), MessageBoxIcon::Information,
         QStringLiteral("Transação efetuada com sucesso."));
}

void MsgRegistroNaoLocalizado()
{
    show(QStringLiteral("Pesquisa "), MessageBoxIcon::Information,
         QStringLiteral("Registro solicitado não localizado."));
}

void MsgInformacao(const QString &texto)
{
    show(QStringLiteral("Informação "), MessageBoxIcon::Information, texto);
}

qint32 MsgPergunta(const QString &texto, bool padraoNao)
{
    // padraoNao makes the second button, No, the default. Any answer other than Yes maps to vbNo.
    const MessageBoxAnswer answer = show(QStringLiteral("Pergunta "), MessageBoxIcon::Question, texto,
                                         MessageBoxButtons::YesNo, padraoNao ? 1 : 0);
    return answer == MessageBoxAnswer::Yes ? vbYes : vbNo;
}

QString msgAguardandoLiberacaoDados(int boundMs)
{
    // Milliseconds round up to whole seconds: 1500 gives 2, 1000 gives 1 and 0 gives 0.
    return QStringLiteral("Aguardando outro usuário liberar os dados que está alterando (até %1 segundos)...")
        .arg((boundMs + 999) / 1000);
}

QString msgDadosEmUsoPorOutroUsuario()
{
    return QStringLiteral("Não foi possível gravar: outro usuário está alterando os mesmos dados neste momento. "
                          "Nada desta gravação foi salvo (a transação foi desfeita). Aguarde alguns instantes e "
                          "grave outra vez.");
}
