/*
 * Turns a mode number into settings for the main frame's toolbars and shortcut menu, and offers
 * window centring and freezing. toolbarModeRow looks the number up in kModes and unpacks its flag
 * strings into a ToolbarModeRow. applyToolbarModeRow pushes that row through the ToolbarTarget
 * interface. HabilitaBarraFerramentas joins the two through FrameTarget, which writes to the
 * MDI_MENU singleton. DesabilitaControlesForm ends by applying mode 1 through that same path.
 */
#include "shell/toolbar_modes.h"

#include "shell/mdi_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace {

// The mode table. `buttons` holds the enabled states of Toolbar1 buttons 1, 3, 5, 7, 9 and the
// print button; `menus` those of MNU_ATALHOS items 0, 1, 2, 3, 4 and 6 ('1' on, '0' off).
// An image of -1 and a null text leave that property as it was.
struct ModeData {
    qint16 mode;
    int includeImage;
    const char *includeTip;
    // Six characters, one per column in the order named above; only '1' counts as on, any other
    // character as off.
    const char *buttons;
    const char *removeTip;
    const char *menus;
    const char *menuIncludeCaption;
    const char *menuRemoveCaption;
};

// clang-format off
constexpr ModeData kModes[] = {
    //  mode image  B1 tip              B1 B3 B5 B7 B9 T2  B5 tip            M0 M1 M2 M3 M4 M6  M0 caption  M2 caption
    {0,  -1, "Incluir Registro", "000000", nullptr,          "000000", "Incluir", nullptr},
    {1,   3, "Incluir Registro", "100110", nullptr,          "100101", "Incluir", nullptr},
    {2,   9, "Salvar Registro",  "110110", nullptr,          "110101", "Salvar",  nullptr},
    {3,   9, "Salvar Registro",  "011110", "Cancelar Baixa", "011101", "Salvar",  "Cancelar Baixa"},
    {4,   9, "Salvar Registro",  "111111", nullptr,          "111111", "Gravar",  nullptr},
    {5,   3, "Incluir Registro", "010110", nullptr,          "010101", nullptr,   nullptr},
    {6,   3, "Incluir Registro", "010111", nullptr,          "010111", nullptr,   nullptr},
    {7,   3, "Incluir Registro", "010011", nullptr,          "010011", nullptr,   nullptr},
    {8,   9, "Salvar Registro",  "110111", nullptr,          "110111", "Salvar",  nullptr},
    {9,   9, "Salvar Registro",  "110110", nullptr,          "110101", "Salvar",  nullptr},
    {10,  9, "Salvar Registro",  "011111", "Cancelar Baixa", "011111", "Salvar",  "Cancelar Baixa"},
    {11,  3, "Incluir Registro", "011110", nullptr,          "010101", nullptr,   nullptr},
};
// clang-format on

std::optional<QString> text(const char *value)
{
    // A null pointer in the table means the property is left alone, so it becomes an empty
    // optional rather than an empty string.
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// Toolbar1 and the shortcut menu of the main frame as the modes address them.
class FrameTarget : public ToolbarTarget {
public:
    explicit FrameTarget(MDI_MENU &frame) : mFrame(frame) {}

    // A null from toolbarButton makes the call do nothing; otherwise the image index is also kept
    // on the action as the dynamic property "Image".
    void setToolbarButtonImage(int index, int image) override
    {
        if (QAction *button = mFrame.toolbarButton(index)) {
            button->setIcon(MDI_MENU::menuImage(image));
            button->setProperty("Image", image);
        }
    }
    void setToolbarButtonTip(int index, const QString &tip) override
    {
        if (QAction *button = mFrame.toolbarButton(index))
            button->setToolTip(tip);
    }
    void setToolbarButtonEnabled(int index, bool enabled) override
    {
        if (QAction *button = mFrame.toolbarButton(index))
            button->setEnabled(enabled);
    }
    void setPrintButtonEnabled(bool enabled) override
    {
        if (QAction *button = mFrame.printButton())
            button->setEnabled(enabled);
    }
    // QList::value gives a null pointer for an index outside the list, so an index past the menu's
    // items changes nothing.
    void setShortcutEnabled(int index, bool enabled) override
    {
        if (QAction *item = mFrame.MNU_ATALHOS.value(index))
            item->setEnabled(enabled);
    }
    void setShortcutCaption(int index, const QString &caption) override
    {
        if (QAction *item = mFrame.MNU_ATALHOS.value(index))
            item->setText(caption);
    }

private:
    MDI_MENU &mFrame;
};

// The sub-window of the main frame that holds `frm`, if it is one of the frame's child windows.
QMdiSubWindow *childWindowOf(QWidget *frm)
{
    // Does not load the frame: before it exists no window can be its child. The frame itself is
    // never its own child, so it is centred on the screen.
    if (!MDI_MENU::isLoaded() || qobject_cast<MDI_MENU *>(frm))
        return nullptr;
    // A window matches whether it is passed as the sub-window itself or as the widget that
    // sub-window wraps.
    for (QMdiSubWindow *window : MDI_MENU::instance().mdiArea->subWindowList())
        if (window == frm || window->widget() == frm)
            return window;
    return nullptr;
}

} // namespace

// For example, mode 3 ("011110") turns include off and print off, turns clear, remove, search and
// close on, and sets the remove tip and the caption of shortcut 2 to "Cancelar Baixa".
std::optional<ToolbarModeRow> toolbarModeRow(qint16 modo)
{
    for (const ModeData &data : kModes) {
        if (data.mode != modo)
            continue;
        auto on = [](const char *flags, int i) { return flags[i] == '1'; };
        ToolbarModeRow row;
        // -1 marks no image, so includeImage stays empty and button 1 keeps its icon.
        if (data.includeImage >= 0)
            row.includeImage = data.includeImage;
        row.includeTip = text(data.includeTip);
        row.include = on(data.buttons, 0);
        row.clear = on(data.buttons, 1);
        row.remove = on(data.buttons, 2);
        row.removeTip = text(data.removeTip);
        row.search = on(data.buttons, 3);
        row.close = on(data.buttons, 4);
        row.print = on(data.buttons, 5);
        // The six menu flags skip item 5, the separator, so flag 5 drives item 6.
        row.menuInclude = on(data.menus, 0);
        row.menuIncludeCaption = text(data.menuIncludeCaption);
        row.menuClear = on(data.menus, 1);
        row.menuRemove = on(data.menus, 2);
        row.menuRemoveCaption = text(data.menuRemoveCaption);
        row.menuSearch = on(data.menus, 3);
        row.menuPrint = on(data.menus, 4);
        row.menuClose = on(data.menus, 5);
        return row;
    }
    return std::nullopt;
}

void applyToolbarModeRow(const ToolbarModeRow &row, ToolbarTarget &target)
{
    if (row.includeImage)
        target.setToolbarButtonImage(1, *row.includeImage);
    if (row.includeTip)
        target.setToolbarButtonTip(1, *row.includeTip);
    target.setToolbarButtonEnabled(1, row.include);
    target.setToolbarButtonEnabled(3, row.clear);
    target.setToolbarButtonEnabled(5, row.remove);
    if (row.removeTip)
        target.setToolbarButtonTip(5, *row.removeTip);
    target.setToolbarButtonEnabled(7, row.search);
    target.setToolbarButtonEnabled(9, row.close);
    target.setPrintButtonEnabled(row.print);
    target.setShortcutEnabled(0, row.menuInclude);
    if (row.menuIncludeCaption)
        target.setShortcutCaption(0, *row.menuIncludeCaption);
    target.setShortcutEnabled(1, row.menuClear);
    target.setShortcutEnabled(2, row.menuRemove);
    if (row.menuRemoveCaption)
        target.setShortcutCaption(2, *row.menuRemoveCaption);
    target.setShortcutEnabled(3, row.menuSearch);
    target.setShortcutEnabled(4, row.menuPrint);
    target.setShortcutEnabled(6, row.menuClose);
}

void HabilitaBarraFerramentas(qint16 modo)
{
    const std::optional<ToolbarModeRow> row = toolbarModeRow(modo);
    // An unknown mode returns here, so it neither processes events nor loads the frame.
    if (!row)
        return;
    if (modo != 0)
        QCoreApplication::processEvents();
    // instance() loads the frame, hidden, if it is not loaded yet.
    FrameTarget target(MDI_MENU::instance());
    applyToolbarModeRow(*row, target);
}

void CentralizaForm(QWidget *frm)
{
    if (!frm)
        return;
    if (QMdiSubWindow *child = childWindowOf(frm)) {
        // A child window is centred within the frame's work area.
        if (child->isMinimized() || child->isMaximized())
            return;
        // The child is centred in the visible viewport and moved in its coordinates. For example,
        // a 300 by 201 child in an 800 by 600 viewport lands at (250, 199), with 199.5 truncated.
        // A child larger than the viewport gets a negative offset.
        const QSize inner = child->mdiArea()->viewport()->size();
        const float left = (float(inner.width()) - float(child->width())) / 2.0f;
        const float top = (float(inner.height()) - float(child->height())) / 2.0f;
        child->move(int(left), int(top));
        return;
    }
    if (frm->isMinimized() || frm->isMaximized())
        return;
    QScreen *screen = frm->screen();
    if (!screen)
        return;
    // The size used is the frame geometry, so the title bar and borders count. Adding area.left()
    // and area.top() keeps the window on its own screen when there are several screens.
    const QRect area = screen->geometry();
    const QSize size = frm->frameGeometry().size();
    const float top = (float(area.height()) - float(size.height())) / 2.0f;
    const float left = (float(area.width()) - float(size.width())) / 2.0f;
    frm->move(area.left() + int(left), area.top() + int(top));
}

void DesabilitaControlesForm(QWidget *frm)
{
    if (frm) {
        // findChildren searches recursively, so controls nested in containers at any depth are
        // included.
        const QList<QWidget *> controls = frm->findChildren<QWidget *>();
        // The close button and whatever holds it keep working.
        QList<QWidget *> keep;
        // For each control named CMD_FECHAR, the walk collects that control and its ancestors,
        // stopping before frm.
        for (QWidget *control : controls)
            if (control->objectName() == QLatin1String("CMD_FECHAR"))
                for (QWidget *w = control; w && w != frm; w = w->parentWidget())
                    keep << w;
        for (QWidget *control : controls) {
            // Descendants that are windows of their own, such as dialogs parented to frm, are left
            // untouched.
            if (control->isWindow() || keep.contains(control))
                continue;
            control->setEnabled(false);
        }
    }
    // This runs even when frm is null, so the toolbars always end in mode 1.
    HabilitaBarraFerramentas(1);
}
