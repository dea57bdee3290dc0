#pragma once
// GLB_CONSULTA, the generic search dialog. A set-up fills the request (gPesqCriterios and the
// hand-over's arguments), hands it over and shows the dialog modally; the user chooses a field,
// types a text, a date range or a value range, searches (at most 1000 rows), sorts by a header
// click, copies, and picks one row (single pick) or collects rows and confirms them (multi pick).
//
// The dialog's state lives in a GlbConsultaState that outlives the window: the window is built
// anew at each opening and destroyed at each close, while the state (sort direction, last field,
// request) carries over to the next opening. It is discarded only after a confirmed multi pick.
#include "common/globals.h"
#include "lookup/search_rules.h"

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

class FlexGrid;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

struct GlbConsultaState {
    // The request (public members of the dialog).
    QString Campos_Grid;
    QString Tabela_Grid;
    QString Cabecalho;
    QString Campo_Filtro;
    QString Col1;
    QString Col2;
    qint16 TipoConsulta = 0;
    bool ProdutosPreVencidos = false;
    // Found by the load step from the criteria table.
    qint16 CampoFaixaValores = -1;
    bool DataUnica = false;
    // Carried over between openings.
    qint16 IndiceCampoAnterior = 0;
    qint16 OrdemGrid = 0;
    qint16 ItemListaSelecionado = 0;
    // Set by the confirm button just before the dialog closes; read and cleared by the close.
    bool confirmed = false;
};

class GLB_CONSULTA : public QDialog {
    Q_OBJECT
public:
    // The dialog instance of the run, created when there is none.
    static std::shared_ptr<GlbConsultaState> instance();
    // Whether an instance exists (none after a confirmed multi pick until the next opening).
    static bool hasInstance();
    static void discardInstance();

    // Builds the window over `state` and runs the load step.
    explicit GLB_CONSULTA(std::shared_ptr<GlbConsultaState> state, QWidget *parent = nullptr);
    ~GLB_CONSULTA() override;

    GlbConsultaState &state() { return *mState; }

    // The hand-over: the request, the row limit written back into `Campos`, the caption switches,
    // the field list, the pick mode's layout and the grid header.
    void InicializaVariaveis_Pesq(const QString &Cab_Frm, const QString &CAB_GRID, const QString &Col_Ret1,
                                  const QString &Col_Ret2, QString &Campos, const QString &Criterio, qint16 Tp_Cons,
                                  const QString &Tabelas);
    // An optional red information line at the bottom; blank text changes nothing.
    void IniciaLabelInformacao(const QString &strMensagem);

    // The search (button "&Pesquisa", Enter in the search box or the second date box).
    void CMD_PESQ_Click();
    // The point-of-sale search: the recordset, or none when the link cannot be opened (every
    // control is then disabled). A failing statement raises its error.
    std::shared_ptr<Recordset> ConsultaPostgres(const QString &TabelasPost, const QString &CamposPost,
                                                const QString &CriterioPost, const QString &OrdemPost);

    void MontaCabecalhoGrid();
    void CBO_CAMPOS_Click();
    void chkCombinar_Click();
    void cmdCopiar_Click();
    // A click on the grid: `header` for a click on a column header (which selects the whole
    // column), otherwise a click on a data cell.
    void Grid1_Click(bool header);
    void Grid1_DblClick();
    void CMD_CONFIRMA_TODOS_Click();
    void CMD_DESMARCAITEM_Click();
    void CMD_DESMARCATODOS_Click();
    void CMD_CONFIRMA_Click();
    void CMD_CANCELA_Click();
    QString BuscaOperadorCampo() const;
    void AlinhaColunasNumericas();
    void DestacaLinhasSemValor(qint16 coluna);

    // Geometry the text kept in twips (the combined value range moves them).
    int txtProcuraWidthTwips() const { return mTxtProcuraWidth; }
    int frame4LeftTwips() const { return mFrame4Left; }
    int grid1HeightTwips() const { return mGridHeight; }

    // Controls, by their names.
    QWidget *Frame1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *CBO_CAMPOS = nullptr;
    QCheckBox *CHE_INICIADO = nullptr;
    QCheckBox *chkCombinar = nullptr;
    QCheckBox *chkSomenteAtivos = nullptr;
    QCheckBox *chkSomenteProdutos = nullptr;
    QCheckBox *chkconcorrentes = nullptr;
    QCheckBox *chkListarCPFsDuplicados = nullptr;
    QWidget *Frame5 = nullptr;
    QLabel *LBL_CAMPO_PESQ = nullptr;
    QLineEdit *txt_Procura = nullptr;
    QWidget *Frame2 = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *MSK_DT1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *MSK_DT2 = nullptr;
    QWidget *Frame4 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *txtProcura2 = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *txtProcura3 = nullptr;
    QPushButton *CMD_PESQ = nullptr;
    QPushButton *cmdCopiar = nullptr;
    FlexGrid *Grid1 = nullptr;
    QFrame *FRAM_AVISO = nullptr;
    QLabel *Label3 = nullptr;
    QWidget *Frame3 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QPushButton *CMD_CONFIRMA_TODOS = nullptr;
    QPushButton *CMD_DESMARCATODOS = nullptr;
    QPushButton *CMD_CONFIRMA = nullptr;
    QPushButton *CMD_DESMARCAITEM = nullptr;
    QPushButton *CMD_CANCELA = nullptr;
    QLabel *LBL_INFO_ADICIONAIS = nullptr;
    QLabel *LBL_QT_REG = nullptr;
    QLabel *LBL_TMP = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void applyLayoutText();
    void setGridHeight(int twips);
    // The window's key rule and the key rules of its controls, for one typed key.
    void previewKey(QWidget *target, qint16 &keyAscii);
    void gridKey(qint16 &keyAscii);
    // Shows the result of a search that found rows; each step that fails is skipped.
    void showRows();
    void showNothingFound();
    void endSearch();
    void addListItem(int row);
    QString cell(int row, int col) const;
    QString serverToday() const;

    std::shared_ptr<GlbConsultaState> mState;
    QElapsedTimer mSearchClock;
    int mTxtProcuraWidth = 9225;
    int mFrame4Left = 2520;
    int mGridHeight = 5625;
    bool mUnloaded = false;
};
