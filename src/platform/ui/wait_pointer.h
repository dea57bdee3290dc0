#pragma once
// The wait pointer over a window while a long action works on it: set when this is made, and put
// back as it was when this goes, unless the window's pointer was changed meanwhile (a stop that
// gives the window its pointer back at once).
#include <QCursor>
#include <QPointer>
#include <QWidget>

class WaitPointer {
public:
    explicit WaitPointer(QWidget *window);
    ~WaitPointer();
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;

private:
    QPointer<QWidget> mWindow;
    bool mHadOwn = false;
    QCursor mPrevious;
};
