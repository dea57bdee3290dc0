#pragma once
// The export dispatch behind "Gerar arquivo de exportação": the question, the export folder, the
// layout key, the file name of each key and the call of its writer; and what every writer shares:
// the review grid's cells as the writers read them, the progress of ProgressBar1, and the
// collections of exported dates and branches with AdicionarTextoUnico and AdicionarNumeroUnico.
// No widget here: the window hands in the state of its last search and its controls' values, and
// connects the calls to its labels and writers.
#include "export/regional_format.h"
#include "export/review_fill.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

class FlexGridModel;

// ---- what the writers share ------------------------------------------------------------------

// ProgressBar1: value and maximum.
using ExportProgress = std::function<void(int value, int maximum)>;

// The review grid's rows below the header, 31 cells each, as the writers read them.
class ReviewGridCells {
public:
    virtual ~ReviewGridCells() = default;
    virtual int rowCount() const = 0;
    // Row 0 is the first row below the header.
    virtual QString cell(int row, int col) const = 0;
    virtual bool cellIsEmpty(int row, int col) const { return cell(row, col).isEmpty(); }
};

// Over the rows of a ReviewTable (or any list of review rows).
class ReviewTableCells final : public ReviewGridCells {
public:
    explicit ReviewTableCells(const QList<ReviewRow> &rows) : mRows(rows) {}
    int rowCount() const override { return int(mRows.size()); }
    QString cell(int row, int col) const override { return mRows.at(row).cells.value(col); }
    bool cellIsEmpty(int row, int col) const override { return mRows.at(row).cells.value(col).isEmpty(); }

private:
    const QList<ReviewRow> &mRows;
};

// Over the window's grid Flex_Mov_Geral: grid row r + 1 is row r here.
class FlexGridCells final : public ReviewGridCells {
public:
    explicit FlexGridCells(const FlexGridModel &grid) : mGrid(grid) {}
    int rowCount() const override;
    QString cell(int row, int col) const override;
    bool cellIsEmpty(int row, int col) const override;

private:
    const FlexGridModel &mGrid;
};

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

// A review-grid cell read as a number under the regional settings; nothing when it is no number.
std::optional<Money> readCellNumber(const QString &text, const RegionalSettings &rs = Regional::current());
// The numeric value of a review-grid cell, read under the regional settings the grid was written
// with ("0,50" is a half, "1.234,50" is 1234.5, "007" is 7); 0 for empty text or a text that is
// no number.
Money cellNumber(const QString &text, const RegionalSettings &rs = Regional::current());
// The same, as a whole number (the fraction dropped).
qint64 cellInteger(const QString &text, const RegionalSettings &rs = Regional::current());

// An export file written whole or not at all: text in Windows-1252 (characters it lacks become
// "?"), CR LF after every line, buffered, through QSaveFile, so a failure leaves any earlier file
// of that name as it was and no partial file.
class ExportFile {
public:
    // `windowsPath`: "C:\ExportacaoContabil\x.txt" and the like, mapped by Paths::localPath.
    explicit ExportFile(const QString &windowsPath);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    bool open();
    void append(QStringView text);
    void append(char c) { mBuffer.append(c); }
    void endLine();
    qint64 lines() const { return mLines; }
    // Writes what is left and replaces the file; false when any write failed (nothing is kept).
    bool commit();
    // Drops everything written; the earlier file stays as it was.
    void cancel();

private:
    void flushIfFull();
    struct Private;
    Private *d;
    QByteArray mBuffer;
    qint64 mLines = 0;
};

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
    int filiaisMarcadas = 0;      // ticked branches of LST_FILIAL
};

// The layout key of the window: "LayoutSimplificado" when the box is ticked, else "ZEMBRAVEL".
QString exportLayoutKey(bool layoutSimplificado);

// The group's part of the Zembravel file name: proper case, trimmed, without blanks and without
// the characters a Windows file name may not hold (\ / : * ? " < > |).
QString zembravelGroupFilePart(const QString &nomeGrupo);

// The file name (a Windows path) that a key puts into LBL_CAMINHO; for "RADAR" the folder.
// Empty when a date of the period reads as no date.
QString exportFileName(const QString &key, const ExportRequest &request);

// The further layouts' writers. Their layouts are built elsewhere; until then they write nothing.
void ExportarLayoutEbs();
void ExportarLayoutMult();
void ExportarLayoutQuivra();
void ExportarLayoutMM();
void ExportarLayoutFortes();
void ExportarLayoutRadar();
void ExportarLayoutDominio();
void ExportarLayoutProsoft();
void ExportarLayoutCordilheira(bool multiFilial);

// What the dispatch calls back in the window. A writer left empty runs the function of the same
// name above; setCaminho and focoEmpresa may be left empty.
struct ExportCalls {
    std::function<void(const QString &)> setCaminho; // LBL_CAMINHO's caption
    std::function<void()> focoEmpresa;               // SetaFoco(TXT_EMPRESA)
    std::function<void()> zembravel;                 // ExportarLayoutZembravel
    std::function<void()> simplificado;              // ExportarLayoutSimplificado
    std::function<void()> ebs, mult, quivra, mm, fortes, radar, dominio, prosoft;
    std::function<void(bool)> cordilheira;
};

// CMDEXPORTAR_Click without the window: the question, the label check, the key, the export folder
// (created after "Caminho não encontrado"), the file name into LBL_CAMINHO, the key's check and
// its writer. An error that a writer raises (the export lock) ends the export with its number and
// text in a message box; the window stays open.
void exportarArquivoContabil(const ExportRequest &request, const ExportCalls &calls);

// Texts of the dispatch.
inline QString msgIniciarExportacao() { return QStringLiteral("Deseja iniciar geração do arquivo de exportação?"); }
inline QString msgEscolhaCaminho() { return QStringLiteral("Por favor, escolha o caminho do arquivo."); }
inline QString msgCaminhoNaoEncontrado() { return QStringLiteral("Caminho não encontrado"); }
inline QString msgInformeEmpresa() { return QStringLiteral("Informe o codigo da empresa no AC contábil"); }
