// Which button of a dialog Enter presses: the one the dialog names its default, or the one that
// has the focus; none when the dialog names none and the focus is in a box (the rule the
// program's start installs, as the test programs' start does).
#include "user_input.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct Pressed {
    int add = 0;
    int ok = 0;
};

// A dialog as the program builds one: a box, "Incluir" and "OK", OK the default when `named`.
class ProgramDialog {
public:
    explicit ProgramDialog(bool named)
    {
        auto *layout = new QVBoxLayout(&dialog);
        box = new QLineEdit(&dialog);
        add = new QPushButton(QStringLiteral("Incluir"), &dialog);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        layout->addWidget(box);
        layout->addWidget(add);
        layout->addWidget(ok);
        if (named)
            ok->setDefault(true);
        QObject::connect(add, &QPushButton::clicked, [this] { ++pressed.add; });
        QObject::connect(ok, &QPushButton::clicked, [this] { ++pressed.ok; });
        showActive(&dialog);
    }

    void enterInBox()
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    QDialog dialog;
    QLineEdit *box = nullptr;
    QPushButton *add = nullptr;
    QPushButton *ok = nullptr;
    Pressed pressed;
};

TEST(DefaultButtons, EnterInABoxPressesNothingWhereTheDialogNamesNoDefault)
{
    ProgramDialog d(false);
    d.enterInBox();
    EXPECT_EQ(d.pressed.add, 0) << "the first button became the default when the dialog opened";
    EXPECT_EQ(d.pressed.ok, 0);
    EXPECT_FALSE(d.add->isDefault());

    // The button with the focus takes Enter (and the keypad's); once the focus has left it, it is
    // no default.
    QTest::keyClick(d.box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), d.add);
    QTest::keyClick(d.add, Qt::Key_Return);
    QTest::keyClick(d.add, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(d.pressed.add, 2);
    d.enterInBox();
    EXPECT_EQ(d.pressed.add, 2) << "the button the focus passed over stayed the default";
    EXPECT_EQ(d.pressed.ok, 0);
    EXPECT_TRUE(d.dialog.isVisible());
}

TEST(DefaultButtons, TheDefaultADialogNamesTakesEnter)
{
    ProgramDialog d(true);
    d.enterInBox();
    EXPECT_EQ(d.pressed.ok, 1);
    EXPECT_EQ(d.pressed.add, 0);
    // The focused button still takes Enter itself.
    QTest::keyClick(d.box, Qt::Key_Tab);
    QTest::keyClick(d.add, Qt::Key_Return);
    EXPECT_EQ(d.pressed.add, 1);
    EXPECT_EQ(d.pressed.ok, 1);
}

// A dialog laid out with a button box (Qt's own dialogs are) keeps the default the box names.
TEST(DefaultButtons, AButtonBoxKeepsItsDefault)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *box = new QLineEdit(&dialog);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(box);
    layout->addWidget(buttons);
    int accepted = 0;
    QObject::connect(buttons, &QDialogButtonBox::accepted, [&] { ++accepted; });
    showActive(&dialog);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(accepted, 1);
}

} // namespace
