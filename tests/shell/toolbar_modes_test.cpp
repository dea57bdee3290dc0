// The toolbar action modes: the mode table over a plain record of the properties, then the same
// modes over the main frame's real toolbar and shortcut menu.
#include "shell/mdi_menu.h"
#include "shell/toolbar_modes.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

// The properties the modes drive, with the main frame's design values.
struct ToolbarState : ToolbarTarget {
    // Keys are the odd toolbar indexes 1 to 9, because the even indexes are separators; every
    // button starts enabled, as in the frame's design.
    std::map<int, bool> buttonEnabled{{1, true}, {3, true}, {5, true}, {7, true}, {9, true}};
    // Only buttons 1 and 5 get a starting tip because they are the only tips the cases read, but
    // operator== compares the whole map, so a tip written to any other index still shows up as a
    // difference.
    std::map<int, QString> buttonTip{{1, QStringLiteral("Incluir Registros")},
                                     {5, QStringLiteral("Excluir")}};
    // Starts at the design picture 3; kCases expects 9 after the modes that read "Salvar Registro"
    // and 3 after the rest, except mode 0, which leaves whatever picture came before.
    int includeImage = 3;
    bool printEnabled = true;
    // Index 5 is the shortcut menu's separator, so it has no entry, and at(5) would throw.
    std::map<int, bool> itemEnabled{{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {6, true}};
    std::map<int, QString> itemCaption{{0, QStringLiteral("Inc&luir")}, {2, QStringLiteral("E&xcluir")}};

    void setToolbarButtonImage(int index, int image) override
    {
        // Only button 1 carries a picture. EXPECT fails the test but does not stop it, so the
        // image is still recorded.
        EXPECT_EQ(index, 1);
        includeImage = image;
    }
    void setToolbarButtonTip(int index, const QString &tip) override { buttonTip[index] = tip; }
    void setToolbarButtonEnabled(int index, bool enabled) override
    {
        // Even indexes are the separators between the five buttons.
        EXPECT_EQ(index % 2, 1) << "separators are never touched";
        buttonEnabled[index] = enabled;
    }
    void setPrintButtonEnabled(bool enabled) override { printEnabled = enabled; }
    void setShortcutEnabled(int index, bool enabled) override
    {
        EXPECT_NE(index, 5) << "the separator is never touched";
        itemEnabled[index] = enabled;
    }
    void setShortcutCaption(int index, const QString &caption) override { itemCaption[index] = caption; }

    // Compares every tracked property. The mode 9 test uses it to show that two different
    // histories end in the same state.
    bool operator==(const ToolbarState &o) const
    {
        return buttonEnabled == o.buttonEnabled && buttonTip == o.buttonTip && includeImage == o.includeImage
               && printEnabled == o.printEnabled && itemEnabled == o.itemEnabled && itemCaption == o.itemCaption;
    }

    // "B1 B3 B5 B7 B9 T2 | M0 M1 M2 M3 M4 M6" as 1 and 0.
    QString enabledPattern() const
    {
        // Builds the same layout as the kCases enabled strings. For example, mode 1 gives
        // "100110|100101": B1, B7 and B9 are on, B3, B5 and print are off; M0, M3 and M6 are on,
        // M1, M2 and M4 are off.
        QString s;
        for (int i : {1, 3, 5, 7, 9})
            s += buttonEnabled.at(i) ? u'1' : u'0';
        s += printEnabled ? u'1' : u'0';
        s += u'|';
        for (int i : {0, 1, 2, 3, 4, 6})
            s += itemEnabled.at(i) ? u'1' : u'0';
        return s;
    }

    void apply(qint16 mode)
    {
        const auto row = toolbarModeRow(mode);
        // An ASSERT inside a void helper returns only from apply, so the calling test keeps
        // running with the state unchanged.
        ASSERT_TRUE(row.has_value()) << mode;
        // Writes through the ToolbarTarget overrides above, so each setter's index checks run for
        // every mode.
        applyToolbarModeRow(*row, *this);
    }
};

// One row per mode: the expected enabled pattern, the picture, the tips of buttons 1 and 5, and
// the captions of items 0 and 2.
struct ModeCase {
    const char *name;
    qint16 mode;
    const char *enabled;   // B1 B3 B5 B7 B9 T2 | M0 M1 M2 M3 M4 M6
    // The picture is measured after the mode is applied to a fresh ToolbarState.
    int image;             // after the mode, starting from the design picture 3
    const char *includeTip;
    const char *removeTip;
    const char *includeCaption;
    const char *removeCaption;
};

// Each row is checked against a fresh state, so a value equal to the design value can mean the
// mode wrote it or left it alone. Mode 0's "Incluir" against the design "Inc&luir" shows a write.
const ModeCase kCases[] = {
    {"Mode0", 0, "000000|000000", 3, "Incluir Registro", "Excluir", "Incluir", "E&xcluir"},
    {"Mode1", 1, "100110|100101", 3, "Incluir Registro", "Excluir", "Incluir", "E&xcluir"},
    {"Mode2", 2, "110110|110101", 9, "Salvar Registro", "Excluir", "Salvar", "E&xcluir"},
    {"Mode3", 3, "011110|011101", 9, "Salvar Registro", "Cancelar Baixa", "Salvar", "Cancelar Baixa"},
    {"Mode4", 4, "111111|111111", 9, "Salvar Registro", "Excluir", "Gravar", "E&xcluir"},
    {"Mode5", 5, "010110|010101", 3, "Incluir Registro", "Excluir", "Inc&luir", "E&xcluir"},
    {"Mode6", 6, "010111|010111", 3, "Incluir Registro", "Excluir", "Inc&luir", "E&xcluir"},
    {"Mode7", 7, "010011|010011", 3, "Incluir Registro", "Excluir", "Inc&luir", "E&xcluir"},
    {"Mode8", 8, "110111|110111", 9, "Salvar Registro", "Excluir", "Salvar", "E&xcluir"},
    {"Mode9", 9, "110110|110101", 9, "Salvar Registro", "Excluir", "Salvar", "E&xcluir"},
    {"Mode10", 10, "011111|011111", 9, "Salvar Registro", "Cancelar Baixa", "Salvar", "Cancelar Baixa"},
    {"Mode11", 11, "011110|010101", 3, "Incluir Registro", "Excluir", "Inc&luir", "E&xcluir"},
};

class ToolbarModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ToolbarModeTable, SetsWhatItsRowNamesFromTheDesignState)
{
    const ModeCase &c = GetParam();
    ToolbarState state;
    // Starting fresh keeps the rows independent of each other; what carries over between modes is
    // tested separately below.
    state.apply(c.mode);
    EXPECT_EQ(state.enabledPattern(), QString::fromLatin1(c.enabled));
    EXPECT_EQ(state.includeImage, c.image);
    EXPECT_EQ(state.buttonTip.at(1), QString::fromUtf8(c.includeTip));
    EXPECT_EQ(state.buttonTip.at(5), QString::fromUtf8(c.removeTip));
    EXPECT_EQ(state.itemCaption.at(0), QString::fromUtf8(c.includeCaption));
    EXPECT_EQ(state.itemCaption.at(2), QString::fromUtf8(c.removeCaption));
}

// The generator turns the name field into the test name (Modes/ToolbarModeTable/Mode3). Names must
// stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Modes, ToolbarModeTable, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ToolbarModes, NumbersOutsideTheTableHaveNoRow)
{
    // Covers both neighbours of the 0 to 11 range and the two qint16 extremes.
    for (qint16 mode : {qint16(-1), qint16(12), qint16(255), qint16(-32768), qint16(32767)})
        EXPECT_FALSE(toolbarModeRow(mode).has_value()) << mode;
}

TEST(ToolbarModes, MenuItemsFollowTheirButtonsExceptDeleteInMode11)
{
    for (qint16 mode = 0; mode <= 11; ++mode) {
        // Dereferences without a check because NumbersOutsideTheTableHaveNoRow and the
        // parameterised table together cover 0 to 11.
        const ToolbarModeRow row = *toolbarModeRow(mode);
        EXPECT_EQ(row.menuInclude, row.include) << mode;
        EXPECT_EQ(row.menuClear, row.clear) << mode;
        EXPECT_EQ(row.menuSearch, row.search) << mode;
        EXPECT_EQ(row.menuPrint, row.print) << mode;
        EXPECT_EQ(row.menuClose, row.close) << mode;
        // Mode 11 is the only split. Its kCases pattern "011110|010101" has B5 on while M2 is off.
        if (mode == 11) {
            EXPECT_TRUE(row.remove);
            EXPECT_FALSE(row.menuRemove);
        } else {
            EXPECT_EQ(row.menuRemove, row.remove) << mode;
        }
    }
}

TEST(ToolbarModes, Mode9LeavesExactlyTheStateOfMode2WhateverCameBefore)
{
    // Applies each of the twelve modes first, so any leftover a mode leaves behind would have to
    // be overwritten identically by modes 2 and 9.
    for (qint16 before = 0; before <= 11; ++before) {
        ToolbarState viaTwo, viaNine;
        viaTwo.apply(before);
        viaNine.apply(before);
        viaTwo.apply(2);
        viaNine.apply(9);
        EXPECT_TRUE(viaTwo == viaNine) << "after mode " << before;
    }
}

TEST(ToolbarModes, PropertiesAModeDoesNotNameKeepTheirLastValue)
{
    // Mode 3 then 1: the delete tip and the delete item's caption still read "Cancelar Baixa".
    ToolbarState state;
    state.apply(3);
    // The enabled flags match a plain mode 1 because every row sets each one. The tip and caption
    // of delete carry over because mode 1 does not write them.
    state.apply(1);
    EXPECT_EQ(state.buttonTip.at(5), QStringLiteral("Cancelar Baixa"));
    EXPECT_EQ(state.itemCaption.at(2), QStringLiteral("Cancelar Baixa"));
    EXPECT_EQ(state.enabledPattern(), QStringLiteral("100110|100101"));

    // Mode 4 then 5: the include item is off and still reads "Gravar".
    ToolbarState other;
    other.apply(4);
    // Mode 5 turns item 0 off without rewriting the caption that mode 4 gave it.
    other.apply(5);
    EXPECT_FALSE(other.itemEnabled.at(0));
    EXPECT_EQ(other.itemCaption.at(0), QStringLiteral("Gravar"));

    // Mode 0 leaves the picture of whatever mode set it last.
    ToolbarState third;
    third.apply(2);
    // Mode 0 rewrites the tip and caption of include but not its picture, so 9 from mode 2
    // remains.
    third.apply(0);
    EXPECT_EQ(third.includeImage, 9);
    EXPECT_EQ(third.buttonTip.at(1), QStringLiteral("Incluir Registro"));
    EXPECT_EQ(third.itemCaption.at(0), QStringLiteral("Incluir"));
}

// --- The same modes over the main frame ------------------------------------------------------

class FrameToolbarModes : public ::testing::Test {
protected:
    // Unloading on both sides makes instance() build a new frame for each test, so modes applied
    // in one test never reach the next.
    void SetUp() override { MDI_MENU::unload(); }
    void TearDown() override { MDI_MENU::unload(); }

    // Reads the real frame in the same order as ToolbarState::enabledPattern, so the kCases
    // strings compare directly.
    static QString pattern()
    {
        MDI_MENU &f = MDI_MENU::instance();
        QString s;
        for (int i : {1, 3, 5, 7, 9})
            s += f.toolbarButton(i)->isEnabled() ? u'1' : u'0';
        s += f.printButton()->isEnabled() ? u'1' : u'0';
        s += u'|';
        for (int i : {0, 1, 2, 3, 4, 6})
            s += f.MNU_ATALHOS.at(i)->isEnabled() ? u'1' : u'0';
        return s;
    }
};

TEST_F(FrameToolbarModes, FrameIsBuiltAsDesigned)
{
    MDI_MENU &f = MDI_MENU::instance();
    EXPECT_FALSE(f.isVisible()) << "the first access loads the frame without showing it";
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Quivra  - Módulo Estoque"));
    // Nine actions: five buttons with separators at the even indexes. Button i's text is texts[i /
    // 2], so 1, 3, 5, 7 and 9 map to entries 0 to 4.
    ASSERT_EQ(f.Toolbar1->actions().size(), 9);
    const QStringList texts{QStringLiteral("Incluir Registros"), QStringLiteral("Limpar Formulário"),
                            QStringLiteral("Excluir"), QStringLiteral("Pesquisar"), QStringLiteral("Fecha Tela")};
    for (int i = 1; i <= 9; ++i) {
        QAction *a = f.toolbarButton(i);
        EXPECT_EQ(a->isSeparator(), i % 2 == 0) << i;
        if (i % 2 == 1) {
            EXPECT_EQ(a->text(), texts.at(i / 2));
            EXPECT_EQ(a->toolTip(), texts.at(i / 2));
        }
    }
    // The picture lives in a dynamic property named "Image" rather than in the icon.
    EXPECT_EQ(f.toolbarButton(1)->property("Image").toInt(), 3);
    EXPECT_EQ(f.printButton()->objectName(), QStringLiteral("IMPRESSAO"));
    EXPECT_EQ(f.printButton()->toolTip(), QStringLiteral("Opções de Impressão"));

    EXPECT_EQ(f.menuAtalhos->title(), QStringLiteral("A&talhos"));
    ASSERT_EQ(f.MNU_ATALHOS.size(), 7);
    // The empty string at index 5 stands in the separator's place; the loop skips its text.
    const QStringList captions{QStringLiteral("Inc&luir"), QStringLiteral("Li&mpar"), QStringLiteral("E&xcluir"),
                               QStringLiteral("Pesq&uisar"), QStringLiteral("I&mprimir"), QString(),
                               QStringLiteral("Fechar Tela")};
    const QList<QKeySequence> keys{QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_F5),
                                   QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(),
                                   QKeySequence(Qt::Key_F7)};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f.MNU_ATALHOS.at(i)->isSeparator(), i == 5);
        if (i != 5) {
            EXPECT_EQ(f.MNU_ATALHOS.at(i)->text(), captions.at(i));
        }
        // The separator is compared against an empty QKeySequence, so it must carry no shortcut.
        EXPECT_EQ(f.MNU_ATALHOS.at(i)->shortcut(), keys.at(i)) << i;
    }
    ASSERT_EQ(f.LstFormAberto->columnCount(), 2);
    EXPECT_EQ(f.LstFormAberto->headerItem()->text(0), QStringLiteral("Form Name"));
    EXPECT_EQ(f.LstFormAberto->headerItem()->text(1), QStringLiteral("ID"));
}

TEST_F(FrameToolbarModes, ModesReachTheFrameAndStick)
{
    // HabilitaBarraFerramentas applies the mode to the singleton frame. Modes 3 then 1 repeat the
    // carry-over already shown on the plain record.
    HabilitaBarraFerramentas(3);
    HabilitaBarraFerramentas(1);
    MDI_MENU &f = MDI_MENU::instance();
    EXPECT_EQ(pattern(), QStringLiteral("100110|100101"));
    EXPECT_EQ(f.toolbarButton(5)->toolTip(), QStringLiteral("Cancelar Baixa"));
    EXPECT_EQ(f.MNU_ATALHOS.at(2)->text(), QStringLiteral("Cancelar Baixa"));
    EXPECT_EQ(f.toolbarButton(1)->property("Image").toInt(), 3);

    HabilitaBarraFerramentas(11);
    EXPECT_EQ(pattern(), QStringLiteral("011110|010101"));

    HabilitaBarraFerramentas(4);
    EXPECT_EQ(f.MNU_ATALHOS.at(0)->text(), QStringLiteral("Gravar"));
    EXPECT_EQ(f.toolbarButton(1)->property("Image").toInt(), 9);
    EXPECT_EQ(f.toolbarButton(1)->toolTip(), QStringLiteral("Salvar Registro"));
    // Mode 0 disables everything but keeps picture 9 from mode 4, matching the table test.
    HabilitaBarraFerramentas(0);
    EXPECT_EQ(f.toolbarButton(1)->property("Image").toInt(), 9);
    EXPECT_EQ(pattern(), QStringLiteral("000000|000000"));
    // Applying modes builds the frame but never shows it.
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FrameToolbarModes, PendingEventsRunInModes1To11Only)
{
    struct Case {
        qint16 mode;
        bool runs;
    };
    for (const Case c : {Case{1, true}, Case{11, true}, Case{0, false}, Case{12, false}, Case{-1, false}}) {
        // Mode 4 enables everything first, so an unknown mode that changed anything would alter
        // the pattern.
        HabilitaBarraFerramentas(4);
        const QString before = pattern();
        bool ran = false;
        // A zero-delay timer only fires while events are processed, so ran shows whether the call
        // itself processed pending events.
        QTimer::singleShot(0, [&ran] { ran = true; });
        HabilitaBarraFerramentas(c.mode);
        EXPECT_EQ(ran, c.runs) << c.mode;
        if (c.mode == 12 || c.mode == -1) {
            EXPECT_EQ(pattern(), before) << "an unknown mode changes nothing";
        }
        // Flushes the timer before the loop body ends; the lambda captures ran by reference and
        // must not fire after ran is gone.
        QCoreApplication::processEvents();
    }
}

TEST_F(FrameToolbarModes, DesabilitaControlesFormSparesOnlyTheCloseButton)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    edit->setObjectName(QStringLiteral("TXT_CODIGO"));
    auto *lower = new QPushButton(&window);
    lower->setObjectName(QStringLiteral("cmd_fechar"));
    auto *panel = new QWidget(&window);
    auto *close = new QPushButton(panel);
    // The close button sits inside a nested panel to show the search goes below direct children.
    close->setObjectName(QStringLiteral("CMD_FECHAR"));
    auto *other = new QPushButton(&window);
    other->setObjectName(QStringLiteral("CMD_OK"));

    // Starting in mode 4, which differs from mode 1, lets the final pattern prove that
    // DesabilitaControlesForm switched the toolbar to mode 1.
    HabilitaBarraFerramentas(4);
    DesabilitaControlesForm(&window);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(lower->isEnabled()) << "the name is compared with its case";
    EXPECT_FALSE(other->isEnabled());
    EXPECT_TRUE(close->isEnabled()) << "the close button stays usable, also inside a panel";
    // Only the descendants are disabled; the window passed in keeps its own enabled state.
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(pattern(), QStringLiteral("100110|100101")) << "ends in mode 1";

    // With no control named CMD_FECHAR, every control ends up disabled.
    QWidget noClose;
    auto *a = new QLineEdit(&noClose);
    auto *b = new QPushButton(&noClose);
    DesabilitaControlesForm(&noClose);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(FrameToolbarModes, CentralizaFormCentresOrdinaryWindowsAndLeavesMaximisedOnes)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QCoreApplication::processEvents();
    CentralizaForm(&window);
    const QRect screen = window.screen()->geometry();
    const QRect frame = window.frameGeometry();
    // The tolerance of 1 absorbs the rounding of integer halving. For example, a 1366-wide screen
    // with a 301-wide frame gives 532.5.
    EXPECT_NEAR(frame.left() - screen.left(), (screen.width() - frame.width()) / 2, 1);
    EXPECT_NEAR(frame.top() - screen.top(), (screen.height() - frame.height()) / 2, 1);

    QWidget big;
    // A maximised window fills the screen, so the call must not move it.
    big.showMaximized();
    QCoreApplication::processEvents();
    const QPoint before = big.pos();
    CentralizaForm(&big);
    EXPECT_EQ(big.pos(), before);
}

TEST_F(FrameToolbarModes, CentralizaFormCentresAChildInTheFrameWorkArea)
{
    MDI_MENU &f = MDI_MENU::instance();
    auto *child = new QWidget;
    child->resize(200, 100);
    // The child goes through the frame's work area, where its position is relative to the area's
    // viewport rather than the screen.
    QMdiSubWindow *sub = f.addChildWindow(child);
    sub->show();
    QCoreApplication::processEvents();
    CentralizaForm(child);
    const QSize area = f.mdiArea->viewport()->size();
    EXPECT_NEAR(sub->x(), (area.width() - sub->width()) / 2, 1);
    // Centring is measured against the viewport's size, which leaves out the scroll bars, and not
    // against the frame or the screen.
    EXPECT_NEAR(sub->y(), (area.height() - sub->height()) / 2, 1);
}

} // namespace
