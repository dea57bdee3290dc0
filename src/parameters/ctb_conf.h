#pragma once
// The export-parameters window CTB_CONF: twelve tab pages that map branches, financial parties,
// clients, suppliers, movement natures and cash accounts to accounting accounts, and close or
// reopen export dates. The frame (opening, reset, grid arrays, keys, page change, copy buttons,
// closing) lives in ctb_conf.cpp; each page's handlers in a file of its own (*_page.cpp); the
// routines of the pages that are built in classes of their own (clients, suppliers, locks, cash
// accounts, movement natures) are the small hooks of ctb_conf_hooks.cpp. Saves run through the
// save road GravaParametrosAba, for which the window is the host.
//
// Controls carry the system's own names as object names and member names.
#include "parameters/save_dispatcher.h"
#include "parameters/window_work.h"
#include "platform/ui/array_grid.h"
#include "platform/ui/window_keys.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <optional>

class DataCombo;
class EditableArrayGrid;
class FlexGrid;
class KeyPreview;
class ListBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

// Installs the window as what the start window's "Configuração" opens.
void installParametersWindow();

class CashAccountsPage;
class CashClosingPage;
class ClientAccountsPage;
class ExportLocksPage;
class LockPanel;
class NatureAccountsPage;
class PartyAccountsPage;
class SupplierAccountsPage;

class CTB_CONF : public QDialog, public ParameterSaveHost {
    Q_OBJECT
public:
    explicit CTB_CONF(QWidget *parent = nullptr);
    ~CTB_CONF() override;

    // Creates the window, loads it and shows it modally; returns once it has closed. Nothing is
    // shown when the user may not open it.
    static void showModal();

    // The opening; false when the right to open was refused (the window then closes unshown).
    bool Form_Load();
    void Limpar();
    void LimpaGrades();
    // Runs the save road once, as a page's save button does.
    void Valida();
    // A write other than a page's "Gravar" (page 8's "Excluir", page 11's link box), on the same road.
    void runWriteOnRoad(ParameterWrite write);
    void Desabilita_frm();

    // True while a list, an apply, a copy or a save runs: the window takes no input then and
    // refuses to close (the window's one road of work, WindowWork, see setBusy).
    bool busy() const { return mBusy; }

    // ---- the frame ---------------------------------------------------------------------------
    QTabWidget *SSTab1 = nullptr;

    // ---- page 0: donation entities -----------------------------------------------------------
    EditableArrayGrid *TDBGDoacao = nullptr;
    QPushButton *CmdListarDoacao = nullptr;
    QPushButton *CmdGravarDoacao = nullptr;
    QPushButton *CmdEntidade = nullptr;

    // ---- page 1: branches ----------------------------------------------------------------------
    ListBox *LST_GRP_ECON = nullptr;
    ListBox *LST_FILIAIS = nullptr;
    QCheckBox *CHK_FiliaisSemConta = nullptr;
    QLineEdit *TXT_CdCentroCusto = nullptr;
    QLineEdit *TXT_DsCentroCusto = nullptr;
    QPushButton *CmdPesqCentroCusto1 = nullptr;
    QPushButton *CMD_AplicaCentroCusto = nullptr;
    EditableArrayGrid *TDBGCnt = nullptr;
    QPushButton *CMD_GRAVAR_FILIAIS = nullptr;
    QPushButton *CMD_LIMPAR_FILIAIS = nullptr;
    QPushButton *CmdCopiarFiliais = nullptr;
    QPushButton *CMD_Replica = nullptr;
    // The copy panel raised over the tab strip.
    QFrame *pformReplica = nullptr;
    ListBox *LST_FILIAIS_ORIGEM = nullptr;
    ListBox *LST_FILIAIS_DESTINO = nullptr;
    QLineEdit *TXT_CdCentroCustoFiliais = nullptr;
    QLineEdit *TXT_DsCentroCustoFiliais = nullptr;
    QPushButton *CmdPesqCentroCusto = nullptr;
    QPushButton *CMD_GravaReplicacao = nullptr;
    QPushButton *CMD_Fecha = nullptr;

    // ---- page 2: bank accounts -----------------------------------------------------------------
    ListBox *LST_GRP_ECON_CNTS_BANC = nullptr;
    QCheckBox *CHK_ContaSemConta = nullptr;
    QCheckBox *CHK_CONTAS_INATIVAS = nullptr;
    EditableArrayGrid *TDBGBancos = nullptr;
    QPushButton *CMD_GRAVAR_Banco = nullptr;
    QPushButton *CMD_LISTAR_BANCOS = nullptr;
    QPushButton *CmdCopiarCntBanc = nullptr;

    // ---- page 3: card administrators ---------------------------------------------------------
    QCheckBox *CHK_AdmSemConta = nullptr;
    QLineEdit *TxtNrCntRedCart = nullptr;
    QLineEdit *TxtNrCntCart = nullptr;
    QPushButton *CmdReplicaCatao = nullptr;
    QLineEdit *TxtNrCntRedCartAdm = nullptr;
    QLineEdit *TxtNrCntCartAdm = nullptr;
    QPushButton *CmdReplicaCartAdm = nullptr;
    EditableArrayGrid *TDBGCartao = nullptr;
    EditableArrayGrid *TDBGCartaoComissao = nullptr;
    QPushButton *CMD_GRAVAR_CARTAO = nullptr;
    QPushButton *CMD_LISTAR_CARTAO = nullptr;
    QPushButton *CmdCopiarAdmCartaoAd = nullptr;
    QPushButton *CmdCopiarAdmComi = nullptr;

    // ---- page 4: agreements; page 5: PBM programmes --------------------------------------------
    QCheckBox *CHK_ConvSemConta = nullptr;
    QLineEdit *TxtNrCntRedConv = nullptr;
    QLineEdit *TxtNrCntConv = nullptr;
    QPushButton *CmdReplicaConta = nullptr;
    EditableArrayGrid *TDBGConvenio = nullptr;
    QPushButton *CMD_GRAVAR_CONV = nullptr;
    QPushButton *CMD_LISTAR_CONV = nullptr;
    QPushButton *CmdConv = nullptr;
    QCheckBox *CHK_PBMSemConta = nullptr;
    QLineEdit *TxtNrCntRedPbm = nullptr;
    QLineEdit *TxtNrCntPbm = nullptr;
    QPushButton *CmdReplicPbm = nullptr;
    EditableArrayGrid *TDBGConvenioPBM = nullptr;
    QPushButton *CMD_GRAVAR_PBM = nullptr;
    QPushButton *CMD_LISTA_CONV_PBM = nullptr;
    QPushButton *CmdCopiarPbm = nullptr;

    // ---- pages 6 and 9: clients and suppliers, built in pages of their own ----------------------
    ClientAccountsPage *pageClientes = nullptr;
    SupplierAccountsPage *pageFornecedores = nullptr;
    // Their grids, when the pages have been built: the frame sizes, empties and redraws them.
    EditableArrayGrid *TDBGClientes = nullptr;
    EditableArrayGrid *TDBGForn = nullptr;

    // ---- page 7: export locks, and the lock panel over the tab pages ---------------------------
    ExportLocksPage *pageBloqueios = nullptr;
    QComboBox *CboTipoBlqConta = nullptr;
    QLineEdit *MSK_DT_INI = nullptr;
    QLineEdit *MSK_DT_FIM = nullptr;
    ListBox *LST_GRP_ECO = nullptr;
    QTreeWidget *trvParametroCont = nullptr;
    FlexGrid *flxDatasBloqueio = nullptr;
    QPushButton *Cmd_Eft_Bloq = nullptr;
    QPushButton *Cmd_Eft_Desb = nullptr;
    QPushButton *CmdCopiarBloqueios = nullptr;
    LockPanel *PFDataControle = nullptr;
    QComboBox *CboTipoBloqueio = nullptr;
    ListBox *LST_GRP_ECO_BLQ = nullptr;
    QCheckBox *CHK_TODAS = nullptr;
    ListBox *LST_FILIAIS_BLOQ = nullptr;
    QLineEdit *MSK_DATA_BLOQ_INI = nullptr;
    QLineEdit *MSK_DATA_BLOQ_FIM = nullptr;
    QPushButton *CMD_EFETUAR_BLOQUEIO = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // The line under the pages that says a save waits for another user.
    QLabel *LBL_STATUS = nullptr;
    QLabel *LblFiial = nullptr;
    QToolButton *Image1 = nullptr;

    // ---- page 8: cash account per branch --------------------------------------------------------
    CashAccountsPage *pageContasCaixa = nullptr;
    QLineEdit *TXT_FILIAL = nullptr;
    QLabel *LBL_FILIAL = nullptr;
    QLineEdit *TXT_CD_CNT = nullptr;
    QPushButton *Cmd_Pesq_cnt_contab = nullptr;
    QLabel *LBL_CNT_HIST = nullptr;
    FlexGrid *MSHCNTPARAM = nullptr;
    QPushButton *cmd_Gravar_param_contas = nullptr;
    QPushButton *cmd_excluir_param_contas = nullptr;
    QPushButton *CmdCopiarCtb = nullptr;

    // ---- page 10: cash-closing cost centres ---------------------------------------------------
    CashClosingPage *pageFechamentoCaixa = nullptr;
    ListBox *LST_GRP_ECON_FECHA = nullptr;
    ListBox *LST_FILIAIS_FECH_CAIXA = nullptr;
    DataCombo *CBO_CENTRO_CUSTO = nullptr;
    QToolButton *CmdDescAplicar = nullptr;
    EditableArrayGrid *TdbgCntCx = nullptr;
    QPushButton *CMD_GRAVAR_CENTRO_CUSTO = nullptr;
    QPushButton *CmdCopiarFechamento = nullptr;

    // ---- page 11: movement natures ------------------------------------------------------------
    NatureAccountsPage *pageNaturezas = nullptr;
    ListBox *LstGlbMovOp = nullptr;
    QCheckBox *Chk_NaturezaSemConta = nullptr;
    QCheckBox *Chk_NaturezaVincPlanoContas = nullptr;
    QLabel *LBL_DS_MOV_OP = nullptr;
    QComboBox *CboTipoConta = nullptr;
    QLineEdit *TXT_NR_CONTA_MOV_OP_DEB = nullptr;
    QLineEdit *TXT_NR_CONTA_RED_MOV_OP_DEB = nullptr;
    QLineEdit *TXT_NR_CONTA_MOV_OP_CRED = nullptr;
    QLineEdit *TXT_NR_CONTA_RED_MOV_OP_CRED = nullptr;
    DataCombo *CboPlanoContasDeb = nullptr;
    DataCombo *CboPlanoContasCred = nullptr;
    QToolButton *CmdCntDebAplicar = nullptr;
    QToolButton *CmdCntCredAplicar = nullptr;
    QLabel *LBL_CNT_DEB = nullptr;
    QLabel *LBL_CNT_CRED = nullptr;
    QLabel *LBL_VINC_PLANO_DEB = nullptr;
    QLabel *LBL_VINC_PLANO_CRED = nullptr;
    QCheckBox *ChkUtilizarCentroCustoVinculadoFilial = nullptr;
    QCheckBox *ChkAplicarCentroCustoDebito = nullptr;
    QCheckBox *ChkAplicarCentroCustoCredito = nullptr;
    QLineEdit *TxtDsMovimentacaoContabil = nullptr;
    QCheckBox *ChkCodTerceiroArqTexto = nullptr;
    QGroupBox *FrameProsoft = nullptr;
    DataCombo *CBO_FILIAL = nullptr;
    QCheckBox *ChkVincFilial = nullptr;
    DataCombo *CboContasDebDePara = nullptr;
    DataCombo *CboContasCredDePara = nullptr;
    QPushButton *CMD_LIMPAR = nullptr;
    QPushButton *CmdGravarMovOpContas = nullptr;

    // ---- the ten grid arrays -------------------------------------------------------------------
    GridArray mArrEntidadesDoacao;
    GridArray mArrContasFilial;
    GridArray mArrContasBancarias;
    GridArray mArrAdmCartao;
    GridArray mArrAdmComissao;
    GridArray mArrConvenios;
    GridArray mArrConveniosPbm;
    GridArray mArrClientes;
    GridArray mArrFornecedores;
    GridArray mArrDespesasCaixa;

    // ---- other members -------------------------------------------------------------------------
    bool mGravou = false;
    QStringList mCodigosFiliais;
    qint32 mCdCentroCusto = 0;
    bool mNovaContaCliente = false;
    bool mNovaContaFornecedor = false;
    // The last lock kind acted on (mTipoBloqueioAnterior) and the per-branch link switch
    // (mVinculoPorFilial) are kept by the pages that read them: pageBloqueios and pageNaturezas.

    // ---- ParameterSaveHost ---------------------------------------------------------------------
    int currentPage() const override;
    int currentSubPage() const override;
    QStringList selectedBranchCodes() const override;
    void setBranchCodes(const QStringList &codes) override;
    bool saveAllowed() override;
    bool runSaveRoutine(int page, int subPage, bool second) override;
    void afterFirstRoutine(int page) override;
    void resetPageAfterSave(int page, int subPage) override;
    // The window's busy switch: on, the window's work runs on its road (a WindowWork on the
    // window: no input, no window manager's close, statements aside so that it paints, the
    // hourglass); off, the road ends, dropping the input that waited for it.
    void setBusy(bool busy) override;
    // One pass of the pending paint and timer events, no user input.
    void processEvents() override;
    bool pageNotLoaded(int page) const override;
    bool pageCleared(int page) const override;
    LoadedRows loadedRows(int page) const override;
    void keepLoadedRows(int page, const LoadedRows &rows) override;
    // The client or the supplier page.
    PartyAccountsPage *partyPage(int page) const;
    void showLockWait(const QString &text) override;
    LoadedRows writtenRows(ParameterWrite write) const override;
    bool runWrite(ParameterWrite write) override;
    void afterWrite(ParameterWrite write) override;

    // ---- page 1 (branches_page.cpp) ------------------------------------------------------------
    void CarregaTiposContaFilial();
    void LST_GRP_ECON_Click();
    void LST_FILIAIS_Click();
    // The branch list was filled again: the branch whose accounts its first entry loaded is the
    // highlighted one, which a save stores for.
    void highlightLoadedBranch();
    void CarregaContasFilial(int branch);
    void ValidaCentroCusto(QLineEdit *code, QLineEdit *description, qint32 &internalCode);
    void CmdPesqCentroCusto1_Click();
    // The cost-centre search into a code box and its description box.
    void searchCostCentre(QLineEdit *code, QLineEdit *description);
    void CMD_AplicaCentroCusto_Click();
    void CMD_Replica_Click();
    void LST_FILIAIS_ORIGEM_Click();
    void CmdPesqCentroCusto_Click();
    void CMD_GravaReplicacao_Click();
    void CMD_Fecha_Click();

    // ---- pages 0 and 2 to 5 (*_page.cpp) ------------------------------------------------------
    void CmdListarDoacao_Click();
    void CMD_LISTAR_BANCOS_Click();
    void LST_GRP_ECON_CNTS_BANC_Click();
    void CMD_LISTAR_CARTAO_Click();
    void CMD_LISTAR_CONV_Click();
    void CMD_LISTA_CONV_PBM_Click();
    void applyToAll(EditableArrayGrid *grid, GridArray &array, QLineEdit *reduced, QLineEdit *analytic,
                    const QString &reducedCaption);
    // The save routines of pages 0 to 5, each after committing its grids' pending edits.
    bool saveDonationPage();
    bool deleteBranchAccounts();
    bool saveBranchAccounts();
    bool saveBankPage();
    bool saveCardPage();
    bool saveAgreementPage(bool pbm);

    // ---- routines of the pages built in classes of their own (ctb_conf_hooks.cpp) -------------
    void CarregaCentrosCustoFechamento();
    void CarregaCombosContas();
    void LimpaVinculoFilialNatureza();
    void CarregaContasCaixaFiliais();
    void CboTipoBlqConta_Click();
    void LstGlbMovOp_Click();
    void CboTipoConta_Click();
    void LST_GRP_ECON_FECHA_Click();
    void LST_GRP_ECO_Click();
    void LST_GRP_ECO_BLQ_Click();
    bool GravaContaCaixaFilial();
    bool GravaCentroCustoDespesas();
    bool GravaContasNaturezaMov();
    bool GravaVinculoFilialNatureza();
    // Pages 6 and 9: their share of the reset, the sub-page shown, their saves and the resets
    // after a committed save.
    void resetClientPage();
    void resetSupplierPage();
    int clientSubPage() const;
    int supplierSubPage() const;
    bool saveClientPage(int subPage);
    bool saveSupplierPage(int subPage);
    void resetClientPageAfterSave(int subPage);
    void resetSupplierPageAfterSave(int subPage);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    QWidget *buildDonationPage();
    QWidget *buildBranchPage();
    void buildCopyPanel();
    QWidget *buildBankPage();
    QWidget *buildCardPage();
    QWidget *buildAgreementPage(bool pbm);
    QWidget *buildLockPage();
    // Raises the lock panel of page 7 over the tab pages, as a panel of the window.
    void buildLockPanel();
    QWidget *buildCashAccountPage();
    QWidget *buildCashClosingPage();
    QWidget *buildNaturePage();
    void connectLockCashNaturePages();
    void connectPages();
    void connectBranchPage();
    void connectPartyPages();
    void SSTab1_Click();
    void Form_Unload();

    // Runs a handler with the window busy (setBusy): no input, no close, until it has ended.
    template<typename Step>
    void whileBusy(Step step)
    {
        if (mBusy)
            return;
        setBusy(true);
        try {
            step();
        } catch (...) {
            setBusy(false);
            throw;
        }
        setBusy(false);
    }
    // The grids and arrays of the ten, in the reset's order (a grid may be absent).
    struct GridAndArray {
        EditableArrayGrid *grid;
        GridArray *array;
        int columns;
        int openingRows;
    };
    QList<GridAndArray> gridArrays() const;
    // The counts of the reset.
    int countOf(const QString &field, const QString &table, const QString &condition) const;
    void sizeGridArrays();

    bool mBusy = false;
    bool mListed = false;
    int mCountBancos = 0;
    int mCountCartoes = 0;
    int mCountConvenios = 0;
    int mCountPbm = 0;
    // Page 1: whether the grid was loaded with "Somente filiais sem conta contábil" ticked, and
    // the reduced code mCdCentroCusto was found for.
    bool mContasFilialFiltradas = false;
    // Page 1: the last load of the grid failed to read the branch's rows.
    bool mContasFilialNaoCarregadas = false;
    // Page 1: the grid holds the rows of the last branch loaded; a clearing of the grids ends it.
    bool mContasFilialCarregadas = false;
    // Page 1: the stored rows of the branches a save replaces (those selected when the grid was
    // loaded) as they were read with the grid's load, for the save to compare.
    LoadedRows mContasFilialLidas;
    // Pages 0 and 2 to 5: the stored rows the grid's last list stands for, by page; a clearing
    // of the grids ends them.
    QHash<int, LoadedRows> mContasListadas;
    qint64 mCentroCustoEncontrado = -1;
    KeyPreview *mKeyPreview = nullptr;
    // The road of the work running while the window is busy, and how many works run on it.
    std::optional<WindowWork> mWork;
    int mBusyDepth = 0;
};
