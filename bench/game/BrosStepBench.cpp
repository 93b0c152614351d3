// One game step of a played room with 200 hammer and bomb bros throwing, 50 fire chomps with their
// tails spitting and 20 flying bros throwing bombs, against the same room without them. The enemies
// are put back every 10 steps (outside the timing) with their throws due within those steps, so that
// every timed step runs the same population and its projectiles.
#include <benchmark/benchmark.h>

#include "GameIds.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kBros = 200, kChomps = 50, kFlyingBros = 20;
constexpr int kStepsPerSetUp = 10;
constexpr int kFloorCells = 24;
constexpr double kFloorY = 200, kRoomRight = kFloorCells * 16;

// The played room with a floor across view 0, walled at both ends, opened once for the program.
struct PlayedRoom {
  OpenGame game{"bros"};
  PlayedRoom() { EnterFlooredPlayRoom(rm_template, obj_persistent, obj_solid, kFloorCells); }
};

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

// The x of the i-th of n instances spaced evenly from `left`, leaving `margin` free at the right.
double Place(int i, int n, double left, double margin) { return Spread(i, n, left, kRoomRight - margin); }

void Clear() {
  for (int32_t o : {obj_hammerbro, obj_bombbro, obj_firechomp, obj_firechomp_tail, obj_flyingbro, obj_flyingbro_rider,
                    obj_brohammer, obj_brobomb, obj_reznor_fire, obj_explosion, obj_bodypart, obj_gore, obj_bloodstain})
    Builtin("instance_destroy", {RValue_Real(o)});
}

// Each instance of the object has the alarm due within the set-up.
void Due(int32_t object, int alarm) { AlarmsDueWithin(object, alarm, kStepsPerSetUp); }

// Bros standing on the floor, each releasing once within the set-up; chomps above them, each
// spitting once; flying bros among them, each rider throwing once.
struct Counts {
  int bros, chomps, flyingBros;
};
void Populate(const Counts& n) {
  for (int i = 0; i < n.bros; ++i)
    Create(Place(i, n.bros, 16, 32), kFloorY - 16, i % 2 ? obj_hammerbro : obj_bombbro);
  for (int i = 0; i < n.chomps; ++i) Create(Place(i, n.chomps, 16, 32), 60 + (i * 17) % 80, obj_firechomp);
  // Ten to a row, 38 pixels apart, rows 40 apart, above the bros' heads even at the bottom of the arc:
  // swinging in step, none runs into another or into the bros.
  for (int i = 0; i < n.flyingBros; ++i) Create((i % 10) * 38.0, 24 + (i / 10) * 40.0, obj_flyingbro);
  Due(obj_hammerbro, 3);
  Due(obj_bombbro, 3);
  Due(obj_firechomp, 2);
  Due(obj_flyingbro_rider, 0);
}

void StepRoom(benchmark::State& state, const Counts& enemies) {
  Room();
  Clear();
  Shell_RunFrames(2);
  FramesWithSetUps(state, kStepsPerSetUp, [&] {
    Clear();
    Populate(enemies);
  });
  state.counters["projectiles"] = Builtin("instance_number", {RValue_Real(obj_brohammer)}) +
                                  Builtin("instance_number", {RValue_Real(obj_brobomb)}) +
                                  Builtin("instance_number", {RValue_Real(obj_reznor_fire)});
  state.counters["bros_left"] = Builtin("instance_number", {RValue_Real(obj_hammerbro)}) +
                                Builtin("instance_number", {RValue_Real(obj_bombbro)});
  state.counters["tails_left"] = Builtin("instance_number", {RValue_Real(obj_firechomp_tail)});
}

void BM_StepRoomWithoutBros(benchmark::State& state) { StepRoom(state, {0, 0, 0}); }
BENCHMARK(BM_StepRoomWithoutBros)->Unit(benchmark::kMillisecond);

void BM_StepRoomWithBros(benchmark::State& state) { StepRoom(state, {kBros, kChomps, kFlyingBros}); }
BENCHMARK(BM_StepRoomWithBros)->Unit(benchmark::kMillisecond);

// Each kind alone: bros, chomps, flying bros.
void BM_StepRoomWithOneKind(benchmark::State& state) {
  int kind = int(state.range(0));
  StepRoom(state, {kind == 0 ? kBros : 0, kind == 1 ? kChomps : 0, kind == 2 ? kFlyingBros : 0});
}
BENCHMARK(BM_StepRoomWithOneKind)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
