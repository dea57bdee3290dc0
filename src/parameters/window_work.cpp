#include "parameters/window_work.h"

#include "common/globals.h"
#include "common/hourglass.h"
#include "parameters/save_dispatcher.h"

#include <QWidget>

WindowWork::WindowWork(QWidget *window) : mGate(window), mAside(gConexao.get())
{
    MostraAmpulheta();
}

WindowWork::~WindowWork()
{
    // The gate's end (after this body) is the work's one pass of the pending events: taking the
    // hourglass away runs none of its own.
    hideHourglass();
}

PageBusy::PageBusy(QWidget *page, const std::function<void(bool)> &windowBusy) : mWindowBusy(windowBusy)
{
    if (!mWindowBusy)
        if (auto *host = dynamic_cast<ParameterSaveHost *>(page->window()))
            mWindowBusy = [host](bool busy) { host->setBusy(busy); };
    if (mWindowBusy)
        mWindowBusy(true);
    else
        mOwn.emplace(page->window());
}

PageBusy::~PageBusy()
{
    if (mWindowBusy)
        mWindowBusy(false);
}
