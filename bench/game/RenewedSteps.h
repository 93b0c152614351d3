// Stepping a played room whose population is put back every few steps, outside the timing, so that
// every timed step runs the same population.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "runner/core/Code/Run_Room.h"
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

// A population the timed steps must hold: the counter that reports it, the number it is named by, and how
// many of it are in play.
struct Population {
  const char* counter;
  int named;
  std::function<int()> inPlay;
};

// The active instances of the object, its children included.
inline int Active(int32_t object) { return int(Builtin("instance_number", {RValue_Real(object)})); }

// One timed frame per iteration. Before each, untimed, `renew()` puts back what the frames used up, and
// every population is counted: each counter reports the least count met before a timed step, and a count
// below the number named stops the run with an error. The frames' mean wall time goes to step_ms and
// frame_fraction.
template <class Renew>
void StepsHolding(benchmark::State& state, const std::vector<Population>& held, Renew renew) {
  std::vector<int> least(held.size(), INT_MAX);
  double stepping = 0;
  int64_t step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    renew();
    for (size_t i = 0; i < held.size(); ++i) {
      int now = held[i].inPlay();
      least[i] = std::min(least[i], now);
      if (now >= held[i].named) continue;
      state.SkipWithError((std::string(held[i].counter) + ": " + std::to_string(now) + " of " +
                           std::to_string(held[i].named) + " in play before timed step " + std::to_string(step))
                              .c_str());
      return;
    }
    state.ResumeTiming();
    stepping += FrameMs();
    ++step;
  }
  double perStep = stepping / double(std::max<int64_t>(step, 1));
  state.counters["step_ms"] = perStep;
  state.counters["frame_fraction"] = perStep / kFrameMs;
  for (size_t i = 0; i < held.size(); ++i) state.counters[held[i].counter] = least[i];
}

}  // namespace bench_game
