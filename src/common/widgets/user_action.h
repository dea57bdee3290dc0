#pragma once
// One user action: the handler of a press of a window's button runs as one action. A connection
// whose reopen failed in it (the user answered the connection routine's error dialog) is neither
// reopened again nor the user asked again before the next action: the handler's later statements
// fail at once, as on a closed connection, and the next press tries again.
#include "platform/db/db_connection.h"

#include <QAbstractButton>
#include <QObject>

#include <type_traits>
#include <utility>

template <typename F>
void asOneAction(F &&handler)
{
    const ReopenOnce oneReopen;
    std::forward<F>(handler)();
}

// Connects the clicks of `button` to `handler` (a callable, or a member function or signal of
// `context`), each click one action.
template <typename Context, typename F>
QMetaObject::Connection connectAction(QAbstractButton *button, Context *context, F handler)
{
    return QObject::connect(button, &QAbstractButton::clicked, context, [context, handler]() mutable {
        if constexpr (std::is_member_function_pointer_v<F>)
            asOneAction([&] { (context->*handler)(); });
        else
            asOneAction(handler);
    });
}
