// A button pressed by its access key through the window system takes the focus first, as a click
// does: the exit of the box the clerk leaves runs before the button's handler, and an exit that
// takes the focus back to its box cancels the press.
#include "platform/ui/focus_moves.h"
#include "window_system_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// What the exit of the code box does with the code it holds.
enum class Exit { Accepts, Refuses, RefusesWithAMessageBox, MovesOn, DisablesTheButton };

class CodeBoxExit : public QObject {
public:
    CodeBoxExit(QStringList &log, Exit exit, QWidget *next, QWidget *button)
        : mLog(log), mExit(exit), mNext(next), mButton(button)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!lostFocusToControl(event))
            return false;
        auto *box = static_cast<QLineEdit *>(watched);
        mLog << QStringLiteral("exit ") + box->text();
        switch (mExit) {
        case Exit::Accepts:
            break;
        case Exit::Refuses:
            box->setFocus();
            break;
        case Exit::RefusesWithAMessageBox: {
            QMessageBox message(QMessageBox::Warning, QStringLiteral("Aviso"),
                                QStringLiteral("Registro solicitado não localizado."), QMessageBox::Ok, box->window());
            QTimer::singleShot(100, &message, [&message] { queueWindowKeys(&message, QStringLiteral(" ")); });
            message.exec();
            box->setFocus();
            break;
        }
        case Exit::MovesOn:
            mNext->setFocus();
            break;
        case Exit::DisablesTheButton:
            mButton->setEnabled(false);
            break;
        }
        return false;
    }

private:
    QStringList &mLog;
    Exit mExit;
    QWidget *mNext;
    QWidget *mButton;
};

struct PressCase {
    const char *name;
    Exit exit;
    // The button whose access key is pressed: 'G' "&Gravar", 'T' the check box "&Todos", 'A' the
    // button a click does not focus, "&Atualizar".
    char key;
    QStringList log;
    // Where the focus is afterwards: "code", "next" or the pressed "button"; null: not looked at.
    const char *focus;
};

void PrintTo(const PressCase &c, std::ostream *os)
{
    *os << c.name;
}

class AccessKeyPress : public ::testing::TestWithParam<PressCase> {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        code = new QLineEdit;
        code->setObjectName(QStringLiteral("code"));
        next = new QLineEdit;
        next->setObjectName(QStringLiteral("next"));
        save = new QPushButton(QStringLiteral("&Gravar"));
        all = new QCheckBox(QStringLiteral("&Todos"));
        refresh = new QPushButton(QStringLiteral("&Atualizar"));
        refresh->setFocusPolicy(Qt::NoFocus);
        for (QWidget *w : {static_cast<QWidget *>(code), static_cast<QWidget *>(next), static_cast<QWidget *>(save),
                           static_cast<QWidget *>(all), static_cast<QWidget *>(refresh)})
            layout->addWidget(w);
        QObject::connect(save, &QPushButton::clicked, [this] { log << QStringLiteral("Gravar ") + code->text(); });
        QObject::connect(all, &QCheckBox::clicked, [this] { log << QStringLiteral("Todos ") + code->text(); });
        QObject::connect(refresh, &QPushButton::clicked, [this] { log << QStringLiteral("Atualizar ") + code->text(); });
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(activateThroughWindowSystem(window.get()));
        queueWindowClick(code);
        settleWindowInput();
        ASSERT_EQ(QApplication::focusWidget(), code);
    }

    QWidget *focusNamed(const QString &name) const
    {
        if (name == QLatin1String("code"))
            return code;
        if (name == QLatin1String("next"))
            return next;
        switch (GetParam().key) {
        case 'G': return save;
        case 'T': return all;
        default: return code;
        }
    }

    QStringList log;
    std::unique_ptr<QWidget> window;
    QLineEdit *code = nullptr;
    QLineEdit *next = nullptr;
    QPushButton *save = nullptr;
    QCheckBox *all = nullptr;
    QPushButton *refresh = nullptr;
};

const PressCase kPressCases[] = {
    {"Accepted", Exit::Accepts, 'G', {"exit 803", "Gravar 803"}, "button"},
    {"Refused", Exit::Refuses, 'G', {"exit 803"}, "code"},
    {"RefusedWithAMessageBox", Exit::RefusesWithAMessageBox, 'G', {"exit 803"}, "code"},
    {"FoundAndMovedOn", Exit::MovesOn, 'G', {"exit 803", "Gravar 803"}, "next"},
    {"ButtonDisabledByTheExit", Exit::DisablesTheButton, 'G', {"exit 803"}, nullptr},
    {"CheckBox", Exit::Accepts, 'T', {"exit 803", "Todos 803"}, "button"},
    {"CheckBoxRefused", Exit::Refuses, 'T', {"exit 803"}, "code"},
    // As a click on it, a button that takes no focus leaves the box as it is.
    {"ButtonWithoutFocus", Exit::Accepts, 'A', {"Atualizar 803"}, "code"},
};

TEST_P(AccessKeyPress, TheBoxsExitRunsFirstAndARefusalCancelsThePress)
{
    const PressCase &c = GetParam();
    CodeBoxExit exit(log, c.exit, next, save);
    code->installEventFilter(&exit);
    queueWindowKeys(code, QStringLiteral("803"));
    settleWindowInput();
    ASSERT_EQ(code->text(), QStringLiteral("803"));
    queueWindowAccessKey(window.get(), QLatin1Char(c.key));
    // The press comes after the button's short pushed look.
    QTest::qWait(150);
    settleWindowInput();
    // Offscreen, nothing hands the keyboard back to the window after a message box.
    if (QApplication::activeWindow() != window.get()) {
        ASSERT_TRUE(activateThroughWindowSystem(window.get()));
    }
    EXPECT_EQ(log, c.log) << qPrintable(log.join(QLatin1String(", ")));
    if (!c.focus)
        return;
    QWidget *expected = focusNamed(QString::fromLatin1(c.focus));
    EXPECT_EQ(QApplication::focusWidget(), expected) << qPrintable(QApplication::focusWidget()
                                                                       ? QApplication::focusWidget()->objectName()
                                                                       : QStringLiteral("(none)"));
}

INSTANTIATE_TEST_SUITE_P(Keys, AccessKeyPress, ::testing::ValuesIn(kPressCases),
                         [](const ::testing::TestParamInfo<PressCase> &info) { return std::string(info.param.name); });

} // namespace
