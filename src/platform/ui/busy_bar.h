#pragma once
// A progress bar's busy look: while work of unknown length runs the bar has no range (minimum and
// maximum both 0), and the style animates it. The style starts that animation when it paints a bar
// without a range, but stops it only when it paints a bar whose value is past its minimum: a bar
// given its range back at value 0 would go on animating, and repainting, for as long as the
// window lives. The busy look ends here with its animation.
class QProgressBar;

class BusyBar {
public:
    // Takes the bar's range away; the destructor gives back the range and value it had.
    explicit BusyBar(QProgressBar *bar);
    ~BusyBar();
    BusyBar(const BusyBar &) = delete;
    BusyBar &operator=(const BusyBar &) = delete;

private:
    QProgressBar *mBar;
    int mMinimum;
    int mMaximum;
    int mValue;
};

// Ends the style's busy animation of `bar` (a bar that has its range again); the next paint of a
// bar without a range starts a new one.
void endBusyAnimation(QProgressBar *bar);
