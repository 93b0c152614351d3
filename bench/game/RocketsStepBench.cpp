// One game step of a played room with 1,000 flame puffs, 200 rockets, 200 grenades and 200 goombas,
// against the same room without them; then each kind alone, and each with the goombas. The parts
// are put back every 10 steps (outside the timing), before any rocket or grenade is armed, so that
// every timed step runs the same population. The "Room" runs pack everything into the view's 384
// pixels (every goomba overlaps its neighbours, puffs cross goombas every step); the "Section" runs
// spread the same counts over a section's 250 columns, as a level holds them, the room's rules
// freezing the goombas outside the view.
#include <benchmark/benchmark.h>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "bench/game/RenewedSteps.h"

namespace {

using namespace bench_game;

constexpr int kPuffs = 1000, kRockets = 200, kGrenades = 200, kGoombas = 200;
constexpr int kStepsPerSetUp = 10;
constexpr double kFloorY = 200, kViewRight = 384, kSectionRight = kSectionColumns * 16;

// The played room, opened once for the program.
struct PlayedRoom {
  OpenGame game{"rockets"};
  PlayedRoom() { EnterBarePlayRoom(); }
};

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

// Everything made goes, the goombas the room froze too.
void Clear() {
  Builtin("instance_activate_object", {RValue_Real(obj_goomba)});
  for (int32_t o : {obj_flamethrower_fire, obj_rocket, obj_grenade, obj_goomba, obj_explosion, obj_bodypart, obj_gore,
                    obj_bloodstain})
    Builtin("instance_destroy", {RValue_Real(o)});
}

// A floor from 0 to `right` walled at both ends; goombas walking on it, puffs flying across them,
// rockets of the three kinds above them (the homing ones locked on a goomba), grenades rolling on the
// floor.
struct Counts {
  int puffs, rockets, grenades, goombas;
  double right = kViewRight;
};
void Populate(const Counts& n) {
  double right = n.right;
  LayFloor(obj_solid, kFloorY, right);
  double target = -4;  // noone
  for (int i = 0; i < n.goombas; ++i) target = Create(Spread(i, n.goombas, 16, right - 32), kFloorY - 16, obj_goomba);
  for (int i = 0; i < n.puffs; ++i) {
    double puff = Create(Spread(i, n.puffs, 64, right - 80), 40 + (i * 37) % 140, obj_flamethrower_fire);
    Set(puff, "hspeed", i % 2 ? 6 : -6);
  }
  const int32_t kinds[] = {obj_rocket, obj_rocket_angle, obj_rocket_homing};
  for (int i = 0; i < n.rockets; ++i) {
    int32_t kind = kinds[i % 3];
    double rocket = Create(Spread(i, n.rockets, 64, right - 64), 60 + (i * 13) % 60, kind);
    double speed = kind == obj_rocket ? 4 : 2.5;
    Set(rocket, "hspeed", i % 2 ? speed : -speed);
    if (kind == obj_rocket_homing) Set(rocket, "lockon", target);
  }
  for (int i = 0; i < n.grenades; ++i) {
    double grenade = Create(Spread(i, n.grenades, 32, right - 32), kFloorY - 4, obj_grenade);
    Set(grenade, "hspeed", i % 2 ? 1 : -1);
  }
}

void StepRoom(benchmark::State& state, const Counts& parts) {
  Room();
  // Over a section, a first step, untimed, freezes what lies outside the view and lets go what leaves
  // it, as a level has long done with what it holds.
  bool settle = parts.right > kViewRight;
  StepRenewing(state, kStepsPerSetUp, Clear, [&] {
    Populate(parts);
    if (settle) Shell_RunFrames(1);
  });
  state.counters["puffs_left"] = Builtin("instance_number", {RValue_Real(obj_flamethrower_fire)});
  state.counters["rockets_left"] = Builtin("instance_number", {RValue_Real(obj_rocket)});
  state.counters["grenades_left"] = Builtin("instance_number", {RValue_Real(obj_grenade)});
  state.counters["goombas_active"] = Builtin("instance_number", {RValue_Real(obj_goomba)});
  state.counters["explosions"] = Builtin("instance_number", {RValue_Real(obj_explosion)});
}

void BM_StepRoomWithoutParts(benchmark::State& state) { StepRoom(state, {0, 0, 0, 0}); }
BENCHMARK(BM_StepRoomWithoutParts)->Unit(benchmark::kMillisecond);

void BM_StepRoomWithParts(benchmark::State& state) { StepRoom(state, {kPuffs, kRockets, kGrenades, kGoombas}); }
BENCHMARK(BM_StepRoomWithParts)->Unit(benchmark::kMillisecond);

// The same counts over a section's width.
void BM_StepSectionWithoutParts(benchmark::State& state) { StepRoom(state, {0, 0, 0, 0, kSectionRight}); }
BENCHMARK(BM_StepSectionWithoutParts)->Unit(benchmark::kMillisecond);

void BM_StepSectionWithParts(benchmark::State& state) {
  StepRoom(state, {kPuffs, kRockets, kGrenades, kGoombas, kSectionRight});
}
BENCHMARK(BM_StepSectionWithParts)->Unit(benchmark::kMillisecond);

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
