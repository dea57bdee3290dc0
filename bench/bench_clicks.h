#pragma once
// Clicks of the benchmarks that drive a window, made as a clerk makes them.
#include "platform/ui/list_box.h"

#include <QRect>
#include <QString>
#include <QTest>

namespace benchsuite {

// A click on the list's entry of that text, on its text, as a clerk chooses (or ticks) it.
inline bool clickListEntry(ListBox *list, const QString &text)
{
    for (int i = 0; i < list->listCount(); ++i) {
        if (list->entryText(i) != text)
            continue;
        list->scrollToItem(list->item(i));
        const QRect rect = list->visualItemRect(list->item(i));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.right() - rect.width() / 4, rect.center().y()));
        return true;
    }
    return false;
}

} // namespace benchsuite
