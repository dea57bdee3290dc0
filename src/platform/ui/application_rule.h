#pragma once
// The one instance of a program-wide input rule: an object of type T, made on the application
// (which owns it, so it goes with it) the first time it is asked for while an application exists.
#include <QCoreApplication>
#include <QPointer>

template <typename T>
T *applicationRule()
{
    static QPointer<T> rule;
    if (!rule) {
        if (QCoreApplication *app = QCoreApplication::instance())
            rule = new T(app);
    }
    return rule;
}
