#pragma once
// The accounting export window: choice of economic group, branches, dates and movement kinds;
// the generation of the period's entries by the database; the search into the review grid with
// day subtotals, totals and their difference. A child window of the main frame with a single
// instance. The writers and the print panel work on what the last search left: mRsMovimento,
// the review grid and lastSearch().
#include "export/apportionment.h"
#include "export/export_dispatch.h"
#include "export/review_fill.h"
#include "export/search_statement.h"
#include "export/value_filter.h"
#include "platform/db/recordset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class FlexGrid;
class FlexGridModel;
class KeyPreview;
class ListBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPoint;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The selection a search ran with: what the writers need besides the recordset and the grid.
struct ExportSearchSelection {
    bool done = false;             // a search ran to its statement
    QString dataInicial;           // MskDtInicial as typed ("dd/mm/yyyy")
    QString dataFinal;             // MskFim as typed
    QString dataInicialLiteral;    // the date literals the statement used
    QString dataFinalLiteral;
    qint32 cdGrpEcon = 0;          // the economic group of the search
    QString nomeGrupo;             // the text of LST_GRP_ECO's current item at the search
    QList<qint32> filiais;         // CD_FILIAL of the ticked branches, in list order
    QList<qint32> movimentos;      // CD_MOVIMENTO of the ticked kinds (linked kinds included)
    FilterBoxes filtro;            // the value, title and document boxes
    QString sql;                   // the statement that ran
    DatabaseFileMark arquivoDados; // the database file it read
};

class CTB_EXP_LANCTO_CONT : public QWidget {
    Q_OBJECT
public:
    explicit CTB_EXP_LANCTO_CONT(QWidget *parent = nullptr);
    ~CTB_EXP_LANCTO_CONT() override;

    // The window's single instance while it is loaded; null otherwise.
    static CTB_EXP_LANCTO_CONT *current();
    // Shows the window as a child of MDI_MENU: created and loaded on first use, activated when
    // already open. Gives the window, or null when its load unloaded it.
    static CTB_EXP_LANCTO_CONT *showWindow();

    // ---- state (kept for the whole subsystem) -------------------------------------------------
    qint16 mModoAcao = 0;
    // The last search's result; null = none. The review grid draws its entry rows from the same
    // rows and shares them, so it stays whole when this is replaced or a writer releases it.
    std::unique_ptr<Recordset> mRsMovimento;
    QString mCaminhoExportacao;
    qint32 mCdGrpEcon = 0;
    QStringList mDatasExportadas;
    QStringList mFiliaisExportadas;
    QString mSql;
    QString mFiltroValores;
    qint16 mArquivoProsoft = 0;
    bool mGerandoProsoft = false;

    // What the last search used (period, group, branches, kinds, filter).
    const ExportSearchSelection &lastSearch() const { return mLastSearch; }
    // Which search filled the last result.
    ExportSearchKind lastSearchKind() const { return mLastSearchKind; }
    // Totals of the last search, exact.
    const ReviewTable &lastTotals() const { return mLastTotals; }

    // ---- controls ---------------------------------------------------------------------------
    QFrame *Frame1 = nullptr;
    ListBox *LST_GRP_ECO = nullptr;
    QLabel *LblGrpEco = nullptr;
    QCheckBox *CHK_TODAS = nullptr;
    ListBox *LST_FILIAL = nullptr;
    QCheckBox *ChkTodosMovimentos = nullptr;
    ListBox *LstMovimento = nullptr;
    QCheckBox *CHK_CARREGA_MOV = nullptr;
    QCheckBox *CHK_CNT_REDUZIDA = nullptr;
    QCheckBox *CHK_LAYOUT_SIMPL = nullptr;
    QCheckBox *CHK_MOV_FINAN = nullptr;
    QCheckBox *CHK_FECH_CX = nullptr;
    QCheckBox *CHK_GRUPOS_ECON = nullptr;
    QCheckBox *CHK_TIPO_PESQ_DT = nullptr;
    QCheckBox *CHK_BLOQUEAR_DATAS = nullptr;
    QCheckBox *CHK_MSG = nullptr;
    QLineEdit *MskDtInicial = nullptr;
    QLineEdit *MskFim = nullptr;
    QPushButton *CMD_GERAR = nullptr;
    QPushButton *CmdRealizarPesquisa = nullptr;
    QPushButton *CMD_IMPRIMIR = nullptr;
    QPushButton *CMDEXPORTAR = nullptr;
    QPushButton *CmdCopiar = nullptr;
    QComboBox *CboTipoPesq = nullptr;
    QLineEdit *TxtVlrIni = nullptr;
    QLineEdit *TxtVlrFim = nullptr;
    QLineEdit *TxtCtrDupl = nullptr;
    QLineEdit *TxtDocto = nullptr;
    QLineEdit *TXT_EMPRESA = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *TXT_LOTE_EBS = nullptr;
    QLabel *LBL_LOTE_EBS = nullptr;
    QLabel *LBL_CAMINHO = nullptr;
    FlexGrid *Flex_Mov_Geral = nullptr;
    FlexGrid *Flex_Mov_Dominio = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *LblTotCred = nullptr;
    QLabel *LBL_TOTAL_CRED = nullptr;
    QLabel *LblTotDeb = nullptr;
    QLabel *LBL_TOTAL_DEB = nullptr;
    QLabel *LBL_DIF = nullptr;
    QLabel *LBL_TEMP = nullptr;
    QLabel *LBL_STATUS = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QFrame *PF_RateioCentroCusto = nullptr;
    FlexGrid *MSHFlexGridCentroCusto = nullptr;
    QLabel *LBL_TOT_C_CUSTO = nullptr;
    QPushButton *CMD_FecharConfigPont = nullptr;
    QFrame *PFormImprimir = nullptr;
    std::array<QRadioButton *, 3> optImprimir{};
    QPushButton *cmdImprimir = nullptr;
    QPushButton *cmdFecharImprimir = nullptr;

    // The review grid's model (Flex_Mov_Geral), which the writers read by position.
    FlexGridModel &reviewGrid() const;

    // ---- public procedures ----------------------------------------------------------------
    void Limpar();
    void GerarRegistros();
    void Fechar();
    // Shows the print panel and brings it to the front.
    void Imprimir();
    // The balances report and the sales-return check of the window's selection.
    void ImprimirSaldo();
    void ImprimirDevolucao();

    // ---- handlers ---------------------------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    void LST_GRP_ECO_Click();
    void LstMovimento_Click();
    void CHK_TODAS_Click();
    void ChkTodosMovimentos_Click();
    void CHK_CNT_REDUZIDA_Click();
    void CHK_CARREGA_MOV_Click();
    void CHK_LAYOUT_SIMPL_Click();
    void CHK_FECH_CX_Click();
    void CHK_MOV_FINAN_Click();
    void MskDtInicial_LostFocus();
    void MskFim_GotFocus();
    void CboTipoPesq_Click();
    void CMD_GERAR_Click();
    void CmdRealizarPesquisa_Click();
    void Flex_Mov_Geral_Click();
    void Flex_Mov_Dominio_Click();
    void CMDEXPORTAR_Click();
    void CmdCopiar_Click();
    void cmdImprimir_Click();
    void CMD_FecharConfigPont_Click();
    // Right click on the review grid at `globalPos`: the menu of an apportioned current row.
    void Flex_Mov_Geral_MouseDown(const QPoint &globalPos);
    // The menu's choice (1: show the apportionment of the current row; anything else: nothing).
    void TratarOpcaoMenuCentroCusto(int opcao);
    // Fills the apportionment panel with the shares of `key` and shows it when there are any.
    void ExibirRateioCentroCusto(const ApportionmentKey &key);

    // ---- procedures of the selection, generation and search -----------------------------------
    void CarregarListaMovimentos();
    bool ValidarFiltrosGeracao();
    void CarregarMovimentosGerados();
    void PesquisarLancamentos();
    // The search through the temporary table #MOV (the only creator of #MOV), filling mRsMovimento
    // and the review grid from it. No control calls it.
    void PesquisarLancamentosTemporaria();
    // Builds the "INSERT INTO #CFOP" statement of the current selection and filter boxes into
    // mSql; runs nothing. A filter box that cannot be written shows its message and leaves mSql
    // as it was.
    void PesquisaMovimento();
    void MarcarMovimentosVinculados();
    void DestacarLancamentosCredito();
    // Builds mFiltroValores from the filter boxes; aspasNrDp 1 writes the title in apostrophes.
    // False (and mFiltroValores empty) when a box cannot be written; the box's message was shown.
    bool MontarFiltroValores(qint16 aspasNrDp);

    // The filter boxes as the condition builders read them.
    FilterBoxes filterBoxes() const;
    // True while a long action holds the window (a generation, a search, an export, a copy of the
    // review grid: the window takes no other click meanwhile, and no close): the window's one mark
    // of it is the action's gate (gatedWorkHolds).
    bool busy() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    // Empties a grid to its header and blank row (LimpaGrid), its view left on the columns shown.
    void emptyGrid(FlexGrid *grid);
    void clearGridsAndTotals();
    // A new, empty search result of `kind`; the buttons that need a result are disabled.
    void startSearchResult(ExportSearchKind kind);
    // What a search ran with, kept for the writers and the print panel.
    void rememberSearch(const SearchSelection &selection, const FilterBoxes &boxes, const QString &sql);
    // A search's rows are in the grid: the totals shown, the buttons that need a result enabled.
    void showSearchResult(const ReviewTable &totals);
    QList<qint32> tickedCodes(const ListBox &list) const;
    // The selection of both searches and the CFOP statement: the ticked branches and kinds, the
    // period's date literals and the window's group.
    SearchSelection searchSelection() const;
    void showFloatingPanel(QFrame *panel);
    int tickedCount(const ListBox &list) const;

    ExportSearchSelection mLastSearch;
    ExportSearchKind mLastSearchKind = ExportSearchKind::None;
    ReviewTable mLastTotals;
    KeyPreview *mKeyPreview = nullptr;
};

// Makes the start window's "Movimento contábil" open this window.
void installExportWindow();
