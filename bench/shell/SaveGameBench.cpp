// Save games: writing and restoring a room of 2,000 instances, each also as a fraction of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/shell/OneObjectGame.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Buffer/Buffer.h"
#include "runner/shell/Game/Game_Save.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

void NoCode(CInstance*, CInstance*) {}

// One object with a Create event and one room; the game is started with `count` instances.
struct SaveGame : OneObjectGame {
  explicit SaveGame(int count) : OneObjectGame(count, "obj_saved", 0, "Create", NoCode, true) {}
};

// Seconds per iteration as a share of the frame.
void FrameShare(benchmark::State& state, double seconds) {
  state.counters["of_frame"] = seconds / double(state.iterations()) / kFrameSeconds;
}

void BM_SaveGame2000Instances(benchmark::State& state) {
  SaveGame game(2000);
  if (!game.ok) {
    state.SkipWithError("the bench game did not start");
    return;
  }
  double seconds = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Buffer_Standard b(131072, eBufferKind_Grow, 1);
    Game_SaveTo(&b);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bytes = b.Position();
  }
  FrameShare(state, seconds);
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveGame2000Instances)->Unit(benchmark::kMillisecond);

void BM_RestoreGame2000Instances(benchmark::State& state) {
  SaveGame game(2000);
  if (!game.ok) {
    state.SkipWithError("the bench game did not start");
    return;
  }
  Buffer_Standard save(131072, eBufferKind_Grow, 1);
  Game_SaveTo(&save);
  double seconds = 0;
  for (auto _ : state) {
    save.Seek(0, 0);
    auto start = std::chrono::steady_clock::now();
    bool restored = Game_RestoreFrom(&save, false);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!restored || g_CurrentRoom->activeCount != 2000) {
      state.SkipWithError("the save was not restored");
      return;
    }
  }
  FrameShare(state, seconds);
}
BENCHMARK(BM_RestoreGame2000Instances)->Unit(benchmark::kMillisecond);

}  // namespace
