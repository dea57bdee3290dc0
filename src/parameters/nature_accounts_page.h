#pragma once
// The page "Natureza de movimentação" of the parameters window with its (hidden) frame "De Para
// de contas Contábeis por Filial": the widgets and their handlers over nature_accounts.h. The page
// keeps its controls and a NaturePage/NatureLinkFrame in step; the routines act on the latter.
// Its save runs through the window's save road: the button checks the page and then asks the
// window to run it (saveRequested), and the road calls saveRoutine.
#include "parameters/nature_accounts.h"
#include "parameters/save_dispatcher.h"

#include <QWidget>
#include <functional>

class DataCombo;
class ListBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class NatureAccountsPage : public QWidget {
    Q_OBJECT
public:
    explicit NatureAccountsPage(QWidget *parent = nullptr);

    ListBox *LstGlbMovOp;
    QCheckBox *Chk_NaturezaSemConta;
    QCheckBox *Chk_NaturezaVincPlanoContas;
    QCheckBox *ChkUtilizarCentroCustoVinculadoFilial;
    QLabel *LBL_DS_MOV_OP;
    QComboBox *CboTipoConta;
    QLineEdit *TxtDsMovimentacaoContabil;
    DataCombo *CboPlanoContasDeb;
    DataCombo *CboPlanoContasCred;
    QToolButton *CmdCntDebAplicar;
    QToolButton *CmdCntCredAplicar;
    QLineEdit *TXT_NR_CONTA_MOV_OP_DEB;
    QLineEdit *TXT_NR_CONTA_MOV_OP_CRED;
    QLineEdit *TXT_NR_CONTA_RED_MOV_OP_DEB;
    QLineEdit *TXT_NR_CONTA_RED_MOV_OP_CRED;
    QLabel *LBL_CNT_DEB;
    QLabel *LBL_CNT_CRED;
    QCheckBox *ChkAplicarCentroCustoDebito;
    QCheckBox *ChkAplicarCentroCustoCredito;
    QLabel *LBL_VINC_PLANO_DEB;
    QLabel *LBL_VINC_PLANO_CRED;
    QCheckBox *ChkCodTerceiroArqTexto;
    QPushButton *CmdGravarMovOpContas;
    // The per-branch frame.
    QGroupBox *FrameProsoft;
    DataCombo *CBO_FILIAL;
    QCheckBox *ChkVincFilial;
    DataCombo *CboContasDebDePara;
    DataCombo *CboContasCredDePara;
    QLabel *LBL_DEPARA_DEB_CTB;
    QLabel *LBL_DEPARA_DEB_RED;
    QLabel *LBL_DEPARA_DEB_CNT;
    QLabel *LBL_DEPARA_CRED_CTB;
    QLabel *LBL_DEPARA_CRED_RED;
    QLabel *LBL_DEPARA_CRED_CNT;
    QPushButton *CMD_LIMPAR;

    // mVinculoPorFilial: 0 keeps the frame hidden.
    int vinculoPorFilial = 0;
    // The last load of the nature's row failed: the boxes do not show what is stored.
    bool loadFailed = false;
    // The nature's row as its last load read it, for the save to compare.
    LoadedRows loadedRows;
    // Runs the window's save road once the page's checks passed.
    std::function<void()> saveRequested;
    // Runs a write of the link box on the window's save road.
    std::function<void(ParameterWrite)> writeRequested;

    // The window's reset of this page (the combos are reloaded by the window's CarregaCombosContas).
    void reset();
    void fillNatures(NatureFilter filter);

    void LstGlbMovOp_Click();
    void CboTipoConta_Click();
    void CmdGravarMovOpContas_Click();
    void ChkVincFilial_UserClick();
    // Empties the per-branch frame's combos and labels.
    void LimpaVinculoFilialNatureza();

    // The save road's routines of page 11: the nature save, then the link save.
    bool saveRoutine(bool second);
    // What "Gravar" writes: the nature's rows as loaded and, with the link box ticked, the link's row.
    LoadedRows savedRows() const;
    // The link box's writes on the road: their row, their routine, the frame after their commit.
    LoadedRows linkRows() const;
    bool runLinkWrite(ParameterWrite write);
    void afterLinkWrite(ParameterWrite write);
    // Between the two routines: the boxes and flags emptied.
    void afterNatureSaved();

    const NaturePage &state() const { return mPage; }
    const NatureLinkFrame &linkState() const { return mLink; }

private:
    bool natureSelected() const;
    qint32 selectedNature() const;
    // The page's controls taken into its state, and the nature and account type they name, read on
    // the window's thread from wherever a write runs.
    void pullNatureAndType(qint32 &nature, int &type);
    void pull();
    void push();
    void pushLink();
    void centreFlagChanged(NatureSide side, bool ticked);

    NaturePage mPage;
    NatureLinkFrame mLink;
    bool mPushing = false;
};
