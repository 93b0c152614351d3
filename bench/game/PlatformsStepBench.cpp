// One game step of a played 250 x 32-cell section holding 2,000 belts, donuts, flippers, blow pipes,
// lava and quicksand cells, with the player riding a row of belts among them; against the same
// section with only its floor and the player, and against the tenth of the 16.7 ms frame.
#include <benchmark/benchmark.h>


#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "runner/shell/IO_Main.h"

namespace {

using namespace bench_game;

constexpr int kRight = 39;
constexpr int kGadgets = 2000, kColumns = 250;
constexpr double kCell = 16;
constexpr double kBeltRow = 30;  // the row the player rides; the others spread above it
constexpr int kPerRow = 125;     // every other cell of a row above the belts

// The kinds spread above the belts, in turn.
const int32_t kKinds[] = {obj_donut,          obj_donut_red,     obj_flippers_top, obj_flippers_left,
                          obj_blowpipe_top,   obj_blowpipe_right, obj_lava,        obj_quicksand,
                          obj_conveyor_left,  obj_conveyor_right};

struct Section {
  OpenGame game{"platforms"};
  double player = 0;
  bool built = false;

  Section() {
    EnterLevelRoom();
    for (int c = 0; c < kColumns; ++c) Create(c * kCell, (kBeltRow + 1) * kCell, obj_solid);
    player = Get(obj_zazev, "id");  // the section's own player, put on the belts' row
    if (player <= 0) std::abort();
    Set(player, "x", 200);
    Set(player, "y", kBeltRow * kCell - 32);
    IO_OnKeyDown(kRight, false);
  }

  // A full row of belts under the player, the rest every other cell of every other row above.
  void Build() {
    for (int c = 0; c < kColumns; ++c) Create(c * kCell, kBeltRow * kCell, c % 2 ? obj_conveyor_left : obj_conveyor_right);
    int kinds = int(sizeof kKinds / sizeof kKinds[0]);
    for (int i = 0; i < kGadgets - kColumns; ++i)
      Create((i % kPerRow) * 2 * kCell, (i / kPerRow) * 2 * kCell, kKinds[i % kinds]);
    built = true;
  }

  // Before each step: the player alive, unhurt and kept within the section.
  void Steer() {
    if (Builtin("instance_exists", {RValue_Real(player)}) < 0.5) player = Create(200, kBeltRow * kCell - 32, obj_zazev);
    Set(player, "invincible", -1);
    if (Get(player, "x") > 3800) Set(player, "x", 200);
  }
};

Section& Played() {
  static Section section;
  return section;
}

void Measure(benchmark::State& state, Section& s) {
  TimedFrames(state, [&] { s.Steer(); });
  state.counters["instances"] = Builtin("instance_number", {RValue_Real(-3)});
  state.counters["players"] = Builtin("instance_number", {RValue_Real(obj_zazev)});
  state.counters["bubbles"] = Builtin("instance_number", {RValue_Real(obj_blownbubble)});
}

void BM_PlatformsSectionEmptyStep(benchmark::State& state) { Measure(state, Played()); }
BENCHMARK(BM_PlatformsSectionEmptyStep)->Unit(benchmark::kMillisecond);

void BM_PlatformsSectionStep(benchmark::State& state) {
  Section& s = Played();
  if (!s.built) {
    s.Build();
    Shell_RunFrames(60);
  }
  Measure(state, s);
}
BENCHMARK(BM_PlatformsSectionStep)->Unit(benchmark::kMillisecond);

}  // namespace
