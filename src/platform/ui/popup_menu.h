#pragma once
// The one road by which a window shows a context menu: plain text items, each carrying a small
// command number, shown at a screen position; the chosen item's command comes back (0 when the
// menu is dismissed) and pending events are processed before the caller goes on. Tests install a
// handler that records the items and answers for the user.
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

struct PopupMenuItem {
    QString text;
    int command = 0;
};

using PopupMenuHandler = std::function<int(QWidget *owner, const QPoint &globalPos, const QList<PopupMenuItem> &items)>;

int showPopupMenu(QWidget *owner, const QPoint &globalPos, const QList<PopupMenuItem> &items);

// Installs a handler; an empty handler restores the real menu. Returns the previous handler.
PopupMenuHandler setPopupMenuHandler(PopupMenuHandler handler);
