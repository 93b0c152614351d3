// One game step of a played room with 50 war bros firing all thirteen weapons, 5 war bro bosses
// firing from their rings and 100 ghosts chasing the player, against the same room without them.
// The enemies are put back every 10 steps (outside the timing) with their shots due within those
// steps, so that every timed step runs the same population and its shots.
#include <benchmark/benchmark.h>

#include "GameIds.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kWarBros = 50, kBosses = 5, kGhosts = 100;
constexpr int kStepsPerSetUp = 10;
constexpr int kFloorCells = 24;
constexpr double kFloorY = 200, kRoomRight = kFloorCells * 16;
// The thirteen weapons a war bro can fire, by their sprites.
constexpr double kGuns[] = {410, 411, 412, 413, 414, 415, 416, 417, 418, 420, 422, 423, 424};
constexpr int kGunCount = sizeof(kGuns) / sizeof(kGuns[0]);

struct PlayedRoom {
  OpenGame game{"warbros"};
  PlayedRoom() {
    EnterFlooredPlayRoom(rm_template, obj_persistent, obj_solid, kFloorCells);
    Builtin("instance_destroy", {RValue_Real(obj_zazev)});
    double player = Create(kRoomRight - 24, kFloorY - 32, obj_zazev);
    Set(player, "disablecontrols", 1);
  }
};

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

// The x of the i-th of n instances spaced evenly from `left`, leaving `margin` free at the right.
double Place(int i, int n, double left, double margin) { return Spread(i, n, left, kRoomRight - margin); }

void Clear() {
  for (int32_t o : {obj_warbro, obj_warbro_pentagram, obj_ghost, obj_warbro_effect, obj_gunshot, obj_lasershot,
                    obj_rocket, obj_grenade, obj_flamethrower_fire, obj_explosion, obj_bodypart, obj_gore,
                    obj_bloodstain, obj_smoke, obj_gunparent})
    Builtin("instance_destroy", {RValue_Real(o)});
}

// Each instance of the object has the alarm due within the set-up.
void Due(int32_t object, int alarm) { AlarmsDueWithin(object, alarm, kStepsPerSetUp); }

struct Counts {
  int warBros, bosses, ghosts;
};

// War bros on the floor, each gun in turn, facing both ways; bosses above them; ghosts chasing.
void Populate(const Counts& n) {
  for (int i = 0; i < n.warBros; ++i) {
    double id = Create(Place(i, n.warBros, 16, 32), kFloorY - 32, obj_warbro);
    Set(id, "gun", kGuns[i % kGunCount]);
    Set(id, "direct", i % 2 ? 1 : -1);
  }
  Due(obj_warbro, 1);
  for (int i = 0; i < n.bosses; ++i) Create(Place(i, n.bosses, 48, 48), 40, obj_warbro_pentagram);
  for (int alarm : {0, 1, 2}) Due(obj_warbro_pentagram, alarm);
  for (int i = 0; i < n.ghosts; ++i) {
    double id = Create(Place(i, n.ghosts, 16, 64), kFloorY - 32, obj_ghost);
    Set(id, "state", 3);
  }
}

void StepRoom(benchmark::State& state, const Counts& enemies) {
  Room();
  Clear();
  Shell_RunFrames(2);
  int steps = 0;
  TimedFrames(state, [&] {
    if (steps++ % kStepsPerSetUp) return;
    Clear();
    Populate(enemies);
  });
  state.counters["shots"] = Builtin("instance_number", {RValue_Real(obj_gunshot)}) +
                            Builtin("instance_number", {RValue_Real(obj_lasershot)}) +
                            Builtin("instance_number", {RValue_Real(obj_rocket)}) +
                            Builtin("instance_number", {RValue_Real(obj_grenade)}) +
                            Builtin("instance_number", {RValue_Real(obj_flamethrower_fire)});
  state.counters["ghosts_left"] = Builtin("instance_number", {RValue_Real(obj_ghost)});
}

void BM_StepRoomWithoutWarBros(benchmark::State& state) { StepRoom(state, {0, 0, 0}); }
BENCHMARK(BM_StepRoomWithoutWarBros)->Unit(benchmark::kMillisecond);

void BM_StepRoomWithWarBros(benchmark::State& state) { StepRoom(state, {kWarBros, kBosses, kGhosts}); }
BENCHMARK(BM_StepRoomWithWarBros)->Unit(benchmark::kMillisecond);

}  // namespace
