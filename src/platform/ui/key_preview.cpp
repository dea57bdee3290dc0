#include "platform/ui/key_preview.h"

#include "platform/text/win1252.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace {

// The key code a window's key-press handler sees for a key event; -1 when it types no character
// of the code page.
int keyAsciiOf(const QKeyEvent *event)
{
    // Tab moves the focus: a window's key handling never sees it.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return -1;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return 13;
    const QString text = event->text();
    if (text.size() != 1)
        return -1;
    const QChar c = text[0];
    // Delete edits the box as the arrows move in it: it types no character (its text, DEL, is no
    // key a window's handler filters).
    if (c.unicode() == 0x7F)
        return -1;
    const int code = Win1252::codeOf(c);
    if (code == '?' && c != QLatin1Char('?'))
        return -1;
    return code;
}

// The clipboard and select-all keys act on the control as they always do: they type no character.
bool isClipboardKey(const QKeyEvent *event)
{
    return event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)
        || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste);
}

// The text box a paste into `target` lands in; null when it takes no typed text.
QLineEdit *pasteBoxOf(QWidget *target)
{
    auto *box = qobject_cast<QLineEdit *>(target);
    if (!box)
        if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->isEditable())
            box = combo->lineEdit();
    return box && !box->isReadOnly() ? box : nullptr;
}

// The control whose keys a box takes: an editable combo for its own line, else the box.
QWidget *keyTargetOf(QLineEdit *box)
{
    if (auto *combo = qobject_cast<QComboBox *>(box->parentWidget()); combo && combo->lineEdit() == box)
        return combo;
    return box;
}

// The paste item of a text box's own menu, known by its caption (the one Qt gives it, in the
// language of the translations installed).
QAction *pasteItemOf(const QMenu *menu)
{
    const QString caption = QLineEdit::tr("&Paste");
    for (QAction *action : menu->actions())
        if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
            return action;
    return nullptr;
}

} // namespace

KeyPreview::KeyPreview(QWidget *window, Handler handler)
    : QObject(window), mWindow(window), mHandler(std::move(handler))
{
    // Watching at the application catches the window's controls, also those created later.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (mResending || !mWindow || !mHandler)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (auto *target = qobject_cast<QWidget *>(watched))
            return previewKey(target, static_cast<QKeyEvent *>(event));
        return false;
    case QEvent::ContextMenu:
        return showContextMenu(watched, static_cast<QContextMenuEvent *>(event));
    case QEvent::MouseButtonRelease:
        return pasteSelection(watched, static_cast<QMouseEvent *>(event));
    case QEvent::Drop:
        return filterDrop(watched, static_cast<QDropEvent *>(event));
    case QEvent::InputMethod:
        return filterCommit(watched, static_cast<QInputMethodEvent *>(event));
    default:
        return false;
    }
}

bool KeyPreview::previewKey(QWidget *target, QKeyEvent *keyEvent)
{
    // A key ignored by a control travels on to its parents; preview it once, at the control
    // that has the focus (or at the top-level window when no control has it).
    QWidget *top = target->window();
    QWidget *focus = top->focusWidget() ? top->focusWidget() : top;
    if (target != focus)
        return false;
    if (target != mWindow && !mWindow->isAncestorOf(target))
        return false;

    if (isClipboardKey(keyEvent)) {
        if (!keyEvent->matches(QKeySequence::Paste))
            return false;
        QLineEdit *box = pasteBoxOf(target);
        if (!box)
            return false;
        pasteInto(box, target);
        keyEvent->accept();
        return true;
    }
    const int original = keyAsciiOf(keyEvent);
    if (original < 0)
        return false;
    qint16 keyAscii = qint16(original);
    mHandler(target, keyAscii);
    if (keyAscii == original)
        return false;
    if (keyAscii == 0) {
        keyEvent->accept();
        return true;
    }

    // The control receives the changed character in place of the typed one.
    const QChar changed = Win1252::charOf(keyAscii & 0xFF);
    int key = keyEvent->key();
    if (keyAscii == 13)
        key = Qt::Key_Return;
    else if (changed.isLetterOrNumber() && changed.unicode() < 128)
        key = changed.toUpper().unicode();
    QKeyEvent replacement(QEvent::KeyPress, key, keyEvent->modifiers(), keyEvent->nativeScanCode(),
                          keyEvent->nativeVirtualKey(), keyEvent->nativeModifiers(), QString(changed),
                          keyEvent->isAutoRepeat(), keyEvent->count());
    resend(target, &replacement);
    keyEvent->setAccepted(replacement.isAccepted());
    return true;
}

QLineEdit *KeyPreview::boxOfWindow(QObject *watched) const
{
    QLineEdit *box = pasteBoxOf(qobject_cast<QWidget *>(watched));
    if (!box || (box != mWindow && !mWindow->isAncestorOf(box)))
        return nullptr;
    return box;
}

void KeyPreview::resend(QObject *receiver, QEvent *event)
{
    mResending = true;
    QCoreApplication::sendEvent(receiver, event);
    mResending = false;
}

bool KeyPreview::showContextMenu(QObject *watched, QContextMenuEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || box->contextMenuPolicy() != Qt::DefaultContextMenu || boxOfWindow(box) != box)
        return false;
    // The box's own menu, whose paste brings the clipboard in as the paste key does.
    QMenu *menu = box->createStandardContextMenu();
    if (!menu)
        return false;
    if (QAction *paste = pasteItemOf(menu)) {
        QObject::disconnect(paste, &QAction::triggered, box, nullptr);
        QPointer<QLineEdit> into(box);
        connect(paste, &QAction::triggered, this, [this, into] {
            if (into && !into->isReadOnly())
                pasteInto(into, keyTargetOf(into));
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
    return true;
}

bool KeyPreview::pasteSelection(QObject *watched, QMouseEvent *event)
{
    // The box pastes the X selection where its middle button's press put the cursor (on a
    // platform that has one); the release brings the text in.
    if (event->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
        return false;
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || boxOfWindow(box) != box)
        return false;
    box->deselect();
    box->insert(filteredPaste(keyTargetOf(box), QGuiApplication::clipboard()->text(QClipboard::Selection)));
    event->accept();
    return true;
}

bool KeyPreview::filterDrop(QObject *watched, QDropEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || boxOfWindow(box) != box || !event->mimeData() || !event->mimeData()->hasText())
        return false;
    const QString text = event->mimeData()->text();
    const QString kept = filteredPaste(keyTargetOf(box), text);
    if (kept == text)
        return false;
    if (kept.isEmpty()) {
        // Nothing of it may enter the box: the drop is refused, and a box it was dragged from
        // keeps it.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    }
    // The box takes the drop as it would the original, at the same place, with what the handler
    // let through.
    QMimeData data;
    data.setText(kept);
    QDropEvent replacement(event->position(), event->possibleActions(), &data, event->buttons(), event->modifiers(),
                           QEvent::Drop);
    replacement.setDropAction(event->dropAction());
    resend(box, &replacement);
    event->setDropAction(replacement.dropAction());
    event->setAccepted(replacement.isAccepted());
    return true;
}

bool KeyPreview::filterCommit(QObject *watched, QInputMethodEvent *event)
{
    if (event->commitString().isEmpty())
        return false;
    QLineEdit *box = boxOfWindow(watched);
    if (!box)
        return false;
    const QString kept = filteredPaste(keyTargetOf(box), event->commitString());
    if (kept == event->commitString())
        return false;
    // The control (the box, or the editable combo that hands it on) receives the commit of what
    // the handler let through; what the input method is still composing stays as it is.
    QInputMethodEvent replacement(event->preeditString(), event->attributes());
    replacement.setCommitString(kept, event->replacementStart(), event->replacementLength());
    resend(watched, &replacement);
    event->setAccepted(replacement.isAccepted());
    return true;
}

void KeyPreview::pasteInto(QLineEdit *box, QWidget *target) const
{
    box->insert(filteredPaste(target, QGuiApplication::clipboard()->text()));
}

QString KeyPreview::filteredPaste(QWidget *target, const QString &text) const
{
    QString kept;
    for (const QChar c : text) {
        // Line breaks and other control characters of the pasted text are no keys of the box.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            continue;
        const int code = Win1252::codeOf(c);
        if (code == '?' && c != QLatin1Char('?'))
            continue;
        qint16 keyAscii = qint16(code);
        mHandler(target, keyAscii);
        if (keyAscii > 0)
            kept += Win1252::charOf(keyAscii & 0xFF);
    }
    return kept;
}

int qtKeyOfVirtualKey(int virtualKey)
{
    const int vk = virtualKey & 0xFFFF;
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return vk;  // digits and letters share their codes with Qt
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69)
        return Qt::Key_0 + (vk - 0x60);  // numeric keypad digits
    switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x10: return Qt::Key_Shift;
    case 0x11: return Qt::Key_Control;
    case 0x12: return Qt::Key_Alt;
    case 0x13: return Qt::Key_Pause;
    case 0x14: return Qt::Key_CapsLock;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2C: return Qt::Key_Print;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    case 0x6A: return Qt::Key_Asterisk;
    case 0x6B: return Qt::Key_Plus;
    case 0x6D: return Qt::Key_Minus;
    case 0x6E: return Qt::Key_Period;
    case 0x6F: return Qt::Key_Slash;
    default: return 0;
    }
}

QString textOfVirtualKey(int virtualKey)
{
    const int vk = virtualKey & 0xFFFF;
    if (vk >= 0x30 && vk <= 0x39)
        return QString(QChar(vk));
    if (vk >= 0x41 && vk <= 0x5A)
        return QString(QChar(vk + 0x20));  // no Shift held: lower case
    if (vk >= 0x60 && vk <= 0x69)
        return QString(QChar('0' + vk - 0x60));
    switch (vk) {
    case 0x08: return QStringLiteral("\b");
    case 0x09: return QStringLiteral("\t");
    case 0x0D: return QStringLiteral("\r");
    case 0x1B: return QStringLiteral("\x1b");
    case 0x20: return QStringLiteral(" ");
    case 0x6A: return QStringLiteral("*");
    case 0x6B: return QStringLiteral("+");
    case 0x6D: return QStringLiteral("-");
    case 0x6F: return QStringLiteral("/");
    default: return QString();
    }
}

bool postVirtualKey(int virtualKey, bool press)
{
    const int key = qtKeyOfVirtualKey(virtualKey);
    if (key == 0)
        return false;
    QWidget *target = QApplication::focusWidget();
    if (!target) {
        QWidget *active = QApplication::activeWindow();
        target = active && active->focusWidget() ? active->focusWidget() : active;
    }
    if (!target)
        return false;
    QCoreApplication::postEvent(target, new QKeyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease, key,
                                                      Qt::NoModifier, textOfVirtualKey(virtualKey)));
    return true;
}
