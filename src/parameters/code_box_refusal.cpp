/*
 * Keeps the refused code as a property on the box, so leaving the box unchanged later does not
 * repeat the refusal.
 */
#include "parameters/code_box_refusal.h"

#include <QLineEdit>
#include <QVariant>

namespace {
const char *const kRefusedCode = "refusedCode";
}

void noteCodeRefused(QLineEdit *box)
{
    box->setProperty(kRefusedCode, box->text());
    // Clearing the flag lets any later typing mark the box modified, which ends the match.
    box->setModified(false);
}

bool refusedCodeUnchanged(const QLineEdit *box)
{
    const QVariant refused = box->property(kRefusedCode);
    return refused.isValid() && !box->isModified() && refused.toString() == box->text();
}
