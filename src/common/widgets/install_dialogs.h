#pragma once
// Installs the real windows behind the seams that the logic opens (message boxes, the connection
// routine's windows, the authorisation dialogs), and the rule of the dialogs' default buttons
// (platform/ui/default_buttons.h). The program's start calls it once, after the application
// object exists; the test programs' start does as well.
void installWidgetDialogs();
