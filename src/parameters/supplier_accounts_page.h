#pragma once
// Page "Fornecedores" of the parameters window: sub-page "Individual" (one active supplier looked
// up by code, its two accounts, its hidden partner-code flag) and "Por tipo de fornecedor" (the
// suppliers of the ticked types in a grid or in a workbook, one account applied to every row, the
// grid saved). The page holds the controls and forwards their events; the rules live in
// supplier_accounts.h.
#include "parameters/party_page_parts.h"
#include "parameters/supplier_accounts.h"

#include <QTime>
#include <functional>

class ListBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class SupplierAccountsPage : public PartyAccountsPage {
    Q_OBJECT
public:
    // `ownKeyPreview`: the page previews its keys itself (standing alone). `array`: the window's
    // array for the grid, or none (see PartyAccountsPage).
    explicit SupplierAccountsPage(QWidget *parent = nullptr, bool ownKeyPreview = true, GridArray *array = nullptr);

    // The supplier types listed, none ticked, "Excel" unticked, boxes and labels empty.
    void limpar() override;
    void clearGrid() override;
    // The supplier search (single pick, active suppliers); tests put their own.
    std::function<void()> searchSupplier;
    // The workstation's clock, whose time names the workbook; tests fix it.
    std::function<QTime()> clock;

    int currentSubPage() const override;
    bool runSaveRoutine(int subPage) override;
    void resetAfterSave(int subPage) override;
    void previewKey(QWidget *target, qint16 &keyAscii) override;

    void TXT_CD_FORN_LostFocus();
    void CMD_ListaForn_Click();
    void CMD_FornAplicar_Click();
    void cmd_pesq_forn_Click();

    // The type codes ticked in LST_TP_FORN, in list order.
    QList<qint32> tickedTypes() const;

    GridArray &mArrFornecedores;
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

protected:
    LoadedRows individualRows() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLookup(const PartyLookup &found);
    void clearLookupBoxes();
};
