#pragma once
// How the start window opens the export-parameters window CTB_CONF: modally, through an opener
// that main() installs (the parameters library's window), so that the shell does not depend on
// that library. With no opener installed nothing opens.
#include <functional>

using ParametersWindowOpener = std::function<void()>;

// Shows CTB_CONF modally; returns once it has been closed.
void showParametersWindowModal();

// Installs the opener of the parameters window; returns the opener installed before.
ParametersWindowOpener setParametersWindowOpener(ParametersWindowOpener opener);
