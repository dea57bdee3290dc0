#pragma once
// The pages "Contas contábeis" and "Fechamento de caixa\Centro de custo" of the parameters window:
// the widgets and their handlers over cash_accounts.h. Their saves run through the window's save
// road: the button asks the window to run it (saveRequested) and the road calls saveRoutine,
// then resetAfterSave once committed.
#include "parameters/loaded_rows.h"
#include "parameters/save_dispatcher.h"
#include "platform/ui/array_grid.h"

#include <QWidget>
#include <functional>

class DataCombo;
class EditableArrayGrid;
class FlexGrid;
class ListBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class CashAccountsPage : public QWidget {
    Q_OBJECT
public:
    explicit CashAccountsPage(QWidget *parent = nullptr);

    QLineEdit *TXT_FILIAL;
    QLabel *LBL_FILIAL;
    QLineEdit *TXT_CD_CNT;
    QPushButton *Cmd_Pesq_cnt_contab;
    QLabel *LBL_CNT_HIST;
    FlexGrid *MSHCNTPARAM;
    QPushButton *cmd_Gravar_param_contas;
    QPushButton *cmd_excluir_param_contas;
    QPushButton *CmdCopiarCtb;

    std::function<void()> saveRequested;
    // Runs "Excluir" on the window's save road (ParameterWrite::CashPairDelete).
    std::function<void(ParameterWrite)> writeRequested;
    // The item search (the plan-item search dialog); tests put their own pick here.
    std::function<void()> itemSearch;

    void reset();
    // Entering the page: the list refilled, the focus to the branch box.
    void enterPage();
    void TXT_FILIAL_LostFocus();
    void TXT_CD_CNT_LostFocus();
    // A double click on list row `row` (the line under the pointer; 0 is the header).
    void MSHCNTPARAM_DblClick(int row);
    void Cmd_Pesq_cnt_contab_Click();
    void cmd_excluir_param_contas_Click();

    bool saveRoutine();
    // What saveRoutine and deleteRoutine write (cashPairRow).
    LoadedRows savedRows() const;
    // After a committed save or delete: the boxes emptied, the list filled again.
    void resetAfterSave();
    bool deleteRoutine();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emptyBoxes();
};

class CashClosingPage : public QWidget {
    Q_OBJECT
public:
    // `array` is the grid's array when the window owns it (mArrDespesasCaixa); without one the
    // page keeps its own.
    explicit CashClosingPage(QWidget *parent = nullptr, GridArray *array = nullptr);

    ListBox *LST_GRP_ECON_FECHA;
    ListBox *LST_FILIAIS_FECH_CAIXA;
    DataCombo *CBO_CENTRO_CUSTO;
    QToolButton *CmdDescAplicar;
    EditableArrayGrid *TdbgCntCx;
    QPushButton *CMD_GRAVAR_CENTRO_CUSTO;
    QPushButton *CmdCopiarFechamento;

    // The grid's array (mArrDespesasCaixa).
    GridArray &items;
    // The last load of a branch's items failed: the grid does not show what is stored.
    bool loadFailed = false;
    // The grid holds the items of the branch selected, as its last load read them: no clearing
    // of the grid since (the window's clearing of every grid, the reset after a save).
    bool loaded = false;
    // The branch's stored rows as the last load read them, for the save to compare.
    LoadedRows loadedRows;

    std::function<void()> saveRequested;
    // The window's LimpaGrades (every grid array emptied) run by each load.
    std::function<void()> limpaGrades;
    // The combo asks for the reload of the account combos when its drop-down opens.
    std::function<void()> combosReloadRequested;

    void reset();
    void LST_GRP_ECON_FECHA_Click();
    void LST_FILIAIS_FECH_CAIXA_Click();
    void CmdDescAplicar_Click();
    void CarregaCentrosCustoFechamento();

    bool saveRoutine();
    void resetAfterSave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridArray mOwnItems;
};
