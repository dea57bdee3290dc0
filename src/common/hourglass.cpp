/*
 * Switches the wait pointer on and off across the application through Qt's override cursor. It can
 * also switch it on one object, through a writable "cursor" property looked up by name. Each entry
 * point called off the window thread posts itself to that thread and returns at once, so the
 * change happens later there.
 */
#include "common/hourglass.h"

#include "platform/core/window_thread.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaProperty>

namespace {
// A control's own pointer, through its "cursor" property, so that no widget type is needed here.
QMetaProperty cursorProperty(const QObject *objeto)
{
    const QMetaObject *meta = objeto->metaObject();
    const int index = meta->indexOfProperty("cursor");
    return index >= 0 ? meta->property(index) : QMetaProperty();
}
} // namespace

void MostraAmpulheta(QObject *objeto)
{
    if (!onWindowThreadNow()) {
        onWindowThread([objeto] { MostraAmpulheta(objeto); });
        return;
    }
    // Changing an existing override instead of pushing another keeps the override stack one deep,
    // so repeated calls still need only one restore.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (objeto) {
        const QMetaProperty cursor = cursorProperty(objeto);
        if (cursor.isWritable())
            cursor.write(objeto, QVariant::fromValue(QCursor(Qt::WaitCursor)));
    }
}

void RetiraAmpulheta(QObject *objeto)
{
    if (!onWindowThreadNow()) {
        onWindowThread([objeto] { RetiraAmpulheta(objeto); });
        return;
    }
    hideHourglass(objeto);
    // Running pending events after the pointer returns lets queued input, typed while busy, be
    // handled now.
    QCoreApplication::processEvents();
}

void hideHourglass(QObject *objeto)
{
    if (!onWindowThreadNow()) {
        onWindowThread([objeto] { hideHourglass(objeto); });
        return;
    }
    // Pops every override, including ones pushed by other code, until none is left.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (objeto) {
        const QMetaProperty cursor = cursorProperty(objeto);
        if (cursor.isResettable())
            cursor.reset(objeto);
    }
}

bool hourglassShown()
{
    return QGuiApplication::overrideCursor() != nullptr;
}
