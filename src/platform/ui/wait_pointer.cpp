/*
 * Sets the wait pointer and, on destruction, restores the window's own pointer or unsets it, as it
 * was before.
 */
#include "platform/ui/wait_pointer.h"

WaitPointer::WaitPointer(QWidget *window) : mWindow(window)
{
    if (!mWindow)
        return;
    mHadOwn = mWindow->testAttribute(Qt::WA_SetCursor);
    mPrevious = mWindow->cursor();
    mWindow->setCursor(Qt::WaitCursor);
}

WaitPointer::~WaitPointer()
{
    // Skipped when the window is gone or its pointer was changed meanwhile.
    if (!mWindow || !mWindow->testAttribute(Qt::WA_SetCursor) || mWindow->cursor().shape() != Qt::WaitCursor)
        return;
    if (mHadOwn)
        mWindow->setCursor(mPrevious);
    else
        mWindow->unsetCursor();
}
