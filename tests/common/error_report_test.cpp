/*
 * Checks the error report text and the mail settings against the program's globals and its ini
 * file. The first test fills the connection globals and reads back the report line by line, cut at
 * CR LF. The second writes mail settings with GravarConfiguracaoEmail, then checks the raw file
 * bytes and the values read back by LerConfiguracaoEmail. Each test builds its own TestEnvironment
 * before it touches globals or the file.
 */
#include "common/connection.h"
#include "common/error_report.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, FourteenLinesWithoutTheDatabasePassword)
{
    TestEnvironment env;
    gTipoBanco = QStringLiteral("POSTGRESQL");
    gServidor = QStringLiteral("10.0.0.5");
    gBancoDados = QStringLiteral("SUITE");
    gUsuarioBanco = QStringLiteral("quendral");
    gSenhaBanco = QStringLiteral("NaoMostrar!9");
    gTipoConexao = 1;
    gAutenticaWindows = -1;

    // An error raised before any statement ran: the last line is " SQL: " and nothing more.
    const QString report = TextoRelatorioErro(QStringLiteral("ConectaBanco"), QStringLiteral("5 - Falha"));
    // Fourteen pieces mean thirteen CR LF separators and no trailing one, which the endsWith check
    // confirms.
    const QStringList lines = report.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("Banco da dados: POSTGRESQL"));
    EXPECT_EQ(lines[3], QStringLiteral("User Name: quendral"));
    EXPECT_EQ(lines[4], QStringLiteral("Conexao: 1"));
    EXPECT_EQ(lines[5], QStringLiteral("Autentica Windows: -1"));
    EXPECT_EQ(lines[7], QStringLiteral("Versão ") + VersaoPrograma());
    EXPECT_EQ(lines[8], QStringLiteral("Nome tela ou procedimento: ConectaBanco"));
    EXPECT_EQ(lines[11], QStringLiteral("5 - Falha"));
    EXPECT_EQ(lines[13], QStringLiteral(" SQL: "));
    EXPECT_FALSE(report.endsWith(QStringLiteral("\r\n ")));
    // The report carries the user name but never the database password.
    EXPECT_FALSE(report.contains(gSenhaBanco));
    EXPECT_EQ(TituloEmailErro(), QStringLiteral("Alerta de erros do sistema Quendral"));
}

// The mail settings keep their own section; the password is stored scrambled and read back clear.
TEST(ErrorReport, MailSettingsKeepThePasswordScrambled)
{
    TestEnvironment env;
    ConfiguracaoEmail email;
    email.servidor = QStringLiteral("smtp.loja.test");
    email.porta = QStringLiteral("587");
    email.usuario = QStringLiteral("suporte");
    email.senha = QStringLiteral("Senha.Smtp-2026");
    email.remetente = QStringLiteral("loja@loja.test");
    email.destinatario = QStringLiteral("a@loja.test;b@loja.test");
    ASSERT_TRUE(GravarConfiguracaoEmail(email));

    // The raw bytes show the [Email] section and prove the password is not stored as clear text.
    QFile file(env.iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("[Email]"));
    EXPECT_FALSE(bytes.contains("Senha.Smtp-2026"));

    const ConfiguracaoEmail read = LerConfiguracaoEmail();
    EXPECT_EQ(read.senha, email.senha);
    EXPECT_EQ(read.destinatario, email.destinatario);
    EXPECT_EQ(read.servidorEnvio(), QStringLiteral("smtp.loja.test:587"));
    // servidorEnvio joins server and port with ":", and gives the server alone when the port is
    // empty.
    ConfiguracaoEmail semPorta = read;
    semPorta.porta.clear();
    EXPECT_EQ(semPorta.servidorEnvio(), QStringLiteral("smtp.loja.test"));
}

} // namespace
