#pragma once
// The save road of the parameters window: every "&Gravar" runs GravaParametrosAba, which saves
// the page that is shown in one transaction on gConexao. The road is a plain sequence over the
// window's side (ParameterSaveHost), so it runs and is tested without a display.
#include <QString>
#include <QStringList>

#include <functional>

#include "parameters/loaded_rows.h"

// Pages of the window, in tab order.
namespace ParameterPage {
constexpr int EntidadesDoacao = 0;
constexpr int Filiais = 1;
constexpr int ContasBancarias = 2;
constexpr int AdmCartao = 3;
constexpr int Convenios = 4;
constexpr int ConveniosPbm = 5;
constexpr int Clientes = 6;
constexpr int Bloqueios = 7;
constexpr int ContasCaixa = 8;
constexpr int Fornecedores = 9;
constexpr int FechamentoCaixa = 10;
constexpr int NaturezasMovimentacao = 11;
} // namespace ParameterPage

// The writes of a page, every one on the save road (GravaParametrosAba): a page's "Gravar", page
// 8's "Excluir", and page 11's per-branch link box ticked ("Gravar Vínculo") or on its delete
// ("Excluir Vínculo"). The copy panel's and the lock panel's runs, which ask and tell in their
// own words, write on the same road's transaction (runParameterWrite).
enum class ParameterWrite { Save, CashPairDelete, NatureLinkSave, NatureLinkDelete };

// What the road needs of the window.
class ParameterSaveHost {
public:
    virtual ~ParameterSaveHost() = default;
    // The page shown (SSTab1) and, on pages 6 and 9, the sub-page shown.
    virtual int currentPage() const = 0;
    virtual int currentSubPage() const = 0;
    // The codes of the branches selected in the branch list, in list order.
    virtual QStringList selectedBranchCodes() const = 0;
    // mCodigosFiliais.
    virtual void setBranchCodes(const QStringList &codes) = 0;
    // The right to save (action 2 for the window).
    virtual bool saveAllowed() = 0;
    // Runs the page's routine: `second` is the second routine of pages 1 and 11. True for
    // success; raises errors.
    virtual bool runSaveRoutine(int page, int subPage, bool second) = 0;
    // Page 11 empties its boxes as soon as its first routine succeeds.
    virtual void afterFirstRoutine(int page) {}
    // The page's reset after a committed save (page 8 also reloads its list here).
    virtual void resetPageAfterSave(int page, int subPage) = 0;
    // The window takes no click while the save runs.
    virtual void setBusy(bool busy) = 0;
    // The single pass of pending window messages before the transaction opens.
    virtual void processEvents() {}
    // Whether the rows the page shows came from a read that failed: its save, which replaces the
    // stored rows by those shown, must not run then.
    virtual bool pageNotLoaded(int page) const { return false; }
    // Whether the grid of a page whose save replaces every stored row of the selected branch(es)
    // by the grid's rows holds no load of them: emptied by a clearing since it was loaded, or never
    // loaded. Its save would delete the stored rows and write none back.
    virtual bool pageCleared(int page) const { return false; }
    // The rows the page's save writes, locked as the save's first statement, and what the page
    // was loaded from (its grid, its boxes): the rows the page shows and its save writes back,
    // read again under the locks and compared with the load. A page that writes only the values
    // typed names only the rows to lock; a page whose save writes nothing says so
    // (nothingWritten()). A page that names neither is refused (msgGravacaoSemRegistros).
    // Asked once the branch codes are set.
    virtual LoadedRows loadedRows(int page) const { return {}; }
    // After a committed save of such a page: its rows as the save left them, which the grid now
    // stands for (a later save compares with them).
    virtual void keepLoadedRows(int page, const LoadedRows &rows) {}
    // Shows `text` while the save waits for rows another session holds; an empty text ends it.
    virtual void showLockWait(const QString &text) {}
    // A write other than "Gravar": the rows it writes (locked first, as a page's save locks its
    // rows; nothing named refuses it), its routine inside the transaction (true when written) and
    // the page's reset after its commit.
    virtual LoadedRows writtenRows(ParameterWrite write) const { return {}; }
    virtual bool runWrite(ParameterWrite write) { return false; }
    virtual void afterWrite(ParameterWrite write) {}
};

// The refusal of a write that names no rows it writes: it would write with no lock and compare
// nothing.
QString msgGravacaoSemRegistros();

// The refusal of a save whose page was not loaded.
QString msgAbaNaoCarregada();
// The refusal of a save whose grid was emptied since the branch's rows were loaded.
QString msgAbaLimpa();

// The question asked when two or more branches are selected.
QString branchQuestionText(const QStringList &codes);

// A save that met a key already held: another user saved the same rows meanwhile (or the page
// repeats a row). It was undone whole.
inline QString msgGravadoPorOutroUsuario()
{
    return QStringLiteral("Não foi possível gravar: outro usuário gravou os mesmos registros enquanto esta gravação "
                          "era feita, ou a tela repete um registro. Nada desta gravação foi salvo (a transação foi "
                          "desfeita). Consulte os dados novamente e grave outra vez.");
}

// How long a save waits for rows another session holds, in milliseconds; sets the wait of the
// following saves and returns the one before. On SQLite the bound holds for the whole save. On
// PostgreSQL it holds per statement: a page that keeps its loaded rows takes every lock its save
// needs in the save's first statement, which waits at most the bound; a later statement waits at
// most what was left of it (see boundLockWaitUntil). The copy panel and the lock panel wait alike.
int setParameterSaveLockWait(int ms);
int parameterSaveLockWait();

// The transaction of every write of the window: the pages' saves and other writes
// (GravaParametrosAba), the copy panel's "Replicar contas" (ReplicaContasFiliais) and the lock
// panel's run (EfetuaBloqueioDatas). One job of the statements' thread (BoundedWrite, waiting at
// most parameterSaveLockWait() for rows another session holds): the write locks of `rows` taken
// as its first work (the rows that stand for them first, see LoadedRows::alsoLocked) and, when
// `rows` kept what the page was loaded from, those rows read again under them (`unchanged` false
// when another clerk changed them since); every wait of the job said through `showWaiting` in
// the window's words (msgAguardandoOutroUsuario; an empty text when it no longer waits); then
// `work`, which ends the transaction. Raises what the write raised (see otherClerksWriteFailure).
void runParameterWrite(const LoadedRows &rows, bool &unchanged, const std::function<void(const QString &)> &showWaiting,
                       const std::function<void()> &work);

// A failure of a write begun by runParameterWrite that another clerk caused: a key another
// clerk's save holds (msgGravadoPorOutroUsuario), or rows another clerk's transaction kept past the
// bound (msgDadosEmUsoPorOutroUsuario). Its transaction is undone and the clerk's words for it
// returned; an empty text for any other failure, left as it is for the error road.
QString otherClerksWriteFailure(const RunTimeError &error);

// The dispatcher. Returns true when the save was committed. The save runs on the window's write
// road (runParameterWrite), one job of the statements' thread (the locks, the re-read, the page's
// routines and the transaction's end), the windows painting meanwhile and the page's routines
// handing what only the window's thread may do back to it (onWindowThread); its statements wait a
// bounded time for rows another session holds, and after a second or so of any such wait the
// window says so (showLockWait). The rows the page's save writes are locked first and the rows the
// page was loaded from read again under the locks: when another clerk changed them since, nothing
// is saved and the save ends with msgAlteradoPorOutroUsuario (msgCarregadoDeOutroArquivo when
// they were read from a database file moved or replaced since). A save that meets a key another
// user wrote meanwhile is undone and ends with msgGravadoPorOutroUsuario; one whose wait ran out
// is undone and ends with msgDadosEmUsoPorOutroUsuario; any other error takes the error road
// (rolled back there).
// Every write names what it writes (ParameterSaveHost::loadedRows, writtenRows): one that names
// nothing is refused here, before its transaction, with msgGravacaoSemRegistros. `write` other than
// Save runs the window's other writes on the same road, with their own question and message.
bool GravaParametrosAba(ParameterSaveHost &host, ParameterWrite write = ParameterWrite::Save);
