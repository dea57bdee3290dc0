#pragma once
// Key preview for a window: every character typed into the window or any control inside it
// (also controls created later) passes through one handler before the control sees it, as a
// key code of the window's code page (Windows-1252; Enter is 13, backspace 8). The handler may
// change the code (the control then receives the new character) or set it to 0 (the key is
// dropped). Keys that type no character (arrows, function keys) are not previewed, nor are Tab
// and Shift+Tab, which move the focus, nor characters that have no Windows-1252 code.
// The select-all, copy and cut keys (Ctrl+A, Ctrl+C, Ctrl+X) are no typed characters either and
// reach the control as they are.
// Every other road by which text enters a text box of the window takes the handler too, one
// character at a time as if typed, and only what the handler lets through, as it changed it,
// reaches the box (line breaks and other control characters never do): the paste key (Ctrl+V,
// Shift+Insert), the paste of the box's right-click menu (or of the menu key's), the paste of the
// X selection by the middle button, a text dropped on the box (from another program or from
// another box), and the text an input method commits (a dead key's accented letter among them).
// Delete types no character either: it reaches the control untouched, as Backspace's edit does
// after the handler let its code 8 through.
//
// Also here: posting a key to the focused control by its virtual-key code, without any
// synthetic input at the system level.
#include <QObject>
#include <QPointer>
#include <functional>

class QContextMenuEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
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
    // A typed key: previewed, or a paste key's clipboard brought in filtered.
    bool previewKey(QWidget *target, QKeyEvent *event);
    // The characters of a pasted `text` that the handler lets through into `target`.
    QString filteredPaste(QWidget *target, const QString &text) const;
    // The clipboard's text pasted into `box` as `target` (the control the keys go to) takes it.
    void pasteInto(QLineEdit *box, QWidget *target) const;
    // Shows the menu of a text box of the window, its paste filtered; false for anything else.
    bool showContextMenu(QObject *watched, QContextMenuEvent *event);
    // The middle button's paste of the X selection into a text box of the window, filtered.
    bool pasteSelection(QObject *watched, QMouseEvent *event);
    // A text dropped on a text box of the window arrives filtered.
    bool filterDrop(QObject *watched, QDropEvent *event);
    // The text an input method commits into a text box of the window arrives filtered.
    bool filterCommit(QObject *watched, QInputMethodEvent *event);
    // The editable text box of the window that `watched` is (or edits, for an editable combo);
    // null for anything else.
    QLineEdit *boxOfWindow(QObject *watched) const;
    // Sends `event` to `receiver` without previewing it again.
    void resend(QObject *receiver, QEvent *event);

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
