// Gesture recognition over mouse button 1 of the ten input devices: taps, drags, flicks, pinches, rotations.
#pragma once

#include <cstdint>

// Once per step inside the mouse stage (version-2 runtime only): trackers, recognisers, event dispatch.
void Gesture_ProcessStep();
// Destroys every tracker, gesture and queued event with its map.
void Gesture_Shutdown();
// Live trackers and gestures (tests check that shutdown empties them).
int32_t Gesture_TrackerCount();
int32_t Gesture_ActiveCount();
