/*
 * Sends each context menu to the installed handler if there is one, else to a real QMenu whose
 * actions carry each item's command as their data.
 */
#include "platform/ui/popup_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {

PopupMenuHandler &handler()
{
    static PopupMenuHandler installed;
    return installed;
}

} // namespace

int showPopupMenu(QWidget *owner, const QPoint &globalPos, const QList<PopupMenuItem> &items)
{
    if (handler())
        return handler()(owner, globalPos, items);
    int command = 0;
    {
        QMenu menu(owner);
        for (const PopupMenuItem &item : items)
            menu.addAction(item.text)->setData(item.command);
        if (QAction *chosen = menu.exec(globalPos))
            command = chosen->data().toInt();
    }
    // Runs pending events once the closing brace has destroyed the menu, before the caller acts on
    // the command.
    QCoreApplication::processEvents();
    return command;
}

PopupMenuHandler setPopupMenuHandler(PopupMenuHandler next)
{
    PopupMenuHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}
