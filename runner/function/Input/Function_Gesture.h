// Gesture recognition settings and the gesture_* built-ins that set and read them.
#pragma once

#include <cstdint>

// Process-wide; times in microseconds, distances in inches, angles in degrees.
struct GestureSettings {
  int64_t dragTime = 160000;          // a press held longer becomes a drag
  float dragDistance = 0.1f;          // a press moving more in one step becomes a drag
  float flickSpeed = 2.0f;            // inches per second; a faster drag release is a flick
  int64_t doubleTapTime = 100000;     // window for a following tap
  float doubleTapDistance = 0.1f;     // how close a following tap must be
  float pinchDistance = 0.1f;         // finger travel before a pinch can be recognised
  float pinchAngleTowards = 45.0f;    // tolerance for fingers moving towards each other
  float pinchAngleAway = 45.0f;       // tolerance for fingers moving apart
  float opposingAngle = 45.0f;        // fixed: two moving fingers must move more than 180 - this apart
  int64_t rotateTime = 160000;        // history window for rotation
  float rotateAngle = 5.0f;           // rotation needed within that window
  bool tapCount = true;               // count taps (and raise the tap at once) or wait for a double tap
};
extern GestureSettings g_GestureSettings;

// Registers the 26 gesture_* built-ins (part of the input registration).
void Function_Gesture_Init();
