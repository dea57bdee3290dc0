/*
 * Filters Esc out of a dialog and carries a window's focused control across a busy action. Each
 * EscapeSwallower is a child of its dialog, so it goes when the dialog goes. FocusKeeper holds the
 * control in a QPointer, so a control deleted in the meantime is skipped on restore.
 */
#include "platform/ui/window_keys.h"

#include <QDialog>
#include <QKeyEvent>

namespace {

class EscapeSwallower final : public QObject {
public:
    explicit EscapeSwallower(QDialog *dialog) : QObject(dialog), mDialog(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mDialog && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Only an unmodified Esc is eaten; Shift+Esc, Ctrl+Esc and every other key go on as
            // usual.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *mDialog;
};

} // namespace

void keepEscapeFromClosing(QDialog *dialog)
{
    if (dialog)
        dialog->installEventFilter(new EscapeSwallower(dialog));
}

void FocusKeeper::remember(QWidget *window)
{
    mControl = nullptr;
    if (!window)
        return;
    QWidget *control = window->window()->focusWidget();
    if (control && control != window->window())
        mControl = control;
}

void FocusKeeper::restore()
{
    QPointer<QWidget> control = mControl;
    mControl = nullptr;
    if (!control || !control->isVisible() || !control->isEnabled())
        return;
    control->setFocus(Qt::OtherFocusReason);
}
