// One game step of a played room with 1,000 flame puffs, 200 rockets, 200 grenades and 200 goombas,
// against the same room without them; then each kind alone, and each with the goombas. Before every
// timed step, outside the timing, what the deaths left is cleared and each family is topped up where
// puffs died out, rockets and grenades exploded and goombas were killed, so every timed step runs the
// whole population, its ages spread by untimed warm-up steps: armed rockets and grenades meet goombas,
// walls and floors and explode in the timed steps. A run with fewer in play stops with an error. The
// "Room" runs pack everything into the view's 384 pixels (every goomba overlaps its neighbours, puffs
// cross goombas every step); the "Section" runs spread the same counts over a section's 250 columns, as
// a level holds them, the room's rules freezing the goombas outside the view (they count as in play
// there).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "bench/game/RenewedSteps.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Run_Room.h"

namespace {

using namespace bench_game;

constexpr int kPuffs = 1000, kRockets = 200, kGrenades = 200, kGoombas = 200;
// Untimed steps, each topped up, before the timing. Over the first kOpening of them the places of the
// puffs, rockets and grenades open one after another, spread over the room, so that their members' ages
// (a grenade's up to its fuse, 200 steps) are spread too and the timed steps see each age at once.
constexpr int kOpening = 200, kWarmUpSteps = kOpening + 40;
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

// The instances of exactly this object, active or frozen by the room.
int InRoom(int32_t object) {
  int n = 0;
  for (CInstance* inst : Instances(object)) n += inst->objectIndex == object;
  for (CInstance* inst = g_CoreServices.room.firstDeactivated(); inst; inst = inst->nextActive)
    n += inst->objectIndex == object && !inst->marked;
  return n;
}
// A floor from 0 to `right` walled at both ends; goombas walking on it, puffs flying across them,
// rockets of the three kinds above them (the homing ones locked on a goomba), grenades rolling on the
// floor. Each family has a place for each of its members; a top-up makes a new member at the place of
// each one gone, so the families keep their spread and the rockets their kinds.
struct Counts {
  int puffs, rockets, grenades, goombas;
  double right = kViewRight;
};
const int32_t kRocketKinds[] = {obj_rocket, obj_rocket_angle, obj_rocket_homing};

// The instance is still in the room (active or frozen).
bool Alive(double id) {
  CInstance* inst = CInstance_FindByIdFast(int32_t(id));
  return inst && !inst->marked;
}

struct Families {
  Counts n;
  std::vector<double> puffs, rockets, grenades, goombas;  // the member at each place
  int64_t remade[4] = {};                                 // new members made by top-ups, family by family

  explicit Families(const Counts& counts) : n(counts) {}

  double Goomba(int i) { return Create(Spread(i, n.goombas, 16, n.right - 32), kFloorY - 16, obj_goomba); }
  double Puff(int i) {
    double puff = Create(Spread(i, n.puffs, 64, n.right - 80), 40 + (i * 37) % 140, obj_flamethrower_fire);
    Set(puff, "hspeed", i % 2 ? 6 : -6);
    return puff;
  }
  // The i-th rocket is of kind i % 3; a homing one locks on the goomba at the place i has among them.
  double Rocket(int i) {
    int32_t kind = kRocketKinds[i % 3];
    double rocket = Create(Spread(i, n.rockets, 64, n.right - 64), 60 + (i * 13) % 60, kind);
    double speed = kind == obj_rocket ? 4 : 2.5;
    Set(rocket, "hspeed", i % 2 ? speed : -speed);
    if (kind == obj_rocket_homing) Set(rocket, "lockon", goombas.empty() ? -4 : goombas[size_t(i) % goombas.size()]);
    return rocket;
  }
  double Grenade(int i) {
    double grenade = Create(Spread(i, n.grenades, 32, n.right - 32), kFloorY - 4, obj_grenade);
    Set(grenade, "hspeed", i % 2 ? 1 : -1);
    return grenade;
  }

  void Fill() {
    LayFloor(obj_solid, kFloorY, n.right);
    goombas.assign(size_t(n.goombas), -4);
    puffs.assign(size_t(n.puffs), -4);
    rockets.assign(size_t(n.rockets), -4);
    grenades.assign(size_t(n.grenades), -4);
  }

  // What the deaths left (gore, body parts, stains) cleared, then a new member made at each open place
  // whose member is gone: the goombas' places are open from the start, the others' from the step
  // (i * 97) % kOpening, in an order that hops across the room (97 and kOpening share no factor). The
  // killing goes on in every step, so what it leaves, kept, would pile up to tens of thousands of
  // instances and be what the steps time.
  void TopUp(int step = kOpening) {
    for (int32_t o : {obj_gore, obj_bloodstain}) Builtin("instance_destroy", {RValue_Real(o)});
    for (CInstance* inst : Instances(obj_bodypart))
      if (inst->objectIndex == obj_bodypart) Builtin("instance_destroy", {RValue_Real(inst->id)});
    CRoom_RemoveMarkedInstances(g_CurrentRoom);
    auto renew = [&](std::vector<double>& members, double (Families::*make)(int), bool opening, int64_t& made) {
      for (size_t i = 0; i < members.size(); ++i) {
        if (Alive(members[i]) || (opening && int(i * 97 % kOpening) > step)) continue;
        members[i] = (this->*make)(int(i));
        ++made;
      }
    };
    renew(goombas, &Families::Goomba, false, remade[0]);  // first: the homing rockets lock on them
    renew(puffs, &Families::Puff, true, remade[1]);
    renew(rockets, &Families::Rocket, true, remade[2]);
    renew(grenades, &Families::Grenade, true, remade[3]);
  }
};

void StepRoom(benchmark::State& state, const Counts& parts) {
  Room();
  Families population(parts);
  Clear();
  CRoom_RemoveMarkedInstances(g_CurrentRoom);
  population.Fill();
  for (int step = 0; step < kWarmUpSteps; ++step) {
    population.TopUp(step);
    Shell_RunFrames(1);
  }
  // Before each timed step, after its top-up: the rockets and grenades armed, the explosions, the goombas
  // the room runs (in a section, those in view).
  for (int64_t& made : population.remade) made = 0;
  double armed = 0, explosions = 0, running = 0;
  StepsHolding(state,
               {{"puffs", parts.puffs, [] { return Active(obj_flamethrower_fire); }},
                {"rockets", parts.rockets, [] { return Active(obj_rocket); }},
                {"grenades", parts.grenades, [] { return Active(obj_grenade); }},
                {"goombas", parts.goombas, [] { return InRoom(obj_goomba); }}},
               [&] {
                 population.TopUp();
                 for (int32_t o : {obj_rocket, obj_grenade})
                   for (CInstance* inst : Instances(o)) armed += Get(inst->id, "delay") == 1;
                 explosions += Active(obj_explosion);
                 running += Active(obj_goomba);
               });
  // Means over the timed steps; what a step used up is what the next top-up made again (the first
  // top-up's count included, from the last warm-up step).
  double steps = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["armed_mean"] = armed / steps;
  state.counters["explosions_mean"] = explosions / steps;
  state.counters["goombas_running_mean"] = running / steps;
  const char* gone[] = {"goombas_gone_per_step", "puffs_gone_per_step", "rockets_gone_per_step",
                        "grenades_gone_per_step"};
  for (int f = 0; f < 4; ++f) state.counters[gone[f]] = double(population.remade[f]) / steps;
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
