// One game step of the enemy-parent benchmark's played room with 250 spike tops crawling round
// blocks and 250 cheep-cheeps swimming in water, all active, against the same room alone and with
// 500 plain enemy parents walking its floor. Every timed step runs its whole population: a run with
// fewer in play stops with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "bench/game/RenewedSteps.h"

namespace {

using namespace bench_game;

constexpr int kEnemies = 500, kEach = kEnemies / 2;
constexpr int kFloorCells = 260;
// The blocks start a cell in from the room's left edge: a spike top rounding the corner of a block at
// x 0 would leave the room, which destroys it.
constexpr double kBlocksLeft = 16;
constexpr int kBlockRows = 3, kBlocksPerRow = (kFloorCells * 16 - 2 * int(kBlocksLeft)) / 48;
constexpr double kWaterTop = 232, kWaterRows = 4, kFishY = 248;
constexpr int32_t kBlock = obj_stopblock;  // a solid of its own kind, removed with the enemies

// The played room with a long floor walled at both ends, and water walled at both ends below it,
// opened once for the program. Nothing is deactivated outside the view: the level manager, which
// would do it, is kept off.
struct PlayedRoom {
  OpenGame game{"crawlers"};
  PlayedRoom() {
    Builtin("room_set_width", {RValue_Real(rm_template), RValue_Real(kFloorCells * 16.0)});
    Builtin("room_set_height", {RValue_Real(rm_template), RValue_Real(kWaterTop + 16 * kWaterRows + 32)});
    EnterFlooredPlayRoom(rm_template, obj_persistent, obj_solid, kFloorCells);
    double water = Create(0, kWaterTop, obj_swim);
    Set(water, "image_xscale", kFloorCells);
    Set(water, "image_yscale", kWaterRows);
    for (double y = kWaterTop; y < kWaterTop + 16 * kWaterRows; y += 16) {
      Create(-16, y, obj_solid);
      Create(kFloorCells * 16.0, y, obj_solid);
    }
  }
  static void Clear() {
    Builtin("instance_deactivate_object", {RValue_Real(obj_levelmanager)});
    Builtin("instance_activate_object", {RValue_Real(obj_enemyparent)});
    for (int32_t left : {obj_enemyparent, kBlock, obj_bodypart}) Builtin("instance_destroy", {RValue_Real(left)});
  }
  // 500 plain enemy parents on the floor walking both ways.
  static void Parents() {
    Clear();
    int32_t hspeed = Variable_BuiltIn_Find("hspeed");
    double apart = std::min(8.0, kFloorCells * 16.0 / kEnemies);
    for (int i = 0; i < kEnemies; ++i) {
      RValue speed = RValue_Real(i % 2 ? 0.5 : -0.5);
      Variable_SetValueAll(int32_t(Create(i * apart, 184, obj_enemyparent)), hspeed, ARRAY_INDEX_WHOLE, &speed);
    }
  }
  // A spike top on each of 250 blocks of 2 x 2 cells in three rows above the floor, and 250
  // cheep-cheeps on one line in the water.
  static void CrawlersAndSwimmers() {
    Clear();
    for (int i = 0; i < kEach; ++i) {
      double x = kBlocksLeft + (i % kBlocksPerRow) * 48.0, y = 16 + 64.0 * (i / kBlocksPerRow);
      for (double dx : {0, 16})
        for (double dy : {0, 16}) Create(x + dx, y + dy, kBlock);
      Create(x + 8, y - 16, obj_spiketop);
      Create(8 + 16.0 * i, kFishY, obj_cheepcheep);
    }
  }
};
static_assert(kBlockRows * kBlocksPerRow >= kEach, "the blocks' rows hold every spike top");
static_assert(kBlocksLeft + kBlocksPerRow * 48 <= kFloorCells * 16 - 16, "a cell to spare at the right edge");

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

void StepRoom(benchmark::State& state, void (*fill)(), const std::vector<Population>& held) {
  Room();
  fill();
  Shell_RunFrames(2);
  StepsHolding(state, held, [] {});
}

// The room alone: its floor and water.
void BM_StepRoomAlone(benchmark::State& state) { StepRoom(state, PlayedRoom::Clear, {}); }
BENCHMARK(BM_StepRoomAlone)->Unit(benchmark::kMillisecond);

// The baseline: 500 plain enemy parents walking both ways.
void BM_StepEnemyParents(benchmark::State& state) {
  StepRoom(state, PlayedRoom::Parents, {{"enemies", kEnemies, [] { return Active(obj_enemyparent); }}});
}
BENCHMARK(BM_StepEnemyParents)->Unit(benchmark::kMillisecond);

void BM_StepSpikeTopsAndCheepCheeps(benchmark::State& state) {
  StepRoom(state, PlayedRoom::CrawlersAndSwimmers,
           {{"spike_tops", kEach, [] { return Active(obj_spiketop); }},
            {"cheep_cheeps", kEach, [] { return Active(obj_cheepcheep); }}});
}
BENCHMARK(BM_StepSpikeTopsAndCheepCheeps)->Unit(benchmark::kMillisecond);

}  // namespace
