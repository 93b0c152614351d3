// The gesture_* built-ins: setters and getters of the process-wide gesture settings.
#include "runner/function/Input/Function_Gesture.h"

#include <cmath>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"

// Keeps one set of gesture settings and lets scripts change and read it through pairs of calls. A
// setter converts its argument, writes it to g_GestureSettings and leaves the result alone; a
// getter puts the field into the result as a real. Scripts give times in seconds while the
// settings hold whole microseconds, so both directions scale by 1000000. The setters check no
// range, so code that reads the settings must cope with zero and negative values.
GestureSettings g_GestureSettings;

namespace {

// Gives each built-in the signature that the table in Function_Gesture_Init expects. The
// parameters are marked as possibly unused because setters ignore r and getters ignore args.
#define GESTURE_BUILTIN(name) \
  void name([[maybe_unused]] RValue& r, CInstance*, CInstance*, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

// Clears the flags along with setting the kind, so none from an earlier value stay on the result.
void SetReal(RValue& r, double v) {
  r.kind = VALUE_REAL;
  r.flags = 0;
  r.real = v;
}

// Seconds to whole microseconds, truncated.
int64_t Micros(const RValue* args) { return int64_t(std::trunc(Arg_GetReal(args, 0) * 1000000.0)); }

GestureSettings& G() { return g_GestureSettings; }

GESTURE_BUILTIN(F_DragTime) { G().dragTime = Micros(args); }
GESTURE_BUILTIN(F_DragDistance) { G().dragDistance = float(Arg_GetReal(args, 0)); }
GESTURE_BUILTIN(F_FlickSpeed) { G().flickSpeed = float(Arg_GetReal(args, 0)); }
GESTURE_BUILTIN(F_DoubleTapTime) { G().doubleTapTime = Micros(args); }
GESTURE_BUILTIN(F_DoubleTapDistance) { G().doubleTapDistance = float(Arg_GetReal(args, 0)); }
GESTURE_BUILTIN(F_PinchDistance) { G().pinchDistance = float(Arg_GetReal(args, 0)); }
GESTURE_BUILTIN(F_PinchTowards) { G().pinchAngleTowards = float(Arg_GetReal(args, 0)); }
GESTURE_BUILTIN(F_PinchAway) { G().pinchAngleAway = float(Arg_GetReal(args, 0)); }
GESTURE_BUILTIN(F_RotateTime) { G().rotateTime = Micros(args); }
GESTURE_BUILTIN(F_RotateAngle) { G().rotateAngle = float(Arg_GetReal(args, 0)); }
GESTURE_BUILTIN(F_TapCount) { G().tapCount = Arg_GetBool(args, 0); }

// The inverse of Micros: a stored 160000 is read back as 0.16. The cast to double comes first, as
// an integer division would lose the fraction.
GESTURE_BUILTIN(F_GetDragTime) { SetReal(r, double(G().dragTime) / 1000000.0); }
GESTURE_BUILTIN(F_GetDoubleTapTime) { SetReal(r, double(G().doubleTapTime) / 1000000.0); }
GESTURE_BUILTIN(F_GetRotateTime) { SetReal(r, double(G().rotateTime) / 1000000.0); }
// Distances, speeds and angles are kept as float, so a script that sets 0.1 reads back about
// 0.1000000015 and should not compare for equality.
GESTURE_BUILTIN(F_GetDragDistance) { SetReal(r, G().dragDistance); }
GESTURE_BUILTIN(F_GetFlickSpeed) { SetReal(r, G().flickSpeed); }
GESTURE_BUILTIN(F_GetDoubleTapDistance) { SetReal(r, G().doubleTapDistance); }
GESTURE_BUILTIN(F_GetPinchDistance) { SetReal(r, G().pinchDistance); }
GESTURE_BUILTIN(F_GetPinchTowards) { SetReal(r, G().pinchAngleTowards); }
GESTURE_BUILTIN(F_GetPinchAway) { SetReal(r, G().pinchAngleAway); }
GESTURE_BUILTIN(F_GetRotateAngle) { SetReal(r, G().rotateAngle); }
GESTURE_BUILTIN(F_GetTapCount) { SetReal(r, G().tapCount ? 1 : 0); }

}  // namespace

void Function_Gesture_Init() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  // Setters take one argument and getters none. A new setting needs a line here for both, or
  // scripts cannot find its calls by name.
  static const Entry kTable[] = {
      {"gesture_drag_time", F_DragTime, 1},
      {"gesture_drag_distance", F_DragDistance, 1},
      {"gesture_flick_speed", F_FlickSpeed, 1},
      {"gesture_double_tap_time", F_DoubleTapTime, 1},
      {"gesture_double_tap_distance", F_DoubleTapDistance, 1},
      {"gesture_pinch_distance", F_PinchDistance, 1},
      {"gesture_pinch_angle_towards", F_PinchTowards, 1},
      {"gesture_pinch_angle_away", F_PinchAway, 1},
      {"gesture_rotate_time", F_RotateTime, 1},
      {"gesture_rotate_angle", F_RotateAngle, 1},
      {"gesture_tap_count", F_TapCount, 1},
      {"gesture_get_drag_time", F_GetDragTime, 0},
      {"gesture_get_drag_distance", F_GetDragDistance, 0},
      {"gesture_get_flick_speed", F_GetFlickSpeed, 0},
      {"gesture_get_double_tap_time", F_GetDoubleTapTime, 0},
      {"gesture_get_double_tap_distance", F_GetDoubleTapDistance, 0},
      {"gesture_get_pinch_distance", F_GetPinchDistance, 0},
      {"gesture_get_pinch_angle_towards", F_GetPinchTowards, 0},
      {"gesture_get_pinch_angle_away", F_GetPinchAway, 0},
      {"gesture_get_rotate_time", F_GetRotateTime, 0},
      {"gesture_get_rotate_angle", F_GetRotateAngle, 0},
      {"gesture_get_tap_count", F_GetTapCount, 0},
  };
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
