#pragma once
// Page "Fornecedores" of the parameters window: sub-page "Individual" (one active supplier looked
// up by code, its two accounts, its hidden partner-code flag) and "Por tipo de fornecedor" (the
// suppliers of the ticked types in a grid or in a workbook, one account applied to every row, the
// grid saved). The page holds the controls and forwards their events; the rules live in
// supplier_accounts.h. Its saves run through the save road of the window that shows it: the
// "&Gravar" buttons only ask for it (saveRequested).
#include "parameters/supplier_accounts.h"
#include "platform/ui/array_grid.h"

#include <QTime>
#include <QWidget>
#include <functional>

class ListBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class SupplierAccountsPage : public QWidget {
    Q_OBJECT
public:
    // `ownKeyPreview`: the page previews its keys itself (standing alone); a window that shows it
    // calls previewKey from its own preview instead.
    // `array`: the grid's array when the window keeps it (it sizes and empties it); left out,
    // the page keeps its own.
    explicit SupplierAccountsPage(QWidget *parent = nullptr, bool ownKeyPreview = true, GridArray *array = nullptr);

    // The page's part of the window's reset: the supplier types listed, none ticked, "Excel"
    // unticked, boxes and labels empty, the by-type buttons disabled, the grid at its opening size.
    void limpar();
    // The page's part of LimpaGrades: every cell of the grid emptied, its size kept.
    void clearGrid();
    // The window's LimpaGrades; left unset, the page's own grid.
    std::function<void()> clearAllGrids;
    // The supplier search (single pick, active suppliers); tests put their own.
    std::function<void()> searchSupplier;
    // The workstation's clock, whose time names the workbook; tests fix it.
    std::function<QTime()> clock;

    int currentSubPage() const;
    bool runSaveRoutine(int subPage);
    void resetAfterSave(int subPage);

    void previewKey(QWidget *target, qint16 &keyAscii);

    void TXT_CD_FORN_LostFocus();
    void CMD_ListaForn_Click();
    void CMD_FornAplicar_Click();
    void cmd_pesq_forn_Click();

    // The type codes ticked in LST_TP_FORN, in list order.
    QList<qint32> tickedTypes() const;

private:
    GridArray mOwnArray;

public:
    GridArray &mArrFornecedores;
    // The window's busy switch, told while a list or an apply runs (the window then refuses to
    // close); left unset, nothing is told.
    std::function<void(bool)> windowBusy;
    bool mNovaContaFornecedor = false;

    QTabWidget *SSTab_forn;
    QLineEdit *TXT_CD_FORN;
    QPushButton *cmd_pesq_forn;
    QLabel *LBL_NOME_FORN, *LBL_NOME_FANT_FORN, *LBL_CNPJ_FORN, *LBL_INSC_EST_FORN, *LBL_END_FORN, *LBL_CID_FORN;
    QLineEdit *TXT_CONTA_CONTABIL_FORN, *TXT_CONTA_REDUZIDA_FORN;
    QCheckBox *ChkCodTerceiroArqTextoForInd;
    QPushButton *cmd_gravar_forn_cnt;
    ListBox *LST_TP_FORN;
    QCheckBox *CHK_TODOS_TP_FORN, *CHK_FornSemConta, *CHK_EXCEL;
    QLineEdit *TXT_NR_CNT_RED_FORN, *TXT_NR_CNT_FORN;
    QPushButton *CMD_FornAplicar;
    EditableArrayGrid *TDBGForn;
    QPushButton *CMD_GravaForn, *CMD_ListaForn, *CmdCopiarForn;
    QProgressBar *ProgressBar3;
    QLineEdit *TXT_TOT_FORN;

Q_SIGNALS:
    void saveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLookup(const PartyLookup &found);
    void clearLookupBoxes();
};
