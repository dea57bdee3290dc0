#include "platform/ui/busy_bar.h"

#include <QAbstractAnimation>
#include <QProgressBar>

BusyBar::BusyBar(QProgressBar *bar) : mBar(bar), mMinimum(bar->minimum()), mMaximum(bar->maximum()), mValue(bar->value())
{
    mBar->setRange(0, 0);
}

BusyBar::~BusyBar()
{
    mBar->setRange(mMinimum, mMaximum);
    mBar->setValue(mValue);
    endBusyAnimation(mBar);
}

void endBusyAnimation(QProgressBar *bar)
{
    if (bar->minimum() == bar->maximum())
        return;
    // The style's animation is a child of the bar it animates; deleting it takes it out of the
    // style's list of running animations too.
    const QList<QAbstractAnimation *> animations =
        bar->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly);
    for (QAbstractAnimation *animation : animations)
        delete animation;
    bar->update();
}
