// The moments a box's entry and exit handlers act on, with the input the window system hands the
// program: a click on every part of a window that takes no input, a drag of its title, the
// frame's scroll bars, another window of the frame, another program and a message box all leave
// the focus where it was, and no handler acts; the focus moved from one box to another (Tab, a
// click) enters the one and leaves the other, the leaving first, also when the focus went
// elsewhere in between. The same cases run under a window manager (WindowManager.* in
// CMakeLists.txt).
#include "platform/ui/focus_moves.h"
#include "window_system_input.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace {

// Writes down, in order, each entry and exit the two moments let through.
class HandlerLog : public QObject {
public:
    explicit HandlerLog(QStringList &log) : mLog(log) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (gotFocusFromControl(event))
            mLog << QStringLiteral("entry ") + watched->objectName();
        if (lostFocusToControl(event))
            mLog << QStringLiteral("exit ") + watched->objectName();
        return false;
    }

private:
    QStringList &mLog;
};

// A frame (a main window around a work area, a clerk's screen big) holding a window with a caption,
// two boxes and empty background, and a second window with a box of its own that reaches past the
// work area, so that the frame shows its scroll bars.
class FocusMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        main->setCentralWidget(area);
        auto *form = new QWidget;
        form->setObjectName(QStringLiteral("form"));
        auto *layout = new QVBoxLayout(form);
        caption = new QLabel(QStringLiteral("Data Final"));
        first = new QLineEdit;
        first->setObjectName(QStringLiteral("first"));
        second = new QLineEdit;
        second->setObjectName(QStringLiteral("second"));
        layout->addWidget(caption);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addStretch(1);
        sub = area->addSubWindow(form);
        sub->setGeometry(10, 10, 420, 300);
        otherBox = new QLineEdit;
        otherBox->setObjectName(QStringLiteral("other"));
        otherSub = area->addSubWindow(otherBox);
        for (QLineEdit *box : {first, second})
            box->installEventFilter(&handlers);
        main->show();
        showOnClerksScreen(main.get());
        otherSub->show();
        sub->show();
        ASSERT_TRUE(activateThroughWindowSystem(main.get()));
        settleWindowInput();
        otherSub->setGeometry(area->viewport()->width() - 150, 330, 300, 90);
        area->setActiveSubWindow(sub);
        settleWindowInput();
        // The first box entered from the second, by Tab.
        second->setFocus();
        settleWindowInput();
        queueWindowKey(second, Qt::Key_Backtab);
        settleWindowInput();
        if (QApplication::focusWidget() != first) {
            queueWindowClick(first);
            settleWindowInput();
        }
        ASSERT_EQ(QApplication::focusWidget(), first);
        log.clear();
    }

    int titleMiddle() const { return sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) / 2; }

    QStringList log;
    HandlerLog handlers{log};
    std::unique_ptr<QMainWindow> main;
    QMdiArea *area = nullptr;
    QMdiSubWindow *sub = nullptr;
    QMdiSubWindow *otherSub = nullptr;
    QLabel *caption = nullptr;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    QLineEdit *otherBox = nullptr;
};

struct NoInputCase {
    const char *name;
    // Does it to the fixture; false when the display has no such part (skipped).
    std::function<bool(FocusMoves &)> act;
    // A part that only a window manager draws (its title bar): listed on X11 only, where the test
    // program runs under one (WindowManager.FocusMoves).
    bool windowManagersOwn = false;
};

void PrintTo(const NoInputCase &c, std::ostream *os)
{
    *os << c.name;
}

class PartWithoutInput : public FocusMoves, public ::testing::WithParamInterface<NoInputCase> {
public:
    using FocusMoves::area;
    using FocusMoves::caption;
    using FocusMoves::first;
    using FocusMoves::main;
    using FocusMoves::otherBox;
    using FocusMoves::sub;
    using FocusMoves::titleMiddle;
};

const NoInputCase kNoInputCases[] = {
    {"Caption",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         queueWindowClick(p.caption);
         return true;
     }},
    {"Background",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         QWidget *form = p.sub->widget();
         queueWindowClick(form, QPoint(form->width() / 2, form->height() - 10));
         return true;
     }},
    {"TitleBar",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         queueWindowClick(p.sub, QPoint(60, p.titleMiddle()));
         return true;
     }},
    {"TitleDragged",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         queueWindowDrag(p.sub, QPoint(60, p.titleMiddle()), QPoint(120, p.titleMiddle() + 40));
         return true;
     }},
    {"FramesScrollBars",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         QScrollBar *across = p.area->horizontalScrollBar();
         QScrollBar *down = p.area->verticalScrollBar();
         EXPECT_TRUE(across->isVisible() || down->isVisible()) << "the frame shows no scroll bar";
         for (QScrollBar *bar : {across, down}) {
             if (bar->isVisible())
                 queueWindowClick(bar, bar->orientation() == Qt::Horizontal ? QPoint(bar->width() - 30, bar->height() / 2)
                                                                             : QPoint(bar->width() / 2, bar->height() - 30));
         }
         return true;
     }},
    {"AnotherWindowOfTheFrameThenTheTitle",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         queueWindowClick(p.otherBox);
         settleWindowInput();
         EXPECT_EQ(QApplication::focusWidget(), p.otherBox);
         queueWindowClick(p.sub, QPoint(60, p.titleMiddle()));
         return true;
     }},
    {"AnotherProgram",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         QWidget other;
         other.setWindowTitle(QStringLiteral("Outro programa"));
         other.resize(320, 200);
         other.show();
         EXPECT_TRUE(activateThroughWindowSystem(&other));
         EXPECT_TRUE(activateThroughWindowSystem(p.main.get()));
         return true;
     }},
    {"MessageBoxAnswered",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         QMessageBox box(QMessageBox::Information, QStringLiteral("Aviso"), QStringLiteral("Aviso"), QMessageBox::Ok,
                         p.main.get());
         QTimer::singleShot(100, &box, [&box] { queueWindowKeys(&box, QStringLiteral(" ")); });
         box.exec();
         return true;
     }},
    {"WindowManagersTitle",
     [](FocusMoves &f) {
         auto &p = static_cast<PartWithoutInput &>(f);
         return clickWindowManagersTitle(p.main.get());
     },
     true},
};

// The parts this display has: the window manager's own only on X11 (read once the application
// object exists, when the cases are listed).
std::vector<NoInputCase> partsOfThisDisplay()
{
    std::vector<NoInputCase> parts;
    for (const NoInputCase &c : kNoInputCases)
        if (!c.windowManagersOwn || QGuiApplication::platformName() == QLatin1String("xcb"))
            parts.push_back(c);
    return parts;
}

// Nothing the click or the trip does moves the focus from the box to another box: neither its
// exit nor its entry acts, and the box still has the focus; Tab then leaves it and enters the next.
TEST_P(PartWithoutInput, LeavesTheFocusWhereItWasAndNoHandlerActs)
{
    if (!GetParam().act(*this))
        GTEST_SKIP() << "no such part on this display";
    settleWindowInput();
    if (QApplication::activeWindow() != main.get()) {
        ASSERT_TRUE(activateThroughWindowSystem(main.get()));
    }
    settleWindowInput();
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(log, QStringList()) << qPrintable(log.join(QLatin1String(", ")));
    log.clear();
    queueWindowKey(first, Qt::Key_Tab);
    settleWindowInput();
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(log, (QStringList{QStringLiteral("exit first"), QStringLiteral("entry second")}));
}

INSTANTIATE_TEST_SUITE_P(Parts, PartWithoutInput, ::testing::ValuesIn(partsOfThisDisplay()),
                         [](const ::testing::TestParamInfo<NoInputCase> &info) { return std::string(info.param.name); });

// The focus taken to another window of the frame, or to another program, and then moved into the
// other box by a click: the first box is left then, before the second is entered; not while the
// focus was away.
TEST_F(FocusMoves, AnExitWaitsWhileTheFocusIsElsewhereAndComesBeforeTheNextEntry)
{
    queueWindowClick(otherBox);
    settleWindowInput();
    ASSERT_EQ(QApplication::focusWidget(), otherBox);
    // The first box is not left yet.
    EXPECT_EQ(log, QStringList());
    log.clear();
    queueWindowClick(second);
    settleWindowInput();
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(log, (QStringList{QStringLiteral("exit first"), QStringLiteral("entry second")}));

    log.clear();
    QWidget other;
    other.resize(320, 200);
    other.show();
    ASSERT_TRUE(activateThroughWindowSystem(&other));
    ASSERT_TRUE(activateThroughWindowSystem(main.get()));
    settleWindowInput();
    EXPECT_EQ(log, QStringList());
    queueWindowClick(first);
    settleWindowInput();
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(log, (QStringList{QStringLiteral("exit second"), QStringLiteral("entry first")}));

    // The program's own setFocus moves it as the clerk does.
    log.clear();
    second->setFocus();
    EXPECT_EQ(log, (QStringList{QStringLiteral("exit first"), QStringLiteral("entry second")}));
}

// The first box's exit handler, once: it may tell the clerk something in a message box, and it
// may refuse what the box holds and take the focus back to it.
class FirstBoxExit : public QObject {
public:
    FirstBoxExit(bool tells, bool refuses) : mTells(tells), mRefuses(refuses) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (mDone || !lostFocusToControl(event))
            return false;
        mDone = true;
        auto *box = static_cast<QWidget *>(watched);
        if (mTells) {
            QMessageBox message(QMessageBox::Warning, QStringLiteral("Aviso"),
                                QStringLiteral("Registro solicitado não localizado."), QMessageBox::Ok, box->window());
            QTimer::singleShot(100, &message, [&message] { queueWindowKeys(&message, QStringLiteral(" ")); });
            message.exec();
        }
        if (mRefuses)
            box->setFocus();
        return false;
    }

private:
    bool mTells;
    bool mRefuses;
    bool mDone = false;
};

struct ExitCase {
    const char *name;
    bool tells;
    bool refuses;
    // Moves the focus from the first box towards the second.
    std::function<void(FocusMoves &)> leave;
};

void PrintTo(const ExitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExitThatMovesTheFocus : public FocusMoves, public ::testing::WithParamInterface<ExitCase> {
public:
    using FocusMoves::first;
    using FocusMoves::otherBox;
    using FocusMoves::second;
};

void tabFromFirst(FocusMoves &f)
{
    queueWindowKey(static_cast<ExitThatMovesTheFocus &>(f).first, Qt::Key_Tab);
}

// Another window of the frame first, then a click on the second box: the first box's exit waited
// until then.
void throughAnotherWindow(FocusMoves &f)
{
    auto &t = static_cast<ExitThatMovesTheFocus &>(f);
    queueWindowClick(t.otherBox);
    settleWindowInput();
    EXPECT_EQ(QApplication::focusWidget(), t.otherBox);
    queueWindowClick(t.second);
}

const ExitCase kExitCases[] = {
    {"TabRefused", false, true, tabFromFirst},
    {"TabRefusedWithAMessageBox", true, true, tabFromFirst},
    {"TabToldWithAMessageBox", true, false, tabFromFirst},
    {"WaitedExitRefused", false, true, throughAnotherWindow},
    {"WaitedExitRefusedWithAMessageBox", true, true, throughAnotherWindow},
};

// An exit that takes the focus back to its box leaves the box that the focus was moving to
// without an entry and without an exit, also when a message box took the focus in between; an
// exit that only tells something lets the next box be entered once, after it.
TEST_P(ExitThatMovesTheFocus, TheNextBoxIsEnteredOnlyWhenItKeepsTheFocus)
{
    const ExitCase &c = GetParam();
    FirstBoxExit exit(c.tells, c.refuses);
    first->installEventFilter(&exit);
    c.leave(*this);
    settleWindowInput();
    if (QApplication::activeWindow() != main.get()) {
        ASSERT_TRUE(activateThroughWindowSystem(main.get()));
    }
    settleWindowInput();
    if (c.refuses) {
        EXPECT_EQ(QApplication::focusWidget(), first);
        EXPECT_EQ(log, QStringList{QStringLiteral("exit first")}) << qPrintable(log.join(QLatin1String(", ")));
    } else {
        EXPECT_EQ(QApplication::focusWidget(), second);
        EXPECT_EQ(log, (QStringList{QStringLiteral("exit first"), QStringLiteral("entry second")}))
            << qPrintable(log.join(QLatin1String(", ")));
    }
    // The record goes on from where the focus is.
    log.clear();
    QWidget *from = QApplication::focusWidget();
    QWidget *to = from == first ? second : first;
    queueWindowClick(to);
    settleWindowInput();
    ASSERT_EQ(QApplication::focusWidget(), to);
    EXPECT_EQ(log, (QStringList{QStringLiteral("exit ") + from->objectName(), QStringLiteral("entry ") + to->objectName()}));
}

INSTANTIATE_TEST_SUITE_P(Exits, ExitThatMovesTheFocus, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase> &info) { return std::string(info.param.name); });

} // namespace
