#pragma once
// The hourglass pointer: one absolute state, on or off, however often it is switched. `objeto`
// (a window or control, optional) shows it as well while it is on.
class QObject;

void MostraAmpulheta(QObject *objeto = nullptr);
void RetiraAmpulheta(QObject *objeto = nullptr);
bool hourglassShown();
