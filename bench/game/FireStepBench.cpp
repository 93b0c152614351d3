// One game step of a played 250 x 32-cell section with the player in view among 100 fire snakes
// (with their tails 500 instances) and 100 lakitus, against the same section with the player alone,
// and against the eighth of the 16.7 ms frame that the step may take. The snakes live under a roof at
// the section's left end, all of them within the region the level manager keeps active round the
// view; the player stands on the roof, where the lakitus' eggs land and explode. Every timed step runs
// the whole population: a run with fewer in play stops with an error.
#include <benchmark/benchmark.h>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "bench/game/RenewedSteps.h"

namespace {

using namespace bench_game;

constexpr int kColumns = 250, kRows = 32;
constexpr double kCell = 16, kFloorTop = (kRows - 1) * kCell;
constexpr int kSnakes = 100, kLakitus = 100;
constexpr int kTailPieces = 4;
constexpr double kPlayerX = 200;
// The roof: a row of cells over the section's first columns with three cells of air above the snakes,
// about a jump's height; an egg's explosion on it reaches 14 pixels below its top, so not through it.
// The snakes stand under it between kSnakesLeft and kSnakesRight, inside the view's region while the
// player is on the roof.
constexpr int kRoofColumns = 30;
constexpr double kRoofTop = kFloorTop - 5 * kCell;
constexpr double kSnakesLeft = 16, kSnakesRight = 384;
constexpr int kLanding = 120;  // steps for the player to fall from the section's start onto the roof

// What the enemies leave or make, removed before each fill: the enemies with their tails and
// spinies, the lakitus' eggs and respawners, puffs and body parts.
constexpr int32_t kMade[] = {obj_enemyparent, obj_lakitu_egg, obj_lakituticker, obj_smoke, obj_bodypart};

// The level room's section with a floor along its bottom row, a roof over its left end and the player
// landed on the roof, opened once.
struct Section {
  OpenGame game{"fire"};

  Section() {
    EnterLevelRoom();  // a new level's section is 250 x 32 cells
    for (int c = 0; c < kColumns; ++c) Create(c * kCell, kFloorTop, obj_solid);
    for (int c = 0; c < kRoofColumns; ++c) Create(c * kCell, kRoofTop, obj_solid);
    for (int frame = 0; frame < kLanding; ++frame) {
      Steer();
      Shell_RunFrames(1);
    }
  }

  // The section's own player, unhurt and kept near the left end, on the roof, so the snakes are in view.
  static void Steer() {
    CInstance* player = First(obj_zazev);
    if (!player) std::abort();
    Set(player, "invincible", RValue_Real(-1));
    Set(player, "x", RValue_Real(kPlayerX));
  }

  // The fire snakes spread along the floor under the roof, the lakitus above.
  static void Fill(bool enemies) {
    Builtin("instance_activate_object", {RValue_Real(obj_enemyparent)});
    for (int32_t o : kMade) Builtin("instance_destroy", {RValue_Real(o)});
    if (!enemies) return;
    for (int i = 0; i < kSnakes; ++i) Create(Spread(i, kSnakes, kSnakesLeft, kSnakesRight), kFloorTop - kCell, obj_firesnake);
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
  int n = enemies ? 1 : 0;
  StepsHolding(state,
               {{"players", 1, [] { return Active(obj_zazev); }},
                {"snakes", n * kSnakes, [] { return Active(obj_firesnake); }},
                {"snake_parts", n * kSnakes * kTailPieces, [] { return Active(obj_firesnake_part); }},
                {"lakitus", n * kLakitus, [] { return Active(obj_lakitu); }}},
               [] { Section::Steer(); });
  state.counters["instances"] = Active(-3);  // all active, at the end
}

// The baseline: the player alone in the section.
void BM_FireSectionEmptyStep(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_FireSectionEmptyStep)->Unit(benchmark::kMillisecond);

void BM_FireSectionStep(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_FireSectionStep)->Unit(benchmark::kMillisecond);

}  // namespace
