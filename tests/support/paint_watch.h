#pragma once
// Watches a window paint while a handler runs: asks it to repaint every `askMs` (as a window
// moved over it would) and records each repaint of its top-level window (one pass of the event
// queue that painted the asked widgets; a widget's immediate repaint, as a pressed button's, is
// none). `onPaint` runs after each, on the window's thread, from whatever event loop delivered it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *window, int askMs = 40) : mWindow(window)
    {
        mClock.start();
        qApp->installEventFilter(this);
        QObject::connect(&mAsk, &QTimer::timeout, this, [this] { mWindow->update(); });
        mAsk.start(askMs);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    std::function<void()> onPaint;

    // Milliseconds since the watch started.
    qint64 now() const { return mClock.elapsed(); }
    // The paints seen from `from` (milliseconds since the start) to `to`.
    int paintsBetween(qint64 from, qint64 to) const
    {
        int n = 0;
        for (qint64 t : mPaints)
            n += t >= from && t <= to ? 1 : 0;
        return n;
    }
    // The longest time from `from` to `to` without a paint (the ends count as bounds).
    qint64 longestGap(qint64 from, qint64 to) const
    {
        qint64 last = from;
        qint64 longest = 0;
        for (qint64 t : mPaints) {
            if (t < from || t > to)
                continue;
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, to - last);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && watched == mWindow->window()) {
            mPaints.push_back(mClock.elapsed());
            if (onPaint)
                onPaint();
        }
        return false;
    }

private:
    QWidget *mWindow;
    QElapsedTimer mClock;
    QTimer mAsk;
    std::vector<qint64> mPaints;
};

// Counts the paint events one widget gets while it lives.
class WidgetPaints : public QObject {
public:
    explicit WidgetPaints(QWidget *widget) : mWidget(widget) { widget->installEventFilter(this); }
    ~WidgetPaints() override { mWidget->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWidget && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget *mWidget;
};
