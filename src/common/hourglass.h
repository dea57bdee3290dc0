#pragma once
// The hourglass pointer: one absolute state, on or off, however often it is switched. `objeto`
// (a window or control, optional) shows it as well while it is on.
class QObject;

void MostraAmpulheta(QObject *objeto = nullptr);
// The pointer back, then the pending events run (user input included).
void RetiraAmpulheta(QObject *objeto = nullptr);
// The pointer back alone, for an action whose gate runs the pending events once at its end
// (GatedWork), where they are dropped rather than acted on.
void hideHourglass(QObject *objeto = nullptr);
bool hourglassShown();
