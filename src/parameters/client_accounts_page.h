#pragma once
// Page "Clientes" of the parameters window: sub-page "Cliente individual" (one client looked up
// by code, its two accounts) and "Por tipo de cliente" (the clients of a type in a grid, one
// account applied to every row, the grid saved). The page holds the controls and forwards their
// events; the rules live in client_accounts.h. Its saves run through the save road of the window
// that shows it: the "&Gravar" buttons only ask for it (saveRequested).
#include "parameters/client_accounts.h"
#include "platform/ui/array_grid.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class ClientAccountsPage : public QWidget {
    Q_OBJECT
public:
    // `ownKeyPreview`: the page previews its keys itself (standing alone); a window that shows it
    // calls previewKey from its own preview instead.
    // `array`: the grid's array when the window keeps it (it sizes and empties it); left out,
    // the page keeps its own.
    explicit ClientAccountsPage(QWidget *parent = nullptr, bool ownKeyPreview = true, GridArray *array = nullptr);

    // The page's part of the window's reset: the type list at its first entry, "without account"
    // ticked, boxes and labels empty, the by-type buttons disabled, the grid at its opening size.
    void limpar();
    // The page's part of LimpaGrades: every cell of the grid emptied, its size kept.
    void clearGrid();
    // The window's LimpaGrades (every grid of the window), which the list and the save's reset
    // run; left unset, the page's own grid.
    std::function<void()> clearAllGrids;
    // The client search (single pick, card administrators included); tests put their own.
    std::function<void()> searchClient;

    // What the save road asks of the page: the sub-page shown, its save routine (the pending
    // grid edit committed first) and the reset after a committed save.
    int currentSubPage() const;
    bool runSaveRoutine(int subPage);
    void resetAfterSave(int subPage);

    // The boxes' key filters (called by the window's key preview for the page's boxes).
    void previewKey(QWidget *target, qint16 &keyAscii);

    // Leaving the code box; the list, apply and search buttons.
    void TXT_CD_CLIENTE_LostFocus();
    void CmdListarClientes_Click();
    void CmdCntClienteAplicar_Click();
    void CMD_LISTA_CLIENTE_Click();

private:
    GridArray mOwnArray;

public:
    GridArray &mArrClientes;
    // The window's busy switch, told while a list or an apply runs (the window then refuses to
    // close); left unset, nothing is told.
    std::function<void(bool)> windowBusy;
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

Q_SIGNALS:
    void saveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLookup(const PartyLookup &found);
    void clearLookupBoxes();
};
