#include "platform/db/database_file_identity.h"

#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/db_error_kinds.h"
#include "platform/db/provider.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

std::function<void()> &beforeMainFileCommit()
{
    static std::function<void()> before;
    return before;
}

} // namespace

QString msgGravacaoForaDoArquivoDados(const QString &arquivo)
{
    return QStringLiteral("O arquivo de dados \"%1\" foi movido, substituído ou apagado enquanto esta gravação era "
                          "feita: o que foi gravado ficou no arquivo que estava aberto e não está no arquivo que "
                          "agora se encontra nesse caminho. Verifique o arquivo de dados e repita a operação.")
        .arg(arquivo);
}

QString msgArquivoDadosDanificado(const QString &arquivo)
{
    return QStringLiteral("O arquivo de dados \"%1\" está danificado e não pode ser lido: ele foi sobrescrito por "
                          "outro arquivo enquanto estava aberto, ou foi gravado por outro programa. Restaure o "
                          "arquivo de dados e abra o sistema novamente.")
        .arg(arquivo);
}

bool isDatabaseFileFault(const RunTimeError &error, const QString &arquivo)
{
    const QString message = error.message();
    return !message.isEmpty()
           && (message == msgArquivoDadosSubstituido(arquivo) || message == msgArquivoDadosDanificado(arquivo)
               || message == msgGravacaoForaDoArquivoDados(arquivo));
}

void MainFileCommits::watch(sqlite3 *handle)
{
    mHandle = handle;
    // The hook runs before the pages are written; the look at the path follows the commit.
    if (handle)
        sqlite3_commit_hook(handle, &MainFileCommits::onCommit, this);
}

int MainFileCommits::onCommit(void *self)
{
    auto *commits = static_cast<MainFileCommits *>(self);
    // A commit that wrote only temporary tables leaves the database file as it was.
    if (sqlite3_txn_state(commits->mHandle, "main") != SQLITE_TXN_WRITE)
        return 0;
    commits->mCount.fetch_add(1);
    if (beforeMainFileCommit())
        beforeMainFileCommit()();
    return 0; // the commit goes on
}

std::function<void()> setBeforeMainFileCommit(std::function<void()> before)
{
    std::function<void()> previous = std::move(beforeMainFileCommit());
    beforeMainFileCommit() = std::move(before);
    return previous;
}

void DbConnection::requireWrittenFileAtPath()
{
    const quint64 commits = mMainFileCommits.count();
    if (commits == mMainFileCommitsChecked)
        return;
    mMainFileCommitsChecked = commits;
    if (!fileSwapped())
        return;
    // The write is in the file the connection holds, which is no longer the one at the path: the
    // swap is found (work begun before it stops, see DatabaseFileMark) and told here, once; the
    // next statement opens the connection on the file now at the path, or tells that none is.
    lookForFileSwap();
    mSwapTold = true;
    mLinkLost = true;
    const QString file = mTarget.database;
    failWith(DbError{DbErrorNumber::Fail,
                     QStringLiteral("A gravação foi confirmada no arquivo de dados aberto, que não está mais em \"%1\".")
                         .arg(file),
                     dbProviderSource(), QStringLiteral("08003"), {}, msgGravacaoForaDoArquivoDados(file)});
}
