// Keys and focus as a clerk uses them: Esc that closes no dialog of its own accord, Tab that
// leaves a grid (also from an open cell editor), a mask box that takes the digits typed after a
// click anywhere in it, and the focus given back after a busy action.
#include "platform/ui/array_grid.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/key_preview.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window_keys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Types into the widget that has the focus, one key at a time (the first key opens a cell editor).
void typeIntoFocus(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

} // namespace

TEST(WindowKeys, EscapeClosesNoDialogThatKeepsItFromClosing)
{
    for (const bool kept : {false, true}) {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *box = new QLineEdit(&dialog);
        layout->addWidget(box);
        if (kept)
            keepEscapeFromClosing(&dialog);
        activate(&dialog);
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("9999"));
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(dialog.isVisible(), kept) << "kept " << kept;
        EXPECT_EQ(box->text(), QStringLiteral("9999"));
        if (kept) {
            // The close box still closes it.
            dialog.close();
            EXPECT_FALSE(dialog.isVisible());
        }
    }
}

// A row of controls around a grid: Tab and Shift+Tab move from the grid to its neighbours, and
// Tab (or Enter turned into a Tab by the window's key preview) in an open cell editor commits the
// cell and moves on, without opening another cell's editor.
class GridInWindow : public ::testing::Test {
protected:
    template <typename Grid>
    Grid *build()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        before = new QLineEdit(window.get());
        auto *grid = new Grid(window.get());
        after = new QPushButton(QStringLiteral("Gravar"), window.get());
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        return grid;
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *before = nullptr;
    QPushButton *after = nullptr;
};

TEST_F(GridInWindow, TabLeavesAFlexGridBothWays)
{
    FlexGrid *grid = build<FlexGrid>();
    grid->grid()->setCols(3);
    grid->grid()->setRows(4);
    activate(window.get());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->grid()->index(1, 1)).center());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(GridInWindow, TabAndEnterInACellEditorCommitTheCellAndMoveToTheNextControl)
{
    EditableArrayGrid *grid = build<EditableArrayGrid>();
    GridArray array;
    array.redim(3, 2);
    grid->grid()->setColumns({QStringLiteral("Código"), QStringLiteral("Reduzida")});
    grid->grid()->bindArray(&array);
    // Enter becomes a Tab, as the windows' key filter makes it.
    new KeyPreview(window.get(), [](QWidget *, qint16 &key) {
        if (key == 13) {
            postVirtualKey(9, true);
            key = 0;
        }
    });
    activate(window.get());

    struct Case {
        const char *name;
        Qt::Key key;
        int row;
    };
    for (const Case &c : {Case{"Tab", Qt::Key_Tab, 1}, Case{"Enter", Qt::Key_Return, 2}}) {
        const QModelIndex cell = grid->grid()->index(c.row - 1, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        typeIntoFocus(QStringLiteral("123"));
        QWidget *editor = grid->indexWidget(cell);
        ASSERT_NE(editor, nullptr) << c.name;
        QTest::keyClick(editor, c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(array.value(c.row, 2).toString(), QStringLiteral("123")) << c.name;
        EXPECT_FALSE(grid->editActive()) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), after) << c.name;
    }
    // From the grid itself (no editor open) Tab moves on too, and Shift+Tab back.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    grid->grid()->bindArray(nullptr);
}

TEST_F(GridInWindow, ReadOnlyColumnOpensNoEditor)
{
    EditableArrayGrid *grid = build<EditableArrayGrid>();
    GridArray array;
    array.redim(2, 2);
    grid->grid()->setColumns({QStringLiteral("Código"), QStringLiteral("Reduzida")});
    grid->grid()->setColumnReadOnly(0, true);
    grid->grid()->bindArray(&array);
    array.setValue(1, 1, QStringLiteral("7"));
    activate(window.get());
    const QModelIndex code = grid->grid()->index(0, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(code).center());
    typeIntoFocus(QStringLiteral("99"));
    EXPECT_EQ(grid->indexWidget(code), nullptr);
    EXPECT_EQ(array.value(1, 1).toString(), QStringLiteral("7"));
    grid->grid()->bindArray(nullptr);
}

// A date box entered by a click right of its text, or by Tab, takes the eight digits typed next
// as the whole date; a click into the box that already has the focus places the cursor.
TEST(MaskBoxEntry, DigitsTypedAfterEnteringByMouseOrTabMakeTheWholeDate)
{
    for (const bool byMouse : {true, false}) {
        for (const QString &before : {QStringLiteral("  /  /    "), QStringLiteral("01/11/2011")}) {
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            auto *other = new QLineEdit(&window);
            auto *date = new QLineEdit(&window);
            date->setInputMask(QStringLiteral("99/99/9999;_"));
            selectTextOnEntry(date);
            layout->addWidget(other);
            layout->addWidget(date);
            activate(&window);
            date->setText(before);
            other->setFocus();
            if (byMouse)
                QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
            else
                QTest::keyClick(other, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), date);
            QTest::keyClicks(date, QStringLiteral("01092026"));
            EXPECT_EQ(date->text(), QStringLiteral("01/09/2026"))
                << (byMouse ? "mouse " : "Tab ") << qPrintable(before);
            QCoreApplication::processEvents();
            EXPECT_EQ(date->text(), QStringLiteral("01/09/2026"));

            // Now in the box: a click at its start places the cursor there, selecting nothing.
            QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(3, date->height() / 2));
            EXPECT_FALSE(date->hasSelectedText());
            EXPECT_EQ(date->cursorPosition(), 0);
        }
    }
}

TEST(FocusKeeper, FocusReturnsToTheControlThatHadItBeforeTheWindowWasDisabled)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *page = new QWidget(&window);
    auto *pageLayout = new QVBoxLayout(page);
    auto *first = new QLineEdit(page);
    auto *list = new QPushButton(QStringLiteral("Listar"), page);
    pageLayout->addWidget(first);
    pageLayout->addWidget(list);
    layout->addWidget(page);
    activate(&window);
    list->setFocus();
    FocusKeeper keeper;
    keeper.remember(&window);
    page->setEnabled(false);
    EXPECT_NE(QApplication::focusWidget(), list);
    page->setEnabled(true);
    keeper.restore();
    EXPECT_EQ(QApplication::focusWidget(), list);
    // Forgotten once given back; a control gone meanwhile is not looked for.
    first->setFocus();
    keeper.restore();
    EXPECT_EQ(QApplication::focusWidget(), first);
    keeper.remember(&window);
    delete first;
    keeper.restore();
}
