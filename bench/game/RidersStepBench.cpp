// One game step of a played 250 x 32-cell section with 100 riders of each kind on tracks of markers
// (block trains, moving and touch ropes, saws, skull rafts on lava, arrow platforms, pipes and the
// three expanding platforms), the player carried by one of them; against the same section without
// the riders, and against the tenth of the 16.7 ms frame that the step may take.
#include <benchmark/benchmark.h>


#include "GameIds.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kEach = 100;
constexpr int kColumns = 250, kRows = 32;
constexpr double kCell = 16;
constexpr int kRefresh = 300;  // steps between set-ups (rafts sink, trains run off, platforms end)

// The riders' objects and markers, removed before each set-up.
constexpr int32_t kMade[] = {obj_blocktrain_front,  obj_blocktrain_back,   obj_blocktrain_middle, obj_blocktrain_killer,
                             obj_movingrope,        obj_movingrope_rope,   obj_movingsaw,         obj_skullraft,
                             obj_lava,              obj_arrowplatform,     obj_arrowplatform_move, obj_movingpipe,
                             obj_expandplatform_h,  obj_expandplatform_v,  obj_expandplatform_hv, obj_expandplatblock,
                             obj_left,              obj_right,             obj_up,                obj_down,
                             obj_smoke};

void Perform(double id, int type, int number) {
  for (CInstance* i : Instances(int32_t(id)))
    Builtin("event_perform", {RValue_Real(type), RValue_Real(number)}, i);
}

// A rider on a track: a right arrow under it and a left arrow ten cells on, so that it swings.
double OnTrack(double x, double y, int32_t object) {
  Create(x, y, obj_right);
  Create(x + 10 * kCell, y, obj_left);
  return Create(x, y, object);
}

// A running block train: its front (which lays a block under itself) and its tail, six blocks apart.
void Train(double x, double y) {
  double front = Create(x + 7 * kCell, y, obj_blocktrain_front);
  for (int i = 1; i <= 6; ++i) Create(x + i * kCell, y, obj_blocktrain_middle);
  Set(front, "myback", Create(x, y, obj_blocktrain_back));
  Create(x + 20 * kCell, y, obj_up);
}

struct Section {
  OpenGame game{"riders"};
  Section() {
    EnterLevelRoom();  // a new level's section is 250 x 32 cells
    // The level manager sleeps, as in the walkers', crawlers' and castle benches: riders are never
    // frozen outside the view, and awake it loses the player in some runs.
    Builtin("instance_deactivate_object", {RValue_Real(obj_levelmanager)});
    for (int c = 0; c < kColumns; ++c) Create(c * kCell, (kRows - 1) * kCell, obj_solid);
  }

  static void Clear() {
    for (int32_t o : kMade) Builtin("instance_destroy", {RValue_Real(o)});
  }

  // 100 of each kind (or of one kind, 0 to 7) across the section, each kind on its own band of
  // rows; the player on a saw.
  static void Build(int only) {
    Clear();
    auto wanted = [&](int kind) { return only < 0 || only == kind; };
    double spacing = kColumns * kCell / kEach;  // 40 pixels
    double firstSaw = -1;
    for (int i = 0; i < kEach; ++i) {
      double x = i * spacing;
      if (wanted(0)) Train((i % 25) * 10 * kCell, (2 + 2 * (i / 25)) * kCell);
      if (wanted(1)) Perform(OnTrack(x, 11 * kCell, obj_movingrope), 7, 4);
      if (wanted(2)) Set(OnTrack(x, 14 * kCell, obj_movingrope_touch), "speed", 1);
      double saw = OnTrack(x, 17 * kCell, obj_movingsaw);  // the player's ride: always there
      if (i == 0) firstSaw = saw;
      if (wanted(3)) {
        Create(x, 20 * kCell, obj_lava);
        Perform(Create(x, 19 * kCell, obj_skullraft), 7, 4);
      }
      if (wanted(4)) {
        Create(x, 22 * kCell, obj_arrowplatform);
        Create(x, 21 * kCell, obj_arrowplatform_move);
      }
      if (wanted(5)) OnTrack(x + 8, 24 * kCell, obj_movingpipe);
      const int32_t kExpanding[] = {obj_expandplatform_h, obj_expandplatform_v, obj_expandplatform_hv};
      if (wanted(6)) Create(x, 27 * kCell, kExpanding[i % 3]);
    }
    CInstance* player = First(obj_zazev);
    if (!player || firstSaw < 0) std::abort();
    Set(player, "x", RValue_Real(Get(firstSaw, "x") + 2));
    Set(player, "y", RValue_Real(Get(firstSaw, "y") - 32));
    Set(player, "invincible", RValue_Real(-1));  // not cut down by the blade
  }
};

Section& Played() {
  static Section section;
  return section;
}

// `kinds`: -2 none, -1 all, else the one kind besides the saws.
void Measure(benchmark::State& state, int kinds) {
  Played();
  int steps = 0;
  TimedFrames(state, [&] {
    if (steps++ % kRefresh != 0) return;
    if (kinds == -2) Section::Clear();
    else Section::Build(kinds);
    Shell_RunFrames(2);
  });
  state.counters["instances"] = Builtin("instance_number", {RValue_Real(-3)});
  state.counters["players"] = Builtin("instance_number", {RValue_Real(obj_zazev)});
}

void BM_RidersSectionEmptyStep(benchmark::State& state) { Measure(state, -2); }
BENCHMARK(BM_RidersSectionEmptyStep)->Unit(benchmark::kMillisecond);

void BM_RidersSectionStep(benchmark::State& state) { Measure(state, -1); }
BENCHMARK(BM_RidersSectionStep)->Unit(benchmark::kMillisecond);

// 100 saws and 100 of one kind: 0 trains, 1 ropes, 2 touch ropes, 3 rafts, 4 arrow platforms,
// 5 pipes, 6 expanding platforms.
void BM_RidersOneKindStep(benchmark::State& state) { Measure(state, int(state.range(0))); }
BENCHMARK(BM_RidersOneKindStep)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace
