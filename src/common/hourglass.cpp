#include "common/hourglass.h"

#include <QApplication>
#include <QWidget>

void MostraAmpulheta(QWidget *objeto)
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (objeto)
        objeto->setCursor(Qt::WaitCursor);
}

void RetiraAmpulheta(QWidget *objeto)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (objeto)
        objeto->unsetCursor();
    QCoreApplication::processEvents();
}

bool hourglassShown()
{
    return QApplication::overrideCursor() != nullptr;
}
