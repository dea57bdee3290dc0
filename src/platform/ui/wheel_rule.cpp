#include "platform/ui/wheel_rule.h"

#include "platform/ui/application_rule.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QListView>

namespace {

// The combo, spin box or list that `widget` is or is a part of (its text box, a list's viewport).
QWidget *wheelControl(QWidget *widget)
{
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QListView *>(w))
            return w;
        // A part of the control: its text box or its viewport, nothing further out.
        if (w != widget)
            break;
    }
    return nullptr;
}

// Whether `control` is open as the editor of an item view's cell (a child of the view's viewport).
bool isCellEditor(const QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    const auto *view = parent ? qobject_cast<const QAbstractItemView *>(parent->parentWidget()) : nullptr;
    return view && view->viewport() == parent;
}

bool hasFocusWithin(const QWidget *control)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus) || control->hasFocus());
}

class WheelRule : public QObject {
public:
    explicit WheelRule(QCoreApplication *app) : QObject(app) { app->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Polish) {
            // The wheel gives such a control no focus.
            if ((qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget))
                && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel)
            return false;
        QWidget *control = wheelControl(widget);
        if (!control || control->window()->windowType() == Qt::Popup)
            return false;
        if (hasFocusWithin(control) && !isCellEditor(control))
            return false;
        // Not taken here: the application hands the turn on to the parent.
        event->ignore();
        return true;
    }
};

} // namespace

void startWheelRule()
{
    applicationRule<WheelRule>();
}
