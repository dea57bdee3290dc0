/*
 * Checks that a list box's click handler runs exactly once for each click or key that reaches an
 * item, with that item already current and its selection or tick settled, in both the standard and
 * check-box styles. Each test calls build(), which makes a fresh window with a line edit above a
 * five-item list. The handler records the current index and its selection into seen, and the tests
 * compare seen with the expected calls.
 */
#include "platform/ui/list_box.h"
#include "user_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// What a click handler finds when it runs: the current item and whether it is selected (ticked,
// in the check-box style).
struct Seen {
    int current;
    bool selected;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of Seen, and the stream operator
    // below prints the mismatches.
    bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Seen &seen)
{
    return out << "{current " << seen.current << ", selected " << seen.selected << "}";
}

class ListBoxInput : public ::testing::Test {
protected:
    // Resetting window deletes the previous window with its list, so calling this again, once per
    // style, starts with empty records and no earlier connection.
    void build(ListBox::Style style)
    {
        seen.clear();
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        before = new QLineEdit(window.get());
        list = new ListBox(window.get(), style);
        layout->addWidget(before);
        layout->addWidget(list);
        for (int i = 0; i < 5; ++i)
            list->setItemData(list->addEntry(QStringLiteral("GRUPO %1").arg(i)), 10 + i);
        QObject::connect(list, &ListBox::listClicked, list, [this] {
            const int current = list->listIndex();
            // The guard skips selected() when no item is current and listIndex() is negative.
            seen.push_back({current, current >= 0 && list->selected(current)});
        });
        showActive(window.get());
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *before = nullptr;
    ListBox *list = nullptr;
    std::vector<Seen> seen;
};

struct ClickCase {
    const char *name;
    ListBox::Style style;
    ListSpot spot;
};

class ListBoxClick : public ListBoxInput, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ListBoxClick, HandlerRunsOnceOnTheClickedItemSelected)
{
    build(GetParam().style);
    list->setListIndex(1);
    // Cleared after setListIndex so that only what the click brings is checked.
    seen.clear();

    clickListItem(list, 3, GetParam().spot);
    EXPECT_EQ(seen, (std::vector<Seen>{{3, true}}));
    EXPECT_EQ(list->listIndex(), 3);
    EXPECT_TRUE(list->selected(3));
    EXPECT_FALSE(list->selected(1));

    // A click on the item that is already current is a click too.
    seen.clear();
    clickListItem(list, 3, GetParam().spot);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].current, 3);
    // A second click on a box takes the tick away again; the text keeps it, and the highlight.
    EXPECT_EQ(seen[0].selected, GetParam().spot == ListSpot::Text);
}

INSTANTIATE_TEST_SUITE_P(Spots, ListBoxClick,
                         ::testing::Values(ClickCase{"StandardText", ListBox::Style::Standard, ListSpot::Text},
                                           ClickCase{"CheckBoxText", ListBox::Style::CheckBox, ListSpot::Text},
                                           ClickCase{"CheckBoxBox", ListBox::Style::CheckBox, ListSpot::CheckBox}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ListItemClicks, BoxSpotIsWhereThePlainListTicks)
{
    // A plain list ticks on its box only: the spots the tests click are the box and the text.
    QListWidget plain;
    for (int i = 0; i < 3; ++i) {
        auto *item = new QListWidgetItem(QStringLiteral("ITEM %1").arg(i), &plain);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    showActive(&plain);
    clickListItem(&plain, 1, ListSpot::Text);
    EXPECT_EQ(plain.item(1)->checkState(), Qt::Unchecked);
    clickListItem(&plain, 1, ListSpot::CheckBox);
    EXPECT_EQ(plain.item(1)->checkState(), Qt::Checked);
}

TEST_F(ListBoxInput, TickedItemsStayTickedWhenAnotherIsClicked)
{
    build(ListBox::Style::CheckBox);
    clickListItem(list, 0, ListSpot::CheckBox);
    clickListItem(list, 2, ListSpot::Text);
    EXPECT_TRUE(list->selected(0));
    EXPECT_TRUE(list->selected(2));
    EXPECT_EQ(seen, (std::vector<Seen>{{0, true}, {2, true}}));
}

TEST_F(ListBoxInput, EmptyPartOfTheListChangesNothing)
{
    build(ListBox::Style::Standard);
    clickListItem(list, 1);
    seen.clear();
    const QRect last = list->visualItemRect(list->item(4));
    // Needs at least ten pixels of empty viewport below the last item; otherwise the click eight
    // pixels down could land on an item or outside the list.
    ASSERT_LT(last.bottom() + 10, list->viewport()->height());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(last.center().x(), last.bottom() + 8));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(list->listIndex(), 1);
    EXPECT_TRUE(list->selected(1));
}

TEST_F(ListBoxInput, KeysClickTheItemTheyReach)
{
    for (ListBox::Style style : {ListBox::Style::Standard, ListBox::Style::CheckBox}) {
        SCOPED_TRACE(style == ListBox::Style::Standard ? "standard" : "check box");
        build(style);
        // Entering the list by Tab makes an item current without a click.
        before->setFocus();
        pressKey(Qt::Key_Tab);
        ASSERT_TRUE(list->hasFocus());
        EXPECT_TRUE(seen.empty());
        list->setListIndex(0);
        seen.clear();

        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Down);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].current, 2);
        // Standard style selects the item an arrow reaches; check-box style moves the current item
        // without ticking it, so the handler sees false.
        EXPECT_EQ(seen[1].selected, style == ListBox::Style::Standard);  // arrows tick nothing
        pressKey(Qt::Key_Up);
        EXPECT_EQ(seen.back().current, 1);

        if (style == ListBox::Style::CheckBox) {
            seen.clear();
            // Space toggles the tick on the current item 1, first on, then off.
            pressKey(Qt::Key_Space);
            EXPECT_EQ(seen, (std::vector<Seen>{{1, true}}));
            pressKey(Qt::Key_Space);
            EXPECT_EQ(seen.back(), (Seen{1, false}));
        }
        // At the top the up arrow moves nothing: no click.
        list->setListIndex(0);
        seen.clear();
        // Item 0 is already the top, so the key changes nothing and the handler must not run.
        pressKey(Qt::Key_Up);
        EXPECT_TRUE(seen.empty());
    }
}

} // namespace
