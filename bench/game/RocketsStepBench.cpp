// One game step of a played room with 1,000 flame puffs, 200 rockets, 200 grenades and 200 goombas,
// against the same room without them; then each kind alone, and each with the goombas. The parts
// are put back every 10 steps (outside the timing), before any rocket or grenade is armed, so that
// every timed step runs the same population.
#include <benchmark/benchmark.h>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "bench/game/RenewedSteps.h"

namespace {

using namespace bench_game;

constexpr int kPuffs = 1000, kRockets = 200, kGrenades = 200, kGoombas = 200;
constexpr int kStepsPerSetUp = 10;
constexpr double kFloorY = 200, kRoomRight = 384;

// The played room: a floor across view 0 with a wall at each end, opened once for the program.
struct PlayedRoom {
  OpenGame game{"rockets"};
  PlayedRoom() {
    EnterBarePlayRoom();
    for (double x = 0; x < kRoomRight; x += 16) Create(x, kFloorY, obj_solid);
    Create(-16, kFloorY - 16, obj_solid);
    Create(kRoomRight, kFloorY - 16, obj_solid);
  }
};

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

void Clear() {
  for (int32_t o : {obj_flamethrower_fire, obj_rocket, obj_grenade, obj_goomba, obj_explosion, obj_bodypart, obj_gore,
                    obj_bloodstain})
    Builtin("instance_destroy", {RValue_Real(o)});
}

// Goombas walking on the floor, puffs flying across them, rockets of the three kinds above them
// (the homing ones locked on a goomba), grenades rolling on the floor.
struct Counts {
  int puffs, rockets, grenades, goombas;
};
void Populate(const Counts& n) {
  double target = -4;  // noone
  for (int i = 0; i < n.goombas; ++i) target = Create(Spread(i, n.goombas, 16, kRoomRight - 32), kFloorY - 16, obj_goomba);
  for (int i = 0; i < n.puffs; ++i) {
    double puff = Create(Spread(i, n.puffs, 64, kRoomRight - 80), 40 + (i * 37) % 140, obj_flamethrower_fire);
    Set(puff, "hspeed", i % 2 ? 6 : -6);
  }
  const int32_t kinds[] = {obj_rocket, obj_rocket_angle, obj_rocket_homing};
  for (int i = 0; i < n.rockets; ++i) {
    int32_t kind = kinds[i % 3];
    double rocket = Create(Spread(i, n.rockets, 64, kRoomRight - 64), 60 + (i * 13) % 60, kind);
    double speed = kind == obj_rocket ? 4 : 2.5;
    Set(rocket, "hspeed", i % 2 ? speed : -speed);
    if (kind == obj_rocket_homing) Set(rocket, "lockon", target);
  }
  for (int i = 0; i < n.grenades; ++i) {
    double grenade = Create(Spread(i, n.grenades, 32, kRoomRight - 32), kFloorY - 4, obj_grenade);
    Set(grenade, "hspeed", i % 2 ? 1 : -1);
  }
}

void StepRoom(benchmark::State& state, const Counts& parts) {
  Room();
  StepRenewing(state, kStepsPerSetUp, Clear, [&] { Populate(parts); });
  state.counters["puffs_left"] = Builtin("instance_number", {RValue_Real(obj_flamethrower_fire)});
  state.counters["rockets_left"] = Builtin("instance_number", {RValue_Real(obj_rocket)});
  state.counters["grenades_left"] = Builtin("instance_number", {RValue_Real(obj_grenade)});
  state.counters["goombas_left"] = Builtin("instance_number", {RValue_Real(obj_goomba)});
  state.counters["explosions"] = Builtin("instance_number", {RValue_Real(obj_explosion)});
}

void BM_StepRoomWithoutParts(benchmark::State& state) { StepRoom(state, {0, 0, 0, 0}); }
BENCHMARK(BM_StepRoomWithoutParts)->Unit(benchmark::kMillisecond);

void BM_StepRoomWithParts(benchmark::State& state) { StepRoom(state, {kPuffs, kRockets, kGrenades, kGoombas}); }
BENCHMARK(BM_StepRoomWithParts)->Unit(benchmark::kMillisecond);

// Each family alone: puffs, rockets, grenades, goombas.
void BM_StepRoomWithOneKind(benchmark::State& state) {
  int kind = int(state.range(0));
  StepRoom(state, {kind == 0 ? kPuffs : 0, kind == 1 ? kRockets : 0, kind == 2 ? kGrenades : 0, kind == 3 ? kGoombas : 0});
}
BENCHMARK(BM_StepRoomWithOneKind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Puffs, rockets or grenades with the goombas: what their meeting costs.
void BM_StepRoomWithOneKindAndGoombas(benchmark::State& state) {
  int kind = int(state.range(0));
  StepRoom(state, {kind == 0 ? kPuffs : 0, kind == 1 ? kRockets : 0, kind == 2 ? kGrenades : 0, kGoombas});
}
BENCHMARK(BM_StepRoomWithOneKindAndGoombas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
