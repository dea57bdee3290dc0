#pragma once
// A modal window that logic code opens without depending on widgets. Two slots: the window
// itself, installed by the widget layer at program start, and a handler that tests (or a
// deployment with other windows) install to answer instead. The handler wins when set; with
// neither installed the window is not shown and the caller takes its "closed" answer.
#include <functional>
#include <utility>

template <typename Signature>
class DialogSeam {
public:
    using Function = std::function<Signature>;

    // The function that answers now: the handler, else the window, else an empty function.
    const Function &active() const { return mHandler ? mHandler : mDialog; }

    // Each setter returns the previous function; an empty handler gives the window back.
    Function setHandler(Function handler) { return std::exchange(mHandler, std::move(handler)); }
    Function setDialog(Function dialog) { return std::exchange(mDialog, std::move(dialog)); }

private:
    Function mHandler;
    Function mDialog;
};
