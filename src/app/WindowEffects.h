#pragma once

#include <functional>

class QWidget;

// The window animations: a fade in or out over the given time, a slide from
// slightly above into place, and a slide upwards out of sight. Each runs on
// its own; done is called when the animation has finished. Where the
// platform cannot show them they end at once in their final state.
// False where window animations cannot be shown (the offscreen platform).
bool CanAnimateWindows();
// Runs the animations even where windows cannot be seen, so that tests can
// watch them; false returns to the platform's choice.
void ForceWindowAnimations(bool force);

void FadeWindow(QWidget* window, bool in, int milliseconds, std::function<void()> done = {});
void SlideWindowDown(QWidget* window, int milliseconds, std::function<void()> done = {});

// The closing slide of a window that has just closed (a dialog right after
// exec() returned): its last picture slides upwards and fades out in a
// stand-in window of its own, so the window itself is finished with at once:
// its result stands and it may be destroyed straight away. The stand-in goes
// when the animation ends (or with the window's parent window).
void SlideWindowUp(QWidget* window, int milliseconds);
