// The play room entered as a section after the first: no level-start banner holds its instances
// deactivated, and the logo's timers, still counting since the game started, are stopped so that they
// do not leave the room.
#pragma once

#include "tests/game/harness/GameHarness.h"

namespace playroom {

inline void Enter(harness::Game& game) {
  game.SetGlobal("zazevstart", 1);
  game.GoTo(rm_template);
  for (int n : {4, 6, 7}) game.Builtin("alarm_set", {n, -1}, game.First(obj_persistent));
}

// The same, with the player the room made destroyed.
inline void EnterWithoutPlayer(harness::Game& game) {
  Enter(game);
  for (CInstance* p : game.Instances(obj_zazev)) game.Builtin("instance_destroy", {}, p);
}

}  // namespace playroom
