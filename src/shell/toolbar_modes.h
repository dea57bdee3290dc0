#pragma once
// Action modes of the main frame's toolbars and shortcut menu (which record actions the active
// child window offers), and two window services that go with them.
//
// A mode is a number from 0 to 11; each names some properties of Toolbar1's buttons 1, 3, 5, 7
// and 9, Toolbar2's print button and the items of MNU_ATALHOS. Properties a mode does not name
// keep whatever value a mode set last. Any other number changes nothing.
#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

// What one mode sets. Enabled states are always set; an empty optional leaves the property alone.
struct ToolbarModeRow {
    std::optional<int> includeImage;            // Toolbar1 button 1: image index
    std::optional<QString> includeTip;          // Toolbar1 button 1: tool tip
    bool include = false;                       // Toolbar1 button 1 (include / save)
    bool clear = false;                         // Toolbar1 button 3
    bool remove = false;                        // Toolbar1 button 5
    std::optional<QString> removeTip;           // Toolbar1 button 5: tool tip
    bool search = false;                        // Toolbar1 button 7
    bool close = false;                         // Toolbar1 button 9
    bool print = false;                         // Toolbar2 button 1
    bool menuInclude = false;                   // MNU_ATALHOS(0)
    std::optional<QString> menuIncludeCaption;  // MNU_ATALHOS(0): caption
    bool menuClear = false;                     // MNU_ATALHOS(1)
    bool menuRemove = false;                    // MNU_ATALHOS(2)
    std::optional<QString> menuRemoveCaption;   // MNU_ATALHOS(2): caption
    bool menuSearch = false;                    // MNU_ATALHOS(3)
    bool menuPrint = false;                     // MNU_ATALHOS(4)
    bool menuClose = false;                     // MNU_ATALHOS(6)
};

// The row of `modo`, or nothing for a number outside 0 to 11.
std::optional<ToolbarModeRow> toolbarModeRow(qint16 modo);

// The properties the modes drive. Toolbar1 buttons are addressed 1 to 9 (2, 4, 6 and 8 are
// separators), MNU_ATALHOS items 0 to 6 (5 is the separator).
class ToolbarTarget {
public:
    virtual ~ToolbarTarget() = default;
    virtual void setToolbarButtonImage(int index, int image) = 0;
    virtual void setToolbarButtonTip(int index, const QString &tip) = 0;
    virtual void setToolbarButtonEnabled(int index, bool enabled) = 0;
    virtual void setPrintButtonEnabled(bool enabled) = 0;
    virtual void setShortcutEnabled(int index, bool enabled) = 0;
    virtual void setShortcutCaption(int index, const QString &caption) = 0;
};

// Sets on `target` what the row names, in the order of the row's columns.
void applyToolbarModeRow(const ToolbarModeRow &row, ToolbarTarget &target);

// Sets the main frame's toolbars and shortcut menu for `modo`. Modes 1 to 11 first let pending
// window events run; mode 0 does not; any other number does nothing at all. The first access
// loads the main frame without showing it.
void HabilitaBarraFerramentas(qint16 modo);

// Centres a window on the screen; a child of the main frame is centred in the frame's
// work area. A minimised or maximised window keeps its place.
void CentralizaForm(QWidget *frm);

// Freezes a window: every control but the one named exactly "CMD_FECHAR" is disabled (containers
// that hold that button stay enabled, or the button would be frozen with them); then mode 1.
void DesabilitaControlesForm(QWidget *frm);
