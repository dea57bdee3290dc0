/*
 * Installs, in this order, the default-button rule, the message box dialog, the connection dialogs
 * and the authorisation dialogs.
 */
#include "common/widgets/install_dialogs.h"

#include "common/widgets/authorisation_dialogs.h"
#include "common/widgets/connection_dialogs.h"
#include "platform/ui/default_buttons.h"
#include "platform/ui/message_box_dialog.h"

void installWidgetDialogs()
{
    installDefaultButtonRule();
    installMessageBoxDialog();
    installConnectionDialogs();
    installAuthorisationDialogs();
}
