/*
 * Keeps one replaceable opener for the parameters window in a file-level function object; showing
 * the window with none installed does nothing.
 */
#include "shell/ctb_conf_opener.h"

namespace {
ParametersWindowOpener sOpener;
} // namespace

void showParametersWindowModal()
{
    if (sOpener)
        sOpener();
}

ParametersWindowOpener setParametersWindowOpener(ParametersWindowOpener opener)
{
    ParametersWindowOpener previous = std::move(sOpener);
    sOpener = std::move(opener);
    return previous;
}
