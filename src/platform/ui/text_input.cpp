#include "platform/ui/text_input.h"

#include "platform/ui/focus_moves.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QValidator>

namespace {

// Refuses any text that holds a control character: an insertion that would bring one in (a
// paste) is undone whole.
class NoControlCharacters final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return holdsControlCharacter(input) ? Invalid : Acceptable;
    }
};

// Selects the box's text on entry. The box's own focus handling runs after any filter (in a mask
// box entered by Tab it puts the cursor on the first blank) and the mouse press that brought the
// focus comes after it (it places the cursor where it fell): so the text is selected once that
// has settled, or at the latest when the first key or the entering press reaches the box, which
// the press then does not reach.
class SelectOnEntry final : public QObject {
public:
    explicit SelectOnEntry(QLineEdit *box) : QObject(box), mBox(box) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mBox)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            if (!gotFocusFromControl(event))
                return false;
            mPending = true;
            QTimer::singleShot(0, this, [this] {
                if (mPending && mBox->hasFocus())
                    mBox->selectAll();
                mPending = false;
            });
            return false;
        }
        case QEvent::FocusOut:
            mPending = false;
            mSwallowing = false;
            return false;
        case QEvent::KeyPress:
            if (mPending) {
                mPending = false;
                mBox->selectAll();
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!mPending || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return false;
            mPending = false;
            mSwallowing = true;
            mBox->selectAll();
            return true;
        case QEvent::MouseMove:
            return mSwallowing;
        case QEvent::MouseButtonRelease:
            if (!mSwallowing)
                return false;
            mSwallowing = false;
            return true;
        default:
            return false;
        }
    }

private:
    QLineEdit *mBox;
    bool mPending = false;    // entered; the selection has not settled yet
    bool mSwallowing = false; // the entering press's gesture is kept from the box
};

} // namespace

bool holdsControlCharacter(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

void limitTextInput(QLineEdit *box, int maxLength)
{
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    box->setValidator(new NoControlCharacters(box));
}

void selectTextOnEntry(QLineEdit *box)
{
    if (box)
        box->installEventFilter(new SelectOnEntry(box));
}

QString maskedText(const QLineEdit *box)
{
    if (box->inputMask().isEmpty() || box->hasAcceptableInput())
        return box->text();
    return box->displayText();
}
