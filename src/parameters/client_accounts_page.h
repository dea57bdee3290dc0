#pragma once
// Page "Clientes" of the parameters window: sub-page "Cliente individual" (one client looked up
// by code, its two accounts) and "Por tipo de cliente" (the clients of a type in a grid, one
// account applied to every row, the grid saved). The page holds the controls and forwards their
// events; the rules live in client_accounts.h.
#include "parameters/client_accounts.h"
#include "parameters/party_page_parts.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class ClientAccountsPage : public PartyAccountsPage {
    Q_OBJECT
public:
    // `ownKeyPreview`: the page previews its keys itself (standing alone). `array`: the window's
    // array for the grid, or none (see PartyAccountsPage).
    explicit ClientAccountsPage(QWidget *parent = nullptr, bool ownKeyPreview = true, GridArray *array = nullptr);

    // The type list at its first entry, "without account" ticked, boxes and labels empty.
    void limpar() override;
    void clearGrid() override;
    // The client search (single pick, card administrators included); tests put their own.
    std::function<void()> searchClient;

    int currentSubPage() const override;
    bool runSaveRoutine(int subPage) override;
    void resetAfterSave(int subPage) override;
    void previewKey(QWidget *target, qint16 &keyAscii) override;

    // Leaving the code box; the list, apply and search buttons.
    void TXT_CD_CLIENTE_LostFocus();
    void CmdListarClientes_Click();
    void CmdCntClienteAplicar_Click();
    void CMD_LISTA_CLIENTE_Click();

    GridArray &mArrClientes;
    bool mNovaContaCliente = false;

    QTabWidget *SSTabCliente;
    QLineEdit *TXT_CD_CLIENTE;
    QPushButton *CMD_LISTA_CLIENTE;
    QLabel *LBL_NOME_CLIENTE, *LBL_NOME_FANT_CLIENTE, *LBL_CNPJ_CLI, *LBL_INSC_EST_CLI, *LBL_END_CLI, *LBL_CID_CLI;
    QLineEdit *TXT_CONTA_CONTABIL_CLIENTE, *TXT_CONTA_REDUZIDA_CLIENTE;
    QPushButton *cmd_gravar_clientes_cnt;
    QComboBox *CboTipoCliente;
    QCheckBox *ChkClientesSemConta;
    QLineEdit *TXT_NR_CNT_RED_CLIENTE, *TXT_NR_CNT_CLIENTE;
    QPushButton *CmdCntClienteAplicar;
    EditableArrayGrid *TDBGClientes;
    QPushButton *CmdGravarClientes, *CmdListarClientes, *CmdCopiarTpCliente;
    QProgressBar *ProgressBar2;
    QLineEdit *TXT_TOT_CLI;

protected:
    LoadedRows individualRows() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLookup(const PartyLookup &found);
    void clearLookupBoxes();
};
