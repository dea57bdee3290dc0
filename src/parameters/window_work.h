#pragma once
// The parameters window's one road for the work it does on the user-interface thread: the pages'
// list reads, the applies to every row, the copies to the clipboard, the copy panel's "Replicar
// contas" and the save road. While a WindowWork lives on the window:
// - the window takes no click, key or window manager's close (Alt+F4, its close box): what arrives
//   during the work, and what waited for it, is dropped rather than acted on after it (GatedWork,
//   whose end runs the pending events once while it still drops them); its controls keep their
//   look (nothing is greyed) and the focus its place; the work's own message boxes take input;
// - the window keeps painting while a statement waits, for rows or a table another session holds
//   say: the connection's statements run aside (StatementsAside), the window's events other than
//   user input running meanwhile;
// - the pointer is the hourglass; it goes when the work ends.
// The window's busy switch (CTB_CONF::setBusy, its whileBusy) holds one; a page standing alone
// holds its own.
#include "platform/db/db_connection.h"
#include "platform/ui/input_gate.h"

#include <functional>
#include <optional>

class QWidget;

class WindowWork {
public:
    explicit WindowWork(QWidget *window);
    ~WindowWork();
    WindowWork(const WindowWork &) = delete;
    WindowWork &operator=(const WindowWork &) = delete;

private:
    GatedWork mGate;
    StatementsAside mAside;
};

// A page's work (a list read, an apply) on that road, through the busy switch of the window that
// shows the page (the window then also refuses its own closes and a second action): `windowBusy`
// when it is given, else the window's own (its ParameterSaveHost::setBusy); a page standing alone
// holds a WindowWork of its own on its window. Works nest: the window's road ends with the
// outermost.
class PageBusy {
public:
    explicit PageBusy(QWidget *page, const std::function<void(bool)> &windowBusy = {});
    ~PageBusy();
    PageBusy(const PageBusy &) = delete;
    PageBusy &operator=(const PageBusy &) = delete;

private:
    std::function<void(bool)> mWindowBusy;
    std::optional<WindowWork> mOwn;
};
