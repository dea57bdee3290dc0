#include "parameters/save_dispatcher.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "platform/core/window_thread.h"
#include "platform/db/db_connection.h"
#include "platform/db/db_error_kinds.h"
#include "platform/db/lock_wait.h"

namespace {

bool pageHasTwoRoutines(int page)
{
    return page == ParameterPage::Filiais || page == ParameterPage::NaturezasMovimentacao;
}

bool pageHasSubPages(int page)
{
    return page == ParameterPage::Clientes || page == ParameterPage::Fornecedores;
}

// The question a write asks before it runs (none for the link box's save, which its tick asked).
QString writeQuestion(ParameterWrite write)
{
    switch (write) {
    case ParameterWrite::Save:
        return QStringLiteral("Deseja Salvar o Registro Atual?");
    case ParameterWrite::CashPairDelete:
        return QStringLiteral("Deseja excluir o registro Atual?");
    case ParameterWrite::NatureLinkDelete:
        return QStringLiteral("Deseja excluir Esse vínculo?");
    case ParameterWrite::NatureLinkSave:
        break;
    }
    return QString();
}

// What a committed write says (nothing after a link's delete, whose frame empties).
QString writeDone(ParameterWrite write)
{
    switch (write) {
    case ParameterWrite::Save:
    case ParameterWrite::CashPairDelete:
        return QStringLiteral("Informações atualizadas com sucesso.");
    case ParameterWrite::NatureLinkSave:
        return QStringLiteral("Vinculo Gravado com sucesso.");
    case ParameterWrite::NatureLinkDelete:
        break;
    }
    return QString();
}

int &saveLockWaitMs()
{
    static int ms = 15000;
    return ms;
}

} // namespace

QString branchQuestionText(const QStringList &codes)
{
    return QStringLiteral("Serão alterados os dados das filiais ") + codes.join(QLatin1Char(','))
           + QStringLiteral("\r\n deseja prosseguir?");
}

QString msgAbaNaoCarregada()
{
    return QStringLiteral("Não foi possível ler do banco de dados os dados desta aba.\r\n"
                          "Nada foi gravado: selecione o registro novamente para carregá-los antes de gravar.");
}

QString msgAbaLimpa()
{
    return QStringLiteral("As contas desta aba foram limpas depois de carregadas, ou ainda não foram carregadas.\r\n"
                          "Nada foi gravado: selecione a filial novamente para carregar suas contas antes de gravar.");
}

QString msgGravacaoSemRegistros()
{
    return QStringLiteral("Não foi possível gravar: esta gravação não indica os registros que altera, e não pode "
                          "protegê-los de outro usuário. Nada foi gravado.");
}

int setParameterSaveLockWait(int ms)
{
    const int previous = saveLockWaitMs();
    saveLockWaitMs() = ms;
    return previous;
}

int parameterSaveLockWait()
{
    return qMax(1, saveLockWaitMs());
}

void runParameterWrite(const LoadedRows &rows, bool &unchanged, const std::function<void(const QString &)> &showWaiting,
                       const std::function<void()> &work)
{
    BoundedWrite write(*gConexao, parameterSaveLockWait());
    unchanged = true;
    write.run([&] { unchanged = loadedRowsUnchanged(*gConexao, rows); },
              [&](bool waiting) {
                  if (showWaiting)
                      showWaiting(waiting ? msgAguardandoOutroUsuario(write.boundMs()) : QString());
              },
              work);
}

QString otherClerksWriteFailure(const RunTimeError &error)
{
    if (!gConexao)
        return QString();
    const DbError cause = providerErrorOf(error, gConexao->errors());
    const bool keyHeld = isUniqueViolation(cause);
    if (!keyHeld && !isLockWaitFailure(cause))
        return QString();
    // A key already held, most often by rows another user saved while this write ran, or rows
    // another user's transaction still holds: nothing of the write stays, and the user is told
    // so instead of the server's text.
    undoFailedTransaction(*gConexao);
    return keyHeld ? msgGravadoPorOutroUsuario() : msgDadosEmUsoPorOutroUsuario();
}

bool GravaParametrosAba(ParameterSaveHost &host, ParameterWrite kind)
{
    const bool save = kind == ParameterWrite::Save;
    const int page = host.currentPage();
    const int subPage = pageHasSubPages(page) ? host.currentSubPage() : 0;
    bool busy = false;
    bool begun = false;
    // What the page shows did not come from the database: saving it would replace the stored rows.
    if (save && host.pageNotLoaded(page)) {
        MsgAdvertencia(msgAbaNaoCarregada());
        return false;
    }
    // The grid holds none of the branch's rows: saving it would delete them all.
    if (save && host.pageCleared(page)) {
        MsgAdvertencia(msgAbaLimpa());
        return false;
    }
    try {
        const QString question = writeQuestion(kind);
        if (!question.isEmpty() && MsgPergunta(question) != vbYes)
            return false;
        if (save && page != ParameterPage::NaturezasMovimentacao) {
            const QStringList codes = host.selectedBranchCodes();
            host.setBranchCodes(codes);
            if (codes.size() >= 2 && MsgPergunta(branchQuestionText(codes)) != vbYes)
                return false;
        }
        MostraAmpulheta();
        host.processEvents();
        // From here to the end no other handler may run a statement inside the transaction.
        host.setBusy(true);
        busy = true;
        // Rows another session holds are waited for a bounded time, the windows painting
        // meanwhile; the connection's own wait comes back when the save has ended. The whole save
        // (the locks, the re-read of what the page was loaded from, the page's statements and the
        // transaction's end) is one job of the statements' thread: this thread only paints, and
        // does for the job what only it may do (a message box, a widget).
        // The rows the save writes, locked as its transaction's first statement and, where the
        // page kept what it was loaded from, read again under the locks: another clerk's save
        // since the load would otherwise be undone by this one without a word.
        LoadedRows loaded = save ? host.loadedRows(page) : host.writtenRows(kind);
        // A write that names nothing it writes would take no lock and compare nothing.
        if (!loaded.named()) {
            host.setBusy(false);
            busy = false;
            RetiraAmpulheta();
            MsgAdvertencia(msgGravacaoSemRegistros());
            return false;
        }
        bool unchanged = true;
        bool gravou = false;
        // From here a wait that runs out is the save's.
        begun = true;
        runParameterWrite(loaded, unchanged, [&](const QString &text) { host.showLockWait(text); }, [&] {
            if (!unchanged) {
                gConexao->rollbackTrans();
                return;
            }
            if (save && !host.saveAllowed())
                throw RunTimeError(ERRO_DADOS_USUARIO, QStringLiteral("Permissão Usuário"),
                                   QStringLiteral("Usuário não Autorizado."));
            if (!save) {
                gravou = !loaded.writesNothing && host.runWrite(kind);
            } else if (!loaded.writesNothing) {
                bool ok = host.runSaveRoutine(page, subPage, false);
                if (ok && pageHasTwoRoutines(page)) {
                    onWindowThread([&] { host.afterFirstRoutine(page); });
                    ok = host.runSaveRoutine(page, subPage, true);
                }
                gravou = ok;
            }
            if (!gravou) {
                gConexao->rollbackTrans();
                return;
            }
            // What the grid now stands for: the rows as this save left them, read under its
            // locks.
            if (loaded.kept())
                loaded.fingerprint = storedRowsFingerprint(*gConexao, loaded);
            gConexao->commitTrans();
        });
        begun = false;
        if (!unchanged) {
            // Rows read from the file that stood at the path before it was moved or replaced
            // differ from those of the file there now for that reason, not for another clerk.
            const bool otherFile = !loaded.file.holds(*gConexao);
            host.setBusy(false);
            busy = false;
            RetiraAmpulheta();
            MsgAdvertencia(otherFile ? msgCarregadoDeOutroArquivo(gConexao->target().database)
                                     : msgAlteradoPorOutroUsuario());
            return false;
        }
        if (gravou) {
            if (loaded.kept())
                host.keepLoadedRows(page, loaded);
            // The reset follows the commit: a commit that fails keeps what the user entered.
            if (save)
                host.resetPageAfterSave(page, subPage);
            else
                host.afterWrite(kind);
            host.setBusy(false);
            busy = false;
            const QString done = writeDone(kind);
            if (!done.isEmpty())
                MsgInformacao(done);
        } else {
            host.setBusy(false);
            busy = false;
            // The link box's routine said why itself.
            if (kind == ParameterWrite::Save || kind == ParameterWrite::CashPairDelete)
                MsgTransacaoNaoEfetuada();
        }
        RetiraAmpulheta();
        return gravou;
    } catch (const RunTimeError &error) {
        // Only the save's own statements wait for others' rows: a refusal before the transaction
        // (the connection's own checks) takes the error road.
        if (const QString told = begun ? otherClerksWriteFailure(error) : QString(); !told.isEmpty()) {
            RetiraAmpulheta();
            if (busy)
                host.setBusy(false);
            MsgAdvertencia(told);
            return false;
        }
        bool connection = false;
        TrataErro(error, true, false, true, connection, false, QString());
        if (busy)
            host.setBusy(false);
        return false;
    }
}
