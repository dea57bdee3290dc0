#include "common/connection.h"

#include "common/connection_dialogs.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "common/ping.h"
#include "common/settings.h"
#include "common/sql_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/db/provider.h"
#include "platform/ini/private_profile.h"
#include "platform/system/paths.h"
#include "platform/text/win1252.h"
#include "platform/core/program_end.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kSecaoBanco = QStringLiteral("Banco de Dados");
const QChar kSeparador(0x00D7); // "×", byte 0xD7 in the file

// ---- credential scrambler ---------------------------------------------------------------------
//
// The six shifts and the starting step are shared by every program that reads the same file, so
// they are a setting rather than a constant of this program: QUENDRAL_CREDENTIAL_SHIFTS holds six
// signed whole numbers and, optionally, a seventh, the step (1 to 6) of the first character,
// separated by commas or blanks (for example "10,6,10,5,9,4,4", the default). A value that does
// not have that form is ignored. With the default table every offset (shift plus step number) lies
// between 8 and 14, so that printable ASCII never turns into a blank, a quote, a line break or "×".
struct ScramblerTable {
    std::array<int, 6> shifts{10, 6, 10, 5, 9, 4};
    int firstStep = 4;
};

ScramblerTable scramblerTable()
{
    ScramblerTable table;
    const QString setting = qEnvironmentVariable("QUENDRAL_CREDENTIAL_SHIFTS").trimmed();
    if (setting.isEmpty())
        return table;
    const QStringList parts = setting.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    if (parts.size() != 6 && parts.size() != 7)
        return table;
    ScramblerTable read;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        if (!ok)
            return table;
        if (i < 6)
            read.shifts[size_t(i)] = value;
        else if (value >= 1 && value <= 6)
            read.firstStep = value;
        else
            return table;
    }
    return read;
}

// Codes a scrambled text never holds: the end of a text, the line breaks and the list separator.
bool forbiddenScrambledCode(int code)
{
    return code == 0 || code == '\n' || code == '\r' || code == 0xD7;
}

// Codes the file's reader takes away at the ends of a value: blanks, and quotes around it.
bool awkwardScrambledCode(int code)
{
    return code == '\t' || code == '\v' || code == '\f' || code == ' ' || code == '"' || code == '\'';
}

// The characters a credential may hold: every code of the code page with a character of its own
// (the five codes Windows leaves undefined have none).
bool scrambledCharacter(int code)
{
    return code >= 1 && code <= 255 && !(code >= 0x80 && code <= 0x9F && Win1252::charOf(code).unicode() == code);
}

// One step's substitution, both ways (-1: no image). A character whose code shifted by the step's
// offset stays in range and is no forbidden code takes that code, as the suite's scrambler always
// gave it. The others (codes pushed past 255, onto "×" or a line break) take the codes no
// character took, in order, so that every character comes back: characters of text first, onto
// codes the reader keeps at a value's ends (a control character gives up its shifted code when
// there are too few of those), then the control characters onto what is left.
struct ScramblerStep {
    std::array<qint16, 256> forward;
    std::array<qint16, 256> backward;
};

ScramblerStep scramblerStep(int offset)
{
    ScramblerStep step;
    step.forward.fill(-1);
    step.backward.fill(-1);
    std::vector<int> textLeft, controlLeft;
    for (int code = 1; code <= 255; ++code) {
        if (!scrambledCharacter(code))
            continue;
        const int shifted = code + offset;
        if (shifted >= 0 && shifted <= 255 && !forbiddenScrambledCode(shifted)) {
            step.forward[size_t(code)] = qint16(shifted);
            step.backward[size_t(shifted)] = qint16(code);
        } else {
            (code < 32 ? controlLeft : textLeft).push_back(code);
        }
    }
    std::vector<int> kept, awkward;
    for (int code = 1; code <= 255; ++code) {
        if (forbiddenScrambledCode(code) || step.backward[size_t(code)] >= 0)
            continue;
        (awkwardScrambledCode(code) ? awkward : kept).push_back(code);
    }
    for (int code = 1; code < 32 && kept.size() < textLeft.size(); ++code) {
        const int shifted = step.forward[size_t(code)];
        if (shifted < 0 || awkwardScrambledCode(shifted))
            continue;
        step.forward[size_t(code)] = -1;
        step.backward[size_t(shifted)] = -1;
        kept.push_back(shifted);
        controlLeft.push_back(code);
    }
    // Printable codes before control codes, each in order.
    std::sort(kept.begin(), kept.end(), [](int a, int b) { return std::pair(a < 32, a) < std::pair(b < 32, b); });
    std::sort(controlLeft.begin(), controlLeft.end());
    std::vector<int> free = std::move(kept);
    free.insert(free.end(), awkward.begin(), awkward.end());
    std::vector<int> left = std::move(textLeft);
    left.insert(left.end(), controlLeft.begin(), controlLeft.end());
    for (size_t i = 0; i < left.size() && i < free.size(); ++i) {
        step.forward[size_t(left[i])] = qint16(free[i]);
        step.backward[size_t(free[i])] = qint16(left[i]);
    }
    return step;
}

QString scramble(const QString &texto, int direcao)
{
    const ScramblerTable table = scramblerTable();
    std::array<ScramblerStep, 6> steps;
    for (int s = 0; s < 6; ++s)
        steps[size_t(s)] = scramblerStep(table.shifts[size_t(s)] + s + 1);
    QString result;
    result.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const ScramblerStep &step = steps[size_t((table.firstStep - 1 + i) % 6)];
        const int code = Win1252::codeOf(texto[i]);
        const int mapped = direcao > 0 ? step.forward[size_t(code)] : step.backward[size_t(code)];
        if (mapped >= 0)
            result += Win1252::charOf(mapped);
    }
    return result;
}

// ---- conversions of the file's texts --------------------------------------------------------

[[noreturn]] void subscriptOutOfRange()
{
    throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                       QStringLiteral("Subscript out of range"));
}

[[noreturn]] void typeMismatch()
{
    throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Type mismatch"));
}

const QString &at(const QStringList &list, qsizetype index)
{
    if (index < 0 || index >= list.size())
        subscriptOutOfRange();
    return list[index];
}

// A text converted to a 16-bit whole number: blanks around it allowed, a fraction rounded half to
// even; an empty or non-numeric text is a type mismatch, a value beyond 16 bits an overflow.
qint16 toInteger(const QString &texto)
{
    bool ok = false;
    const double value = texto.trimmed().toDouble(&ok);
    if (!ok)
        typeMismatch();
    const double rounded = std::nearbyint(value);
    if (rounded < -32768.0 || rounded > 32767.0)
        throw RunTimeError(6, programErrorSource(), QStringLiteral("Overflow"));
    return qint16(rounded);
}

// The number at the start of a text (blanks first allowed), 0 when there is none.
qint16 numberOf(const QString &texto)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?\\d*\\.?\\d+)"));
    const QRegularExpressionMatch match = leading.match(texto);
    if (!match.hasMatch())
        return 0;
    const double value = std::nearbyint(match.captured(1).toDouble());
    if (value == 0.0)
        return 0;
    return qint16(std::clamp(value, -32768.0, 32767.0));
}

QStringList split(const QString &valor)
{
    return valor.isEmpty() ? QStringList() : valor.split(kSeparador);
}

// The eight list keys of the section, read in the file's order of reading.
struct Listas {
    QStringList servidor, arquivoDados, ambiente, usuario, senha, conexao, autentica, security;
    qsizetype entradas() const { return servidor.size(); }
};

Listas leListas(const PrivateProfile::Snapshot &ini)
{
    auto lista = [&ini](const QString &chave) { return split(ini.readString(kSecaoBanco, chave, QString(), 256)); };
    Listas l;
    l.servidor = lista(QStringLiteral("Servidor"));
    l.arquivoDados = lista(QStringLiteral("Arquivo Dados"));
    l.ambiente = lista(QStringLiteral("Ambiente"));
    l.usuario = lista(QStringLiteral("User Name"));
    l.senha = lista(QStringLiteral("Password"));
    l.conexao = lista(QStringLiteral("Conexao"));
    l.autentica = lista(QStringLiteral("Autentica Windows"));
    l.security = lista(QStringLiteral("Security"));
    // In a file of one entry an empty key is that entry's empty value (a password-less entry, say),
    // so that the entry can be scrambled and compared like any other.
    if (l.entradas() == 1) {
        for (QStringList *lista : {&l.arquivoDados, &l.usuario, &l.senha, &l.conexao, &l.autentica, &l.security}) {
            if (lista->isEmpty())
                *lista << QString();
        }
    }
    return l;
}

// The lists of the file's last version read: the routine runs before every statement, and the
// file seldom changes between two of them.
Listas listasDe(const PrivateProfile::Snapshot &ini)
{
    static quint64 versao = 0;
    static Listas listas;
    // A file there that cannot be read now (no longer readable for the program's user, say) keeps
    // the lists last read: the entry loaded at the start still opens the connection again.
    if (ini.version() == 0 && ini.exists() && versao != 0)
        return listas;
    if (ini.version() == 0 || ini.version() != versao) {
        listas = leListas(ini);
        versao = ini.version();
    }
    return listas;
}

// The scrambled credentials and their "Security" flags in one rewrite of the file: a file half
// converted (some keys scrambled, the flag still 0) would be scrambled again at the next start.
void gravaCredenciais(const Listas &l, const QString &arquivo)
{
    PrivateProfile::writeStrings(kSecaoBanco,
                                 {{QStringLiteral("User Name"), l.usuario.join(kSeparador)},
                                  {QStringLiteral("Password"), l.senha.join(kSeparador)},
                                  {QStringLiteral("Arquivo Dados"), l.arquivoDados.join(kSeparador)},
                                  {QStringLiteral("Servidor"), l.servidor.join(kSeparador)},
                                  {QStringLiteral("Security"), l.security.join(kSeparador)}},
                                 Paths::localPath(arquivo));
}

void setAt(QStringList &list, qsizetype index, const QString &value)
{
    if (index < 0 || index >= list.size())
        subscriptOutOfRange();
    list[index] = value;
}

// ---- the error road of the routine ----------------------------------------------------------

// Runs one step of the routine; a run-time error goes to the error dialog with cancel, repeat and
// the connection parameters, no rollback and no screen name. The routine's answer when it ends at
// this step (false: cancelled; true: the connection parameters were chosen and shown), else none.
std::optional<bool> passo(const std::function<void()> &step)
{
    switch (runConnectionStep(step)) {
    case ErrorRoadOutcome::Done:
        return std::nullopt;
    case ErrorRoadOutcome::Cancelled:
        return false;
    case ErrorRoadOutcome::ConnectionChosen:
        return true;
    }
    return false;
}

// The entry is read again from the file and the connection tried with it.
bool conectaComOsParametrosGravados(DbConnection &conexao)
{
    // An open whose first read failed (a file another program holds) is not kept either.
    if (conexao.isOpen())
        conexao.close();
    gTipoBanco.clear();
    return ConectaBanco(conexao);
}

// A step of the routine before the entry has ever connected in this run (the start, the entry
// loaded): after the connection parameters were shown, the routine starts over and reads the entry
// the clerk saved there, so that the start connects with the mended values instead of going on
// with values known to fail. The routine's answer when it ends at this step, else none.
std::optional<bool> passoAntesDeConectar(DbConnection &conexao, const std::function<void()> &step)
{
    const std::optional<bool> fim = passo(step);
    if (fim == true && !gEntradaConectou)
        return conectaComOsParametrosGravados(conexao);
    return fim;
}

// ---- loading the entry (first call) ---------------------------------------------------------

// Several entries: the user chooses one. Ends the program on mismatched lists or when none is chosen.
void escolheEntrada(const Listas &l)
{
    const qsizetype total = l.entradas();
    for (const QStringList *lista : {&l.arquivoDados, &l.usuario, &l.senha, &l.conexao, &l.autentica, &l.security}) {
        if (lista->size() != total) {
            MsgAdvertencia(QStringLiteral("Alguns erros de configuração foram encontrados no arquivos de configuração "
                                          "do sistema. Favor contate o suporte técnico. O sistema irá fechar."));
            endProgram();
        }
    }
    // The chooser shows server and database in clear; it is never given a password.
    QList<DatabaseChooserRow> rows;
    for (qsizetype i = 0; i < total; ++i) {
        const bool embaralhado = numberOf(l.security[i]) == 1;
        rows << DatabaseChooserRow{embaralhado ? Descriptografa(l.servidor[i]) : l.servidor[i],
                                   embaralhado ? Descriptografa(l.arquivoDados[i]) : l.arquivoDados[i], l.usuario[i],
                                   l.conexao[i], l.security[i]};
    }
    gBancoSelecionado = showDatabaseChooser(rows);
    if (gBancoSelecionado == -1) {
        MsgInformacao(QStringLiteral("Nenhum banco foi selecionado. O sistema irá fechar."));
        QCoreApplication::processEvents();
        endProgram();
    }
}

} // namespace

// ---- the routines of the file ---------------------------------------------------------------

QString msgConfiguracaoIlegivel(const QString &arquivo)
{
    return QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": ele não contém os dados de conexão.")
        .arg(Paths::windowsForm(arquivo));
}

QString msgConfiguracaoSemLeitura(const QString &arquivo)
{
    const QByteArray path = QFile::encodeName(arquivo);
    QString causa = QStringLiteral("o sistema não conseguiu lê-lo.");
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        causa = QStringLiteral("ele não é um arquivo.");
    } else {
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        const int erro = descriptor < 0 ? errno : 0;
        if (descriptor >= 0)
            ::close(descriptor);
        if (erro == EACCES || erro == EPERM)
            causa = QStringLiteral("o usuário do sistema não tem permissão para lê-lo.");
    }
    return QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": ").arg(Paths::windowsForm(arquivo))
           + causa;
}

QString LeIni(const QString &secao, const QString &chave, const QString &arquivo)
{
    return PrivateProfile::readString(secao, chave, QString(), Paths::localPath(arquivo), 256);
}

bool GravaIni(const QString &secao, const QString &chave, const QString &valor, const QString &arquivo)
{
    return PrivateProfile::writeString(secao, chave, valor, Paths::localPath(arquivo));
}

QString BuscaDiretorioWindows()
{
    return Paths::windowsDirectory();
}

QString Criptografa(const QString &texto)
{
    return scramble(texto, +1);
}

QString Descriptografa(const QString &texto)
{
    return scramble(texto, -1);
}

std::optional<ConnectionPlan> planConnection(const QString &tipoBanco, const QString &servidor,
                                             const QString &bancoDados, const QString &usuario, const QString &senha,
                                             qint16 tipoConexao, qint16 autenticaWindows)
{
    const QString kind = tipoBanco.toUpper();
    ConnectionPlan plan;
    ConnectionTarget &t = plan.target;
    t.kind = kind;
    plan.delimitadorData = QStringLiteral("'");

    // A data source reached through ODBC, with the given credentials. The ODBC layer appends the
    // name, user and password to its connection string as they come, so each is quoted in the ODBC
    // form here: a ";" in a password stays part of the password instead of adding an attribute.
    // (The native SQL Server road quotes its values where it builds its own string.)
    auto dataSource = [&t](const QString &name, const QString &user, const QString &password) {
        t.provider = DbProvider::MsDaSql;
        t.database = odbcConnectionValue(name);
        t.user = odbcConnectionValue(user);
        t.password = odbcConnectionValue(password);
    };

    if (kind == QLatin1String("DB2")) {
        plan.stringConexao =
            QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=db2;Data Source=Quivra_db2");
        dataSource(QStringLiteral("Quivra_db2"), QStringLiteral("db2"), QString());
        plan.formatoData = QStringLiteral("yyyy-mm-dd");
    } else if (kind == QLatin1String("MSDE")) {
        if (tipoConexao != 0) {
            plan.stringConexao = QStringLiteral("Provider=MSDASQL.1;Password=") + senha +
                                 QStringLiteral(";Persist Security Info=True;User ID=") + usuario +
                                 QStringLiteral(";Data Source=") + bancoDados;
            dataSource(bancoDados, usuario, senha);
        } else {
            plan.stringConexao = QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=") +
                                 bancoDados + QStringLiteral(";User ID=") + usuario + QStringLiteral(";PWD=") + senha +
                                 QStringLiteral(";Data Source=") + servidor;
            t.provider = DbProvider::SqlOleDb;
            t.server = servidor;
            t.database = bancoDados;
            t.user = usuario;
            t.password = senha;
        }
        plan.formatoData = QStringLiteral("dd/mm/yyyy");
    } else if (kind == QLatin1String("SQL SERVER")) {
        if (tipoConexao != 0 && autenticaWindows != 0) {
            plan.stringConexao =
                QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") + bancoDados;
            dataSource(bancoDados, QString(), QString());
        } else if (tipoConexao != 0) {
            plan.stringConexao = QStringLiteral("Provider=MSDASQL.1;Password=") + senha +
                                 QStringLiteral(";Persist Security Info=True;User ID=") + usuario +
                                 QStringLiteral(";Data Source=") + bancoDados;
            dataSource(bancoDados, usuario, senha);
        } else if (autenticaWindows != 0) {
            plan.stringConexao =
                QStringLiteral(
                    "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=") +
                bancoDados + QStringLiteral(";Data Source=") + servidor;
            t.provider = DbProvider::SqlOleDb;
            t.server = servidor;
            t.database = bancoDados;
            t.integratedSecurity = true;
        } else {
            const QString application = Paths::executableBaseName();
            plan.stringConexao = QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=") +
                                 bancoDados + QStringLiteral(";User ID=") + usuario +
                                 QStringLiteral("; ConnectionTimeout =0 ; Network Library=DBMSSOCN;PWD=") + senha +
                                 QStringLiteral(";Data Source=") + servidor + QStringLiteral(";Application Name=") +
                                 application;
            t.provider = DbProvider::SqlOleDb;
            t.server = servidor;
            t.database = bancoDados;
            t.user = usuario;
            t.password = senha;
            t.applicationName = application;
        }
        plan.formatoData = QStringLiteral("mm/dd/yyyy");
    } else if (kind == QLatin1String("ACCESS97")) {
        plan.stringConexao =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=") + bancoDados;
        t.provider = DbProvider::Jet;
        t.database = bancoDados;
        plan.delimitadorData = QStringLiteral("#");
        plan.formatoData = QStringLiteral("mm/dd/yyyy");
    } else if (kind == QLatin1String("ACCESS2000")) {
        if (!senha.isEmpty())
            plan.stringConexao = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=") + senha +
                                 QStringLiteral(";Data Source=") + bancoDados +
                                 QStringLiteral(";Persist Security Info=True");
        else
            plan.stringConexao =
                QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=") +
                bancoDados;
        t.provider = DbProvider::Jet;
        t.database = bancoDados;
        t.password = senha;
        plan.delimitadorData = QStringLiteral("#");
        plan.formatoData = QStringLiteral("mm/dd/yyyy");
    } else if (kind == QLatin1String("ORACLE")) {
        if (tipoConexao != 0) {
            plan.stringConexao = QStringLiteral("Provider=MSDASQL.1;Password=") + senha +
                                 QStringLiteral(";Persist Security Info=True;User ID=") + usuario +
                                 QStringLiteral(";Data Source=") + bancoDados;
            dataSource(bancoDados, usuario, senha);
        } else {
            plan.stringConexao = QStringLiteral("Provider=OraOLEDB.Oracle.1;Persist Security Info=False;Data Source=") +
                                 bancoDados + QStringLiteral(";User ID=") + usuario + QStringLiteral(";Password=") +
                                 senha + QStringLiteral(";PLSQLRSet=1;");
            t.provider = DbProvider::OraOleDb;
            t.database = bancoDados;
            t.user = usuario;
            t.password = senha;
        }
        plan.formatoData = QStringLiteral("dd/mm/yyyy");
    } else if (kind == QLatin1String("POSTGRESQL")) {
        // The string carries no password: the data source holds it.
        plan.stringConexao = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;User ID=") + usuario +
                             QStringLiteral(";Data Source=") + bancoDados;
        dataSource(bancoDados, usuario, QString());
        plan.formatoData = QStringLiteral("yyyy-mm-dd");
    } else if (kind == QLatin1String("SQLITE")) {
        // The embedded suite database: "Arquivo Dados" is its file.
        plan.stringConexao = QStringLiteral("Provider=SQLITE;Data Source=") + bancoDados;
        t.provider = DbProvider::Sqlite;
        t.database = Paths::localPath(bancoDados);
        plan.formatoData = QStringLiteral("yyyy-mm-dd");
    } else {
        return std::nullopt;
    }
    return plan;
}

namespace {

// The statement parts that the reads after an open overwrite. The open may run inside a routine
// whose caller handed it these very globals (by reference), or inside a statement that runs gSQL
// itself: they are given back as they were.
class PartesPreservadas {
public:
    PartesPreservadas()
        : mSql(gSQL), mCampos(gStrCampos), mTabelas(gStrTabelas), mCriterio(gStrCriterio), mOrdem(gStrOrdem),
          mArrCampos(gArrCampos), mArrValores(gArrValores)
    {
    }
    ~PartesPreservadas()
    {
        gSQL = mSql;
        gStrCampos = mCampos;
        gStrTabelas = mTabelas;
        gStrCriterio = mCriterio;
        gStrOrdem = mOrdem;
        gArrCampos = mArrCampos;
        gArrValores = mArrValores;
    }
    PartesPreservadas(const PartesPreservadas &) = delete;
    PartesPreservadas &operator=(const PartesPreservadas &) = delete;

private:
    QString mSql, mCampos, mTabelas, mCriterio, mOrdem;
    QStringList mArrCampos, mArrValores;
};

// After the open: the local date format of SQL Server, the entry number, the access
// settings check and the environment default.
bool depoisDeAbrir(const Listas &l)
{
    if (gTipoBanco.toUpper() == QLatin1String("SQL SERVER")) {
        const auto formatoLocal = [] {
            gFormatoDataBaseLocal = BuscaValorCampo(QStringLiteral("PRC_EMP_CONFIG"), QStringLiteral("VALOR"),
                                                    QStringLiteral("CD_CHAVE='FORMATO_DATA_BASE_LOCAL'"), false, false)
                                        .toString();
        };
        if (const std::optional<bool> fim = passo(formatoLocal))
            return *fim;
    }
    if (l.entradas() == 1)
        gBancoSelecionado = 1;
    const auto acessoConfigurado = [&] {
        const QString janela = QStringLiteral("MDI_MENU");
        qint32 filial = 0;
        const QString usuarioConfig =
            BuscaParametro(janela, QStringLiteral("ACESSO_USUARIO_BANCO_DE_DADOS"), NivelEmpresa, filial);
        filial = 0;
        const QString senhaConfig =
            Descriptografa(BuscaParametro(janela, QStringLiteral("ACESSO_SENHA_BANCO_DE_DADOS"), NivelEmpresa, filial));
        filial = 0;
        const QString servidorConfig =
            BuscaParametro(janela, QStringLiteral("ACESSO_SERVIDOR_BANCO_DE_DADOS"), NivelEmpresa, filial);
        filial = 0;
        const QString bancoConfig =
            BuscaParametro(janela, QStringLiteral("ACESSO_NOME_BANCO_DE_DADOS"), NivelEmpresa, filial);

        const qsizetype i = gBancoSelecionado - 1;
        const QString servidorArquivo = Descriptografa(at(l.servidor, i));
        const QString bancoArquivo = Descriptografa(at(l.arquivoDados, i));
        const QString usuarioArquivo = Descriptografa(at(l.usuario, i));
        const QString senhaArquivo = Descriptografa(at(l.senha, i));
        if (!senhaConfig.trimmed().isEmpty() &&
            (senhaConfig.trimmed() != senhaArquivo.trimmed() || usuarioConfig.trimmed() != usuarioArquivo.trimmed() ||
             servidorConfig.trimmed() != servidorArquivo.trimmed() ||
             bancoConfig.trimmed() != bancoArquivo.trimmed())) {
            Listas novas = l;
            setAt(novas.servidor, i, Criptografa(servidorConfig.trimmed()));
            setAt(novas.arquivoDados, i, Criptografa(bancoConfig.trimmed()));
            setAt(novas.usuario, i, Criptografa(usuarioConfig.trimmed()));
            setAt(novas.senha, i, Criptografa(senhaConfig));
            setAt(novas.security, i, QStringLiteral("1"));
            gravaCredenciais(novas, gArquivoIni);
        }
    };
    if (const std::optional<bool> fim = passo(acessoConfigurado))
        return *fim;
    if (l.ambiente.isEmpty()) {
        const auto ambientePadrao = [] {
            const QString ambiente =
                BuscaValorCampo(QStringLiteral("PRC_EMP"), QStringLiteral(" REPLACE(NM_FANT,' ','')"),
                                QStringLiteral("CD_EMP=") + QString::number(gCdEmp), false, false)
                    .toString();
            GravaIni(kSecaoBanco, QStringLiteral("Ambiente"), ambiente, gArquivoIni);
        };
        if (const std::optional<bool> fim = passo(ambientePadrao))
            return *fim;
    }
    return true;
}

} // namespace

bool ConectaBanco(DbConnection &conexao)
{
    // A statement on the main connection after its link was lost first reopens it here, whatever
    // road the statement takes.
    static const bool reopenerInstalled = [] {
        DbConnection::setLinkReopener([](DbConnection &perdida) {
            if (gConexao.get() == &perdida)
                ConectaBanco(perdida);
        });
        return true;
    }();
    Q_UNUSED(reopenerInstalled);

    // Where the file is.
    if (gArquivoIni.trimmed().isEmpty())
        gArquivoIni = BuscaDiretorioWindows() + QStringLiteral("\\VELMO2.INI");

    // One look at the file for the whole call. No file: the connection-parameters window.
    std::optional<PrivateProfile::Snapshot> ini(std::in_place, Paths::localPath(gArquivoIni));
    if (!ini->exists()) {
        MostraAmpulheta();
        showConnectionParameters();
        RetiraAmpulheta();
        PrivateProfile::lookAgain();
        ini.emplace(Paths::localPath(gArquivoIni));
    }

    // A file that is there but cannot be read (the program's user may not read it, or it is no
    // file) or holds no connection section (another program's file, or garbage) cannot be read as
    // a configuration: said once, naming the file and why, and no entry is loaded. Every
    // statement of a user action comes here first: the action is told once, as a failed open.
    if (gTipoBanco.isEmpty() && ini->exists() && !ini->hasSection(kSecaoBanco)) {
        if (!conexao.reopenSpent()) {
            const QString arquivo = Paths::localPath(gArquivoIni);
            // A snapshot of a file that could not be read has no version.
            MsgInconsistencia(ini->version() == 0 ? msgConfiguracaoSemLeitura(arquivo) : msgConfiguracaoIlegivel(arquivo));
        }
        conexao.noteReopenAttempt();
        conexao.noteFaultTold();
        return false;
    }

    // The eight lists.
    Listas l = listasDe(*ini);

    // Load the entry once (the kind stays empty until an entry is loaded).
    if (gTipoBanco.isEmpty()) {
        // The start removes what a run killed in the middle of a rewrite of the file left beside
        // it (the whole file, scrambled credentials included).
        PrivateProfile::removeStrandedRewrites(Paths::localPath(gArquivoIni));
        gBancoSelecionado = -1;
        gTipoBanco = ini->readString(kSecaoBanco, QStringLiteral("Nome"), QString(), 256);
        qint16 security = 0;
        if (l.entradas() > 1) {
            escolheEntrada(l);
            const auto leEntradaEscolhida = [&] {
                const qsizetype n = gBancoSelecionado - 1;
                gServidor = at(l.servidor, n);
                gBancoDados = at(l.arquivoDados, n);
                gUsuarioBanco = at(l.usuario, n);
                gSenhaBanco = at(l.senha, n);
                gTipoConexao = toInteger(at(l.conexao, n));
                gAutenticaWindows = numberOf(at(l.autentica, n));
                security = numberOf(at(l.security, n));
                at(l.ambiente, n);
            };
            if (const std::optional<bool> fim = passoAntesDeConectar(conexao, leEntradaEscolhida))
                return *fim;
        } else {
            const auto leEntradaUnica = [&] {
                auto first = [](const QStringList &list) { return list.isEmpty() ? QString() : list.first(); };
                gServidor = first(l.servidor);
                gBancoDados = first(l.arquivoDados).trimmed();
                gUsuarioBanco = first(l.usuario);
                gSenhaBanco = first(l.senha);
                const QString conexaoTexto = first(l.conexao);
                gTipoConexao = conexaoTexto.isEmpty() ? 0 : toInteger(conexaoTexto);
                gAutenticaWindows = numberOf(first(l.autentica));
                security = numberOf(first(l.security));
            };
            if (const std::optional<bool> fim = passoAntesDeConectar(conexao, leEntradaUnica))
                return *fim;
        }

        if (security == 0) {
            // First use of an entry kept in clear: scramble it in the file, keep it in clear in memory.
            const auto embaralhaEntrada = [&] {
                if (l.entradas() == 1)
                    gBancoSelecionado = 1;
                const qsizetype i = gBancoSelecionado - 1;
                Listas novas = l;
                setAt(novas.servidor, i, Criptografa(gServidor));
                setAt(novas.arquivoDados, i, Criptografa(gBancoDados));
                setAt(novas.usuario, i, Criptografa(gUsuarioBanco));
                setAt(novas.senha, i, Criptografa(gSenhaBanco));
                setAt(novas.security, i, QStringLiteral("1"));
                gravaCredenciais(novas, gArquivoIni);
                l = novas;
            };
            if (const std::optional<bool> fim = passoAntesDeConectar(conexao, embaralhaEntrada))
                return *fim;
        } else {
            gSenhaBanco = Descriptografa(gSenhaBanco);
            gUsuarioBanco = Descriptografa(gUsuarioBanco);
            gBancoDados = Descriptografa(gBancoDados).trimmed();
            gServidor = Descriptografa(gServidor);
        }
    }

    // Open already: nothing else to do.
    if (conexao.isOpen())
        return true;
    // The link was lost inside a transaction: its owner learns of the loss through its next
    // statement and ends the transaction; reopened now, what follows would be written outside it.
    if (conexao.inTransaction())
        return false;
    // One attempt per user action: once this action's attempt failed and the user answered its
    // error dialog, its further statements fail on the closed connection without asking again.
    if (conexao.reopenSpent())
        return false;
    // Every way out of the attempt that leaves the connection closed has told the user why (the
    // error dialog of its step, or a message).
    struct AttemptEnd {
        DbConnection &conexao;
        ~AttemptEnd()
        {
            conexao.noteReopenAttempt();
            if (!conexao.isOpen())
                conexao.noteFaultTold();
        }
    } const attemptEnd{conexao};
    // The open and the reads after it belong to this session, even when the statement that
    // reopens it runs inside a window's bulk reads.
    const NoBulkReads ownReads(&conexao);

    // The connection string and the dialect of the kind.
    conexao.setCommandTimeout(0);
    const std::optional<ConnectionPlan> plan =
        planConnection(gTipoBanco, gServidor, gBancoDados, gUsuarioBanco, gSenhaBanco, gTipoConexao, gAutenticaWindows);
    if (!plan) {
        MsgInconsistencia(QStringLiteral("Tipo de Banco de Dados n?o compat?vel!"));
        return false;
    }
    gStringConexao = plan->stringConexao;
    gDelimitadorData = plan->delimitadorData;
    gDelimitadorHora = plan->delimitadorData;
    gFormatoData = plan->formatoData;

    // Open, after the ping of a PostgreSQL server.
    const PartesPreservadas partes;
    if (!conexao.isOpen()) {
        if (plan->target.kind == QLatin1String("POSTGRESQL")) {
            bool responde = false;
            const auto ping = [&] { responde = PingServidor(gServidor); };
            if (const std::optional<bool> fim = passoAntesDeConectar(conexao, ping))
                return *fim;
            if (!responde) {
                MsgInformacao(QStringLiteral("Servidor nao responde."));
                endProgram();
            }
        }
        conexao.setCursorLocation(DbConnection::CursorLocation::Client);
        const auto abre = [&] { conexao.open(plan->target); };
        if (const std::optional<bool> fim = passoAntesDeConectar(conexao, abre))
            return *fim;
        // An SQLite file that another program holds fails every read after the open, each on an
        // error road of its own: one read here tells it once ("Repetir" once the file is free).
        if (plan->target.provider == DbProvider::Sqlite) {
            const auto primeiraLeitura = [&] { conexao.openRecordset(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")); };
            if (const std::optional<bool> fim = passoAntesDeConectar(conexao, primeiraLeitura))
                return *fim;
        }
    }
    gEntradaConectou = true;

    // Settings read after the open.
    return depoisDeAbrir(l);
}
