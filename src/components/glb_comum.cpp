/*
 * Builds and drives a generic registration window for a code-and-description table, described by a
 * comma-separated parameter text. abre applies that text before Form_Load, which connects,
 * registers the form, checks the user's right to open it and calls Limpar to list the table into
 * the grid. mModoAcao holds the toolbar mode: 1 while listing, 2 for a new entry and 4 once a
 * record is loaded. Acao_momento moves between these modes, and closeEvent asks for confirmation
 * in modes 2 and 4. Leaving MSK_CD, double-clicking a row or pressing Space in the grid runs
 * CarregaRegistro, which fills the extra fields that preparaCamposExtras set up for the current
 * table.
 */
#include "components/glb_comum.h"

#include "common/connection.h"
#include "common/error_road.h"
#include "common/widgets/form_registry.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/message_boxes.h"
#include "common/permissions.h"
#include "common/settings.h"
#include "common/sql_routines.h"
#include "common/widgets/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/ui/column_fit.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/key_preview.h"
#include "platform/ui/window_activation.h"
#include "shell/mdi_menu.h"
#include "shell/toolbar_modes.h"
#include "platform/ui/text_input.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Posted when Return or Enter is pressed in the grid.
constexpr int kVirtualKeyF2 = 0x71;
// Description length used when the parameter text leaves the length blank.
constexpr int kDefaultDescriptionLength = 60;

// Twips of the design to pixels.
int px(int twips)
{
    // Fifteen twips per pixel, truncated: the window's 13065 by 9015 twips become 871 by 601
    // pixels.
    return twips / 15;
}

template <typename W>
W *placed(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    // A width or height of zero keeps the widget's own size hint, which the labels rely on.
    widget->setGeometry(px(left), px(top), width > 0 ? px(width) : widget->sizeHint().width(),
                        height > 0 ? px(height) : widget->sizeHint().height());
    return widget;
}

void moveLeft(QWidget *widget, int left)
{
    widget->move(px(left), widget->y());
}

void refill(QComboBox *combo, const QStringList &entries)
{
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(0);
}

QStringList tiposFornecedor()
{
    return {QStringLiteral("0 - Mercadorias"), QStringLiteral("1 - Serviços"), QStringLiteral("2 - Energia"),
            QStringLiteral("3 - Gas"),         QStringLiteral("4 - Telefone"), QStringLiteral("5 - Outros"),
            QStringLiteral("6 - Água"),        QStringLiteral("9 - Não Definido")};
}

QStringList simNao()
{
    return {QStringLiteral("0 - Não"), QStringLiteral("1 - Sim")};
}

// The list entry of a stored position; NULL or a position the list lacks shows its first entry.
void chooseStored(QComboBox *combo, const QVariant &value)
{
    const int index = value.isNull() ? 0 : value.toInt();
    // A stored 3 in a two-entry list falls back to entry 0, as does NULL.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

QString textOf(const QVariant &value)
{
    // NULL becomes an empty text, so a missing value clears the field.
    return value.isNull() ? QString() : value.toString();
}

} // namespace

GLB_COMUM::GLB_COMUM(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GLB_COMUM"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Fixed size, so the twip layout below holds.
    setFixedSize(px(13065), px(9015));

    Frame1 = placed(new QFrame(this), "Frame1", 0, 0, 13035, 1095);
    Label3 = placed(new QLabel(QStringLiteral("Código"), Frame1), "Label3", 30, 0, 0, 0);
    MSK_CD = placed(new QLineEdit(Frame1), "MSK_CD", 30, 210, 885, 285);
    Label2 = placed(new QLabel(QStringLiteral("Descrição"), Frame1), "Label2", 30, 525, 0, 0);
    TXT_DS = placed(new QLineEdit(Frame1), "TXT_DS", 0, 735, 11895, 285);
    CMD_COPIAR = placed(new QPushButton(QStringLiteral("&Copiar"), Frame1), "CMD_COPIAR", 11940, 660, 1005, 345);
    LblStatusBcGrupo = placed(new QLabel(QStringLiteral("Status"), Frame1), "LblStatusBcGrupo", 960, 0, 3000, 210);
    CboStsBanco = placed(new QComboBox(Frame1), "CboStsBanco", 960, 210, 3945, 315);
    lblQtdNfImpressaoBoleto = placed(new QLabel(QStringLiteral("Qtd de notas fiscais na imp. do boleto"), Frame1),
                                     "lblQtdNfImpressaoBoleto", 4920, 0, 3500, 210);
    txtQtdNfImpressaoBoleto = placed(new QLineEdit(Frame1), "txtQtdNfImpressaoBoleto", 4920, 210, 2715, 285);
    LBL_TP_FORN = placed(new QLabel(QStringLiteral("Classificação de fornecedor no Sintegra"), Frame1), "LBL_TP_FORN",
                         5200, 30, 4815, 180);
    CBO_TP_FORN = placed(new QComboBox(Frame1), "CBO_TP_FORN", 5200, 210, 4815, 315);
    lblSiglaEspecialidade = placed(new QLabel(QStringLiteral("Sigla especialidade"), Frame1), "lblSiglaEspecialidade",
                                   10200, 10, 2715, 200);
    txtSiglaEspecialidade = placed(new QLineEdit(Frame1), "txtSiglaEspecialidade", 10200, 210, 2715, 285);
    CBO_STS = placed(new QComboBox(this), "CBO_STS", 10200, 400, 2715, 315);
    Frame2 = placed(new QGroupBox(this), "Frame2", 0, 1020, 13035, 7965);
    Label1 = placed(new QLabel(QStringLiteral("Titulo da Grid"), Frame2), "Label1", 45, 135, 12855, 315);
    MSHFlexGridRegistros = placed(new FlexGrid(Frame2), "MSHFlexGridRegistros", 45, 450, 12855, 7395);

    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameShape(QFrame::Box);
    QFont titleFont = Label1->font();
    titleFont.setPointSizeF(9.75);
    Label1->setFont(titleFont);
    // Lists that Limpar and preparaCamposExtras refill for each table; these are only the initial
    // entries.
    CboStsBanco->addItems({QStringLiteral("0 - Ativo"), QStringLiteral("1 - Inativo")});
    CBO_TP_FORN->addItems(tiposFornecedor());
    CBO_STS->addItems(tiposFornecedor());
    // The design's mask of six digit places; a text code takes its own mask once the parameters
    // are known.
    MSK_CD->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,6}")), MSK_CD));
    MSK_CD->setMaxLength(6);
    MSHFlexGridRegistros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The extra fields start hidden, and preparaCamposExtras shows only those that the current
    // table uses.
    for (QWidget *hidden : std::initializer_list<QWidget *>{LblStatusBcGrupo, CboStsBanco, lblQtdNfImpressaoBoleto,
                                                             txtQtdNfImpressaoBoleto, LBL_TP_FORN, CBO_TP_FORN,
                                                             lblSiglaEspecialidade, txtSiglaEspecialidade, CBO_STS})
        hidden->setVisible(false);

    // Every key passes the window first: Esc stops a listing, letters take the window's case,
    // Enter moves on, an apostrophe is dropped.
    new KeyPreview(this, [this](QWidget *, qint16 &key) {
        // Esc raises the flag that CarregaGridRegistros checks after each row it adds.
        if (key == 27)
            mInterromperCarga = true;
        // The case mode follows the mManterCaixa parameter.
        TrataTeclaPressionada(key, mParametros.mManterCaixa ? 2 : 0);
        BloqueiaApostrofo(key);
    });
    // These filters route focus changes and grid keys through eventFilter.
    MSK_CD->installEventFilter(this);
    TXT_DS->installEventFilter(this);
    selectTextOnEntry(MSK_CD);
    selectTextOnEntry(TXT_DS);
    MSHFlexGridRegistros->installEventFilter(this);
    connect(MSHFlexGridRegistros, &QAbstractItemView::doubleClicked, this, [this] { MSHFlexGridRegistros_DblClick(); });
    connect(CMD_COPIAR, &QPushButton::clicked, this, [this] { CMD_COPIAR_Click(); });
    // Each activation shows the window's mode on the frame's toolbar.
    onWindowActivation(this, [this] {
        // Before Form_Load has run, an activation leaves the toolbar as it is.
        if (mCarregado)
            HabilitaBarraFerramentas(mModoAcao);
    });
}

GLB_COMUM::~GLB_COMUM() = default;

GLB_COMUM *GLB_COMUM::abre(const QString &parametros)
{
    // Created without a parent; until addChildWindow takes it, only this function owns it.
    auto *window = new GLB_COMUM;
    try {
        window->setInicializaVariaveis(parametros);
    } catch (...) {
        // A parameter text that fails to parse must not leave a window behind, since no sub-window
        // owns it yet.
        delete window;
        throw;
    }
    // The window is parented to the frame before the load, so Fechar inside Form_Load can close
    // its sub-window.
    QMdiSubWindow *sub = MDI_MENU::instance().addChildWindow(window);
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Form_Load may close and destroy the window; the guard detects that so a dangling pointer is
    // never shown or returned.
    QPointer<GLB_COMUM> guard(window);
    if (!window->Form_Load() || !guard)
        return nullptr;
    sub->adjustSize();
    sub->show();
    sub->mdiArea()->setActiveSubWindow(sub);
    return window;
}

void GLB_COMUM::setInicializaVariaveis(const QString &Parametros)
{
    aplicaParametrosComum(Parametros, mParametros);
    if (codigoTexto()) {
        // A text code drops the six-digit validator and uses the input mask built from the mask
        // parameter; numeric codes keep the validator.
        MSK_CD->setValidator(nullptr);
        MSK_CD->setMaxLength(32767);
        MSK_CD->setInputMask(mascaraEntradaTexto(mParametros.mMascaraCodigo));
    }
}

QString GLB_COMUM::nomeTela() const
{
    return nomeRegistroFormulario(objectName(), mParametros.mTabela);
}

bool GLB_COMUM::Form_Load()
{
    // Set first, so the activation handler and the lost-focus record load react only after the
    // load has begun.
    mCarregado = true;
    setProperty("Tag", mParametros.mTabela);
    setWindowTitle(mParametros.mTitulo);
    Label1->setText(mParametros.mTitulo);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->move(0, 0);
    else
        move(0, 0);
    // Each step's error goes to the error dialog (cancel or repeat); a cancel ends the loading
    // where it stands and the window is shown as far as it got.
    ErrorRoadOptions options;
    options.nomeTela = nomeTela();
    // Done is the only outcome that continues; a cancel in the error dialog returns true and keeps
    // the partly loaded window.
    auto step = [&](const std::function<void()> &body) {
        return runWithErrorRoad(body, options) == ErrorRoadOutcome::Done;
    };
    if (!step([] {
            if (gConexao)
                ConectaBanco(*gConexao);
        }))
        return true;
    if (!step([this] { RegistraFormulario(this, mParametros.mTabela, false); }))
        return true;
    bool permitido = false;
    // Checked against the table-specific form name, so each table has its own permission.
    if (!step([&] { permitido = VerificaPermissaoUsuario(gCdUsuario, AcaoPermissao::Abrir, nomeTela()); }))
        return true;
    if (!permitido) {
        // A refused right closes the window, and abre then returns nullptr.
        Fechar();
        return false;
    }
    if (!step([this] { Limpar(); }))
        return true;
    // Starts with an empty recordset; CarregaRegistro opens and closes it for each load.
    mRsRegistro = Recordset();
    return true;
}

// ---- toolbar operations ----------------------------------------------------------------------------

void GLB_COMUM::Acao_momento()
{
    // Mode 1 goes to 2 and opens the form for entry, 2 and 4 validate, and any other mode returns
    // to 1; the toolbar then shows the resulting mode.
    switch (mModoAcao) {
    case 1:
        mModoAcao = 2;
        Libera_Frm();
        // The code field takes the focus only when the code is text; otherwise the focus goes to
        // the description.
        SetaFoco(codigoTexto() ? static_cast<QWidget *>(MSK_CD) : TXT_DS);
        break;
    case 2:
    case 4:
        Valida();
        break;
    default:
        mModoAcao = 1;
        break;
    }
    HabilitaBarraFerramentas(mModoAcao);
}

void GLB_COMUM::Libera_Frm()
{
    Frame1->setEnabled(true);
    MSHFlexGridRegistros->setEnabled(true);
}

void GLB_COMUM::Desabilita_frm()
{
    // Only the upper frame is disabled; the grid stays usable for picking a row.
    Frame1->setEnabled(false);
}

void GLB_COMUM::Fechar()
{
    // Inside the frame the sub-window is closed, so its WA_DeleteOnClose also releases this
    // widget.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->close();
        return;
    }
    close();
}

void GLB_COMUM::Pesquisar()
{
    MsgInformacao(msgPesquisaComum(mParametros.mTitulo));
    SetaFoco(MSHFlexGridRegistros);
}

bool GLB_COMUM::flagImprimirBoleto() const
{
    // Passed as the branch argument, with 0 as its value.
    qint32 filial = 0;
    // Any nonzero numeric value of the company-level parameter turns the flag on; a non-numeric
    // text reads as 0.
    return valorNumerico(BuscaParametro(QStringLiteral("GLB_COMUM"), QStringLiteral("FLAG_IMPRIMIR_NF_BOLETO"),
                                        NivelEmpresa, filial))
           != 0;
}

void GLB_COMUM::Limpar()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->move(0, 0);
    else
        move(0, 0);
    if (gConexao)
        ConectaBanco(*gConexao);
    TXT_DS->clear();
    mModoAcao = 1;
    HabilitaBarraFerramentas(1);
    const QString tamanho = mParametros.mTamanhoDescricao.trimmed();
    // An empty length parameter gives 60; a text of "40" limits the description to 40 characters.
    TXT_DS->setMaxLength(tamanho.isEmpty() ? kDefaultDescriptionLength : int(valorNumerico(tamanho)));
    // The grid is reloaded before the code is reset, so each clearing shows the table's current
    // rows.
    CarregaGridRegistros();
    MSK_CD->setText(QStringLiteral("0000"));
    refill(CboStsBanco, {QStringLiteral("0 - Ativo"), QStringLiteral("1 - Inativo")});
    // Cleared again here so an Esc pressed during the listing does not affect the next one.
    mInterromperCarga = false;
    preparaCamposExtras();
    if (codigoTexto())
        MSK_CD->setEnabled(true);
    // Last step: the form stays locked in mode 1 until Acao_momento or a record load calls
    // Libera_Frm.
    Desabilita_frm();
}

void GLB_COMUM::preparaCamposExtras()
{
    const QString &tabela = mParametros.mTabela;
    // Without extra fields every extra widget is hidden and emptied, so no value from an earlier
    // table is kept.
    if (!mParametros.mCamposExtras) {
        lblSiglaEspecialidade->setVisible(false);
        txtSiglaEspecialidade->setVisible(false);
        txtSiglaEspecialidade->clear();
        lblQtdNfImpressaoBoleto->setVisible(false);
        txtQtdNfImpressaoBoleto->setVisible(false);
        txtQtdNfImpressaoBoleto->clear();
        LBL_TP_FORN->setVisible(false);
        CBO_TP_FORN->setVisible(false);
        CBO_TP_FORN->setCurrentIndex(0);
        LblStatusBcGrupo->setVisible(false);
        CboStsBanco->setVisible(false);
        CboStsBanco->setCurrentIndex(0);
        return;
    }
    if (tabela == ComumTabela::tpForn()) {
        LBL_TP_FORN->setText(QStringLiteral("Classificação de fornecedor no Sintegra"));
        // This list runs to 9, longer than the one the constructor used.
        refill(CBO_TP_FORN, {QStringLiteral("0 - Mercadorias"), QStringLiteral("1 - Serviços"),
                             QStringLiteral("2 - Energia"), QStringLiteral("3 - Gas"), QStringLiteral("4 - Telefone"),
                             QStringLiteral("5 - Outros"), QStringLiteral("6 - Água"),
                             QStringLiteral("7 - Não Definido"), QStringLiteral("8 - Não Definido"),
                             QStringLiteral("9 - Não Definido")});
        LBL_TP_FORN->setVisible(true);
        CBO_TP_FORN->setVisible(true);
    } else if (tabela == ComumTabela::banco()) {
        LblStatusBcGrupo->setVisible(true);
        CboStsBanco->setVisible(true);
        // The boleto quantity shows only when the company parameter is set; CarregaRegistro reads
        // that visibility to decide whether to fill it.
        if (flagImprimirBoleto()) {
            lblQtdNfImpressaoBoleto->setVisible(true);
            txtQtdNfImpressaoBoleto->setVisible(true);
        }
    } else if (tabela == ComumTabela::grupoEconomico()) {
        LblStatusBcGrupo->setVisible(true);
        CboStsBanco->setVisible(true);
    } else if (tabela == ComumTabela::papel()) {
        LBL_TP_FORN->setText(QStringLiteral("Tipo do papel"));
        refill(CBO_TP_FORN, {QStringLiteral("0 - Normal"), QStringLiteral("1 - Papel especial (necessário permissão)")});
        LBL_TP_FORN->setVisible(true);
        CBO_TP_FORN->setVisible(true);
    } else if (tabela == ComumTabela::regiaoFiscal()) {
        LBL_TP_FORN->setText(QStringLiteral("Regime Tributário"));
        refill(CBO_TP_FORN, {QStringLiteral("<< Não definido >>"), QStringLiteral("1 - Simples Nacional"),
                             QStringLiteral("2 - Simples Nacional - Excesso"), QStringLiteral("3 - Lucro Presumido"),
                             QStringLiteral("4 - Lucro Real")});
        // The fiscal-region table reuses the supplier, status and sigla widgets under new captions
        // and positions, and adds CBO_STS as a second yes/no list.
        moveLeft(LBL_TP_FORN, 960);
        moveLeft(CBO_TP_FORN, 960);
        refill(CboStsBanco, simNao());
        LblStatusBcGrupo->setText(QStringLiteral("Compõe frete na base ICMS?"));
        moveLeft(CboStsBanco, 6000);
        moveLeft(LblStatusBcGrupo, 6000);
        lblSiglaEspecialidade->setText(QStringLiteral("Gera imposto retido?"));
        moveLeft(lblSiglaEspecialidade, 10200);
        refill(CBO_STS, simNao());
        // CBO_STS lives on the window, not in Frame1, so it is placed directly.
        CBO_STS->move(px(10200), px(210));
        for (QWidget *shown : std::initializer_list<QWidget *>{LBL_TP_FORN, CBO_TP_FORN, CboStsBanco, LblStatusBcGrupo,
                                                                lblSiglaEspecialidade, CBO_STS})
            shown->setVisible(true);
    } else if (tabela == ComumTabela::especialidades()) {
        // Specialties use only the sigla field, moved to the left column.
        txtSiglaEspecialidade->clear();
        moveLeft(lblSiglaEspecialidade, 960);
        moveLeft(txtSiglaEspecialidade, 960);
        lblSiglaEspecialidade->setVisible(true);
        txtSiglaEspecialidade->setVisible(true);
    }
}

void GLB_COMUM::CarregaGridRegistros()
{
    FlexGridModel &grid = *MSHFlexGridRegistros->grid();
    // The grid is cleared before its columns are rebuilt from the headers.
    LimpaGrid(grid, 0);
    const QString sql = sqlListagem(mParametros, gCdEmp);
    // The listing's SQL is also kept in the global gSQL.
    gSQL = sql;
    const QStringList headers = cabecalhosListagem(mParametros);
    grid.setCols(int(headers.size()));
    for (int c = 0; c < headers.size(); ++c) {
        grid.setTextMatrix(0, c, headers.at(c));
        // The blanks after a caption widen its column, as the design sizes them: the caption is
        // measured in the grid's font.
        grid.setColWidth(c, FlexGrid::pixelsToTwips(headerSectionWidth(MSHFlexGridRegistros->font(), headers.at(c))));
        // Column 0, the code, keeps the grid's default alignment; the other columns align left.
        if (c > 0)
            grid.setColAlignment(c, FlexGridModel::ColumnAlignment::Left);
    }
    mInterromperCarga = false;
    // Clears the stop flag on every exit, including when opening the recordset throws.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{mInterromperCarga};
    Recordset rs = gConexao->openRecordset(sql);
    if (rs.recordCount() > 0) {
        // A full-size counter: any number of rows is listed.
        const qint64 total = rs.recordCount();
        // Room for every row plus two spare rows, so adding rows does not grow the grid row by
        // row.
        grid.reserve(int(total) + 2);
        rs.moveFirst();
        // Ends at the count, at end of file, or after the row in which the Esc flag was found set.
        for (qint64 n = 1; n <= total && !rs.eof(); ++n) {
            grid.addRow(celulasListagem(rs, mParametros));
            rs.moveNext();
            if (mInterromperCarga)
                break;
        }
        // Row 1 is removed once the rows are in, then the rows are coloured from row 1 on.
        grid.removeItem(1);
        ColoreLinhasGrid(grid, 0, 1, true);
    }
    grid.refresh();
    rs.close();
}

// ---- record load --------------------------------------------------------------------------------------

QString GLB_COMUM::codigoDigitado() const
{
    // The code is taken without surrounding blanks, as typed or as the mask left it.
    return MSK_CD->text().trimmed();
}

void GLB_COMUM::CarregaRegistro()
{
    QString codigo = codigoDigitado();
    // Text codes are compared in upper case; numeric codes are normalised through the mask, so "7"
    // with mask "####" becomes "0007".
    if (codigoTexto())
        codigo = codigo.toUpper();
    else
        codigo = codigoFormatado(codigo, mParametros);
    MSK_CD->setText(codigo);

    // The code and the description come first, so value(0) and value(1) below read them by
    // position.
    QStringList campos{mParametros.mCampoCodigo, mParametros.mCampoDescricao};
    if (mParametros.mCamposExtras)
        campos << colunasExtras(mParametros.mTabela);
    // The company's own row: the code picked from this company's list is read in this company.
    const QString criterio = condicaoEmpresa(mParametros, gCdEmp) + condicaoCodigo(mParametros, codigo);
    const bool achou = AbreRecordset(mRsRegistro, mParametros.mTabela, campos.join(QStringLiteral(", ")), criterio,
                                     QString(), false, false, QString(), false);
    // When nothing is found the fields and the mode stay as they were, apart from the normalised
    // code.
    if (achou) {
        MSK_CD->setText(codigoFormatado(mRsRegistro.value(0), mParametros));
        TXT_DS->setText(textOf(mRsRegistro.value(1)));
        if (mParametros.mCamposExtras) {
            const QString &tabela = mParametros.mTabela;
            if (tabela == ComumTabela::tpForn()) {
                chooseStored(CBO_TP_FORN, mRsRegistro.value(QStringLiteral("TP_FORN")));
            } else if (tabela == ComumTabela::banco()) {
                chooseStored(CboStsBanco, mRsRegistro.value(QStringLiteral("STS_BANCO")));
                if (!txtQtdNfImpressaoBoleto->isHidden())
                    txtQtdNfImpressaoBoleto->setText(textOf(mRsRegistro.value(QStringLiteral("QTD_NF_IMPRESSAO_BOLETO"))));
            } else if (tabela == ComumTabela::grupoEconomico()) {
                chooseStored(CboStsBanco, mRsRegistro.value(QStringLiteral("STS_GRP_ECON")));
            } else if (tabela == ComumTabela::papel()) {
                chooseStored(CBO_TP_FORN, mRsRegistro.value(QStringLiteral("TP_PAPEL")));
            } else if (tabela == ComumTabela::regiaoFiscal()) {
                chooseStored(CBO_TP_FORN, mRsRegistro.value(QStringLiteral("TIPO_REGIME_EMPRESA")));
                chooseStored(CboStsBanco, mRsRegistro.value(QStringLiteral("FLAG_FRETE_BASE_ICMS")));
                chooseStored(CBO_STS, mRsRegistro.value(QStringLiteral("FLAG_GERAR_IMPOSTO_RETIDO")));
            } else if (tabela == ComumTabela::especialidades()) {
                txtSiglaEspecialidade->setText(textOf(mRsRegistro.value(QStringLiteral("SIGLA"))));
            }
        }
        Libera_Frm();
        // A loaded record puts the window in mode 4, which Acao_momento validates and closeEvent
        // protects.
        mModoAcao = 4;
        HabilitaBarraFerramentas(4);
    }
    // The recordset is closed whether or not a row was found.
    if (mRsRegistro.isOpen())
        mRsRegistro.close();
}

void GLB_COMUM::MSHFlexGridRegistros_DblClick()
{
    const FlexGridModel &grid = *MSHFlexGridRegistros->grid();
    // Column 0 of the current row holds the formatted code, which CarregaRegistro then normalises
    // again.
    MSK_CD->setText(grid.textMatrix(grid.row(), 0));
    CarregaRegistro();
}

void GLB_COMUM::CMD_COPIAR_Click()
{
    // Every grid row, the header row included, goes to the clipboard.
    const QString text = textoCopiaComum(*MSHFlexGridRegistros->grid());
    if (QClipboard *clipboard = QApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    MsgInformacao(msgDadosCopiadosComum());
}

// ---- events -------------------------------------------------------------------------------------------

bool GLB_COMUM::eventFilter(QObject *watched, QEvent *event)
{
    try {
        if (gotFocusFromControl(event) && (watched == MSK_CD || watched == TXT_DS)) {
            SelecionaTexto(static_cast<QWidget *>(watched));
        } else if (lostFocusToControl(event) && watched == MSK_CD && mCarregado) {
            CarregaRegistro();
        } else if (event->type() == QEvent::KeyPress && watched == MSHFlexGridRegistros) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                // Pending events run before the key acts on the grid's current row.
                QCoreApplication::processEvents();
                if (key == Qt::Key_Space)
                    MSHFlexGridRegistros_DblClick();
                else
                    postVirtualKey(kVirtualKeyF2, true);
                return true;
            }
        }
    } catch (const RunTimeError &error) {
        // An error from a focus change or a key is handed to TrataErro, and the event still
        // reaches the base handler.
        bool conexao = false;
        TrataErro(error, true, false, false, conexao, false, nomeTela());
    }
    return QWidget::eventFilter(watched, event);
}

void GLB_COMUM::closeEvent(QCloseEvent *event)
{
    // Modes 2 and 4 may hold unsaved input, so any answer other than Yes keeps the window open.
    if (mModoAcao == 2 || mModoAcao == 4) {
        if (MsgPergunta(msgSairSemSalvar()) != vbYes) {
            event->ignore();
            return;
        }
    } else {
        QCoreApplication::processEvents();
    }
    // A closing window leaves the toolbar in mode 0.
    mModoAcao = 0;
    HabilitaBarraFerramentas(0);
    event->accept();
}
