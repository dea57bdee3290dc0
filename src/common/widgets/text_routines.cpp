/*
 * Helpers for form controls: focus only when the control can take it, select-all for any kind of
 * text control, and a key filter that changes letter case and turns Enter into a posted Tab.
 * installKeyHandling binds the filter to a window with a fixed case mode, and the filter posts its
 * Tab through EnviaTecla.
 */
#include "common/widgets/text_routines.h"

#include "platform/core/run_time_error.h"
#include "platform/text/win1252.h"
#include "platform/ui/key_preview.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {
constexpr qint32 kObjectNotSet = 91;

[[noreturn]] void raiseObjectNotSet()
{
    throw RunTimeError(kObjectNotSet, programErrorSource(),
                       QStringLiteral("Object variable or With block variable not set"));
}
} // namespace

void SetaFoco(QWidget *ctl)
{
    // A null control raises error 91; a hidden or disabled one is skipped silently.
    if (!ctl)
        raiseObjectNotSet();
    const bool visible = !ctl->isHidden();
    const bool enabled = !ctl->testAttribute(Qt::WA_ForceDisabled);
    const bool containerEnabled = !ctl->parentWidget() || ctl->parentWidget()->isEnabled();
    if (visible && enabled && containerEnabled)
        ctl->setFocus(Qt::OtherFocusReason);
}

void SelecionaTexto(QWidget *ctl)
{
    if (auto *edit = qobject_cast<QLineEdit *>(ctl)) {
        edit->setSelection(0, int(edit->text().size()));
    } else if (auto *combo = qobject_cast<QComboBox *>(ctl)) {
        // Only an editable combo box has a line edit.
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(ctl)) {
        spin->selectAll();
    } else if (auto *text = qobject_cast<QTextEdit *>(ctl)) {
        text->selectAll();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(ctl)) {
        plain->selectAll();
    }
    // Any other control has no text selection: nothing happens.
}

void TrataTeclaPressionada(qint16 &KeyAscii, qint16 caixa)
{
    // Only codes 1 to 255 with case mode 0 or 1 are converted: 'a' (97) with caixa 0 becomes 'A'
    // (65).
    if (KeyAscii > 0 && KeyAscii <= 0xFF && (caixa == 0 || caixa == 1)) {
        const QChar typed = Win1252::charOf(KeyAscii);
        const QChar changed = caixa == 0 ? typed.toUpper() : typed.toLower();
        const int code = Win1252::codeOf(changed);
        // A character whose other case has no code of its own (µ, for one) stays as typed.
        if (code != '?' || changed == QLatin1Char('?'))
            KeyAscii = qint16(code);
    }
    // Code 13 passes the case step unchanged; pressiona -1 posts a Tab press, and KeyAscii 0
    // cancels the Enter.
    if (KeyAscii == 13) {
        EnviaTecla(9, -1);
        KeyAscii = 0;
    }
}

void EnviaTecla(qint32 codigoTecla, qint16 pressiona)
{
    postVirtualKey(codigoTecla & 0xFFFF, pressiona != 0);
}

KeyPreview *installKeyHandling(QWidget *window, qint16 caixa)
{
    return new KeyPreview(window, [caixa](QWidget *, qint16 &keyAscii) { TrataTeclaPressionada(keyAscii, caixa); });
}
