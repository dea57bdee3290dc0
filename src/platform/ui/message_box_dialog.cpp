#include "platform/ui/message_box_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A box that offers no way out but its buttons (Yes and No; Abort, Retry and Ignore) neither
// answers Esc nor closes from its title bar: it has no close box there, and the window manager's
// close (Alt+F4) leaves it open. A box with a cancel button, or with one button, takes both as
// that button.
class MessageBoxDialog final : public QMessageBox {
public:
    MessageBoxDialog(QWidget *parent, bool closable) : QMessageBox(parent), mClosable(closable)
    {
        if (!mClosable)
            setWindowFlags((windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint))
                           | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!mClosable && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override
    {
        if (!mClosable) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    const bool mClosable;
};

bool closable(MessageBoxButtons buttons)
{
    return buttons != MessageBoxButtons::YesNo && buttons != MessageBoxButtons::AbortRetryIgnore;
}

} // namespace

MessageBoxAnswer showMessageBoxDialog(const MessageBoxRequest &request)
{
    MessageBoxDialog box(QApplication::activeWindow(), closable(request.buttons));
    box.setWindowTitle(request.title);
    box.setText(request.text);
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    switch (request.icon) {
    case MessageBoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageBoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageBoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageBoxIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageBoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    struct Choice { const char *text; MessageBoxAnswer answer; QMessageBox::ButtonRole role; };
    QList<Choice> choices;
    switch (request.buttons) {
    case MessageBoxButtons::Ok:
        choices = {{"OK", MessageBoxAnswer::Ok, QMessageBox::AcceptRole}};
        break;
    case MessageBoxButtons::OkCancel:
        choices = {{"OK", MessageBoxAnswer::Ok, QMessageBox::AcceptRole},
                   {"Cancelar", MessageBoxAnswer::Cancel, QMessageBox::RejectRole}};
        break;
    case MessageBoxButtons::YesNo:
        choices = {{"&Sim", MessageBoxAnswer::Yes, QMessageBox::YesRole},
                   {"&Não", MessageBoxAnswer::No, QMessageBox::NoRole}};
        break;
    case MessageBoxButtons::YesNoCancel:
        choices = {{"&Sim", MessageBoxAnswer::Yes, QMessageBox::YesRole},
                   {"&Não", MessageBoxAnswer::No, QMessageBox::NoRole},
                   {"Cancelar", MessageBoxAnswer::Cancel, QMessageBox::RejectRole}};
        break;
    case MessageBoxButtons::RetryCancel:
        choices = {{"&Repetir", MessageBoxAnswer::Retry, QMessageBox::AcceptRole},
                   {"Cancelar", MessageBoxAnswer::Cancel, QMessageBox::RejectRole}};
        break;
    case MessageBoxButtons::AbortRetryIgnore:
        choices = {{"&Anular", MessageBoxAnswer::Abort, QMessageBox::RejectRole},
                   {"&Repetir", MessageBoxAnswer::Retry, QMessageBox::AcceptRole},
                   {"&Ignorar", MessageBoxAnswer::Ignore, QMessageBox::AcceptRole}};
        break;
    }
    QList<QPushButton *> buttons;
    for (const Choice &c : choices)
        buttons << box.addButton(QString::fromUtf8(c.text), c.role);
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(buttons[request.defaultButton]);
    // The title shows whole: the box is at least as wide as its title beside the title bar's
    // icon and buttons, however short its text.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int width = QFontMetrics(titleFont).horizontalAdvance(request.title) + 100;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    box.exec();
    const int index = buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    if (index < 0) // closed with Esc or the window's close button: the escape answer
        return closedMessageBoxAnswer(request.buttons);
    return choices[index].answer;
}

void installMessageBoxDialog()
{
    setMessageBoxDialog(showMessageBoxDialog);
}
