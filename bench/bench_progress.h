#pragma once
// The export window's progress bar for the writers' benchmarks: a real QProgressBar in a shown
// status bar as wide as the window's, fed as the export click feeds ProgressBar1 (the same
// callback, with the click's paint pump), so a writer's benchmark pays what the window pays for
// showing its progress.
#include "platform/ui/paint_pump.h"
#include "platform/ui/progress_feed.h"

#include <QProgressBar>
#include <QStatusBar>

#include <functional>
#include <memory>

namespace benchprogress {

inline QProgressBar &windowBar()
{
    static QProgressBar *bar = [] {
        auto *status = new QStatusBar;
        status->resize(1366, 24);
        auto *b = new QProgressBar(status);
        b->setObjectName(QStringLiteral("ProgressBar1"));
        b->setValue(0);
        status->addWidget(b, 1);
        status->show();
        return b;
    }();
    return *bar;
}

// The progress callback of one export click.
inline std::function<void(int value, int maximum)> windowProgress()
{
    return progressBarCallback(&windowBar(), std::make_shared<PaintPump>());
}

} // namespace benchprogress
