#pragma once
// GLB_COMUM: the generic registration window for a simple code-and-description table of the
// suite, described by the parameter text its caller assigns (InicializaVariaveis) before the
// window loads. A child window of the main frame, driven through its public operations by the
// frame's toolbar; no window of this program opens it.
#include "components/glb_comum_rules.h"
#include "platform/core/run_time_error.h"
#include "platform/db/recordset.h"

#include <QWidget>

class FlexGrid;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class GLB_COMUM : public QWidget {
    Q_OBJECT
public:
    explicit GLB_COMUM(QWidget *parent = nullptr);
    ~GLB_COMUM() override;

    // Creates the window as a child of the main frame, assigns the parameter text, loads and
    // shows it; nothing (the window released) when the right to open it was refused.
    static GLB_COMUM *abre(const QString &parametros);

    // Raises the parameter text's errors to the caller.
    void setInicializaVariaveis(const QString &Parametros);
    // The window's load: registration, the right to open it, the clearing. False when the right
    // to open it was refused (the window then closes); a load cancelled in the error dialog
    // leaves the window as far as it got.
    bool Form_Load();

    void Acao_momento();
    void Limpar();
    void Libera_Frm();
    void Desabilita_frm();
    void Pesquisar();
    void Fechar();
    void Valida();
    void Gravar();
    void Excluir();

    // The record load of the code in MSK_CD (lost focus, double click, Space in the grid).
    void CarregaRegistro();
    // Picks the grid's current row.
    void MSHFlexGridRegistros_DblClick();
    void CMD_COPIAR_Click();

    qint16 modoAcao() const { return mModoAcao; }
    const ComumParametros &parametros() const { return mParametros; }
    bool interromperCarga() const { return mInterromperCarga; }

    QFrame *Frame1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *MSK_CD = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *TXT_DS = nullptr;
    QPushButton *CMD_COPIAR = nullptr;
    QLabel *LblStatusBcGrupo = nullptr;
    QComboBox *CboStsBanco = nullptr;
    QLabel *lblQtdNfImpressaoBoleto = nullptr;
    QLineEdit *txtQtdNfImpressaoBoleto = nullptr;
    QLabel *LBL_TP_FORN = nullptr;
    QComboBox *CBO_TP_FORN = nullptr;
    QLabel *lblSiglaEspecialidade = nullptr;
    QLineEdit *txtSiglaEspecialidade = nullptr;
    QComboBox *CBO_STS = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLabel *Label1 = nullptr;
    FlexGrid *MSHFlexGridRegistros = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CarregaGridRegistros();
    void preparaCamposExtras();
    bool codigoTexto() const { return !mParametros.mAspasCodigo.isEmpty(); }
    QString codigoDigitado() const;
    bool flagImprimirBoleto() const;
    QString nomeTela() const;
    // The columns and values a save writes after the description (update or insert).
    void colunasGravacao(bool insercao, QStringList &campos, QStringList &valores) const;
    // The failure road of a save, a delete or their error.
    void falhaOperacao(const RunTimeError &erro);

    ComumParametros mParametros;
    qint16 mModoAcao = 0;
    Recordset mRsRegistro;
    bool mInterromperCarga = false;
    bool mCarregado = false;
};
