// The bob of the swimmers' and hoverers' drawings: an offset of -2 to 2 pixels in eight phases, one
// phase every 10 steps.
#pragma once

#include "game/common/Data.h"
#include "game/common/Script.h"

namespace game {

// Level, at the first phase, the clock armed.
inline void BobStart(Code& c, int32_t alarm) {
  c.set(V_offset, 0);
  c.set(V_offsetnext, 0);
  c.setAlarm(alarm, 10);
}

// Takes the offset of the current phase (or 0 when not `bobbing`), moves on to the next and
// re-arms the clock.
inline void BobOn(Code& c, int32_t alarm, bool bobbing = true) {
  constexpr double kOffsets[] = {1, 0, -1, -2, -1, 0, 1, 2};
  constexpr int kPhases = 8;
  Value phase = c.get(V_offsetnext);
  if (!bobbing) c.set(V_offset, 0);
  for (int p = 0; bobbing && p < kPhases; ++p)
    if (NumberIs(phase, p)) c.set(V_offset, kOffsets[p]);
  double next = phase.real() + 1;
  c.set(V_offsetnext, next == kPhases ? 0 : next);
  c.setAlarm(alarm, 10);
}

}  // namespace game
