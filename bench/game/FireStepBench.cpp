// One game step of a played 250 x 32-cell section with the player in view among 100 fire snakes
// (with their tails 500 instances) and 100 lakitus, against the same section with the player alone,
// and against the eighth of the 16.7 ms frame that the step may take.
#include <benchmark/benchmark.h>

#include "GameIds.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kColumns = 250, kRows = 32;
constexpr double kCell = 16, kFloorTop = (kRows - 1) * kCell;
constexpr int kSnakes = 100, kLakitus = 100;
constexpr double kPlayerX = 200;

// What the enemies leave or make, removed before each fill: the enemies with their tails and
// spinies, the lakitus' eggs and respawners, puffs and body parts.
constexpr int32_t kMade[] = {obj_enemyparent, obj_lakitu_egg, obj_lakituticker, obj_smoke, obj_bodypart};

// The level room's section with a floor along its bottom row and the player on it, opened once.
struct Section {
  OpenGame game{"fire"};

  Section() {
    EnterLevelRoom();  // a new level's section is 250 x 32 cells
    for (int c = 0; c < kColumns; ++c) Create(c * kCell, kFloorTop, obj_solid);
    Steer();
  }

  // The section's own player, unhurt and kept near the left end, so in view.
  static void Steer() {
    CInstance* player = First(obj_zazev);
    if (!player) std::abort();
    Set(player, "invincible", RValue_Real(-1));
    Set(player, "x", RValue_Real(kPlayerX));
  }

  // The fire snakes spread along the floor (most of them far from the view), the lakitus above.
  static void Fill(bool enemies) {
    Builtin("instance_activate_object", {RValue_Real(obj_enemyparent)});
    for (int32_t o : kMade) Builtin("instance_destroy", {RValue_Real(o)});
    if (!enemies) return;
    for (int i = 0; i < kSnakes; ++i) Create(48 + i * (kColumns - 4) * kCell / kSnakes, kFloorTop - kCell, obj_firesnake);
    for (int i = 0; i < kLakitus; ++i) Create(64 + i * 8.0, 64, obj_lakitu);
  }
};

Section& Played() {
  static Section section;
  return section;
}

void Measure(benchmark::State& state, bool enemies) {
  Played();
  Section::Fill(enemies);
  Shell_RunFrames(2);
  TimedFrames(state, [] { Section::Steer(); });
  state.counters["players"] = Builtin("instance_number", {RValue_Real(obj_zazev)});
  state.counters["snakes"] = Builtin("instance_number", {RValue_Real(obj_firesnake)});
  state.counters["snake_parts"] = Builtin("instance_number", {RValue_Real(obj_firesnake_part)});
  state.counters["lakitus"] = Builtin("instance_number", {RValue_Real(obj_lakitu)});
  state.counters["instances"] = Builtin("instance_number", {RValue_Real(-3)});  // all active
}

// The baseline: the player alone in the section.
void BM_FireSectionEmptyStep(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_FireSectionEmptyStep)->Unit(benchmark::kMillisecond);

void BM_FireSectionStep(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_FireSectionStep)->Unit(benchmark::kMillisecond);

}  // namespace
