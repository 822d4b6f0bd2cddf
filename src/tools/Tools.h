#pragma once

// The tools layer: the hand-off channel to the authoring tools, tool launches,
// lecture playback, synchronisation and publishing.
