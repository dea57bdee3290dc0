// A window's activation handlers, through the window system: they run when the window becomes
// the program's active window (shown, or the focus back from another window of the program), not
// when the program comes back from another program or a message box closes over the window. The
// same cases run under a window manager (WindowManager.* in CMakeLists.txt).
#include "platform/ui/window_activation.h"
#include "window_system_input.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// A frame with two windows in its work area, "A" (active) and "B", each with a box and an
// activation handler that writes its name down.
class WindowActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        frame->setCentralWidget(area);
        for (const char *name : {"B", "A"}) {
            auto *window = new QWidget;
            window->setObjectName(QString::fromLatin1(name));
            auto *layout = new QVBoxLayout(window);
            layout->addWidget(new QLineEdit);
            onWindowActivation(window, [this, window] { log << window->objectName(); });
            QMdiSubWindow *sub = area->addSubWindow(window);
            sub->resize(300, 200);
            (name[0] == 'A' ? subA : subB) = sub;
        }
        frame->resize(900, 600);
        frame->show();
        subA->move(0, 0);
        subB->move(320, 0);
        ASSERT_TRUE(activateThroughWindowSystem(frame.get()));
        area->setActiveSubWindow(subA);
        settleWindowInput();
        log.clear();
    }

    int titleMiddle() const { return subB->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subB) / 2; }

    // Brings the frame back when nothing handed the keyboard back to it (offscreen, after a
    // dialog closed).
    void frameBack()
    {
        settleWindowInput();
        if (QApplication::activeWindow() != frame.get()) {
            ASSERT_TRUE(activateThroughWindowSystem(frame.get()));
        }
        settleWindowInput();
    }

    QStringList log;
    std::unique_ptr<QMainWindow> frame;
    QMdiArea *area = nullptr;
    QMdiSubWindow *subA = nullptr;
    QMdiSubWindow *subB = nullptr;
};

struct Trip {
    const char *name;
    std::function<void(WindowActivation &)> go;
    QStringList log;
};

void PrintTo(const Trip &t, std::ostream *os)
{
    *os << t.name;
}

class Trips : public WindowActivation, public ::testing::WithParamInterface<Trip> {
public:
    using WindowActivation::frame;
    using WindowActivation::frameBack;
    using WindowActivation::subA;
    using WindowActivation::subB;
    using WindowActivation::titleMiddle;
};

Trips &trips(WindowActivation &f)
{
    return static_cast<Trips &>(f);
}

// A dialog of the program over the frame, closed by Esc.
void dialogOfTheProgram(WindowActivation &f)
{
    QDialog dialog(trips(f).frame.get());
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    QTimer::singleShot(150, &dialog, [&dialog] { queueWindowKey(&dialog, Qt::Key_Escape); });
    dialog.exec();
}

const Trip kTrips[] = {
    {"AnotherProgram",
     [](WindowActivation &f) {
         ASSERT_TRUE(leaveForAnotherProgram(trips(f).frame.get()));
         ASSERT_TRUE(activateThroughWindowSystem(trips(f).frame.get()));
     },
     {}},
    {"MessageBox",
     [](WindowActivation &f) {
         QMessageBox box(QMessageBox::Information, QStringLiteral("Aviso"), QStringLiteral("Aviso"), QMessageBox::Ok,
                         trips(f).frame.get());
         QTimer::singleShot(150, &box, [&box] { queueWindowKeys(&box, QStringLiteral(" ")); });
         box.exec();
         trips(f).frameBack();
     },
     {}},
    {"AnotherWindowOfTheFrameAndBack",
     [](WindowActivation &f) {
         Trips &t = trips(f);
         queueWindowClick(t.subB, QPoint(60, t.titleMiddle()));
         settleWindowInput();
         queueWindowClick(t.subA, QPoint(60, t.titleMiddle()));
         settleWindowInput();
     },
     {"B", "A"}},
    {"DialogOfTheProgram",
     [](WindowActivation &f) {
         dialogOfTheProgram(f);
         trips(f).frameBack();
     },
     {"A"}},
    {"ClosedAndShownAgain",
     [](WindowActivation &f) {
         Trips &t = trips(f);
         t.subA->hide();
         settleWindowInput();
         t.subA->show();
         t.subA->mdiArea()->setActiveSubWindow(t.subA);
         settleWindowInput();
     },
     {"A"}},
};

TEST_P(Trips, TheHandlersRunWhenTheWindowBecomesTheProgramsActiveWindow)
{
    GetParam().go(*this);
    settleWindowInput();
    EXPECT_EQ(log, GetParam().log) << qPrintable(log.join(QLatin1String(", ")));
    EXPECT_EQ(area->currentSubWindow(), subA);
}

INSTANTIATE_TEST_SUITE_P(Activation, Trips, ::testing::ValuesIn(kTrips),
                         [](const ::testing::TestParamInfo<Trip> &info) { return std::string(info.param.name); });

// A dialog's handler runs when it shows, and again when the focus comes back to it from another
// window of the program; not when the program comes back from another program.
TEST_F(WindowActivation, ADialogIsActivatedWhenItShowsAndBackFromAnotherWindowOnly)
{
    QDialog dialog(frame.get());
    dialog.setObjectName(QStringLiteral("D"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(ok);
    onWindowActivation(&dialog, [this] { log << QStringLiteral("D"); });
    QStringList seen;
    QTimer::singleShot(150, &dialog, [&] {
        seen << log.join(QLatin1Char(','));
        EXPECT_TRUE(leaveForAnotherProgram(&dialog));
        EXPECT_TRUE(activateThroughWindowSystem(&dialog));
        seen << log.join(QLatin1Char(','));
        // Another window of the program, a window of its own (a mail window opened from it).
        QWidget other(&dialog, Qt::Window);
        other.resize(200, 100);
        other.show();
        EXPECT_TRUE(activateThroughWindowSystem(&other));
        other.close();
        EXPECT_TRUE(activateThroughWindowSystem(&dialog));
        seen << log.join(QLatin1Char(','));
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("D,D")}));
}

} // namespace
