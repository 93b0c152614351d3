// Stepping a played room whose population is put back every few steps, outside the timing, so that
// every timed step runs the same population.
#pragma once

#include <benchmark/benchmark.h>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "runner/core/Code/Random.h"
#include "runner/room/Room_Main.h"

namespace bench_game {

// The play room entered without a level, the game-wide object's start-up timers (which would start a
// transition and leave the room) switched off: its alarms stopped, and the object deactivated (the level
// manager's activation of the view's region wakes it again); then stepped past the level-start banner.
inline void EnterBarePlayRoom() {
  Builtin("room_goto", {RValue_Real(rm_template)});
  Shell_RunFrames(10);
  for (CInstance* game : Instances(obj_persistent))
    for (int alarm = 0; alarm < 12; ++alarm) Builtin("alarm_set", {RValue_Real(alarm), RValue_Real(-1)}, game);
  Builtin("instance_deactivate_object", {RValue_Real(obj_persistent)});
  // The level-start banner keeps the room's own instances (the level and light managers) deactivated
  // for its first frames, then wakes them all: played frames start once it is gone.
  for (int frame = 0; frame < 300 && Builtin("instance_exists", {RValue_Real(obj_zazevstart)}) > 0.5; ++frame)
    Shell_RunFrames(1);
}

// The room emptied and settled for two frames, then one frame per iteration; before every `every`-th
// frame, from the first, the population is put back untimed: cleared, the cleared instances taken out of
// the room (else the timed frame's removal pass would do it), then populated.
template <class Clear, class Populate>
void StepRenewing(benchmark::State& state, int every, Clear clear, Populate populate) {
  clear();
  Shell_RunFrames(2);
  FramesWithSetUps(state, every, [&] {
    clear();
    CRoom_RemoveMarkedInstances(g_CurrentRoom);
    populate();
  });
}

}  // namespace bench_game
