// One game step of a played room with 500 walking enemies on the level's collision (falling,
// landing, walls, keeping apart), against the same room without them, as a share of a 60 Hz frame; the
// "Walked" runs answer every collision query by walking the whole list instead of through the instance grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "runner/core/Code/Instance_Grid.h"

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

}  // namespace
