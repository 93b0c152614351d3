// Stepping a played room whose population is put back every few steps, outside the timing, so that
// every timed step runs the same population.
#pragma once

#include <benchmark/benchmark.h>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "runner/core/Code/Random.h"
#include "runner/room/Room_Main.h"

namespace bench_game {

// The play room entered without a level, its start-up timers off and its banner gone (BenchGame.h).
inline void EnterBarePlayRoom() { EnterQuietPlayRoom(rm_template, obj_persistent); }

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
