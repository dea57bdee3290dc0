#pragma once
// Key preview for a window: every character typed into the window or any control inside it
// (also controls created later) passes through one handler before the control sees it, as a
// key code of the window's code page (Windows-1252; Enter is 13, backspace 8). The handler may
// change the code (the control then receives the new character) or set it to 0 (the key is
// dropped). Keys that type no character (arrows, function keys) are not previewed, nor are Tab
// and Shift+Tab, which move the focus, nor characters that have no Windows-1252 code.
//
// Also here: posting a key to the focused control by its virtual-key code, without any
// synthetic input at the system level.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // target: the control that has the focus and receives the key.
    using Handler = std::function<void(QWidget *target, qint16 &keyAscii)>;

    // Previews the keys of `window` for as long as the window lives (the preview is its child).
    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

    QWidget *window() const { return mWindow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> mWindow;
    Handler mHandler;
    bool mResending = false;
};

// The Qt key of a Windows virtual-key code (0 when there is none) and the text that key types
// without modifiers.
int qtKeyOfVirtualKey(int virtualKey);
QString textOfVirtualKey(int virtualKey);

// Posts a press (or a release) of a virtual key to the control that has the focus: the focus
// widget of the application, else of the active window. Returns false when there is none or
// the code is unknown.
bool postVirtualKey(int virtualKey, bool press);
