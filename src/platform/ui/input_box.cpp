/*
 * Asks for a line of text through the installed handler or, when none is set, through a modal
 * QInputDialog over the active window.
 */
#include "platform/ui/input_box.h"

#include <QApplication>
#include <QInputDialog>

namespace {

InputBoxHandler &installedHandler()
{
    static InputBoxHandler handler;
    return handler;
}

} // namespace

QString showInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    const InputBoxRequest request{prompt, title, defaultText};
    // An empty std::function tests false, so installing an empty handler brings the dialog back.
    if (installedHandler())
        return installedHandler()(request);
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    box.setLabelText(request.prompt);
    box.setTextValue(request.defaultText);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancelar"));
    // Both Cancel and an accepted empty entry give an empty string.
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

InputBoxHandler setInputBoxHandler(InputBoxHandler next)
{
    InputBoxHandler previous = std::move(installedHandler());
    installedHandler() = std::move(next);
    return previous;
}
