// One game step of a played room with 500 walking enemies on the level's collision (falling,
// landing, walls, keeping apart), against the same room without them, as a share of a 60 Hz frame; the
// "Walked" runs answer every collision query by walking the whole list instead of through the instance grid;
// the profiler's runs give its cost on that step as a ratio of on to off (goal <= 1.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "runner/core/Code/Instance_Grid.h"
#include "platform/sys/Clock.h"
#include "runner/core/Code/Profiler.h"

namespace {

using namespace bench_game;

constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kEnemies = 500;
constexpr int kFloorCells = 260;

// The played room with a long floor walled at both ends, opened once for the program.
struct PlayedRoom {
  OpenGame game{"parents"};
  PlayedRoom() { EnterFlooredPlayRoom(rm_template, obj_persistent, obj_solid, kFloorCells); }
  // Removes the enemies, then puts `count` on the floor walking both ways.
  static void Enemies(int count) {
    Builtin("instance_destroy", {RValue_Real(obj_enemyparent)});
    int32_t hspeed = Variable_BuiltIn_Find("hspeed");
    // 8 pixels apart, closer when that would not keep them all on the floor.
    double apart = std::min(8.0, kFloorCells * 16.0 / count);
    for (int i = 0; i < count; ++i) {
      RValue speed = RValue_Real(i % 2 ? 0.5 : -0.5);
      Variable_SetValueAll(int32_t(Create(i * apart, 184, obj_enemyparent)), hspeed, ARRAY_INDEX_WHOLE, &speed);
    }
  }
};

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

void StepRoom(benchmark::State& state, int enemies, bool grid = true) {
  Room();
  Grid_Use(grid);
  PlayedRoom::Enemies(enemies);
  Shell_RunFrames(2);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) Shell_RunFrames(1);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["frame_fraction"] = seconds / double(state.iterations()) / kFrameSeconds;
  state.counters["enemies_left"] = Builtin("instance_number", {RValue_Real(obj_enemyparent)});
  Grid_Use(true);
}

void BM_StepPlayedRoomEmpty(benchmark::State& state) { StepRoom(state, 0); }
BENCHMARK(BM_StepPlayedRoomEmpty)->Unit(benchmark::kMillisecond);

void BM_StepPlayedRoomEnemies(benchmark::State& state) { StepRoom(state, int(state.range(0))); }
BENCHMARK(BM_StepPlayedRoomEnemies)->Arg(100)->Arg(kEnemies)->Arg(4 * kEnemies)->Unit(benchmark::kMillisecond);

void BM_StepPlayedRoomEnemiesWalked(benchmark::State& state) { StepRoom(state, int(state.range(0)), false); }
BENCHMARK(BM_StepPlayedRoomEnemiesWalked)->Arg(kEnemies)->Arg(4 * kEnemies)->Unit(benchmark::kMillisecond);

// The profiler's cost on the game's own step: frames with it off and on in turn, the debugger's kind
// (the tree, no report file), every built-in, game code run and runner stage marked.
void BM_ProfilerOnAgainstOff(benchmark::State& state) {
  Room();
  PlayedRoom::Enemies(int(state.range(0)));
  Shell_RunFrames(2);
  // The bench's frames run on the virtual clock; the profiler reads the real one, as in a played game.
  int64_t now = zb::sys::ClockNowUs();
  zb::sys::SetVirtualClock(false);
  Profiler::Init("", 0, true, "bench", 6);
  zb::sys::SetVirtualClock(true, now);
  double off = 0, on = 0;
  for (auto _ : state) {
    Profiler::SetEnabled(false);
    auto a = std::chrono::steady_clock::now();
    Shell_RunFrames(1);
    auto b = std::chrono::steady_clock::now();
    Profiler::SetEnabled(true);
    Shell_RunFrames(1);
    auto c = std::chrono::steady_clock::now();
    off += std::chrono::duration<double>(b - a).count();
    on += std::chrono::duration<double>(c - b).count();
  }
  if (Profiler::EntryCount() < 2) state.SkipWithError("the profiler marked nothing");
  uint64_t marks = 0;
  for (int32_t i = 1; i < Profiler::EntryCount(); ++i) marks += Profiler::EntryAt(i)->calls;
  state.counters["marks_per_step"] = double(marks) / std::max(1, Profiler::Frames());
  Profiler::Shutdown();
  double n = double(state.iterations());
  state.counters["off_ms"] = off / n * 1000;
  state.counters["on_ms"] = on / n * 1000;
  state.counters["ratio_on_off"] = on / off;
}
BENCHMARK(BM_ProfilerOnAgainstOff)->Arg(kEnemies)->Arg(4 * kEnemies)->Unit(benchmark::kMillisecond);

}  // namespace
