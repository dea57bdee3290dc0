#include "common/pos_link.h"
#include "common/connection.h"
#include "common/connection_dialogs.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/message_boxes.h"

#include <sql.h>
#include <sqlext.h>

#include <functional>

namespace {

// Walks the driver manager's list of data sources of one scope (user or system) and tells
// whether `name` is among them. Names compare without regard to case, as registry keys do.
bool listedDataSource(SQLHENV env, SQLUSMALLINT firstDirection, const QByteArray &name)
{
    SQLCHAR dsn[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT dsnLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = firstDirection;
    for (;;) {
        const SQLRETURN rc = SQLDataSources(env, direction, dsn, sizeof dsn, &dsnLength, description,
                                            sizeof description, &descriptionLength);
        if (!SQL_SUCCEEDED(rc))
            return false;
        const QByteArray found(reinterpret_cast<const char *>(dsn));
        if (found.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        direction = SQL_FETCH_NEXT;
    }
}

enum class Passo { Segue, RetornaFalso };

// One step of the routine; a run-time error goes to the error dialog with cancel, repeat and the
// connection parameters, no rollback and no screen name. The parameters window ends the routine
// with false, after the user closes it.
Passo executa(const std::function<void()> &passo)
{
    return runConnectionStep(passo) == ErrorRoadOutcome::Done ? Passo::Segue : Passo::RetornaFalso;
}

} // namespace

QString nomeOdbcLoja(qint16 cdLoja)
{
    return QStringLiteral("PDV_LJ") + QStringLiteral("%1").arg(cdLoja, 2, 10, QLatin1Char('0'));
}

QString usuarioBancoPDV()
{
    QString arquivo = gArquivoIni;
    if (arquivo.isEmpty())
        arquivo = BuscaDiretorioWindows() + QStringLiteral("\\VELMO2.INI");
    const QString usuario = LeIni(QStringLiteral("PDV"), QStringLiteral("Usuario"), arquivo).trimmed();
    return usuario.isEmpty() ? QStringLiteral("postgres") : usuario;
}

QString stringConexaoPDV(const QString &nomeOdbc, const QString &usuario)
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=") + usuario +
           QStringLiteral(";Data Source=") + nomeOdbc;
}

bool ExisteODBC(const QString &nomeDSN)
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return false;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const QByteArray name = nomeDSN.toLocal8Bit();
    // The user's data sources first, then the machine's.
    const bool found = !name.isEmpty() && (listedDataSource(env, SQL_FETCH_FIRST_USER, name) ||
                                           listedDataSource(env, SQL_FETCH_FIRST_SYSTEM, name));
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return found;
}

bool ConectaBancoPDV(qint16 &cdLoja, const QString &nomeOdbc)
{
    QString nome;
    if (nomeOdbc.trimmed().isEmpty()) {
        if (cdLoja == 0)
            cdLoja = gCdFilial;
        nome = nomeOdbcLoja(cdLoja);
        if (!ExisteODBC(nome)) {
            MsgInconsistencia(QStringLiteral("Não foi encontrada a Fonte de dados de usuário (ODBC) para conexão com o "
                                             "banco de dados do P.D.V,") +
                              QStringLiteral("\r\n") +
                              QStringLiteral("Nome da ODBC: Pdv_Ljxx onde xx é o número da loja."));
            return false;
        }
    } else {
        if (!ExisteODBC(nomeOdbc)) {
            MsgInconsistencia(
                QStringLiteral("Não foi encontrada a Fonte de dados de usuário (ODBC) para conexão com o banco de dados."));
            return false;
        }
        nome = nomeOdbc;
    }

    if (!gConexaoPDV)
        gConexaoPDV = std::make_shared<DbConnection>();
    DbConnection &conexao = *gConexaoPDV;

    if (conexao.isOpen() && executa([&] { conexao.close(); }) != Passo::Segue)
        return false;

    // The data source holds the server, the database and the password; the string names the user.
    const QString usuario = usuarioBancoPDV();
    gStringConexao = stringConexaoPDV(nome, usuario);
    ConnectionTarget target;
    target.provider = DbProvider::MsDaSql;
    target.kind = QStringLiteral("POSTGRESQL");
    target.database = nome;
    target.user = usuario;

    if (!conexao.isOpen()) {
        conexao.setCursorLocation(DbConnection::CursorLocation::Client);
        if (executa([&] { conexao.open(target); }) != Passo::Segue)
            return false;
    }

    if (!conexao.isOpen()) {
        MsgInconsistencia(QStringLiteral("Não foi possível conectar no banco de dados do P.D.V"));
        return false;
    }
    return true;
}
