#pragma once

#include <functional>

class QWidget;

// The window animations: a fade in or out over the given time, and a slide
// from slightly above into place. Both run on their own; done is called when
// the animation has finished. Where the platform cannot show them they end
// at once in their final state.
// False where window animations cannot be shown (the offscreen platform).
bool CanAnimateWindows();

void FadeWindow(QWidget* window, bool in, int milliseconds, std::function<void()> done = {});
void SlideWindowDown(QWidget* window, int milliseconds);
