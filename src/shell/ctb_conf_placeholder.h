#pragma once
// The export-parameters window CTB_CONF as the start window opens it: modally, created anew on
// each opening and released when it closes. The opener is replaceable: the parameters library
// installs the real window; until then a stand-in with the window's name and caption does the
// least its load and unload must do (place, register, connect, list itself in the main frame's
// open-window list and take itself out again).
#include <QDialog>
#include <functional>

using ParametersWindowOpener = std::function<void()>;

// Shows CTB_CONF modally; returns once it has been closed.
void showParametersWindowModal();

// Installs the opener of the real parameters window; an empty function restores the stand-in.
// Returns the opener installed before.
ParametersWindowOpener setParametersWindowOpener(ParametersWindowOpener opener);

class CtbConfPlaceholder : public QDialog {
    Q_OBJECT
public:
    explicit CtbConfPlaceholder(QWidget *parent = nullptr);
    void Form_Load();

    void done(int result) override;

private:
    bool mListed = false;
};
