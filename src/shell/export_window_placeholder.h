#pragma once
// The accounting export window CTB_EXP_LANCTO_CONT as the start window opens it. The opener is
// replaceable: the export library installs the real window; until then an empty child window
// of the main frame with the export window's name and caption stands in for it.
#include <QWidget>
#include <functional>

using ExportWindowOpener = std::function<void()>;

// Shows the export window as a child of MDI_MENU (created on first use, activated when already
// open) and returns once it has loaded.
void showExportWindow();

// Installs the opener of the real export window; an empty function restores the stand-in.
// Returns the opener installed before.
ExportWindowOpener setExportWindowOpener(ExportWindowOpener opener);

// The stand-in: connects, registers, and shows mode 0 on the main frame's toolbar when active.
class ExportWindowPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ExportWindowPlaceholder(QWidget *parent = nullptr);
    void Form_Load();
    QSize sizeHint() const override;

    // Toolbar mode shown on each activation; the stand-in never leaves mode 0.
    qint16 mModoAcao = 0;
};
