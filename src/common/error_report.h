#pragma once
// The error report that the error dialog mails to support, and the mail settings it is sent with.
// The settings live in the configuration file's section "Email"; the password is kept there
// scrambled (Criptografa) and, like the database password, never enters the report.
#include <QString>

// The report: connection values, program and version, screen or procedure, the error text and
// the last SQL statement, fourteen lines joined by CR LF, no break after the last one.
QString TextoRelatorioErro(const QString &nomeTelaProcedimento, const QString &textoErro);

// "Alerta de erros do sistema " followed by the program's title.
QString TituloEmailErro();

// Section of the configuration file holding the mail settings, and its keys.
namespace ConfiguracaoEmailChaves {
inline QString secao() { return QStringLiteral("Email"); }
inline QString servidor() { return QStringLiteral("Servidor"); }
inline QString porta() { return QStringLiteral("Porta"); }
inline QString usuario() { return QStringLiteral("Usuario"); }
inline QString senha() { return QStringLiteral("Senha"); }
inline QString remetente() { return QStringLiteral("Remetente"); }
inline QString destinatario() { return QStringLiteral("Destinatario"); }
} // namespace ConfiguracaoEmailChaves

struct ConfiguracaoEmail {
    QString servidor;       // SMTP host; blank: the company setting SERVIDOR_SMTP_ZOLM
    QString porta;          // blank: the SMTP port 25
    QString usuario;        // SMTP account; blank: sent without authentication
    QString senha;          // in clear in memory only
    QString remetente;
    QString destinatario;   // one or more addresses separated by ";"

    // The server as the mail window takes it: the host, with ":" and the port when one is set.
    QString servidorEnvio() const;
};

// The configuration file of the run: gArquivoIni, or VELMO2.INI in the Windows directory.
QString arquivoConfiguracaoEmail();
ConfiguracaoEmail LerConfiguracaoEmail(const QString &arquivo = arquivoConfiguracaoEmail());
// Writes every key, the password scrambled. False when the file cannot be written.
bool GravarConfiguracaoEmail(const ConfiguracaoEmail &configuracao, const QString &arquivo = arquivoConfiguracaoEmail());
