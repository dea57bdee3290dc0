// The mouse wheel through the window system over a combo box, a spin box, a list and a grid's
// open cell editor: a control without the focus (and a cell editor) keeps its value, runs no
// handler and takes no focus, and the turn scrolls what holds it; a combo with the focus takes it.
#include "platform/ui/array_grid.h"
#include "window_system_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// A window smaller than its form, which its scroll area scrolls: a box with the focus, then a
// combo, a spin box, a list and a grid whose first column is edited through a combo.
class WheelOverControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        auto *form = new QWidget;
        form->setMinimumHeight(1400);
        auto *layout = new QVBoxLayout(form);
        box = new QLineEdit;
        combo = new QComboBox;
        combo->addItems({QStringLiteral("0 - Movimento contábil"), QStringLiteral("1 - Escrita fiscal"),
                         QStringLiteral("2 - Ambos")});
        QObject::connect(combo, &QComboBox::activated, [this] { log << QStringLiteral("activated"); });
        spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        list = new QListWidget;
        for (int i = 0; i < 60; ++i)
            list->addItem(QStringLiteral("Filial %1").arg(i + 1));
        list->setFixedHeight(120);
        grid = new EditableArrayGrid;
        grid->grid()->setColumns({QStringLiteral("Centro de custo")});
        GridValueList &centres = grid->grid()->valueList(0);
        centres.items = {{QStringLiteral("10"), QStringLiteral("ADMINISTRATIVO")},
                         {QStringLiteral("20"), QStringLiteral("LOJA")},
                         {QStringLiteral("30"), QStringLiteral("DEPÓSITO")}};
        centres.translate = true;
        centres.presentation = 2;
        centres.validate = true;
        array.redim(40, 1);
        for (int r = 1; r <= 40; ++r)
            array.setValue(r, 1, QStringLiteral("10"));
        grid->grid()->bindArray(&array);
        grid->setFixedHeight(160);
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(combo), static_cast<QWidget *>(spin),
                           static_cast<QWidget *>(list), static_cast<QWidget *>(grid)})
            layout->addWidget(w);
        layout->addStretch(1);
        area->setWidget(form);
        area->resize(420, 600);
        area->show();
        ASSERT_TRUE(activateThroughWindowSystem(area.get()));
        queueWindowClick(box);
        settleWindowInput();
        ASSERT_EQ(QApplication::focusWidget(), box);
    }

    int areaScroll() const { return area->verticalScrollBar()->value(); }

    QStringList log;
    GridArray array;
    std::unique_ptr<QScrollArea> area;
    QLineEdit *box = nullptr;
    QComboBox *combo = nullptr;
    QSpinBox *spin = nullptr;
    QListWidget *list = nullptr;
    EditableArrayGrid *grid = nullptr;
};

struct UnfocusedCase {
    const char *name;
    std::function<QWidget *(WheelOverControls &)> control;
    // What the control shows, read before and after the turn.
    std::function<int(WheelOverControls &)> state;
};

void PrintTo(const UnfocusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnfocusedControl : public WheelOverControls, public ::testing::WithParamInterface<UnfocusedCase> {
public:
    using WheelOverControls::combo;
    using WheelOverControls::list;
    using WheelOverControls::spin;
};

const UnfocusedCase kUnfocusedCases[] = {
    {"Combo", [](WheelOverControls &f) { return static_cast<QWidget *>(static_cast<UnfocusedControl &>(f).combo); },
     [](WheelOverControls &f) { return static_cast<UnfocusedControl &>(f).combo->currentIndex(); }},
    {"SpinBox", [](WheelOverControls &f) { return static_cast<QWidget *>(static_cast<UnfocusedControl &>(f).spin); },
     [](WheelOverControls &f) { return static_cast<UnfocusedControl &>(f).spin->value(); }},
    {"List", [](WheelOverControls &f) { return static_cast<QWidget *>(static_cast<UnfocusedControl &>(f).list->viewport()); },
     [](WheelOverControls &f) { return static_cast<UnfocusedControl &>(f).list->verticalScrollBar()->value(); }},
};

// A notch over a control that does not have the focus: the control is as it was, no handler ran,
// the box keeps the focus, and the window's scroll area took the turn.
TEST_P(UnfocusedControl, TakesNoWheelAndTheAreaScrolls)
{
    const UnfocusedCase &c = GetParam();
    QWidget *control = c.control(*this);
    const int before = c.state(*this);
    const int scroll = areaScroll();
    queueWindowWheel(control, -1);
    settleWindowInput();
    EXPECT_EQ(c.state(*this), before);
    EXPECT_EQ(log, QStringList());
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_GT(areaScroll(), scroll);
}

INSTANTIATE_TEST_SUITE_P(Wheel, UnfocusedControl, ::testing::ValuesIn(kUnfocusedCases),
                         [](const ::testing::TestParamInfo<UnfocusedCase> &info) { return std::string(info.param.name); });

// The combo that has the focus takes the notch: the next item and its handler, as the clerk asked.
TEST_F(WheelOverControls, AComboWithTheFocusTakesTheWheel)
{
    queueWindowKey(box, Qt::Key_Tab);
    settleWindowInput();
    ASSERT_EQ(QApplication::focusWidget(), combo);
    const int scroll = areaScroll();
    queueWindowWheel(combo, -1);
    settleWindowInput();
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(log, QStringList{QStringLiteral("activated")});
    EXPECT_EQ(areaScroll(), scroll);
}

// An open cell editor is part of its grid: two notches over it leave the cell's value and scroll
// the grid.
TEST_F(WheelOverControls, AnOpenCellEditorKeepsItsValueAndTheGridScrolls)
{
    queueWindowClick(grid->viewport(), grid->visualRect(grid->grid()->index(0, 0)).center());
    settleWindowInput();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    queueWindowKey(grid, Qt::Key_F2);
    settleWindowInput();
    auto *editor = qobject_cast<QComboBox *>(grid->indexWidget(grid->grid()->index(0, 0)));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->currentIndex(), 0);
    const int gridScroll = grid->verticalScrollBar()->value();
    queueWindowWheel(editor, -2);
    settleWindowInput();
    EXPECT_EQ(editor->currentIndex(), 0);
    EXPECT_GT(grid->verticalScrollBar()->value(), gridScroll);
    grid->commitEdit();
    EXPECT_EQ(array.value(1, 1).toString(), QStringLiteral("10"));
}

} // namespace
