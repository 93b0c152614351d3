// One game step of the enemy-parent benchmark's played room with 250 sparks crawling round blocks,
// 100 net koopas climbing a net and 100 line grinders shuttling between arrows, all active, against
// the same room without them, as a share of a 60 Hz frame. Both rooms are set up afresh every 30
// steps (not timed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

#include "GameIds.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kFloorCells = 260;
constexpr int kSparks = 250, kNetKoopas = 100, kLineGrinders = 100;
constexpr int kRefresh = 30;

// The played room with a long floor walled at both ends, opened once for the program. Nothing is
// deactivated outside the view, so that every enemy takes part in every step.
struct PlayedRoom {
  OpenGame game{"castle"};
  PlayedRoom() {
    Builtin("room_set_width", {RValue_Real(rm_template), RValue_Real(kFloorCells * 16.0)});
    EnterFlooredPlayRoom(rm_template, obj_persistent, obj_solid, kFloorCells);
    Builtin("instance_deactivate_object", {RValue_Real(obj_levelmanager)});
  }

  // Nothing frozen outside the view, then the room emptied of what a run put in it.
  static void Clear() {
    Builtin("instance_deactivate_object", {RValue_Real(obj_levelmanager)});
    Builtin("instance_activate_object", {RValue_Real(obj_enemyparent)});
    for (int32_t object : {obj_littlespark, obj_netkoopa, obj_linegrinder, obj_climb_net, obj_right, obj_left,
                           obj_stopblock})
      Builtin("instance_destroy", {RValue_Real(object)});
  }

  // Single blocks in two rows, 64 pixels apart, a spark beside each on the left and on the right.
  static void Sparks() {
    for (int i = 0; i < kSparks; ++i) {
      int block = i / 2;
      double x = 32 + 64.0 * (block % 63), y = block < 63 ? 40 : 104;
      if (i % 2 == 0) Create(x, y, obj_stopblock);
      Create(i % 2 ? x + 16 : x - 16, y, obj_littlespark);
    }
  }

  // A net two cells high along the floor, the koopas 40 pixels apart on it, set off at room start.
  static void NetKoopas() {
    for (int cell = 0; cell < kFloorCells; ++cell)
      for (double y : {168.0, 184.0}) Create(cell * 16.0, y, obj_climb_net);
    for (int i = 0; i < kNetKoopas; ++i) {
      double id = Create(8 + 40.0 * i, 176, obj_netkoopa);
      Builtin("event_perform", {RValue_Real(7), RValue_Real(4)}, First(int32_t(id)));
    }
  }

  // Each grinder on a right arrow with a left arrow two cells on: it shuttles between them.
  static void LineGrinders() {
    for (int i = 0; i < kLineGrinders; ++i) {
      double x = 40.0 * i;
      Create(x, 144, obj_right);
      Create(x + 32, 144, obj_left);
      Create(x, 144, obj_linegrinder);
    }
  }
};

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

// The room set up afresh every kRefresh steps (not timed), as the section's own timers restart it
// now and then.
void SetUp(bool enemies) {
  PlayedRoom::Clear();
  if (enemies) {
    PlayedRoom::Sparks();
    PlayedRoom::NetKoopas();
    PlayedRoom::LineGrinders();
  }
  Shell_RunFrames(2);
}

void StepRoom(benchmark::State& state, bool enemies) {
  Room();
  double seconds = 0;
  int steps = 0;
  for (auto _ : state) {
    if (steps++ % kRefresh == 0) {
      state.PauseTiming();
      SetUp(enemies);
      state.ResumeTiming();
    }
    auto start = std::chrono::steady_clock::now();
    Shell_RunFrames(1);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["frame_fraction"] = seconds / double(state.iterations()) / kFrameSeconds;
  for (auto [name, object] : {std::pair{"sparks", obj_littlespark}, std::pair{"net_koopas", obj_netkoopa},
                              std::pair{"line_grinders", obj_linegrinder}})
    state.counters[name] = Builtin("instance_number", {RValue_Real(object)});
}

// The baseline: the same room without them.
void BM_StepPlayedRoomEmpty(benchmark::State& state) { StepRoom(state, false); }
BENCHMARK(BM_StepPlayedRoomEmpty)->Unit(benchmark::kMillisecond);

void BM_StepSparksNetKoopasLineGrinders(benchmark::State& state) { StepRoom(state, true); }
BENCHMARK(BM_StepSparksNetKoopasLineGrinders)->Unit(benchmark::kMillisecond);

}  // namespace
