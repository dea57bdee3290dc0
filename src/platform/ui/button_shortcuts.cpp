#include "platform/ui/button_shortcuts.h"

#include "platform/ui/application_rule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QShortcutEvent>

namespace {

// Sees the shortcut event a button gets for its own access key or shortcut before the button
// does (the button then presses itself).
class ButtonShortcutRule : public QObject {
public:
    explicit ButtonShortcutRule(QCoreApplication *app) : QObject(app) { app->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        // An access key that several buttons share only moves the focus among them.
        if (!button || static_cast<QShortcutEvent *>(event)->isAmbiguous())
            return false;
        if (!(button->focusPolicy() & Qt::ClickFocus) || !button->isEnabled() || button->hasFocus())
            return false;
        // The window's own record of its focus: a message box the exit shows may leave the window
        // without the application's focus until the window system hands it back.
        const QPointer<QWidget> left = button->window()->focusWidget();
        const QPointer<QAbstractButton> pressed = button;
        button->setFocus(Qt::ShortcutFocusReason);
        if (!pressed)
            return true;
        // The exit of the control left took the focus back to it, or put the button out of reach.
        QWidget *now = pressed->window()->focusWidget();
        const bool refused = left && now == left;
        return refused || !pressed->isEnabled() || !pressed->isVisible();
    }
};

} // namespace

void startButtonShortcutRule()
{
    applicationRule<ButtonShortcutRule>();
}
