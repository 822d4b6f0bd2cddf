#pragma once

// Background work (fetching and decoding pictures) runs at a lower priority
// than the window's thread, so that on a busy machine the window keeps
// answering while the background threads take the rest.
void LowerCurrentThreadPriority();
