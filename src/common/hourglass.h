#pragma once
// The hourglass pointer: one absolute state, on or off, however often it is switched.
class QWidget;

void MostraAmpulheta(QWidget *objeto = nullptr);
void RetiraAmpulheta(QWidget *objeto = nullptr);
bool hourglassShown();
