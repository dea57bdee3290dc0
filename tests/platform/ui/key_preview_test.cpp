#include "platform/ui/key_preview.h"
#include "user_input.h"
#include "window_system_input.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Seen {
    QWidget *target;
    int key;
};

class KeyPreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        first = new QLineEdit(window.get());
        second = new QLineEdit(window.get());
        button = new QPushButton(QStringLiteral("OK"), window.get());
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Records each previewed key; 'a' becomes 'b', '#' is dropped, Enter posts a Tab.
    void install()
    {
        new KeyPreview(window.get(), [this](QWidget *target, qint16 &key) {
            seen.push_back({target, key});
            if (key == 'a')
                key = 'b';
            else if (key == '#')
                key = 0;
            else if (key == 13) {
                postVirtualKey(9, true);
                key = 0;
            }
        });
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    QPushButton *button = nullptr;
    std::vector<Seen> seen;
};

TEST_F(KeyPreviewWindow, HandlerChangesOrDropsTypedCharacters)
{
    install();
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("a#c"));
    EXPECT_EQ(first->text(), QStringLiteral("bc"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, first);
    EXPECT_EQ(seen[0].key, 'a');
    EXPECT_EQ(seen[1].key, '#');
}

TEST_F(KeyPreviewWindow, CharactersArriveAsWindows1252Codes)
{
    install();
    first->setFocus();
    QTest::sendKeyEvent(QTest::Click, first, Qt::Key_Ccedilla, QStringLiteral("ç"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, first, Qt::Key_unknown, QStringLiteral("€"), Qt::NoModifier);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].key, 0xE7);
    EXPECT_EQ(seen[1].key, 0x80);
    EXPECT_EQ(first->text(), QStringLiteral("ç€"));
}

TEST_F(KeyPreviewWindow, KeysWithoutCharacterOrCodeAreNotPreviewed)
{
    install();
    first->setFocus();
    first->setText(QStringLiteral("xy"));
    QTest::keyClick(first, Qt::Key_Left);
    QTest::keyClick(first, Qt::Key_F5);
    QTest::sendKeyEvent(QTest::Click, first, Qt::Key_unknown, QStringLiteral("Ω"), Qt::NoModifier);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(first->text(), QStringLiteral("xΩy"));
}

TEST_F(KeyPreviewWindow, EnterMovesFocusThroughPostedTab)
{
    install();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), first);  // the Tab is posted, not sent
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(first->text(), QString());
}

TEST_F(KeyPreviewWindow, TabMovesTheFocusPastAHandlerThatDropsEveryOtherKey)
{
    new KeyPreview(window.get(), [this](QWidget *target, qint16 &key) {
        seen.push_back({target, key});
        if (key < '0' || key > '9')
            key = 0;
    });
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("1x2"));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(first->text(), QStringLiteral("12"));
    ASSERT_EQ(seen.size(), 3u);  // the three typed characters, never Tab
}

// A box that takes digits only: the select-all and clipboard keys still work in it, and a paste
// brings in only the characters the handler lets through (a line break never).
TEST_F(KeyPreviewWindow, ClipboardKeysWorkInADigitBoxAndAPasteKeepsWhatTheFilterLetsThrough)
{
    new KeyPreview(window.get(), [this](QWidget *target, qint16 &key) {
        seen.push_back({target, key});
        if ((key < '0' || key > '9') && key != 8)
            key = 0;
    });
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("4001"));
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(first, QStringLiteral("4444"));
    EXPECT_EQ(first->text(), QStringLiteral("4444"));

    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(first, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4444"));
    QTest::keyClick(first, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(first->text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4444"));

    QGuiApplication::clipboard()->setText(QStringLiteral("12a3\r\n4-5"));
    QTest::keyClicks(first, QStringLiteral("9"));
    QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(first->text(), QStringLiteral("912345"));
    // Shift+Insert is a paste as well.
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(second->text(), QStringLiteral("12345"));
}

// A paste into a window that upper-cases what is typed arrives upper-cased, as typed text does.
TEST_F(KeyPreviewWindow, PastedTextPassesTheHandlerAsTypedTextDoes)
{
    install();
    first->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("a#ca"));
    QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(first->text(), QStringLiteral("bcb"));
    // The button takes no text: the paste key goes on untouched.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(first->text(), QStringLiteral("bcb"));
}

// The paste of a box's right-click menu takes the paste key's road: only what the handler lets
// through, as it changed it, reaches the box; the menu's other items stay as they are.
TEST_F(KeyPreviewWindow, TheMenuPasteKeepsWhatTheFilterLetsThrough)
{
    new KeyPreview(window.get(), [this](QWidget *target, qint16 &key) {
        seen.push_back({target, key});
        if (key >= 'a' && key <= 'z')
            key = qint16(key - 'a' + 'A');
        else if ((key < '0' || key > '9') && key != 8)
            key = 0;
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("12a3\r\n4-5"));
    first->setText(QStringLiteral("9"));
    rightClickInside(first, first->rect().center());
    chooseOpenMenuItem(QLineEdit::tr("&Paste"));
    EXPECT_EQ(first->text(), QStringLiteral("912A345"));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().target, first);

    // Select all from the same menu, then a paste over the selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("x7"));
    rightClickInside(first, first->rect().center());
    chooseOpenMenuItem(QLineEdit::tr("Select All"));
    EXPECT_EQ(first->selectedText(), QStringLiteral("912A345"));
    rightClickInside(first, first->rect().center());
    chooseOpenMenuItem(QLineEdit::tr("&Paste"));
    EXPECT_EQ(first->text(), QStringLiteral("X7"));

    // A box of another window keeps its own paste.
    QWidget other;
    auto *edit = new QLineEdit(&other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    rightClickInside(edit, edit->rect().center());
    chooseOpenMenuItem(QLineEdit::tr("&Paste"));
    EXPECT_EQ(edit->text(), QStringLiteral("x7"));
}

// Every road by which text enters a box takes the window's handler, as the paste key does: the
// handler here upper-cases letters and lets only them, digits and backspace through. Each road
// brings the same text into a plain box and into an editable combo's box (whose keys the handler
// sees as the combo's); a road the platform or the control lacks (the X selection offscreen, a
// combo's menu) brings nothing.
enum class Road { PasteKey, MenuPaste, XSelection, Drop, InputMethod };

struct RoadCase {
    const char *name;
    Road road;
};

void PrintTo(const RoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextRoads : public KeyPreviewWindow, public ::testing::WithParamInterface<RoadCase> {
protected:
    void installUpperDigits()
    {
        new KeyPreview(window.get(), [this](QWidget *target, qint16 &key) {
            seen.push_back({target, key});
            if (key >= 'a' && key <= 'z')
                key = qint16(key - 'a' + 'A');
            else if ((key < '0' || key > '9') && (key < 'A' || key > 'Z') && key != 8)
                key = 0;
        });
    }

    // Brings `text` into `box` (whose keys go to `control`) by the case's road, at the end of its
    // text. False when the platform has no such road.
    bool bring(QLineEdit *box, QWidget *control, const QString &text)
    {
        const QPoint end(box->width() - 4, box->height() / 2);
        switch (GetParam().road) {
        case Road::PasteKey:
            QGuiApplication::clipboard()->setText(text);
            QTest::mouseClick(box, Qt::LeftButton, {}, end);
            QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
            return true;
        case Road::MenuPaste:
            // An editable combo's box has no menu of its own.
            if (box != control)
                return false;
            QGuiApplication::clipboard()->setText(text);
            rightClickInside(box, end);
            chooseOpenMenuItem(QLineEdit::tr("&Paste"));
            return true;
        case Road::XSelection:
            if (!setXSelection(text))
                return false;
            queueWindowMiddleClick(box, end);
            QCoreApplication::processEvents();
            return true;
        case Road::Drop:
            dropTextOnWindow(box, text, end);
            return true;
        case Road::InputMethod:
            QTest::mouseClick(box, Qt::LeftButton, {}, end);
            commitInputMethodText(text);
            return true;
        }
        return false;
    }
};

TEST_P(TextRoads, KeepWhatTheFilterLetsThrough)
{
    auto *combo = new QComboBox(window.get());
    combo->setEditable(true);
    window->layout()->addWidget(combo);
    combo->show();
    installUpperDigits();
    struct Target {
        const char *name;
        QLineEdit *box;
        QWidget *control;
    };
    for (const Target &target : {Target{"box", first, first}, Target{"combo", combo->lineEdit(), combo}}) {
        SCOPED_TRACE(target.name);
        target.box->setText(QStringLiteral("9"));
        seen.clear();
        const bool road = bring(target.box, target.control, QStringLiteral("12a3\r\n4-5 é"));
        EXPECT_EQ(target.box->text(), road ? QStringLiteral("912A345") : QStringLiteral("9"));
        if (!road)
            continue;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().target, target.control);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, TextRoads,
                         ::testing::Values(RoadCase{"PasteKey", Road::PasteKey}, RoadCase{"MenuPaste", Road::MenuPaste},
                                           RoadCase{"XSelection", Road::XSelection}, RoadCase{"Drop", Road::Drop},
                                           RoadCase{"InputMethod", Road::InputMethod}),
                         [](const ::testing::TestParamInfo<RoadCase> &info) { return std::string(info.param.name); });

// A drop of which the handler lets nothing through is refused whole; a box of another window
// takes a drop as it is.
TEST_F(KeyPreviewWindow, ADropWithNothingTheFilterTakesIsRefused)
{
    new KeyPreview(window.get(), [](QWidget *, qint16 &key) {
        if (key < '0' || key > '9')
            key = 0;
    });
    first->setText(QStringLiteral("7"));
    EXPECT_FALSE(dropTextOnWindow(first, QStringLiteral("ABC")));
    EXPECT_EQ(first->text(), QStringLiteral("7"));
    EXPECT_TRUE(dropTextOnWindow(first, QStringLiteral("A1")));
    EXPECT_EQ(first->text(), QStringLiteral("71"));

    QWidget other;
    auto *edit = new QLineEdit(&other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_TRUE(dropTextOnWindow(edit, QStringLiteral("ABC")));
    EXPECT_EQ(edit->text(), QStringLiteral("ABC"));
}

// Delete types no character: a handler that lets only digits and backspace through does not see
// it, and it deletes in the box as Backspace does.
TEST_F(KeyPreviewWindow, DeleteReachesADigitBox)
{
    new KeyPreview(window.get(), [this](QWidget *target, qint16 &key) {
        seen.push_back({target, key});
        if ((key < '0' || key > '9') && key != 8)
            key = 0;
    });
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("1234"));
    QTest::keyClick(first, Qt::Key_Home);
    // The key as the screen sends it: its text is the character DEL.
    QTest::sendKeyEvent(QTest::Click, first, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
    EXPECT_EQ(first->text(), QStringLiteral("234"));
    pressKey(Qt::Key_Delete);
    EXPECT_EQ(first->text(), QStringLiteral("34"));
    QTest::keyClick(first, Qt::Key_End);
    QTest::keyClick(first, Qt::Key_Backspace);
    EXPECT_EQ(first->text(), QStringLiteral("3"));
    ASSERT_EQ(seen.size(), 5u);  // the four digits and the backspace
    EXPECT_EQ(seen.back().key, 8);
}

TEST_F(KeyPreviewWindow, KeyTravellingToParentsIsPreviewedOnce)
{
    install();
    button->setFocus();
    QTest::keyClick(button, 'z');  // the button ignores it and it travels up to the window
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, button);
}

TEST_F(KeyPreviewWindow, ControlsCreatedLaterArePreviewedToo)
{
    install();
    auto *later = new QLineEdit(window.get());
    window->layout()->addWidget(later);
    later->show();
    later->setFocus();
    QTest::keyClicks(later, QStringLiteral("aa"));
    EXPECT_EQ(later->text(), QStringLiteral("bb"));
}

TEST_F(KeyPreviewWindow, OtherWindowsAreNotPreviewed)
{
    install();
    QWidget other;
    auto *edit = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("aa"));
    EXPECT_EQ(edit->text(), QStringLiteral("aa"));
    EXPECT_TRUE(seen.empty());
}

TEST_F(KeyPreviewWindow, PreviewEndsWithItsWindow)
{
    install();
    window.reset();
    QWidget other;
    auto *edit = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

TEST_F(KeyPreviewWindow, PostedVirtualKeysReachTheFocusedControl)
{
    second->setFocus();
    EXPECT_TRUE(postVirtualKey(0x41, true));  // "A" without Shift types "a"
    EXPECT_TRUE(postVirtualKey(0x37, true));
    EXPECT_TRUE(postVirtualKey(0x41, false));  // a release types nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(second->text(), QStringLiteral("a7"));
    EXPECT_FALSE(postVirtualKey(0xFF, true));
}

TEST(VirtualKeys, MapToQtKeys)
{
    EXPECT_EQ(qtKeyOfVirtualKey(9), Qt::Key_Tab);
    EXPECT_EQ(qtKeyOfVirtualKey(13), Qt::Key_Return);
    EXPECT_EQ(qtKeyOfVirtualKey(0x10009), Qt::Key_Tab);  // only the low 16 bits count
    EXPECT_EQ(qtKeyOfVirtualKey(0x5A), Qt::Key_Z);
    EXPECT_EQ(qtKeyOfVirtualKey(0x70), Qt::Key_F1);
    EXPECT_EQ(qtKeyOfVirtualKey(0x28), Qt::Key_Down);
    EXPECT_EQ(qtKeyOfVirtualKey(0x07), 0);
    EXPECT_EQ(textOfVirtualKey(9), QStringLiteral("\t"));
    EXPECT_EQ(textOfVirtualKey(0x5A), QStringLiteral("z"));
    EXPECT_EQ(textOfVirtualKey(0x25), QString());
}

} // namespace
