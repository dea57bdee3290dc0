#pragma once
// The export dispatch behind "Gerar arquivo de exportação": the question, the export folder, the
// layout key, the file name of each key and the call of its writer; and what every writer shares
// beside its file and the grid's cells: the progress of ProgressBar1 and the collections of
// exported dates and branches with AdicionarTextoUnico and AdicionarNumeroUnico.
// No widget here: the window hands in the state of its last search and its controls' values, and
// connects the calls to its labels and writers.
#include "export/grid_cells.h"
#include "export/regional_format.h"
#include "export/value_filter.h"
#include "platform/db/database_file_mark.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ExportFile;

class Recordset;

// ---- what the writers share ------------------------------------------------------------------

// ProgressBar1: value and maximum.
using ExportProgress = std::function<void(int value, int maximum)>;

// The window's collections of exported dates ("dd/mm/yyyy") and branches (decimal digits):
// texts in insertion order, each held once.
struct ExportedItems {
    QStringList datas;   // mDatasExportadas
    QStringList filiais; // mFiliaisExportadas
};

// Appends `texto` unless an item equals it (case included).
void AdicionarTextoUnico(const QString &texto, QStringList &colecao);
// Appends `numero` as its decimal digits unless an item reads as the same number (the number a
// text begins with, 0 for none). Branch codes of any size are taken (no 16-bit limit).
void AdicionarNumeroUnico(qint64 numero, QStringList &colecao);

// ---- the dispatch ------------------------------------------------------------------------------

// "C:\ExportacaoContabil\": the folder every export file is written into (Paths::localPath maps it).
QString exportFolder();

enum class ExportWriter {
    Ebs, Mult, Quivra, MM, Fortes, Radar, Zembravel, Dominio, Prosoft, Cordilheira, Simplificado
};

struct ExportDispatchRow {
    QString key;          // empty: any other key (the last row)
    ExportWriter writer;
};
// The thirteen rows, in the order they are tested.
const QList<ExportDispatchRow> &exportDispatchTable();
// The first row whose key equals `key` (case included), else the last.
const ExportDispatchRow &exportDispatchRowFor(const QString &key);

// Which of the window's two searches filled its last result. The Prosoft file is written from the
// temporary table that only the temporary search fills; every other layout reads what only the
// ordinary search gives (its order, its columns 28 to 30, the bank entry behind an empty document).
enum class ExportSearchKind { None, Ordinary, Temporary };

// What the dispatch reads of the window. The period and the group are those of the last search,
// not the date boxes' texts at the moment of export (the end-date box takes the start date
// whenever it gets the focus), so the file's name, the writers' period and the lock date always
// match what the grid shows.
struct ExportRequest {
    QString caminhoAtual;         // LBL_CAMINHO's caption before the export
    bool layoutSimplificado = false; // CHK_LAYOUT_SIMPL
    QString dataInicial;          // start of the last search's period, "dd/mm/yyyy"
    QString dataFinal;            // end of that period
    QString nomeGrupo;            // the economic group's name (LST_GRP_ECO) at the last search
    qint32 cdGrpEcon = 0;         // mCdGrpEcon at the last search
    bool fechamentoCaixa = false;     // CHK_FECH_CX
    bool movimentoFinanceiro = false; // CHK_MOV_FINAN
    QString empresaContabil;      // TXT_EMPRESA
    ExportSearchKind pesquisa = ExportSearchKind::None; // the search behind the last result
    DatabaseFileMark arquivoDados; // the database file the last search read
};

// The layout key of the window: "LayoutSimplificado" when the box is ticked, else "ZEMBRAVEL".
QString exportLayoutKey(bool layoutSimplificado);

// The group's part of the Zembravel file name: proper case, trimmed, without blanks and without
// the characters a Windows file name may not hold (\ / : * ? " < > |).
QString zembravelGroupFilePart(const QString &nomeGrupo);

// The file name (a Windows path) that a key puts into LBL_CAMINHO. Empty when a date of the
// period reads as no date.
QString exportFileName(const QString &key, const ExportRequest &request);

// FORTES's company code (TXT_EMPRESA): a whole number of up to four digits, blanks around it
// aside, as the four columns of its file's header hold it.
bool empresaFortesValida(const QString &empresaContabil);

// What the further layouts' writers read and write of the export window. The period, the group
// and the branch count are the last search's.
struct LayoutRun {
    QString caminho;                  // LBL_CAMINHO: the file, a Windows path
    // mRsMovimento: the last search's recordset, null when there is none. The writers that
    // release it reset it.
    std::unique_ptr<Recordset> *movimento = nullptr;
    const ReviewGridCells *grid = nullptr; // Flex_Mov_Geral below its heading
    bool contaReduzida = false;       // CHK_CNT_REDUZIDA
    bool semAvisoContaZerada = false; // CHK_MSG
    bool fechamentoCaixa = false;     // CHK_FECH_CX
    bool movimentoFinanceiro = false; // CHK_MOV_FINAN
    QString empresaContabil;          // TXT_EMPRESA
    QString dataInicial;              // the last search's period, "dd/mm/yyyy"
    QString dataFinal;
    qint32 cdGrpEcon = 0;             // the last search's economic group
    bool multiFilial = false;         // more than one branch in the last search
    QString totalCredito;             // LBL_TOTAL_CRED's caption
    QStringList *datasExportadas = nullptr;  // mDatasExportadas
    QStringList *filiaisExportadas = nullptr; // mFiliaisExportadas
    ExportProgress progress;          // ProgressBar1
    RegionalSettings regional = Regional::current();
    FilterBoxes filtro;               // the filter boxes of the last search
    std::function<void(const QString &)> status; // LBL_STATUS's caption, shown
    // mArquivoProsoft and mGerandoProsoft: set while the Prosoft file is open, cleared after.
    std::function<void(bool open)> arquivoProsoft;
};

// A further layout's writer as the dispatch calls it. The layouts fill these slots at start-up;
// a key whose slot is empty writes nothing.
using LayoutWriter = std::function<void(LayoutRun &run)>;
void setLayoutWriter(ExportWriter writer, LayoutWriter slot);
const LayoutWriter &layoutWriter(ExportWriter writer);

// The layout key that the export road takes in place of the window's own (empty: the window's
// key, as always). Gives the key set before. Nothing else of the road changes with it.
QString setExportLayoutKeyOverride(const QString &key);

// What the dispatch calls back in the window; setCaminho, focoEmpresa and layoutRun may be left
// empty (without layoutRun the further writers are not run).
struct ExportCalls {
    std::function<void(const QString &)> setCaminho; // LBL_CAMINHO's caption
    std::function<void()> focoEmpresa;               // SetaFoco(TXT_EMPRESA)
    std::function<void()> zembravel;                 // ExportarLayoutZembravel
    std::function<void()> simplificado;              // ExportarLayoutSimplificado
    // The window's state for a further writer, read once the file name is in LBL_CAMINHO.
    std::function<LayoutRun()> layoutRun;
};

// CMDEXPORTAR_Click without the window: a search read from a database file the connection has
// left since is refused first (msgPesquiseNovamente), then the question, the label check, the
// key, the export folder (created after "Caminho não encontrado"), the file name into
// LBL_CAMINHO, the key's check and its writer. An error that a writer raises ends the export with its number and
// text in a message box; the window stays open.
void exportarArquivoContabil(const ExportRequest &request, const ExportCalls &calls);

// Texts of the dispatch.
inline QString msgIniciarExportacao() { return QStringLiteral("Deseja iniciar geração do arquivo de exportação?"); }
inline QString msgEscolhaCaminho() { return QStringLiteral("Por favor, escolha o caminho do arquivo."); }
inline QString msgCaminhoNaoEncontrado() { return QStringLiteral("Caminho não encontrado"); }
// The refusal of a layout whose search did not fill the last result (`temporaria`: the layout
// needs the temporary-table search).
QString msgPesquisaCorrespondente(bool temporaria);
inline QString msgInformeEmpresa() { return QStringLiteral("Informe o codigo da empresa no AC contábil"); }
// A run that a database or library error ended (its text goes under the box's details).
// The writers' sentence for a file whose lines could not be kept.
inline QString msgErroGravarArquivo() { return QStringLiteral("Erro ao gravar o arquivo para exportação."); }
// A writer's own sentence about a file it could not open or keep, then the file named in its
// Windows form with the cause the system gave ("Não foi possível gravar o arquivo "C:\...": a
// pasta não existe."), on the next line. Every export writer tells its file's failures so.
QString msgArquivoNaoGravado(const QString &frase, const ExportFile &file);
// A writer's read that failed (AbreRecordset's road), said with its cause: a failure nobody was
// told of (a lost link, reopened without a word) as `message` with the driver's text under the
// box's details; nothing more once the action told the fault of the connection itself (why it
// could not be opened again, or a database file read as damaged, which is opened again by the
// next action); after the read's own error dialog, `afterItsDialog` says whether `message` still
// follows it. A failure that did not come through the SQL routines is told as `message` alone.
void tellFailedExportRead(const QString &message, bool afterItsDialog);
inline QString msgExportacaoNaoConcluida() { return QStringLiteral("Não foi possível concluir a exportação."); }
// What the clerk does after the database file was replaced since the search.
inline QString msgPesquiseNovamente()
{
    return QStringLiteral("Os lançamentos pesquisados são do arquivo anterior: faça a pesquisa novamente.");
}
