// A window kept from input during a long action without being disabled: clicks, keys, shortcuts
// and context menus aimed at it or its controls do nothing while the gate lives, also those that
// arrive only when the pending events run, and the window manager's close of its top-level
// window is refused; a click leaves the focus where it was; another
// control of the same top-level window, a message box and a window of their own take input; once
// the gate has ended the window takes input again.
#include "platform/ui/input_gate.h"
#include "platform/ui/paint_pump.h"
#include "window_system_input.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Counts the focus events a control is given, and the clicks, keys and menus that reach it
// (after every application filter).
class EventCount : public QObject {
public:
    explicit EventCount(QWidget *control) : mControl(control) { control->installEventFilter(this); }
    int in = 0;
    int out = 0;
    int input = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mControl)
            return false;
        in += event->type() == QEvent::FocusIn ? 1 : 0;
        out += event->type() == QEvent::FocusOut ? 1 : 0;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
            ++input;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *mControl;
};

// A top-level window holding a control of its own and the panel the gate guards, as the main
// frame holds its toolbar and a child window.
class InputGateTest : public ::testing::Test {
public:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&top);
        outside = new QPushButton(QStringLiteral("Fora"), &top);
        panel = new QWidget(&top);
        layout->addWidget(outside);
        layout->addWidget(panel);
        auto *inner = new QVBoxLayout(panel);
        button = new QPushButton(QStringLiteral("&Gerar"), panel);
        edit = new QLineEdit(panel);
        other = new QLineEdit(panel);
        for (QWidget *control : std::initializer_list<QWidget *>{button, edit, other})
            inner->addWidget(control);
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(outside, &QPushButton::clicked, [this] { ++outsideClicks; });
        QObject::connect(panel, &QWidget::customContextMenuRequested, [this] { ++menus; });
        editFocus.emplace(edit);
        otherFocus.emplace(other);
        frameInput.emplace(&top);
        top.resize(400, 200);
        top.show();
        top.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        editFocus->in = editFocus->out = 0;
    }

    // `control`'s middle in the top-level window, where the window system delivers a click.
    QPoint inTop(QWidget *control) const { return control->mapTo(&top, control->rect().center()); }

    // A click through the window system: the top-level window finds the control under the spot
    // (the control's middle unless given).
    void clickThroughTheWindow(QWidget *control, Qt::MouseButton button = Qt::LeftButton,
                               std::optional<QPoint> spot = std::nullopt)
    {
        const QPoint at = spot ? control->mapTo(&top, *spot) : inTop(control);
        QTest::mouseClick(top.windowHandle(), button, Qt::NoModifier, at);
    }

    QWidget top;
    QPushButton *outside = nullptr;
    QWidget *panel = nullptr;
    QPushButton *button = nullptr;
    QLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    std::optional<EventCount> editFocus;
    std::optional<EventCount> otherFocus;
    // What reaches the top-level window itself.
    std::optional<EventCount> frameInput;
    int clicks = 0;
    int outsideClicks = 0;
    int menus = 0;
};

// Every kind of input tried on the panel's controls, once while the gate lives and once after.
struct Attempt {
    const char *what;
    std::function<void(InputGateTest &)> act;
};

TEST_F(InputGateTest, ClicksKeysShortcutsAndMenusOnTheControlsDoNothingUntilTheGateEnds)
{
    const std::vector<Attempt> attempts{
        {"a click on the button", [](InputGateTest &t) { QTest::mouseClick(t.button, Qt::LeftButton); }},
        {"a click on the button through the window", [](InputGateTest &t) { t.clickThroughTheWindow(t.button); }},
        {"keys into the text box", [](InputGateTest &t) { QTest::keyClicks(t.edit, QStringLiteral("ab")); }},
        {"a key through the window", [](InputGateTest &t) { QTest::keyClick(t.top.windowHandle(), Qt::Key_C); }},
        {"the button's mnemonic", [](InputGateTest &t) { QTest::keyClick(t.edit, Qt::Key_G, Qt::AltModifier); }},
        // On the panel's margin, beside its controls.
        {"a right click on the panel",
         [](InputGateTest &t) { t.clickThroughTheWindow(t.panel, Qt::RightButton, QPoint(2, 2)); }},
        {"a click and keys posted to the controls' event queue",
         [](InputGateTest &t) {
             const QPointF at = t.button->rect().center();
             const QPointF global = t.button->mapToGlobal(at);
             QCoreApplication::postEvent(t.button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                   Qt::LeftButton, Qt::NoModifier));
             QCoreApplication::postEvent(t.button, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
             QCoreApplication::postEvent(t.edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier,
                                                               QStringLiteral("d")));
             QCoreApplication::processEvents();
         }},
    };
    {
        const InputGate gate(panel);
        for (const Attempt &attempt : attempts) {
            attempt.act(*this);
            EXPECT_EQ(clicks, 0) << attempt.what;
            EXPECT_EQ(edit->text(), QString()) << attempt.what;
            EXPECT_EQ(menus, 0) << attempt.what;
            EXPECT_EQ(QApplication::focusWidget(), edit) << attempt.what;
            // Nor does it travel on to the window around the panel.
            EXPECT_EQ(frameInput->input, 0) << attempt.what;
        }
        // A mnemonic clicks its button a moment later.
        QTest::qWait(200);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(panel->isEnabled());
        EXPECT_TRUE(button->isEnabled());
    }
    clicks = 0;
    for (const Attempt &attempt : attempts) {
        const int clicksBefore = clicks;
        const QString textBefore = edit->text();
        const int menusBefore = menus;
        attempt.act(*this);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return clicks > clicksBefore || edit->text() != textBefore || menus > menusBefore; }, 1000))
            << attempt.what << " did nothing once the gate had ended";
        edit->setFocus(Qt::OtherFocusReason);
    }
}

// A click on a text box moves no focus: neither box sees a focus event, so no focus handler of
// the window runs; after the gate the click moves the focus as always.
TEST_F(InputGateTest, AClickLeavesTheFocusWhereItWas)
{
    {
        const InputGate gate(panel);
        QTest::mouseClick(other, Qt::LeftButton);
        clickThroughTheWindow(other);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(otherFocus->in, 0);
        EXPECT_EQ(editFocus->out, 0);
        EXPECT_EQ(editFocus->in, 0);
    }
    EXPECT_EQ(QApplication::focusWidget(), edit);
    clickThroughTheWindow(other);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(otherFocus->in, 1);
    EXPECT_EQ(editFocus->out, 1);
}

// While the gate lives, a message box shown by the action, a window of its own and a control of
// the top-level window outside the panel take clicks and keys as always.
TEST_F(InputGateTest, OtherWindowsAndControlsTakeInput)
{
    const InputGate gate(panel);

    clickThroughTheWindow(outside);
    QTest::mouseClick(outside, Qt::LeftButton);
    EXPECT_EQ(outsideClicks, 2);
    edit->setFocus(Qt::OtherFocusReason);

    QMessageBox box(QMessageBox::Question, QStringLiteral("Pergunta"), QStringLiteral("Deseja continuar?"),
                    QMessageBox::Yes | QMessageBox::No, panel);
    bool clicked = false;
    QTimer::singleShot(0, &box, [&] {
        clicked = QTest::qWaitForWindowActive(&box);
        QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
    });
    // A box that took no click closes by itself a while later, so that the test ends.
    QTimer::singleShot(3000, &box, [&] { box.done(QMessageBox::Cancel); });
    EXPECT_EQ(box.exec(), QMessageBox::No);
    EXPECT_TRUE(clicked);

    // The panel's text box gets the focus back with its window and still takes no key.
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &top; }));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(top.windowHandle(), Qt::Key_Z);
    EXPECT_EQ(edit->text(), QString());

    QWidget own;
    auto *ownEdit = new QLineEdit(&own);
    own.show();
    QTest::keyClicks(ownEdit, QStringLiteral("xy"));
    EXPECT_EQ(ownEdit->text(), QStringLiteral("xy"));
}

// The window manager's close (the close box, Alt+F4) of the top-level window that holds the gated
// panel is refused while the gate lives, also when it waited for the pending events to run; a
// window of its own closes as always; once the gate has ended the same close closes the window.
TEST_F(InputGateTest, TheWindowManagersCloseOfItsTopLevelWindowIsRefused)
{
    QWidget own;
    own.resize(100, 60);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    {
        const GatedWork gate(panel);
        queueWindowClose(panel);
        QCoreApplication::processEvents();
        EXPECT_TRUE(top.isVisible());
        queueWindowClose(panel);
        queueWindowClose(&own);
    }
    EXPECT_TRUE(top.isVisible());
    EXPECT_FALSE(own.isVisible());
    queueWindowClose(panel);
    QCoreApplication::processEvents();
    EXPECT_FALSE(top.isVisible());
}

// A work whose gate names its stop control: the paint turns run the input, and every live gate lets
// the clicks on the stop control through and takes Esc as its click, while the rest of the window
// and the other windows open when the work began take nothing and refuse the window manager's
// close; a window the work opens takes input. Once the gate that names it has ended, the stop
// control is kept from input like the rest.
TEST_F(InputGateTest, TheStopControlOfTheInnermostWorkTakesItsClicksAndEsc)
{
    auto *stop = new QPushButton(QStringLiteral("Parar"), panel);
    panel->layout()->addWidget(stop);
    QCoreApplication::processEvents();
    int stops = 0;
    QObject::connect(stop, &QPushButton::clicked, [&] { ++stops; });
    {
        const GatedWork outer(panel);
        {
            const GatedWork work(panel, stop);
            queueWindowClick(stop);
            queueWindowClick(button);
            queueWindowClick(outside);
            queueWindowClose(panel);
            PaintPump::runOnce();
            EXPECT_EQ(stops, 1) << "the click on the stop control waited for the end";
            EXPECT_EQ(clicks + outsideClicks, 0);
            // The click moved the focus to the stop control, as a click on a button does.
            EXPECT_EQ(QApplication::focusWidget(), stop);
            edit->setFocus(Qt::OtherFocusReason);
            EXPECT_TRUE(top.isVisible());
            QTest::keyClick(edit, Qt::Key_Escape);
            queueWindowKey(edit, Qt::Key_Escape);
            PaintPump::runOnce();
            EXPECT_EQ(stops, 3);
            EXPECT_EQ(edit->text(), QString());
            EXPECT_EQ(QApplication::focusWidget(), edit);

            QWidget own;
            auto *ownEdit = new QLineEdit(&own);
            own.show();
            QTest::keyClicks(ownEdit, QStringLiteral("xy"));
            EXPECT_EQ(ownEdit->text(), QStringLiteral("xy"));
        }
        EXPECT_EQ(stops, 3);
        queueWindowClick(stop);
        QTest::mouseClick(stop, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Escape);
        PaintPump::runOnce();
    }
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(clicks + outsideClicks, 0);
    EXPECT_TRUE(top.isVisible());
}

} // namespace
