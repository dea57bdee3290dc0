/*
 * Builds the text of the error report and the title of the error mail, and reads and writes the
 * mail settings in the configuration file. Each setting is one key of the section from
 * ConfiguracaoEmailChaves, read with LeIni and written with GravaIni; only the password passes
 * through Descriptografa or Criptografa on its way.
 */
#include "common/error_report.h"
#include "common/connection.h"
#include "common/globals.h"
#include "common/message_boxes.h"

#include <QStringList>

namespace {
const QString kProgramTitle = QStringLiteral("Quendral");
}

QString TextoRelatorioErro(const QString &nomeTelaProcedimento, const QString &textoErro)
{
    // Fourteen entries: the two empty ones before the error text and the one after it make blank
    // lines that set it apart from the connection values and from the SQL.
    const QStringList linhas = {
        QStringLiteral("Banco da dados: ") + gTipoBanco,
        QStringLiteral("Servidor: ") + gServidor,
        QStringLiteral("Arquivos de dados: ") + gBancoDados,
        QStringLiteral("User Name: ") + gUsuarioBanco,
        QStringLiteral("Conexao: ") + QString::number(gTipoConexao),
        QStringLiteral("Autentica Windows: ") + QString::number(gAutenticaWindows),
        QStringLiteral("Sistema: ") + kProgramTitle,
        QStringLiteral("Versão ") + VersaoPrograma(),
        QStringLiteral("Nome tela ou procedimento: ") + nomeTelaProcedimento,
        QString(),
        QString(),
        textoErro,
        QString(),
        QStringLiteral(" SQL: ") + gSQL,
    };
    return linhas.join(QStringLiteral("\r\n"));
}

QString TituloEmailErro()
{
    return QStringLiteral("Alerta de erros do sistema ") + kProgramTitle;
}

QString ConfiguracaoEmail::servidorEnvio() const
{
    const QString host = servidor.trimmed();
    const QString port = porta.trimmed();
    // With either part blank only the trimmed host comes back, so a port without a host gives "";
    // host "smtp" and port "587" give "smtp:587".
    if (host.isEmpty() || port.isEmpty())
        return host;
    return host + QLatin1Char(':') + port;
}

QString arquivoConfiguracaoEmail()
{
    // An empty gArquivoIni falls back to VELMO2.INI under the directory BuscaDiretorioWindows
    // returns.
    if (!gArquivoIni.isEmpty())
        return gArquivoIni;
    return BuscaDiretorioWindows() + QStringLiteral("\\VELMO2.INI");
}

ConfiguracaoEmail LerConfiguracaoEmail(const QString &arquivo)
{
    namespace K = ConfiguracaoEmailChaves;
    ConfiguracaoEmail c;
    c.servidor = LeIni(K::secao(), K::servidor(), arquivo);
    c.porta = LeIni(K::secao(), K::porta(), arquivo);
    c.usuario = LeIni(K::secao(), K::usuario(), arquivo);
    c.senha = Descriptografa(LeIni(K::secao(), K::senha(), arquivo));
    c.remetente = LeIni(K::secao(), K::remetente(), arquivo);
    c.destinatario = LeIni(K::secao(), K::destinatario(), arquivo);
    return c;
}

bool GravarConfiguracaoEmail(const ConfiguracaoEmail &c, const QString &arquivo)
{
    namespace K = ConfiguracaoEmailChaves;
    // The && stops at the first write that fails, so the keys after it keep their old values and
    // the result is false.
    return GravaIni(K::secao(), K::servidor(), c.servidor, arquivo) &&
           GravaIni(K::secao(), K::porta(), c.porta, arquivo) &&
           GravaIni(K::secao(), K::usuario(), c.usuario, arquivo) &&
           GravaIni(K::secao(), K::senha(), Criptografa(c.senha), arquivo) &&
           GravaIni(K::secao(), K::remetente(), c.remetente, arquivo) &&
           GravaIni(K::secao(), K::destinatario(), c.destinatario, arquivo);
}
