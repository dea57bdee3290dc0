#include "platform/ui/default_buttons.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A push button of a dialog the program builds itself: in a dialog, not in a button box.
bool underTheRule(const QPushButton *button)
{
    auto *dialog = qobject_cast<QDialog *>(button->window());
    if (!dialog || qobject_cast<QMessageBox *>(dialog))
        return false;
    for (const QWidget *parent = button->parentWidget(); parent && parent != dialog; parent = parent->parentWidget())
        if (qobject_cast<const QDialogButtonBox *>(parent))
            return false;
    return true;
}

bool isEnter(const QKeyEvent *event)
{
    const bool key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return key && modifiers == Qt::NoModifier;
}

class DefaultButtonRule final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Before the dialog shows: Qt would make its first such button the default then, and
            // any such button the default for good once it had the focus.
            if (auto *button = qobject_cast<QPushButton *>(watched); button && underTheRule(button))
                button->setAutoDefault(false);
            return false;
        case QEvent::KeyPress: {
            auto *button = qobject_cast<QPushButton *>(watched);
            auto *key = static_cast<QKeyEvent *>(event);
            if (!button || button->autoDefault() || button->isDefault() || !isEnter(key) || !button->hasFocus()
                || !underTheRule(button))
                return false;
            // The button with the focus takes Enter, as the default it no longer becomes would.
            key->accept();
            if (button->isEnabled())
                button->click();
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

void installDefaultButtonRule()
{
    static DefaultButtonRule *rule = nullptr;
    if (rule || !qApp)
        return;
    rule = new DefaultButtonRule(qApp);
    qApp->installEventFilter(rule);
}
