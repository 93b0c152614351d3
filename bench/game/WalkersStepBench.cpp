// One game step of the played room of the enemy-parent benchmark with 500 walkers and plants in an
// even mix of their 35 kinds, all active, against the same room alone and with 500 plain enemy
// parents. Within a few hundred steps some kinds leave play (fliers rise out of the room, ceiling
// spinies drop), so the rooms are set up afresh every 30 steps (not timed); every timed step runs all
// 500: a run with fewer in play stops with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "bench/game/RenewedSteps.h"

namespace {

using namespace bench_game;

constexpr int kEnemies = 500;
constexpr int kFloorCells = 260;
constexpr int kRefresh = 30;
constexpr int32_t kCeiling = obj_stopblock;  // a solid of its own kind, removed with the enemies
constexpr int32_t kFirst = obj_roundgoomba, kLast = obj_firepiranha_left_red;  // the 35 kinds

// The played room with a long floor walled at both ends, opened once for the program. Nothing is
// deactivated outside the view, so that every enemy takes part in every step.
struct PlayedRoom {
  OpenGame game{"walkers"};
  PlayedRoom() {
    // The room as wide as the floor: fliers and ceiling spinies leave the room at its edge.
    Builtin("room_set_width", {RValue_Real(rm_template), RValue_Real(kFloorCells * 16.0)});
    EnterFlooredPlayRoom(rm_template, obj_persistent, obj_solid, kFloorCells);
    Builtin("instance_deactivate_object", {RValue_Real(obj_levelmanager)});
    Builtin("instance_activate_object", {RValue_Real(obj_enemyparent)});
  }
  // Removes the enemies and what they left, then puts `count` on the floor: of `object`, or of the
  // 35 kinds in turn (-1), each given its room start as the section build does.
  static void Enemies(int count, int32_t object) {
    Builtin("instance_deactivate_object", {RValue_Real(obj_levelmanager)});
    Builtin("instance_activate_object", {RValue_Real(obj_enemyparent)});
    for (int32_t left : {obj_enemyparent, kCeiling, obj_shell, obj_bodypart, obj_gore, obj_spikeball, obj_plantfire,
                         obj_roundgoomba_hold})
      Builtin("instance_destroy", {RValue_Real(left)});
    int32_t hspeed = Variable_BuiltIn_Find("hspeed");
    double apart = std::min(8.0, kFloorCells * 16.0 / std::max(count, 1));
    for (int i = 0; i < count; ++i) {
      int32_t kind = object >= 0 ? object : kFirst + i % (kLast - kFirst + 1);
      double x = i * apart;
      // The rex stands 32 pixels tall; the ceiling spiny walks under a ceiling of its own, higher up
      // and long enough to hold it between two set-ups.
      double id = Create(x, kind == obj_rex ? 168 : kind == obj_spiney_ceiling ? 100 : 184, kind);
      if (kind == obj_spiney_ceiling)
        for (double cx = x - 48; cx <= x + 48; cx += 16) Create(cx, 84, kCeiling);
      if (object >= 0) {
        RValue speed = RValue_Real(i % 2 ? 0.5 : -0.5);
        Variable_SetValueAll(int32_t(id), hspeed, ARRAY_INDEX_WHOLE, &speed);
      } else {
        Builtin("event_perform", {RValue_Real(7), RValue_Real(4)}, First(int32_t(id)));
      }
    }
  }
};

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

// The walkers and plants in play: instances of the 35 kinds (a kind that turns into another of them
// still counts).
int WalkersInPlay() {
  int n = 0;
  for (CInstance* inst : Instances(obj_enemyparent)) n += inst->objectIndex >= kFirst && inst->objectIndex <= kLast;
  return n;
}

// `count` enemies of `object`, or of the 35 kinds in turn (-1).
void StepRoom(benchmark::State& state, int32_t object, int count) {
  Room();
  std::vector<Population> held;
  if (count > 0)
    held.push_back(object >= 0 ? Population{"enemies", count, [] { return Active(obj_enemyparent); }}
                               : Population{"walkers", count, WalkersInPlay});
  int steps = 0;
  StepsHolding(state, held, [&] {
    if (steps++ % kRefresh != 0) return;
    PlayedRoom::Enemies(count, object);
    Shell_RunFrames(2);
  });
  state.counters["instances"] = Active(-3);  // all, at the end
}

// The room alone.
void BM_StepRoomAlone(benchmark::State& state) { StepRoom(state, obj_enemyparent, 0); }
BENCHMARK(BM_StepRoomAlone)->Unit(benchmark::kMillisecond);

// The baseline: 500 plain enemy parents walking both ways.
void BM_StepEnemyParents(benchmark::State& state) { StepRoom(state, obj_enemyparent, kEnemies); }
BENCHMARK(BM_StepEnemyParents)->Unit(benchmark::kMillisecond);

void BM_StepWalkersAndPlants(benchmark::State& state) { StepRoom(state, -1, kEnemies); }
BENCHMARK(BM_StepWalkersAndPlants)->Unit(benchmark::kMillisecond);

}  // namespace
