// Reports shared by the physics files: non-fatal and stopping errors with the script's context, fatal runtime errors.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "runner/core/Code/Code_Error.h"

namespace physics {

// Through the error report with the script's context; the game continues.
inline void Report(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}
// Through the error report with the stop flag: the game ends.
inline void ReportStop(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 1);
}
// Through the runtime-error path: the program ends unless errors are set to continue.
inline void ReportFatal(const char* text) { ShowRuntimeError("%s", text); }

// A library precondition the runner checks itself: a failed one is reported through the assertion hook when
// it is installed (the expression, a blank and the hook's empty second text), and passes silently otherwise.
void Assert(bool condition, const char* expression);

inline const char* kNoWorld = "The current room does not have a physics world representation";
inline const char* kNoObject = "The instance does not have an associated physics representation";
inline const char* kNoWorldToBind = "Cannot bind a fixture if no physics world exists for the current room";

// Pixels are metres divided by the scale: 0, no number or a scale so small that its reciprocal
// overflows would send every position to infinity.
inline bool ScaleUsable(float scale) { return std::isfinite(scale) && scale != 0 && std::isfinite(1.0f / scale); }

}  // namespace physics
