/*
 * Runs a search dialog that lets the user pick a field from the criteria table `gPesqCriterios`,
 * enter a text, a date range or a value range, and list the matching records in `Grid1`. The
 * constructor builds the controls and runs `Form_Load`, which reads the criteria;
 * `InicializaVariaveis_Pesq` must follow before the dialog is shown, since it fills the field
 * list, the grid caption and the table, column and filter strings. `CMD_PESQ_Click` passes the
 * entry to `SearchRules::buildSearchCondition`, then opens `gRecordset` either on the
 * point-of-sale PostgreSQL connection or through `AbreRecordset`, and fills the grid. With query
 * type 0 a double-clicked row goes back in `gPesqRetorno1` to `gPesqRetorno5`; with type 1 rows
 * are gathered in `ListView1` and `CMD_CONFIRMA_Click` writes them to `gPesqSelecionados`. The
 * search state lives in a `GlbConsultaState` that the dialog shares with a single program-wide
 * slot.
 */
#include "lookup/glb_consulta.h"

#include "common/date_literals.h"
#include "common/error_road.h"
#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "common/pos_link.h"
#include "common/sql_routines.h"
#include "common/widgets/text_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"
#include "platform/text/win1252.h"
#include "platform/ui/column_fit.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/key_preview.h"
#include "shell/toolbar_modes.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window_activation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A number box of the search left empty reads 0.
void numberBoxLeft(QLineEdit *box)
{
    // Text made only of spaces also counts as empty, so "  " becomes "0".
    if (Vb::trim(box->text()).isEmpty())
        box->setText(QStringLiteral("0"));
}

// One slot for the whole program. `instance()` fills it on demand, `discardInstance()` empties it,
// and each dialog keeps its own `shared_ptr`, so the state outlives a reset of this slot while
// that dialog lives.
std::shared_ptr<GlbConsultaState> &currentInstance()
{
    static std::shared_ptr<GlbConsultaState> state;
    return state;
}

// Integer division truncates, so `twips(2355)` gives 157 and any value below 15 gives 0.
constexpr int twips(int value)
{
    return value / 15;
}

QString pickButtonStyle()
{
    return QStringLiteral("QPushButton { background-color: rgb(212, 208, 200); font: bold 8.25pt \"MS Sans Serif\"; }");
}

QString searchButtonStyle()
{
    return QStringLiteral("QPushButton { background-color: rgb(255, 255, 192); font: bold 8.25pt \"MS Sans Serif\"; }");
}

// Runs one step of showing a search's result; a step that fails is passed over.
template <typename Step>
void skipOnFailure(Step step)
{
    // Only `RunTimeError` is swallowed; any other exception still leaves the step and its caller.
    try {
        step();
    } catch (const RunTimeError &) {
    }
}

qint16 upperKey(qint16 keyAscii)
{
    // Only the low byte of the key is looked up, so 97 ('a') maps to 'a' and its upper case 'A'
    // gives back 65.
    const QChar c = Win1252::charOf(keyAscii & 0xFF);
    const QChar upper = c.toUpper();
    if (upper == c)
        return keyAscii;
    // A result of '?' keeps the original key, so a character whose upper case `codeOf` reports as
    // '?' stays as typed.
    const int code = Win1252::codeOf(upper);
    return code == '?' ? keyAscii : qint16(code);
}

} // namespace

// ---- instance --------------------------------------------------------------------------------

std::shared_ptr<GlbConsultaState> GLB_CONSULTA::instance()
{
    // Lazy creation: the first caller after a `discardInstance()` gets a fresh, default-built
    // state.
    if (!currentInstance())
        currentInstance() = std::make_shared<GlbConsultaState>();
    return currentInstance();
}

bool GLB_CONSULTA::hasInstance()
{
    return currentInstance() != nullptr;
}

void GLB_CONSULTA::discardInstance()
{
    currentInstance().reset();
}

GLB_CONSULTA::GLB_CONSULTA(std::shared_ptr<GlbConsultaState> state, QWidget *parent)
    : QDialog(parent), mState(std::move(state))
{
    setObjectName(QStringLiteral("GLB_CONSULTA"));
    setWindowTitle(QStringLiteral("Consulta"));
    // A fixed-size dialog with only a title and a close button; the close button goes through
    // `done()` and so through `Form_Unload`.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog is not deleted on close, so its owner can still read it after `exec()` returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    new KeyPreview(this, [this](QWidget *target, qint16 &keyAscii) { previewKey(target, keyAscii); });
    // Its showing, and the focus back from another window of the program (not a message box).
    onWindowActivation(this, [this] { Form_Activate(); });
    // `Form_Load` comes last because it toggles `Label2`, `MSK_DT2`, `Label9` and `CHE_INICIADO`,
    // which only exist once `buildControls` has run.
    Form_Load();
}

GLB_CONSULTA::~GLB_CONSULTA() = default;

void GLB_CONSULTA::buildControls()
{
    // Small factories that give each control the object name used to find it elsewhere; buttons
    // are also kept from auto-default, so Enter never presses them.
    auto label = [](QWidget *parent, const char *name, const QString &text) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto check = [](QWidget *parent, const char *name, const QString &text) {
        auto *c = new QCheckBox(text, parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto edit = [](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto button = [](QWidget *parent, const char *name, const QString &text, const QString &style) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        b->setStyleSheet(style);
        b->setAutoDefault(false);
        return b;
    };
    auto panel = [](QWidget *parent, const char *name) {
        auto *w = new QWidget(parent);
        w->setObjectName(QLatin1String(name));
        return w;
    };
    const QString courier = QStringLiteral("font: bold 9.75pt \"Courier New\";");

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *options = new QHBoxLayout;
    chkListarCPFsDuplicados = check(this, "chkListarCPFsDuplicados", QStringLiteral("Listar CPF's duplicados"));
    chkconcorrentes = check(this, "chkconcorrentes", QStringLiteral("Mostrar somente concorrentes ativos"));
    options->addStretch();
    options->addWidget(chkListarCPFsDuplicados);
    options->addWidget(chkconcorrentes);
    outer->addLayout(options);

    Frame1 = panel(this, "Frame1");
    outer->addWidget(Frame1);
    auto *main = new QVBoxLayout(Frame1);
    main->setContentsMargins(6, 0, 6, 0);

    Label4 = label(Frame1, "Label4", QStringLiteral("A pesquisa retornará apenas os 1000 primeiros registros."));
    Label4->setStyleSheet(courier);
    main->addWidget(Label4);

    auto *top = new QHBoxLayout;
    main->addLayout(top);
    auto *fieldColumn = new QVBoxLayout;
    Label1 = label(Frame1, "Label1", QStringLiteral("Pesquisar/Ordenar por:"));
    CBO_CAMPOS = new QComboBox(Frame1);
    CBO_CAMPOS->setObjectName(QStringLiteral("CBO_CAMPOS"));
    // The width is given in twips; 2355 twips come to 157 pixels.
    CBO_CAMPOS->setFixedWidth(twips(2355));
    fieldColumn->addWidget(Label1);
    fieldColumn->addWidget(CBO_CAMPOS);
    top->addLayout(fieldColumn);

    auto *entry = new QVBoxLayout;
    top->addLayout(entry, 1);
    auto *boxes = new QHBoxLayout;
    entry->addLayout(boxes);
    CHE_INICIADO = check(Frame1, "CHE_INICIADO", QStringLiteral("Iniciando com"));
    CHE_INICIADO->setChecked(true);
    chkCombinar = check(Frame1, "chkCombinar", QStringLiteral("Combinar com intervalo de valores"));
    chkCombinar->setVisible(false);
    chkSomenteAtivos = check(Frame1, "chkSomenteAtivos", QStringLiteral("Mostrar somente conveniados ativos"));
    chkSomenteProdutos = check(Frame1, "chkSomenteProdutos", QStringLiteral("Somente produtos kit"));
    for (QCheckBox *c : {CHE_INICIADO, chkCombinar, chkSomenteAtivos, chkSomenteProdutos})
        boxes->addWidget(c);
    boxes->addStretch();

    auto *panels = new QHBoxLayout;
    entry->addLayout(panels);
    Frame5 = panel(Frame1, "Frame5");
    auto *textLayout = new QVBoxLayout(Frame5);
    textLayout->setContentsMargins(0, 0, 0, 0);
    LBL_CAMPO_PESQ = label(Frame5, "LBL_CAMPO_PESQ", QString());
    txt_Procura = edit(Frame5, "txt_Procura");
    // `mTxtProcuraWidth` holds the box width in twips; `chkCombinar_Click` changes it and sets the
    // width again from it.
    txt_Procura->setFixedWidth(twips(mTxtProcuraWidth));
    textLayout->addWidget(LBL_CAMPO_PESQ);
    textLayout->addWidget(txt_Procura);
    panels->addWidget(Frame5);

    Frame2 = panel(Frame1, "Frame2");
    auto *dates = new QGridLayout(Frame2);
    dates->setContentsMargins(0, 0, 0, 0);
    Label9 = label(Frame2, "Label9", QStringLiteral("Data Inicial"));
    Label2 = label(Frame2, "Label2", QStringLiteral("Data Final"));
    MSK_DT1 = edit(Frame2, "MSK_DT1");
    MSK_DT2 = edit(Frame2, "MSK_DT2");
    for (QLineEdit *box : {MSK_DT1, MSK_DT2}) {
        // The date mask of the export window's date boxes.
        box->setInputMask(QStringLiteral("99/99/9999;_"));
        box->setToolTip(QStringLiteral("Informe a data de emissão do título"));
        box->setFixedWidth(twips(1185));
    }
    dates->addWidget(Label9, 0, 0);
    dates->addWidget(Label2, 0, 1);
    dates->addWidget(MSK_DT1, 1, 0);
    dates->addWidget(MSK_DT2, 1, 1);
    panels->addWidget(Frame2);

    Frame4 = panel(Frame1, "Frame4");
    auto *values = new QGridLayout(Frame4);
    values->setContentsMargins(0, 0, 0, 0);
    Label6 = label(Frame4, "Label6", QStringLiteral("Vlr. Inicial"));
    Label7 = label(Frame4, "Label7", QStringLiteral("Vlr. Final"));
    txtProcura2 = edit(Frame4, "txtProcura2");
    txtProcura3 = edit(Frame4, "txtProcura3");
    txtProcura2->setFixedWidth(twips(975));
    txtProcura3->setFixedWidth(twips(855));
    for (QLineEdit *box : {txtProcura2, txtProcura3})
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    values->addWidget(Label6, 0, 0);
    values->addWidget(Label7, 0, 1);
    values->addWidget(txtProcura2, 1, 0);
    values->addWidget(txtProcura3, 1, 1);
    panels->addWidget(Frame4);
    Frame4->setVisible(false);
    panels->addStretch();

    CMD_PESQ = button(Frame1, "CMD_PESQ", QStringLiteral("&Pesquisa"), searchButtonStyle());
    cmdCopiar = button(Frame1, "cmdCopiar", QStringLiteral("Copiar"), searchButtonStyle());
    top->addWidget(CMD_PESQ, 0, Qt::AlignBottom);
    top->addWidget(cmdCopiar, 0, Qt::AlignBottom);

    Grid1 = new FlexGrid(Frame1);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    // At least 13935 twips, that is 929 pixels, wide.
    Grid1->setMinimumWidth(twips(13935));
    // Each column at least as wide as its caption and its values (a CPF or CNPJ whole), in the
    // grid's font.
    keepColumnsFitted(Grid1);
    main->addWidget(Grid1);
    // Goes through `setGridHeight`, so `mGridHeight` and the real height stay in step.
    setGridHeight(mGridHeight);

    FRAM_AVISO = new QFrame(Frame1);
    FRAM_AVISO->setObjectName(QStringLiteral("FRAM_AVISO"));
    FRAM_AVISO->setFrameShape(QFrame::Box);
    // Placed by fixed geometry instead of a layout, so it floats over the grid area;
    // `showNothingFound` raises it above the grid when shown.
    FRAM_AVISO->setGeometry(twips(2640), twips(1800), twips(4575), twips(735));
    FRAM_AVISO->setStyleSheet(QStringLiteral("background-color: white;"));
    auto *notice = new QVBoxLayout(FRAM_AVISO);
    Label3 = label(FRAM_AVISO, "Label3", QStringLiteral("Critério Solicitado não encontrado!"));
    Label3->setAlignment(Qt::AlignCenter);
    notice->addWidget(Label3);
    FRAM_AVISO->setVisible(false);

    Frame3 = panel(Frame1, "Frame3");
    auto *pick = new QHBoxLayout(Frame3);
    pick->setContentsMargins(0, 0, 0, 0);
    ListView1 = new QTreeWidget(Frame3);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(3);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QString(), QString(), QString()});
    ListView1->setFixedHeight(twips(2100));
    pick->addWidget(ListView1, 1);
    auto *pickButtons = new QGridLayout;
    pick->addLayout(pickButtons);
    CMD_CONFIRMA_TODOS = button(Frame3, "CMD_CONFIRMA_TODOS", QStringLiteral("Selecionar todos os resultados da pesquisa"),
                                pickButtonStyle());
    CMD_DESMARCATODOS = button(Frame3, "CMD_DESMARCATODOS", QStringLiteral("Desmarca &Todos"), pickButtonStyle());
    CMD_CONFIRMA = button(Frame3, "CMD_CONFIRMA", QStringLiteral("&Confirma"), pickButtonStyle());
    CMD_DESMARCAITEM = button(Frame3, "CMD_DESMARCAITEM", QStringLiteral("D&esmarca Item"), pickButtonStyle());
    CMD_CANCELA = button(Frame3, "CMD_CANCELA", QStringLiteral("Ca&ncela"), pickButtonStyle());
    pickButtons->addWidget(CMD_CONFIRMA_TODOS, 0, 0, 1, 2);
    pickButtons->addWidget(CMD_DESMARCATODOS, 1, 0);
    pickButtons->addWidget(CMD_CONFIRMA, 1, 1);
    pickButtons->addWidget(CMD_DESMARCAITEM, 2, 0);
    pickButtons->addWidget(CMD_CANCELA, 2, 1);
    main->addWidget(Frame3);
    Frame3->setVisible(false);

    auto *bottom = new QHBoxLayout;
    main->addLayout(bottom);
    auto *labels = new QVBoxLayout;
    LBL_INFO_ADICIONAIS = label(Frame1, "LBL_INFO_ADICIONAIS", QStringLiteral("Outras informaçoes de consulta"));
    LBL_INFO_ADICIONAIS->setStyleSheet(courier + QStringLiteral(" color: red;"));
    LBL_INFO_ADICIONAIS->setVisible(false);
    LBL_QT_REG = label(Frame1, "LBL_QT_REG", QString());
    LBL_QT_REG->setStyleSheet(courier);
    labels->addWidget(LBL_INFO_ADICIONAIS);
    labels->addWidget(LBL_QT_REG);
    bottom->addLayout(labels, 1);
    LBL_TMP = label(Frame1, "LBL_TMP", QString());
    LBL_TMP->setStyleSheet(QStringLiteral("font-weight: bold;"));
    LBL_TMP->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LBL_TMP->setToolTip(QStringLiteral("Tempo de processamento"));
    bottom->addWidget(LBL_TMP, 0, Qt::AlignBottom);

    connect(CMD_PESQ, &QPushButton::clicked, this, [this] { CMD_PESQ_Click(); });
    connect(cmdCopiar, &QPushButton::clicked, this, [this] { cmdCopiar_Click(); });
    connect(CBO_CAMPOS, &QComboBox::activated, this, [this] { CBO_CAMPOS_Click(); });
    connect(chkCombinar, &QCheckBox::clicked, this, [this] { chkCombinar_Click(); });
    // Ticking or clearing this box runs the search again at once, with the current entry.
    connect(chkSomenteAtivos, &QCheckBox::clicked, this, [this] { CMD_PESQ_Click(); });
    connect(Grid1, &QAbstractItemView::clicked, this, [this] { Grid1_Click(false); });
    connect(Grid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        // A header click selects the whole column: the current cell goes to its first data row.
        skipOnFailure([&] {
            // Setting the column and row may throw on an empty grid; the click handler below still
            // runs either way.
            Grid1->grid()->setCol(col);
            if (Grid1->grid()->rows() > 1)
                Grid1->grid()->setRow(1);
        });
        Grid1_Click(true);
    });
    connect(Grid1, &QAbstractItemView::doubleClicked, this, [this] { Grid1_DblClick(); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // `ItemListaSelecionado` is one-based, with 0 meaning no item; `CMD_DESMARCAITEM_Click`
        // subtracts 1 to find the row.
        mState->ItemListaSelecionado = qint16(ListView1->indexOfTopLevelItem(item) + 1);
    });
    connect(CMD_CONFIRMA_TODOS, &QPushButton::clicked, this, [this] { CMD_CONFIRMA_TODOS_Click(); });
    connect(CMD_DESMARCAITEM, &QPushButton::clicked, this, [this] { CMD_DESMARCAITEM_Click(); });
    connect(CMD_DESMARCATODOS, &QPushButton::clicked, this, [this] { CMD_DESMARCATODOS_Click(); });
    connect(CMD_CONFIRMA, &QPushButton::clicked, this, [this] { CMD_CONFIRMA_Click(); });
    connect(CMD_CANCELA, &QPushButton::clicked, this, [this] { CMD_CANCELA_Click(); });
    // An empty number box reads 0 once Enter is pressed in it or the focus moves on to another
    // control (eventFilter), not when the dialog merely loses the focus.
    for (QLineEdit *box : {txtProcura2, txtProcura3}) {
        connect(box, &QLineEdit::returnPressed, this, [box] { numberBoxLeft(box); });
        box->installEventFilter(this);
    }
    for (QWidget *w : {static_cast<QWidget *>(CBO_CAMPOS), static_cast<QWidget *>(txt_Procura),
                       static_cast<QWidget *>(MSK_DT1), static_cast<QWidget *>(MSK_DT2)})
        w->installEventFilter(this);
    for (QLineEdit *box : {txt_Procura, MSK_DT1, MSK_DT2})
        selectTextOnEntry(box);
}

void GLB_CONSULTA::setGridHeight(int value)
{
    mGridHeight = value;
    // The value is kept in twips; for example 5625 gives a height of 375 pixels.
    Grid1->setFixedHeight(twips(value));
}

// ---- load, activation, close -------------------------------------------------------------------

void GLB_CONSULTA::Form_Load()
{
    // The return values are blanked on every load, so a cancelled search leaves no values from an
    // earlier pick.
    gPesqRetorno1 = QString();
    gPesqRetorno2 = QString();
    gPesqRetorno3 = QString();
    gPesqRetorno4 = QString();
    gPesqRetorno5 = QString();
    GlbConsultaState &s = *mState;
    // -1 means no value-range field. The loop keeps the last criteria row whose operator (column
    // 2) is "BETWEEN N": operators "LIKE", "BETWEEN N", "BETWEEN N" on rows 0 to 2 give 2.
    s.CampoFaixaValores = -1;
    s.DataUnica = false;
    MSK_DT2->setEnabled(true);
    MSK_DT2->setVisible(true);
    Label2->setVisible(true);
    Label9->setText(QStringLiteral("Data Inicial"));
    CHE_INICIADO->setVisible(true);
    gPesqSelecionados = ValueTable();
    for (int k = 0; k < gPesqCriterios.rows; ++k) {
        if (gPesqCriterios.cols > 2 && Vb::trim(gPesqCriterios.at(k, 2).toString()).toUpper() == QLatin1String("BETWEEN N"))
            s.CampoFaixaValores = qint16(k);
    }
    // Any criteria row whose column 1 contains "AND", in any case, makes the date search a single
    // date.
    for (int k = 0; k < gPesqCriterios.rows; ++k) {
        if (gPesqCriterios.cols > 1
            && Vb::trim(gPesqCriterios.at(k, 1).toString()).contains(QLatin1String("AND"), Qt::CaseInsensitive))
            s.DataUnica = true;
    }
    // A single date hides the second date box and the "starts with" box, and clears that box so it
    // adds nothing to the condition.
    if (s.DataUnica) {
        Label2->setVisible(false);
        MSK_DT2->setEnabled(false);
        MSK_DT2->setVisible(false);
        Label9->setText(QStringLiteral("Data pesquisa"));
        CHE_INICIADO->setVisible(false);
        CHE_INICIADO->setChecked(false);
    }
    // Centred after the controls are hidden, so the position uses the final layout.
    CentralizaForm(this);
}

void GLB_CONSULTA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog opens with the focus in the box of its field, where a search that found nothing
    // puts it back: the search text, or the first date.
    if (!event->spontaneous()) {
        // Spontaneous show events come from the window system, for example a restore from
        // minimised; only a show made by the program moves the focus.
        if (Frame5->isVisibleTo(this))
            SetaFoco(txt_Procura);
        else
            SetaFoco(MSK_DT1);
    }
}

void GLB_CONSULTA::Form_Activate()
{
    skipOnFailure([&] {
        // Each activation clears the results and the timing labels, and loads the grid caption
        // again from `Cabecalho`.
        LimpaGrid(*Grid1, 2);
        applyLayoutText();
        LBL_QT_REG->clear();
        LBL_TMP->clear();
    });
}

void GLB_CONSULTA::applyLayoutText()
{
    // The grid is cut down to one column before the format string sets the columns anew from the
    // caption.
    Grid1->grid()->setCols(1);
    Grid1->setFormatString(SearchRules::gridLayoutText(mState->Cabecalho));
    Grid1->setShowGrid(true);
    Grid1->setStyleSheet(QStringLiteral("QHeaderView::section { border: 1px solid rgb(192, 192, 192); }"));
}

void GLB_CONSULTA::done(int result)
{
    // The `mUnloaded` flag makes `Form_Unload` run once, even when `done` is called again, for
    // example by a close after an accept.
    if (!mUnloaded) {
        mUnloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void GLB_CONSULTA::Form_Unload()
{
    GlbConsultaState &s = *mState;
    // A dialog closed without `CMD_CONFIRMA_Click` reports that nothing was chosen.
    if (!s.confirmed) {
        gPesqSelecionados = ValueTable::nothingChosen();
    } else {
        // After a confirmation the highlight column is reset and the shared slot is emptied, but
        // only when it still holds this dialog's state.
        gPesqColunaDestaque = 0;
        if (currentInstance() == mState)
            discardInstance();
    }
    // Cleared so that a later close of the same state starts out unconfirmed.
    s.confirmed = false;
}

void GLB_CONSULTA::keyPressEvent(QKeyEvent *event)
{
    // Esc and Enter belong to the key rules of the controls, not to the dialog's default and
    // cancel buttons.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the event keeps `QDialog` from rejecting on Esc or pressing a default button
        // on Enter; `previewKey` has already acted on these keys.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool GLB_CONSULTA::eventFilter(QObject *watched, QEvent *event)
{
    // The field's index is kept when the focus is moved into the list, not when the dialog gets
    // it back or the list's own popup closes.
    if ((watched == txtProcura2 || watched == txtProcura3) && lostFocusToControl(event))
        numberBoxLeft(static_cast<QLineEdit *>(watched));
    // The field index is only stored when the focus comes from another control, so the next
    // `CBO_CAMPOS_Click` compares against the field shown before the list was entered.
    if (gotFocusFromControl(event)) {
        if (watched == CBO_CAMPOS) {
            mState->IndiceCampoAnterior = qint16(CBO_CAMPOS->currentIndex());
        } else if (watched == txt_Procura || watched == MSK_DT1 || watched == MSK_DT2) {
            // After the focus change has settled (a mouse press would place the cursor).
            QPointer<QWidget> box = static_cast<QWidget *>(watched);
            // `QPointer` turns to null if the box is destroyed before the zero-delay timer fires,
            // and the selection is then skipped.
            QTimer::singleShot(0, this, [box] {
                if (box)
                    SelecionaTexto(box);
            });
        }
    }
    // The event is never consumed here; the watched control still gets it.
    return QDialog::eventFilter(watched, event);
}

// ---- hand-over -----------------------------------------------------------------------------

void GLB_CONSULTA::InicializaVariaveis_Pesq(const QString &Cab_Frm, const QString &CAB_GRID, const QString &Col_Ret1,
                                           const QString &Col_Ret2, QString &Campos, const QString &Criterio,
                                           qint16 Tp_Cons, const QString &Tabelas)
{
    GlbConsultaState &s = *mState;
    CBO_CAMPOS->clear();
    // `Campos` is an in-out parameter: the caller gets back the field list with the row limit for
    // `gTipoBanco` added.
    Campos = SearchRules::withRowLimit(Campos, gTipoBanco);

    // Only an exact caption match turns on the expiry check that replaces the duplicate check in
    // the pick list.
    s.ProdutosPreVencidos = Cab_Frm == QLatin1String("Consulta de produtos pre vencidos");
    chkSomenteAtivos->setVisible(Cab_Frm == QLatin1String("Consulta de clientes conveniados"));
    chkconcorrentes->setVisible(Cab_Frm == QLatin1String("Consulta Concorrente"));
    chkListarCPFsDuplicados->setVisible(Cab_Frm == QStringLiteral("Consulta funcionários"));
    chkSomenteProdutos->setVisible(Cab_Frm == SearchRules::productsCaption());

    s.Cabecalho = CAB_GRID;
    s.Campos_Grid = Campos;
    s.Tabela_Grid = Tabelas;
    s.Campo_Filtro = Criterio;
    setWindowTitle(Cab_Frm);
    s.Col1 = Col_Ret1;
    s.Col2 = Col_Ret2;
    s.TipoConsulta = Tp_Cons;

    // Criteria rows with a blank caption get no list entry.
    for (int k = 0; k < gPesqCriterios.rows; ++k) {
        const QString caption = gPesqCriterios.at(k, 0).toString();
        if (!Vb::trim(caption).isEmpty())
            CBO_CAMPOS->addItem(caption);
    }
    // Selecting the first field of an empty list fails, which ends the hand-over here.
    if (CBO_CAMPOS->count() == 0)
        return;
    CBO_CAMPOS->setCurrentIndex(0);
    // Called by hand because `setCurrentIndex` does not emit `activated`, and this shows the right
    // entry panel for the first field.
    CBO_CAMPOS_Click();

    // Type 0 gets a taller grid and no pick list; type 1 gets a shorter grid with the pick panel;
    // any other type keeps the current height and panel.
    if (Tp_Cons == 0) {
        setGridHeight(5625);
        Frame3->setVisible(false);
    } else if (Tp_Cons == 1) {
        setGridHeight(3500);
        Frame3->setVisible(true);
    }
    // Runs after the grid height is set, clearing the grid, the pick list and its selection.
    MontaCabecalhoGrid();
    FRAM_AVISO->setVisible(false);
    LBL_QT_REG->clear();
    LBL_TMP->clear();
    gPesqSelecionados = ValueTable();
}

void GLB_CONSULTA::IniciaLabelInformacao(const QString &strMensagem)
{
    if (Vb::trim(strMensagem).isEmpty())
        return;
    LBL_INFO_ADICIONAIS->setText(strMensagem);
    LBL_INFO_ADICIONAIS->setVisible(true);
}

void GLB_CONSULTA::MontaCabecalhoGrid()
{
    LimpaGrid(*Grid1, 2);
    ListView1->clear();
    mState->ItemListaSelecionado = 0;
    applyLayoutText();
    LBL_QT_REG->clear();
    LBL_TMP->clear();
    // The list's headers copy the first two grid captions; a one-column grid leaves the second
    // header empty.
    QTreeWidgetItem *header = ListView1->headerItem();
    header->setText(0, Grid1->grid()->textMatrix(0, 0));
    header->setText(1, Grid1->grid()->cols() > 1 ? Grid1->grid()->textMatrix(0, 1) : QString());
    header->setText(2, QString());
    // 900 and 6200 twips come to 60 and 413 pixels.
    ListView1->setColumnWidth(0, twips(900));
    ListView1->setColumnWidth(1, twips(6200));
}

// ---- field change and combine geometry ------------------------------------------------------

void GLB_CONSULTA::CBO_CAMPOS_Click()
{
    GlbConsultaState &s = *mState;
    const int index = CBO_CAMPOS->currentIndex();
    LBL_CAMPO_PESQ->setText(CBO_CAMPOS->currentText());
    CHE_INICIADO->setVisible(false);
    // Results are cleared only when the field really changed from the one recorded when the list
    // got the focus.
    if (index != s.IndiceCampoAnterior)
        LimpaGrid(*Grid1, 2);
    // Column 2 of the chosen criteria row, upper-cased, picks the entry panel; an index outside
    // the table gives an empty key and so the text panel.
    const QString key = index >= 0 && index < gPesqCriterios.rows && gPesqCriterios.cols > 2
                            ? gPesqCriterios.at(index, 2).toString().toUpper()
                            : QString();
    // The "combine" box is only offered when `Form_Load` found a value-range field.
    const bool combineShown = s.CampoFaixaValores != -1;
    if (key == QLatin1String("BETWEEN")) {
        // Both dates start at the server's date, so a search without edits covers just today.
        QString today = serverToday();
        MSK_DT1->setText(today);
        MSK_DT2->setText(today);
        Frame2->setVisible(true);
        Frame5->setVisible(false);
        chkCombinar->setVisible(combineShown);
        // The value-range panel follows the "combine" box, which must be both shown and ticked.
        Frame4->setVisible(chkCombinar->isVisibleTo(this) && chkCombinar->isChecked());
    } else if (key == QLatin1String("BETWEEN N")) {
        Frame2->setVisible(false);
        Frame5->setVisible(false);
        Frame4->setVisible(true);
        chkCombinar->setVisible(false);
    } else {
        Frame2->setVisible(false);
        Frame5->setVisible(true);
        CHE_INICIADO->setVisible(true);
        // Each change to a text field starts with "starts with" unticked.
        CHE_INICIADO->setChecked(false);
        chkCombinar->setVisible(combineShown);
        Frame4->setVisible(chkCombinar->isVisibleTo(this) && chkCombinar->isChecked());
        chkListarCPFsDuplicados->setChecked(false);
    }
}

QString GLB_CONSULTA::serverToday() const
{
    bool ok = false;
    // The date comes from the `FormataDataSQL` call; if it does not parse, the local date is used.
    // The result has the "dd/MM/yyyy" form that the date boxes' mask expects.
    const QString value = FormataDataSQL(QVariant(), 1);
    const QDateTime date = Regional::parseDateTime(Vb::trim(value), &ok);
    return (ok ? date.date() : QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy"));
}

void GLB_CONSULTA::chkCombinar_Click()
{
    if (chkCombinar->isChecked()) {
        // Ticking takes 2100 twips (140 pixels) from the search box to make room for the value
        // panel; unticking gives them back, so the two branches stay balanced.
        mTxtProcuraWidth -= 2100;
        mFrame4Left += 3600;
        Frame4->setVisible(true);
    } else {
        mTxtProcuraWidth += 2100;
        mFrame4Left -= 3600;
        Frame4->setVisible(false);
    }
    txt_Procura->setFixedWidth(twips(mTxtProcuraWidth));
}

// ---- keys ----------------------------------------------------------------------------------

void GLB_CONSULTA::previewKey(QWidget *target, qint16 &keyAscii)
{
    // Key preview runs before the controls see the key; setting `keyAscii` to 0 swallows it.
    QWidget *combo = CBO_CAMPOS;
    const bool inCombo = target == combo || combo->isAncestorOf(target);
    const bool inGrid = target == Grid1 || Grid1->isAncestorOf(target);
    // Every key typed in the grid goes to `gridKey` and is not passed on; its errors go to
    // `TrataErro`.
    if (inGrid) {
        try {
            gridKey(keyAscii);
        } catch (const RunTimeError &e) {
            bool conexao = false;
            TrataErro(e, true, false, false, conexao, false, objectName());
        }
        return;
    }
    // The controls' own key-down rules for Enter and Esc.
    if (keyAscii == 27) {
        // Esc steps the focus back: from either date box or the text box towards the field list,
        // and from the field list it closes the dialog.
        keyAscii = 0;
        if (inCombo)
            reject();
        else if (target == txt_Procura)
            SetaFoco(CBO_CAMPOS);
        else if (target == MSK_DT1)
            SetaFoco(CBO_CAMPOS);
        else if (target == MSK_DT2)
            SetaFoco(MSK_DT1);
        return;
    }
    // Enter searches only from the text box or the second date; in the first date it goes on to
    // the common key filter.
    if (keyAscii == 13 && (target == txt_Procura || target == MSK_DT2)) {
        keyAscii = 0;
        CMD_PESQ_Click();
        return;
    }
    // The window's rule: upper case, then the common key filter; its errors are ignored.
    try {
        // The order matters: the key is upper-cased before the common filter sees it, and only a
        // '*' that survives the filter in the search box becomes '%'.
        keyAscii = upperKey(keyAscii);
        TrataTeclaPressionada(keyAscii, 0);
        if (target == txt_Procura && keyAscii == '*')
            keyAscii = '%';
        // The value boxes also go through the numeric key check after the common filter.
        if (target == txtProcura2 || target == txtProcura3)
            ValidaTeclaNumerica(keyAscii, 0);
    } catch (const RunTimeError &) {
    }
}

void GLB_CONSULTA::gridKey(qint16 &keyAscii)
{
    const qint16 key = keyAscii;
    keyAscii = 0; // typed characters do nothing in the grid
    if (key == 13) {
        // Enter on a data row works like a double-click; on the header row it does nothing.
        if (Grid1->grid()->row() != 0)
            Grid1_DblClick();
    } else if (key == 27) {
        // Esc goes back to the search box, or to the second date when the text panel is hidden.
        SetaFoco(Frame5->isVisibleTo(this) ? static_cast<QWidget *>(txt_Procura) : static_cast<QWidget *>(MSK_DT2));
    }
}

// ---- grid: copy, sort, alignment, marking ----------------------------------------------------

void GLB_CONSULTA::cmdCopiar_Click()
{
    // Copies the grid contents through the shared routine.
    CopiaGridParaMemoria(*Grid1, false);
}

void GLB_CONSULTA::Grid1_Click(bool header)
{
    try {
        FlexGridModel &g = *Grid1->grid();
        // A header click counts as a selection down to the last row. A plain click ends after the
        // row and column are set again, so it never sorts.
        const int selectionEnd = header ? g.rows() - 1 : g.row();
        const int row = g.row();
        const int col = g.col();
        g.setRow(row);
        g.setCol(col);
        // Sorting needs the current row at the header or the first data row, the grid scrolled to
        // the top and a header click. `OrdemGrid` alternates, so each such click sorts the other
        // way.
        if (row > 1)
            return;
        const bool atTop = Grid1->verticalScrollBar()->value() == 0;
        if (!(atTop && selectionEnd == g.rows() - 1) || !header)
            return;
        MostraAmpulheta();
        if (mState->OrdemGrid == 1) {
            g.sortGeneric(col, true);
            mState->OrdemGrid = 2;
        } else {
            g.sortGeneric(col, false);
            mState->OrdemGrid = 1;
        }
        RetiraAmpulheta();
    } catch (const RunTimeError &) {
        // The hourglass is also removed when the sort throws.
        RetiraAmpulheta();
    }
}

void GLB_CONSULTA::AlinhaColunasNumericas()
{
    // Field index k is taken as grid column k: each column whose criterion is "BETWEEN N" is
    // aligned right.
    for (int k = 0; k < CBO_CAMPOS->count(); ++k) {
        if (k < gPesqCriterios.rows && gPesqCriterios.at(k, 2).toString().toUpper() == QLatin1String("BETWEEN N"))
            Grid1->grid()->setColAlignment(k, FlexGridModel::ColumnAlignment::Right);
    }
}

void GLB_CONSULTA::DestacaLinhasSemValor(qint16 coluna)
{
    FlexGridModel &g = *Grid1->grid();
    // Data rows start at 1. A cell whose `markedCellNumber` is 0 or less is shown in red, and a
    // failing cell does not stop the rest.
    for (int r = 1; r < g.rows(); ++r) {
        skipOnFailure([&] {
            if (SearchRules::markedCellNumber(g.textMatrix(r, coluna)) <= 0) {
                g.setRow(r);
                g.setCol(coluna);
                g.setCellForeColor(QColor(255, 0, 0));
            }
        });
    }
}

QString GLB_CONSULTA::BuscaOperadorCampo() const
{
    return SearchRules::fieldOperator(gPesqCriterios, CBO_CAMPOS->currentIndex());
}

// ---- the search ----------------------------------------------------------------------------

void GLB_CONSULTA::CMD_PESQ_Click()
{
    GlbConsultaState &s = *mState;
    // The events are processed so that the hourglass shows before the work starts; `Frame1` is
    // disabled so that no second search can start meanwhile.
    MostraAmpulheta();
    QCoreApplication::processEvents();
    Frame1->setEnabled(false);

    SearchRules::SearchEntry entry;
    entry.fieldIndex = CBO_CAMPOS->currentIndex();
    entry.textPanelVisible = Frame5->isVisibleTo(this);
    entry.text = txt_Procura->text();
    entry.startsWith = CHE_INICIADO->isChecked();
    entry.date1 = maskedText(MSK_DT1);
    entry.date2 = maskedText(MSK_DT2);
    entry.value1 = txtProcura2->text();
    entry.value2 = txtProcura3->text();
    entry.combine = chkCombinar->isVisibleTo(this) && chkCombinar->isChecked();
    entry.onlyActiveMembers = chkSomenteAtivos->isChecked();
    entry.onlyActiveCompetitors = chkconcorrentes->isChecked();
    entry.duplicatedCpfs = chkListarCPFsDuplicados->isChecked();
    entry.onlyKitProducts = chkSomenteProdutos->isChecked();
    entry.caption = windowTitle();
    entry.singleDate = s.DataUnica;
    entry.valueRangeField = s.CampoFaixaValores;
    entry.baseCondition = s.Campo_Filtro;
    const SearchRules::SearchCondition found = SearchRules::buildSearchCondition(gPesqCriterios, entry, gCdEmp);

    using Outcome = SearchRules::SearchCondition::Outcome;
    // A missing value or too short a text gives a message and puts the focus back in the search
    // box; no query runs.
    if (found.outcome == Outcome::NeedValue || found.outcome == Outcome::NeedThreeChars) {
        if (found.outcome == Outcome::NeedValue)
            MsgInconsistencia(SearchRules::msgNeedValue());
        else
            MsgInformacao(SearchRules::msgNeedThreeChars());
        Frame1->setEnabled(true);
        // The closed box leaves no window active where the window system does not hand the
        // keyboard back by itself: the dialog takes it again, in its search box.
        activateWindow();
        SetaFoco(txt_Procura);
        RetiraAmpulheta();
        return;
    }
    // When the condition builder reformatted the typed digits, the box shows the reformatted text.
    if (found.digitsReformatted) {
        QCoreApplication::processEvents();
        txt_Procura->setText(found.shownText);
    }
    // A bad entry ends the search without a query and without a message from this method.
    if (found.outcome == Outcome::BadEntry) {
        endSearch();
        return;
    }

    mSearchClock.start();
    // The condition is combined with the caller's base filter `Campo_Filtro`.
    const QString where = found.where(s.Campo_Filtro);
    try {
        // The database type is compared trimmed and upper-cased, so " postgresql" also takes the
        // point-of-sale path.
        if (gTipoBanco.trimmed().toUpper() == QLatin1String("POSTGRESQL")) {
            std::shared_ptr<Recordset> rs;
            try {
                rs = ConsultaPostgres(s.Tabela_Grid, s.Campos_Grid, where, found.order);
            } catch (const RunTimeError &e) {
                // The point-of-sale statement failed: say why before the search ends.
                RetiraAmpulheta();
                Frame1->setEnabled(true);
                MsgInconsistencia(e.description());
                return;
            }
            // A null result means `ConectaBancoPDV` failed; `ConsultaPostgres` has already
            // disabled the dialog's controls.
            if (!rs) {
                RetiraAmpulheta();
                return;
            }
            gRecordset = rs;
        } else {
            gRecordset = std::make_shared<Recordset>();
            AbreRecordset(*gRecordset, s.Tabela_Grid, s.Campos_Grid, where, found.order, false, true, QString(), false);
            // A cancelled error or a lost connection (reopened) ends the search here; the lost
            // connection, which nothing has shown, says it could not read.
            if (lastRecordsetOpenFailed()) {
                endSearch();
                reportFailedRead(SearchRules::msgReadFailed());
                return;
            }
        }
        // A closed recordset or one with no rows shows the "not found" notice instead of rows.
        if (gRecordset->isOpen() && gRecordset->recordCount() > 0)
            showRows();
        else
            showNothingFound();
        // Whole seconds, truncated: 125400 ms give 125 s, shown as "00:02:05".
        const qint64 elapsed = mSearchClock.elapsed() / 1000;
        LBL_TMP->setText(QStringLiteral("Tempo do processo: ") +
                         QTime(0, 0).addSecs(int(elapsed)).toString(QStringLiteral("HH:mm:ss")));
        skipOnFailure([&] {
            FlexGridModel &g = *Grid1->grid();
            // After a search the current cell is the first data row, first column, when there is
            // one.
            if (g.rows() > 1) {
                g.setRow(1);
                g.setCol(0);
            }
        });
    } catch (const RunTimeError &) {
        // Any other failure ends the search where it happened.
    }
    endSearch();
}

void GLB_CONSULTA::endSearch()
{
    RetiraAmpulheta();
    Frame1->setEnabled(true);
}

// `loja` is filled in by `ConectaBancoPDV` but not used afterwards.
std::shared_ptr<Recordset> GLB_CONSULTA::ConsultaPostgres(const QString &TabelasPost, const QString &CamposPost,
                                                          const QString &CriterioPost, const QString &OrdemPost)
{
    const QString sql = SearchRules::posStatement(TabelasPost, CamposPost, CriterioPost, OrdemPost);
    qint16 loja = 0;
    if (!ConectaBancoPDV(loja)) {
        DesabilitaControlesForm(this);
        return nullptr;
    }
    return std::make_shared<Recordset>(gConexaoPDV->openRecordset(sql));
}

void GLB_CONSULTA::showRows()
{
    FlexGridModel &g = *Grid1->grid();
    const Recordset &rs = *gRecordset;
    const int fields = rs.fieldCount();
    skipOnFailure([&] {
        // Drawing stays off while the rows are added; the space reserved is the record count plus
        // one for the header row.
        g.setRedraw(false);
        g.setCols(fields);
        g.setRows(1);
        g.reserve(rs.recordCount() + 1);
        QStringList cells;
        for (int r = 0; r < rs.recordCount(); ++r) {
            cells.clear();
            for (int c = 0; c < fields; ++c)
                cells << SearchRules::cellText(rs.valueAt(r, c), rs.columns().at(c).type);
            g.addRow(cells);
        }
        g.setRedraw(true);
    });
    // Set again outside the guarded step, so drawing comes back on even when filling stopped
    // part-way.
    g.setRedraw(true);
    skipOnFailure([&] {
        const QStringList header = SearchRules::headerRowCells(mState->Cabecalho);
        for (int c = 0; c < g.cols(); ++c)
            g.setTextMatrix(0, c, header.value(c));
    });
    skipOnFailure([&] { AlinhaColunasNumericas(); });
    Frame1->setEnabled(true);
    skipOnFailure([&] { SetaFoco(Grid1); });
    // Rows minus the header, zero-padded to six digits: 37 records show as "000037".
    LBL_QT_REG->setText(QStringLiteral("Números de registros encontrados..: ") + Vb::format(g.rows() - 1, QStringLiteral("000000")));
    if (gPesqColunaDestaque != 0)
        skipOnFailure([&] { DestacaLinhasSemValor(gPesqColunaDestaque); });
}

void GLB_CONSULTA::showNothingFound()
{
    // Beeps, shows the notice over the grid for `Aguarda(1)`, then hides it and puts the focus
    // back in the entry box before the message.
    QApplication::beep();
    LimpaGrid(*Grid1, 2);
    FRAM_AVISO->setVisible(true);
    FRAM_AVISO->raise();
    Aguarda(1);
    FRAM_AVISO->setVisible(false);
    Frame1->setEnabled(true);
    SetaFoco(Frame5->isVisibleTo(this) ? static_cast<QWidget *>(txt_Procura) : static_cast<QWidget *>(MSK_DT1));
    MsgRegistroNaoLocalizado();
    RetiraAmpulheta();
}

// ---- picking -------------------------------------------------------------------------------

QString GLB_CONSULTA::cell(int row, int col) const
{
    const FlexGridModel &g = *Grid1->grid();
    // Any row or column outside the grid gives an empty text, so return column numbers past the
    // last column give empty values.
    if (row < 0 || row >= g.rows() || col < 0 || col >= g.cols())
        return QString();
    return g.textMatrix(row, col);
}

void GLB_CONSULTA::Grid1_DblClick()
{
    GlbConsultaState &s = *mState;
    const FlexGridModel &g = *Grid1->grid();
    const int row = g.row();
    if (row == 0)
        return;
    // Type 0 returns values and closes the dialog. `Col1` and `Col2` are read as column numbers:
    // with "0" and "1", `gPesqRetorno1` and `gPesqRetorno2` take columns 0 and 1, `gPesqRetorno3`
    // takes column 2 if the grid has more than 2 columns, and `gPesqRetorno4` and `gPesqRetorno5`
    // take columns 3 and 4 if it has more than 4. Only the single-column case trims its value.
    if (s.TipoConsulta == 0) {
        const int col1 = int(Vb::val(s.Col1));
        if (s.Col2.isEmpty()) {
            gPesqRetorno1 = Vb::trim(cell(row, col1));
        } else {
            const int col2 = int(Vb::val(s.Col2));
            gPesqRetorno1 = cell(row, col1);
            gPesqRetorno2 = cell(row, col2);
            if (g.cols() > 2)
                gPesqRetorno3 = cell(row, col2 + 1);
            if (g.cols() > 4) {
                gPesqRetorno4 = cell(row, col2 + 2);
                gPesqRetorno5 = cell(row, col2 + 3);
            }
        }
        accept();
        return;
    }
    // Any other type adds the row to the pick list, keyed on its first cell.
    const QString first = cell(row, 0);
    if (Vb::trim(first).isEmpty()) {
        MsgAdvertencia(QStringLiteral("Linha do grid selecionada não possui registro."));
        return;
    }
    // Outside the expired-products search, a first cell already in the list is refused.
    if (!s.ProdutosPreVencidos) {
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            if (ListView1->topLevelItem(i)->text(0) == first) {
                MsgAdvertencia(QStringLiteral("Item já informado na lista!"));
                return;
            }
        }
    } else {
        bool ok = false;
        const QDate today = QDate::fromString(serverToday(), QStringLiteral("dd/MM/yyyy"));
        const std::optional<QDate> expiry = SearchRules::expiryDate(cell(row, 2));
        // Refused when column 2 holds no readable expiry date or today is after it; an item that
        // expires today is still allowed.
        ok = expiry && !(today > *expiry);
        if (!ok) {
            MsgAdvertencia(QStringLiteral("Não Permitido. Item com prazo de validade vencido"));
            return;
        }
    }
    addListItem(row);
    SetaFoco(Grid1);
}

void GLB_CONSULTA::addListItem(int row)
{
    auto *item = new QTreeWidgetItem(ListView1);
    item->setText(0, cell(row, 0));
    item->setText(1, cell(row, 1));
    // The third list column takes grid column 3, not 2, and only when the grid has more than 3
    // columns.
    if (Grid1->grid()->cols() > 3)
        item->setText(2, cell(row, 3));
}

void GLB_CONSULTA::CMD_CONFIRMA_TODOS_Click()
{
    const FlexGridModel &g = *Grid1->grid();
    // Adds every data row with a non-blank first cell, skipping those already listed. Unlike the
    // double-click path, no expiry check is made here.
    for (int r = 1; r < g.rows(); ++r) {
        const QString first = cell(r, 0);
        if (Vb::trim(first).isEmpty())
            continue;
        bool listed = false;
        if (!mState->ProdutosPreVencidos) {
            for (int i = 0; i < ListView1->topLevelItemCount() && !listed; ++i)
                listed = ListView1->topLevelItem(i)->text(0) == first;
        }
        if (!listed)
            addListItem(r);
    }
    // The warning depends only on the list being empty at the end, not on whether this click added
    // anything.
    if (ListView1->topLevelItemCount() == 0)
        MsgAdvertencia(QStringLiteral("Não existe registro para adicionar na lista de pesquisa."));
}

void GLB_CONSULTA::CMD_DESMARCAITEM_Click()
{
    GlbConsultaState &s = *mState;
    // The stored index is checked against the current list size, since items may have been removed
    // since the click.
    if (s.ItemListaSelecionado != 0 && s.ItemListaSelecionado <= ListView1->topLevelItemCount()) {
        // `takeTopLevelItem` hands the item over to the caller, so it is deleted here.
        delete ListView1->takeTopLevelItem(s.ItemListaSelecionado - 1);
        s.ItemListaSelecionado = 0;
        return;
    }
    MsgAdvertencia(QStringLiteral("Escolha um item para ser removido!"));
}

void GLB_CONSULTA::CMD_DESMARCATODOS_Click()
{
    ListView1->clear();
    mState->ItemListaSelecionado = 0;
}

void GLB_CONSULTA::CMD_CONFIRMA_Click()
{
    gPesqSelecionados = ValueTable();
    const int n = ListView1->topLevelItemCount();
    if (n == 0) {
        gPesqSelecionados = ValueTable::nothingChosen();
        MsgInformacao(QStringLiteral("Não existe registro selecionado."));
        return;
    }
    // The answer has n + 1 rows and 7 columns; row 0 stays empty and the picks fill rows 1 to n,
    // columns 0 to 2 only.
    ValueTable answer(n + 1, 7);
    const int cols = Grid1->grid()->cols();
    for (int i = 1; i <= n; ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i - 1);
        answer.set(i, 0, Vb::trim(item->text(0)));
        answer.set(i, 1, Vb::trim(item->text(1)));
        if (cols > 2)
            answer.set(i, 2, Vb::trim(item->text(2)));
    }
    gPesqSelecionados = answer;
    // Set before `accept()` so that `Form_Unload`, which runs inside `done`, keeps the answer
    // instead of replacing it with "nothing chosen".
    mState->confirmed = true;
    accept();
}

void GLB_CONSULTA::CMD_CANCELA_Click()
{
    // Set before `reject()`; `Form_Unload` sets the same value again since nothing was confirmed.
    gPesqSelecionados = ValueTable::nothingChosen();
    reject();
}
