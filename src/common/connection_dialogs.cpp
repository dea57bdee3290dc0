/*
 * Loads and saves the connection entries of the configuration file's "Banco de Dados" section and
 * routes the chooser and connection-parameters dialogs through replaceable seams. Each key stores
 * one list per field, its items joined by "×", so entry i is made of item i of every list. `load`
 * splits the lists and unscrambles an entry's scrambled fields when that entry's Security item is
 * nonzero. `save` scrambles the same fields, marks every entry as scrambled and writes all keys in
 * one rewrite. `runConnectionStep` opens the parameters dialog when the user picks the connection
 * option after an error.
 */
#include "common/connection_dialogs.h"

#include "common/connection.h"
#include "common/globals.h"
#include "platform/core/dialog_seam.h"
#include "platform/db/db_connection.h"
#include "platform/ini/private_profile.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStringList>

namespace {
const QString kSecao = QStringLiteral("Banco de Dados");
// Separates list items inside one key; by Criptografa's contract a scrambled value never contains
// it, but the unscrambled Ambiente, Conexao and Autentica Windows items are written as they are.
const QChar kSeparador(0x00D7);

// A function-local static, so the seam is built on first use whatever the order in which other
// files' globals start.
DialogSeam<qint32(const QList<DatabaseChooserRow> &)> &chooserSeam()
{
    static DialogSeam<qint32(const QList<DatabaseChooserRow> &)> seam(QStringLiteral("seleção do banco de dados"));
    return seam;
}

DialogSeam<void()> &parametersSeam()
{
    static DialogSeam<void()> seam(QStringLiteral("parâmetros de conexão"));
    return seam;
}

QStringList lista(const QString &arquivo, const QString &chave)
{
    const QString valor = LeIni(kSecao, chave, arquivo);
    // An absent or empty key gives no items instead of one empty item, so it does not raise the
    // entry count: "" gives 0 items, "a×b" gives 2.
    return valor.isEmpty() ? QStringList() : valor.split(kSeparador);
}

QString item(const QStringList &valores, int i)
{
    // Lists shorter than the entry count read as empty strings past their end.
    return i < valores.size() ? valores[i] : QString();
}

// The numeric value of a text as the file's flags are read: its leading number, 0 when none.
int valorNumerico(const QString &texto)
{
    const QString t = texto.trimmed();
    int fim = 0;
    // One optional sign, then digits: " 12abc" keeps "12" and gives 12; "abc" keeps "" and gives
    // 0, as does a lone "-".
    if (fim < t.size() && (t[fim] == QLatin1Char('-') || t[fim] == QLatin1Char('+')))
        ++fim;
    while (fim < t.size() && t[fim].isDigit())
        ++fim;
    return t.left(fim).toInt();
}
} // namespace

qint32 showDatabaseChooser(const QList<DatabaseChooserRow> &rows)
{
    // -1 stands for "no row" whenever the seam returns no value.
    return chooserSeam().open(rows).value_or(-1);
}

DatabaseChooserHandler setDatabaseChooserHandler(DatabaseChooserHandler handler)
{
    return chooserSeam().setHandler(std::move(handler));
}

DatabaseChooserHandler setDatabaseChooserDialog(DatabaseChooserHandler dialog)
{
    return chooserSeam().setDialog(std::move(dialog));
}

QString connectionParametersFile()
{
    // A blank configured path falls back to VELMO2.INI in the Windows folder.
    return gArquivoIni.trimmed().isEmpty() ? BuscaDiretorioWindows() + QStringLiteral("\\VELMO2.INI") : gArquivoIni;
}

void showConnectionParameters()
{
    parametersSeam().open();
}

ConnectionParametersHandler setConnectionParametersHandler(ConnectionParametersHandler handler)
{
    return parametersSeam().setHandler(std::move(handler));
}

ConnectionParametersHandler setConnectionParametersDialog(ConnectionParametersHandler dialog)
{
    return parametersSeam().setDialog(std::move(dialog));
}

ConnectionEntries ConnectionEntries::load(const QString &filePath)
{
    ConnectionEntries result;
    result.nome = LeIni(kSecao, QStringLiteral("Nome"), filePath);
    const QStringList servidores = lista(filePath, QStringLiteral("Servidor"));
    const QStringList bancos = lista(filePath, QStringLiteral("Arquivo Dados"));
    const QStringList ambientes = lista(filePath, QStringLiteral("Ambiente"));
    const QStringList usuarios = lista(filePath, QStringLiteral("User Name"));
    const QStringList senhas = lista(filePath, QStringLiteral("Password"));
    const QStringList conexoes = lista(filePath, QStringLiteral("Conexao"));
    const QStringList autenticacoes = lista(filePath, QStringLiteral("Autentica Windows"));
    const QStringList seguras = lista(filePath, QStringLiteral("Security"));
    // Ambiente is left out of the count: an Ambiente list longer than the rest adds no entries.
    // With 2 servers and 3 passwords, 3 entries are made, the third with an empty server.
    const int total = std::max({servidores.size(), bancos.size(), usuarios.size(), senhas.size(), conexoes.size(),
                                autenticacoes.size(), seguras.size()});
    for (int i = 0; i < total; ++i) {
        // The scrambled flag is per entry; Ambiente, Conexao and Autentica Windows are never
        // unscrambled.
        const bool embaralhado = valorNumerico(item(seguras, i)) != 0;
        auto claro = [embaralhado](const QString &valor) { return embaralhado ? Descriptografa(valor) : valor; };
        ConnectionEntry entry;
        entry.servidor = claro(item(servidores, i));
        entry.arquivoDados = claro(item(bancos, i));
        entry.ambiente = item(ambientes, i);
        entry.usuario = claro(item(usuarios, i));
        entry.senha = claro(item(senhas, i));
        entry.conexao = item(conexoes, i);
        entry.autenticaWindows = item(autenticacoes, i);
        result.entries << entry;
    }
    return result;
}

namespace {
struct Listas {
    QStringList servidor, arquivoDados, ambiente, usuario, senha, conexao, autentica, security;
};

Listas listasDe(const QList<ConnectionEntry> &entries)
{
    Listas l;
    bool algumAmbiente = false;
    for (const ConnectionEntry &e : entries) {
        l.servidor << Criptografa(e.servidor);
        l.arquivoDados << Criptografa(e.arquivoDados);
        l.ambiente << e.ambiente;
        l.usuario << Criptografa(e.usuario);
        l.senha << Criptografa(e.senha);
        l.conexao << e.conexao;
        l.autentica << e.autenticaWindows;
        // Every saved entry is marked scrambled so that `load` unscrambles it again.
        l.security << QStringLiteral("1");
        algumAmbiente = algumAmbiente || !e.ambiente.isEmpty();
    }
    // An environment key left empty as a whole is filled in by the program on its next start.
    if (!algumAmbiente)
        l.ambiente.clear();
    return l;
}
} // namespace

int ConnectionEntries::longestList() const
{
    // Builds the lists exactly as `save` would, so the result is the length of the longest value
    // written, the name included.
    const Listas l = listasDe(entries);
    int longest = nome.size();
    for (const QStringList *valores :
         {&l.servidor, &l.arquivoDados, &l.ambiente, &l.usuario, &l.senha, &l.conexao, &l.autentica, &l.security})
        longest = std::max<int>(longest, valores->join(kSeparador).size());
    return longest;
}

namespace {
// Creates the folder `path` and the missing folders above it, each readable by its owner only
// (the folder holds the scrambled credentials). False when it cannot be created.
bool makeOwnerOnlyFolder(const QString &path)
{
    QStringList missing;
    // Walks up from the target until a folder exists, so `missing` holds the absent folders
    // outermost first; the loop stops at the root, whose parent is itself.
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString above = QFileInfo(folder).absolutePath();
        if (above == folder)
            break;
        folder = above;
    }
    for (const QString &folder : missing) {
        if (!QDir().mkdir(folder))
            return QDir(folder).exists();
        // Only folders created here get owner-only permissions; folders that already existed keep
        // theirs.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return true;
}
} // namespace

QString msgConfiguracaoNaoGravada(const QString &filePath)
{
    return QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\".")
        .arg(Paths::windowsForm(filePath));
}

QByteArray configurationBytes(const QString &filePath)
{
    // A missing or unreadable file gives empty bytes, so two missing files compare as equal.
    QFile file(Paths::localPath(filePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString msgParametrosNoProximoInicio(const QByteArray &before, const QString &filePath)
{
    // Before the loaded entry has connected in this run, the connection routine reads what was
    // saved and connects with it: nothing needs saying.
    if (gTipoBanco.isEmpty() || !gEntradaConectou || configurationBytes(filePath) == before)
        return QString();
    // The wording depends on whether the old connection is still open: still in use versus still
    // connected.
    if (!gConexao || !gConexao->isOpen())
        return QStringLiteral("Os parâmetros de conexão foram gravados. O sistema continua usando os parâmetros "
                              "anteriores; os novos serão usados a partir da próxima vez que o sistema for iniciado.");
    return QStringLiteral("Os parâmetros de conexão foram gravados. O sistema continua conectado com os parâmetros "
                          "anteriores; os novos serão usados a partir da próxima vez que o sistema for iniciado.");
}

bool ConnectionEntries::save(const QString &filePath) const
{
    // The folder is made before anything is written; if it cannot be, the file is left untouched
    // and false is returned.
    if (!makeOwnerOnlyFolder(QFileInfo(Paths::localPath(filePath)).absolutePath()))
        return false;
    const Listas l = listasDe(entries);
    // Pairs are written in this order; each list is joined with the separator just as `load`
    // splits it.
    const QList<std::pair<QString, QString>> chaves = {
        {QStringLiteral("Nome"), nome},
        {QStringLiteral("Servidor"), l.servidor.join(kSeparador)},
        {QStringLiteral("Arquivo Dados"), l.arquivoDados.join(kSeparador)},
        {QStringLiteral("Ambiente"), l.ambiente.join(kSeparador)},
        {QStringLiteral("User Name"), l.usuario.join(kSeparador)},
        {QStringLiteral("Password"), l.senha.join(kSeparador)},
        {QStringLiteral("Conexao"), l.conexao.join(kSeparador)},
        {QStringLiteral("Autentica Windows"), l.autentica.join(kSeparador)},
        {QStringLiteral("Security"), l.security.join(kSeparador)},
    };
    // Every key in one rewrite: a pulled plug leaves the file as it was or with the whole list.
    return PrivateProfile::writeStrings(kSecao, chaves, Paths::localPath(filePath));
}

ErrorRoadOutcome runConnectionStep(const std::function<void()> &step)
{
    // Offers Cancel, Retry and the connection option, and does not roll back a transaction on
    // error.
    ErrorRoadOptions options;
    options.exibeCancelar = true;
    options.exibeRepetir = true;
    options.desfazTransacao = false;
    options.exibeConexao = true;
    const ErrorRoadOutcome outcome = runWithErrorRoad(step, options);
    // The parameters dialog is shown before the outcome reaches the caller, so the caller sees
    // ConnectionChosen only after the dialog has been opened.
    if (outcome == ErrorRoadOutcome::ConnectionChosen)
        showConnectionParameters();
    return outcome;
}
