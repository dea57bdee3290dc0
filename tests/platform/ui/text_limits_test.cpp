// Grid cells and text boxes take no control character and no more than their column's length,
// whether typed, pasted or handed to the grid's model.
#include "platform/ui/array_grid.h"
#include "platform/ui/text_input.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// Columns "Reduzida" (9), "Conta" (30) and "Livre" (no limit), two rows.
struct LimitedGrid {
    LimitedGrid()
    {
        view.grid()->setColumns({QStringLiteral("Reduzida"), QStringLiteral("Conta"), QStringLiteral("Livre")});
        view.grid()->setMaxLength(0, 9);
        view.grid()->setMaxLength(1, 30);
        array.redim(2, 3);
        view.grid()->bindArray(&array);
        view.resize(500, 200);
    }
    EditableArrayGrid view;
    GridArray array;
};

// What reaches the model, as any edit: a text with a control character is refused in every
// column, one longer than its column is refused, anything else is kept; other values pass.
TEST(TextLimits, ModelRefusesControlCharactersAndTextsLongerThanTheColumn)
{
    LimitedGrid g;
    ArrayGridModel &model = *g.view.grid();
    struct Edit {
        int col;
        QVariant typed;
        bool kept;
    };
    const Edit edits[] = {
        {1, QStringLiteral("1.1.01.001"), true},
        {1, QString(30, QLatin1Char('9')), true},
        {1, QString(31, QLatin1Char('9')), false},
        {1, QString(4994, QLatin1Char('9')), false},
        {1, QStringLiteral("1.1\r\n01"), false},
        {1, QStringLiteral("1.1\t01"), false},
        {1, QStringLiteral("\x01"), false},
        {1, QStringLiteral("1\x7F"), false},
        {0, QStringLiteral("123456789"), true},
        {0, QStringLiteral("1234567890"), false},
        {2, QString(500, QLatin1Char('x')), true},
        {2, QStringLiteral("a\nb"), false},
        {1, QStringLiteral("conta ") + kEmoji, true},
        {0, QVariant(1234567890123LL), true},
        {1, QString(), true},
    };
    for (const Edit &e : edits) {
        g.array.setValue(1, e.col + 1, QStringLiteral("antes"));
        EXPECT_EQ(model.applyEdit(1, e.col, e.typed), e.kept) << e.typed.toString().toStdString();
        EXPECT_EQ(g.array.value(1, e.col + 1), e.kept ? e.typed : QVariant(QStringLiteral("antes")))
            << e.typed.toString().toStdString();
    }
    EXPECT_EQ(model.maxLength(0), 9);
    EXPECT_EQ(model.maxLength(2), 0);
}

// A person types into a cell more than its column holds, then pastes a text with a line break:
// the cell keeps the first characters typed, the paste is refused whole.
TEST(TextLimits, CellEditorStopsAtTheColumnLengthAndRefusesAPastedLineBreak)
{
    LimitedGrid g;
    g.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.view));
    const QModelIndex cell = g.view.grid()->index(0, 0);
    const QRect rect = g.view.visualRect(cell);
    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::keyClick(g.view.viewport(), Qt::Key_1); // the first key opens the editor
    auto *editor = qobject_cast<QLineEdit *>(g.view.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("2345678901234"));
    EXPECT_EQ(editor->text(), QStringLiteral("123456789"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText(QStringLiteral("7\r\n8"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("1234567"));
    QGuiApplication::clipboard()->setText(QStringLiteral("890"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the edit from its event loop
    EXPECT_EQ(g.array.value(1, 1).toString(), QStringLiteral("123456789"));

    // A column without a length still refuses a pasted tab.
    const QModelIndex free = g.view.grid()->index(1, 2);
    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.view.visualRect(free).center());
    QTest::keyClick(g.view.viewport(), Qt::Key_A);
    auto *freeEditor = qobject_cast<QLineEdit *>(g.view.indexWidget(free));
    ASSERT_NE(freeEditor, nullptr);
    QTest::keyClick(freeEditor, Qt::Key_B);
    QGuiApplication::clipboard()->setText(QStringLiteral("c\td"));
    QTest::keyClick(freeEditor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(freeEditor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.array.value(2, 3).toString(), QStringLiteral("ab"));
}

// A text box: typed characters stop at its length, a paste with a control character is refused,
// a plain paste is taken (cut at the length).
TEST(TextLimits, TextBoxStopsAtItsLengthAndRefusesControlCharacters)
{
    QLineEdit box;
    limitTextInput(&box, 10);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("1.1.01.001.999"));
    EXPECT_EQ(box.text(), QStringLiteral("1.1.01.001"));
    box.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1.1\r\n01"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("2.2.02.002.777"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("2.2.02.002"));

    EXPECT_TRUE(holdsControlCharacter(QStringLiteral("a\x1F")));
    EXPECT_TRUE(holdsControlCharacter(QStringLiteral("\x7F")));
    EXPECT_FALSE(holdsControlCharacter(QStringLiteral("Ação ") + kEmoji + QChar(0x85)));
}

} // namespace
