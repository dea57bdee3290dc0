/*
 * Builds the formula editor and runs its actions. CarregaFatos takes the field table from
 * gCamposCubo and the cube, then fills one list with the summed fields and the other with the
 * captions of the cube's non-static facts. Edits in the three boxes run CheckEnabled, which
 * enables check and OK only while all three boxes are non-blank. The symbol buttons and
 * double-clicks on either list insert text at the formula's cursor. OK first asks the cube for a
 * refusal of the name, then runs Check, and only when both pass does it set ModalResult to -1 and
 * close as accepted.
 */
#include "analysis/cubo_formula.h"

#include "analysis/cube_loading.h"
#include "common/message_boxes.h"
#include "platform/pivot/cube.h"
#include "platform/text/vb_format.h"
#include "platform/core/message_box.h"
#include "platform/ui/window_keys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static, created on first use and shared by every editor; setModalRunner swaps
// it and showModal reads it.
CUBOFORMULA::ModalRunner &modalRunner()
{
    static CUBOFORMULA::ModalRunner runner;
    return runner;
}

// The position of each entry is its button's index; btnInsMathSymbol_Click treats index 4, "( )",
// apart by wrapping the selection instead of inserting this text.
const char *const kSymbols[] = {"*", "/", "+", "-", "( )", "^"};

} // namespace

CUBOFORMULA::CUBOFORMULA(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CUBOFORMULA"));
    keepEscapeFromClosing(this);
    setWindowTitle(QStringLiteral("Editor de fórmulas"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    setModal(true);
    // buildControls installs the outer layout on this dialog, so layout() on the next line is
    // non-null only after it.
    buildControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void CUBOFORMULA::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    auto *boxes = new QGridLayout;
    auto addBox = [&](int row, const QString &label, const QString &name, const QString &tip) {
        auto *l = new QLabel(label, this);
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setToolTip(tip);
        boxes->addWidget(l, row, 0);
        boxes->addWidget(e, row, 1);
        return e;
    };
    eFieldName = addBox(0, QStringLiteral("NovoFato:"), QStringLiteral("eFieldName"), QStringLiteral("Novo fato"));
    eCaption = addBox(1, QStringLiteral("Descrição:"), QStringLiteral("eCaption"), QStringLiteral("Descrição"));
    mFormula = addBox(2, QStringLiteral("Formula:"), QStringLiteral("mFormula"),
                      QStringLiteral("\"<DataField1>+5000\" Where <DataField1> is in the list of available fields "
                                     "below. [NO SPACES]"));
    outer->addLayout(boxes);

    auto *symbols = new QHBoxLayout;
    // One button per kSymbols entry; each lambda captures its own i, so the handler learns the
    // symbol without looking at the sender.
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(kSymbols[i]), this);
        b->setObjectName(QStringLiteral("btnInsMathSymbol"));
        b->setProperty("index", i);
        // Without this, Enter in a line edit could press a symbol button as the dialog's default.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { btnInsMathSymbol_Click(i); });
        btnInsMathSymbol << b;
        symbols->addWidget(b);
    }
    // The parentheses button starts disabled; HabilitaParenteses enables it only while the formula
    // box has a selection.
    btnInsMathSymbol[4]->setEnabled(false);
    outer->addLayout(symbols);

    outer->addWidget(new QLabel(QStringLiteral("(Double-click para inserir na formula)"), this));
    lstAvailFields = new QListWidget(this);
    lstAvailFields->setObjectName(QStringLiteral("lstAvailFields"));
    outer->addWidget(lstAvailFields);
    auto *calcLabel = new QLabel(QStringLiteral("Fórmulas:"), this);
    outer->addWidget(calcLabel);
    lstCalcFields = new QListWidget(this);
    lstCalcFields->setObjectName(QStringLiteral("lstCalcFields"));
    lstCalcFields->setToolTip(QStringLiteral("Lista de formulas"));
    outer->addWidget(lstCalcFields);

    auto *buttons = new QHBoxLayout;
    auto addButton = [&](const QString &name, const QString &tip, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setIcon(style()->standardIcon(icon));
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    bbCheck = addButton(QStringLiteral("bbCheck"), QStringLiteral("Checar sintaxe"), QStyle::SP_DialogHelpButton);
    bbOK = addButton(QStringLiteral("bbOK"), QStringLiteral("Enviar para a visualização(Cubo) fórmula"),
                     QStyle::SP_DialogApplyButton);
    bbCancel = addButton(QStringLiteral("bbCancel"), QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    outer->addLayout(buttons);

    for (QLineEdit *e : {eFieldName, eCaption, mFormula})
        connect(e, &QLineEdit::textChanged, this, &CUBOFORMULA::CheckEnabled);
    // Both signals are watched because a selection can change or vanish as the cursor moves.
    connect(mFormula, &QLineEdit::selectionChanged, this, &CUBOFORMULA::HabilitaParenteses);
    connect(mFormula, &QLineEdit::cursorPositionChanged, this, &CUBOFORMULA::HabilitaParenteses);
    connect(lstAvailFields, &QListWidget::itemDoubleClicked, this, &CUBOFORMULA::lstAvailFields_DblClick);
    connect(lstCalcFields, &QListWidget::itemDoubleClicked, this, &CUBOFORMULA::lstCalcFields_DblClick);
    connect(bbCheck, &QToolButton::clicked, this, &CUBOFORMULA::bbCheck_Click);
    connect(bbOK, &QToolButton::clicked, this, &CUBOFORMULA::bbOK_Click);
    connect(bbCancel, &QToolButton::clicked, this, &CUBOFORMULA::bbCancel_Click);
}

void CUBOFORMULA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Run on every show so the buttons match whatever the boxes still hold from an earlier use.
    CheckEnabled();
}

CUBOFORMULA::ModalRunner CUBOFORMULA::setModalRunner(ModalRunner runner)
{
    // The runner in place is handed back so a caller can restore it; an empty runner makes
    // showModal fall back to exec.
    ModalRunner previous = std::move(modalRunner());
    modalRunner() = std::move(runner);
    return previous;
}

void CUBOFORMULA::showModal()
{
    CheckEnabled();
    if (modalRunner())
        modalRunner()(*this);
    else
        exec();
}

void CUBOFORMULA::CarregaFatos(Pivot::Cube *Cubo)
{
    // The global is emptied after the copy, so a table is handed over only once; a second call
    // without refilling gCamposCubo leaves mCamposCubo empty.
    mCamposCubo = gCamposCubo;
    gCamposCubo.clear();
    mCubo = Cubo;
    ModalResult = 0;
    lstAvailFields->clear();
    // The bound i + 1 < size leaves the table's last entry unexamined: with 3 entries only indices
    // 0 and 1 are checked, and an empty table adds nothing.
    for (qsizetype i = 0; i + 1 < mCamposCubo.size(); ++i)
        if (mCamposCubo[i].Tipo == 3)
            lstAvailFields->addItem(mCamposCubo[i].Descricao);
    lstCalcFields->clear();
    // Without a cube only the summed fields are listed and the formulas list stays empty.
    if (!mCubo)
        return;
    for (int i = 0; i < mCubo->factCount(); ++i) {
        const Pivot::Fact &fact = mCubo->fact(i);
        // Static facts, as isStaticFact judges them against mCamposCubo, and facts with an empty
        // caption are left out, so every listed item is a caption that lstCalcFields_DblClick can
        // look up.
        if (IsStaticFact(fact.name))
            continue;
        if (!fact.caption.isEmpty())
            lstCalcFields->addItem(fact.caption);
    }
}

bool CUBOFORMULA::IsStaticFact(const QString &FactName) const
{
    return isStaticFact(mCamposCubo, FactName);
}

bool CUBOFORMULA::Check(qint16 ShowMessage)
{
    const Pivot::FormulaCheck check = mCubo ? mCubo->checkFormula(mFormula->text(), eFieldName->text())
                                            : Pivot::FormulaCheck{};
    const bool ok = check.syntax && check.fields;
    // Syntax is reported ahead of fields, so a formula failing both shows "Syntax error".
    const QString message = !check.syntax   ? QStringLiteral("Syntax error")
                            : !check.fields ? QStringLiteral("Invalid fields used in formula")
                                            : QStringLiteral("Formula is OK");
    // A failure is always shown; a pass only when ShowMessage is non-zero, so bbCheck_Click passes
    // -1 to hear "Formula is OK" and bbOK_Click passes 0 to stay quiet on success.
    if (ShowMessage || !ok) {
        MessageBoxRequest box;
        box.text = message;
        showMessageBox(box);
    }
    // A failed check disables OK until the next edit runs CheckEnabled again.
    bbOK->setEnabled(ok);
    return ok;
}

void CUBOFORMULA::CheckEnabled()
{
    // Trimming makes a box holding only spaces count as empty.
    const bool filled = !Vb::trim(mFormula->text()).isEmpty() && !Vb::trim(eCaption->text()).isEmpty()
                        && !Vb::trim(eFieldName->text()).isEmpty();
    bbOK->setEnabled(filled);
    bbCheck->setEnabled(filled);
}

void CUBOFORMULA::insertText(const QString &text)
{
    // insert replaces any selection at the cursor; focus goes back to the box so typing goes on
    // there after a button or list click.
    mFormula->insert(text);
    mFormula->setFocus();
}

void CUBOFORMULA::btnInsMathSymbol_Click(int Index)
{
    if (Index == 4) {
        const QString selected = mFormula->selectedText();
        // Only selections of two or more characters are wrapped: selecting "a" and pressing "( )"
        // changes nothing, though focus still returns.
        if (selected.size() > 1)
            mFormula->insert(QLatin1Char('(') + selected + QLatin1Char(')'));
        mFormula->setFocus();
        return;
    }
    if (Index >= 0 && Index < 6)
        insertText(QString::fromLatin1(kSymbols[Index]));
}

void CUBOFORMULA::HabilitaParenteses()
{
    btnInsMathSymbol[4]->setEnabled(!mFormula->selectedText().isEmpty());
}

void CUBOFORMULA::lstAvailFields_DblClick()
{
    if (QListWidgetItem *item = lstAvailFields->currentItem())
        insertText(item->text());
}

void CUBOFORMULA::lstCalcFields_DblClick()
{
    QListWidgetItem *item = lstCalcFields->currentItem();
    // Without a cube there are no formulas to look up.
    if (!item || !mCubo)
        return;
    // Every fact whose caption matches inserts its formula, so two facts sharing a caption insert
    // both formulas one after the other.
    for (int i = 0; i < mCubo->factCount(); ++i) {
        const Pivot::Fact &fact = mCubo->fact(i);
        if (fact.caption == item->text())
            mFormula->insert(fact.formula.text());
    }
    mFormula->setFocus();
}

void CUBOFORMULA::bbCheck_Click()
{
    Check(-1);
}

void CUBOFORMULA::bbOK_Click()
{
    // The cube has the last word: a taken name or a formula that fails either check keeps the
    // editor open with what was typed, so nothing is lost and no other fact is touched.
    if (mCubo) {
        const QString refusal = mCubo->refusalForNewFact(eFieldName->text());
        // An empty refusal means the cube accepts the name.
        if (!refusal.isEmpty()) {
            MsgInconsistencia(refusal);
            return;
        }
        if (!Check(0))
            return;
    }
    // -1 marks acceptance for the dynamic-report window; cancel and CarregaFatos leave 0.
    ModalResult = -1;
    hide();
    done(QDialog::Accepted);
}

void CUBOFORMULA::bbCancel_Click()
{
    ModalResult = 0;
    hide();
    done(QDialog::Rejected);
}
