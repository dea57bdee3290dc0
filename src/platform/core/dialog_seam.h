#pragma once
// A modal window that logic code opens without depending on widgets. Two slots: the window
// itself, installed by the widget layer at program start, and a handler that tests (or a
// deployment with other windows) install to answer instead. The handler wins when set; with
// neither installed the window is not shown and the caller takes its "closed" answer.
//
// Whichever thread asks, the window opens on the window's thread: a job of the statements' thread
// waits while its caller shows it (onWindowThread). Where it is about to open, the seam checks
// that it is there (requireWindowThread): a request the hand-over failed to bring there is
// refused, loudly, instead of making a widget off that thread.
#include "platform/core/window_thread.h"

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

template <typename Signature>
class DialogSeam;

template <typename R, typename... Args>
class DialogSeam<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    // `name` names the window in a refusal.
    explicit DialogSeam(QString name) : mName(std::move(name)) {}

    // The function that answers now: the handler, else the window, else an empty function.
    const Function &active() const { return mHandler ? mHandler : mDialog; }

    // Opens the window (or asks the handler) on the window's thread; its answer, or none when
    // nothing is installed.
    std::optional<R> open(Args... args) const
        requires(!std::is_void_v<R>)
    {
        std::optional<R> answer;
        onWindowThread([&] {
            if (const Function &show = shown())
                answer = show(args...);
        });
        return answer;
    }
    // The same for a window without an answer; whether anything was shown.
    bool open(Args... args) const
        requires std::is_void_v<R>
    {
        bool opened = false;
        onWindowThread([&] {
            if (const Function &show = shown()) {
                show(args...);
                opened = true;
            }
        });
        return opened;
    }

    // Each setter returns the previous function; an empty handler gives the window back.
    Function setHandler(Function handler) { return std::exchange(mHandler, std::move(handler)); }
    Function setDialog(Function dialog) { return std::exchange(mDialog, std::move(dialog)); }

private:
    // The active function, on the window's thread only.
    const Function &shown() const
    {
        requireWindowThread(mName);
        return active();
    }

    QString mName;
    Function mHandler;
    Function mDialog;
};
