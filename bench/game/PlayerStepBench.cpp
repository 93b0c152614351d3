// One game step of a played section: the player running and jumping on 2,000 solids among 500
// enemies, against the 16.7 ms of a frame at 60 steps a second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "GameIds.h"
#include "runner/shell/IO_Main.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kShift = 16, kRight = 39;
constexpr int kSolids = 2000, kEnemies = 500;
constexpr double kFloorTop = 192;

// The game in the level room with the section laid out and the player on its floor.
struct Section {
  OpenGame game{"player"};
  double player = 0;
  int64_t frame = 0;

  Section() {
    EnterLevelRoom();
    Build();
    Shell_RunFrames(2);
  }

  // Eight rows of solid floor, 250 blocks each, and the enemies standing on it.
  void Build() {
    for (int i = 0; i < kSolids; ++i) Create(16.0 * (i % 250), kFloorTop + 16.0 * (i / 250), obj_solid);
    for (int i = 0; i < kEnemies; ++i) Create(40.0 + 7.6 * i, kFloorTop - 16, obj_goomba);
    player = Create(200, kFloorTop - 32, obj_zazev);
    IO_OnKeyDown(kRight, false);
  }

  // Before each step: keeps the player on the floor, unhurt, and jumping every 40 steps.
  void Steer() {
    if (Builtin("instance_exists", {RValue_Real(player)}) < 0.5) player = Create(200, kFloorTop - 32, obj_zazev);
    Set(player, "invincible", -1);
    if (Get(player, "x") > 3800) Set(player, "x", 200);
    if (frame % 40 == 0) IO_OnKeyDown(kShift, IO_Key_Check(kShift));
    if (frame % 40 == 20) IO_OnKeyUp(kShift);
    ++frame;
  }
};

void BM_PlayerSectionStep(benchmark::State& state) {
  static Section section;
  double stepping = 0, airborne = 0;
  for (auto _ : state) {
    state.PauseTiming();
    section.Steer();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    Shell_RunFrames(1);
    stepping += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (Get(section.player, "state") == 2) ++airborne;
    state.ResumeTiming();
  }
  double perStep = stepping / double(state.iterations());
  state.counters["step_ms"] = perStep;
  state.counters["frame_fraction"] = perStep / kFrameMs;
  state.counters["airborne_share"] = airborne / double(state.iterations());
  state.counters["instances"] = Builtin("instance_number", {RValue_Real(-3)});
}
BENCHMARK(BM_PlayerSectionStep)->Unit(benchmark::kMillisecond);

}  // namespace
