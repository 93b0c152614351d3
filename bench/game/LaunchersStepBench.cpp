// One game step of a played room with 100 launchers and cannons, 1,000 bullets, balls and bombs and
// 200 goombas, against the same room without them. Everything is put back every 10 steps (outside
// the timing), with the launchers' and cannons' timers spread so that some fire in every step. The
// "Room" runs pack everything into the view's 384 pixels; the "Section" runs spread the same counts
// over a section's 250 columns, as a level holds them: the room's rules freeze the goombas, bombs,
// launchers and side and quad cannons outside the view, and bullets and balls outside it go.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "GameIds.h"
#include "bench/game/BenchGame.h"
#include "bench/game/RenewedSteps.h"

namespace {

using namespace bench_game;

constexpr int kLaunchers = 100, kShots = 1000, kGoombas = 200;
constexpr int kStepsPerSetUp = 10;
constexpr double kFloorY = 200, kViewRight = 384, kSectionRight = kSectionColumns * 16;

// The played room, opened once for the program; its floor is laid with every population (the quad
// cannons add blocks).
struct PlayedRoom {
  OpenGame game{"launchers"};
  PlayedRoom() { EnterBarePlayRoom(); }
};

PlayedRoom& Room() {
  static PlayedRoom room;
  return room;
}

// The three launchers and four cannons (the engines, which fire flame puffs, are no launchers).
const int32_t kLauncherKinds[] = {obj_bulletbill, obj_bulletbill_side, obj_bulletbill_homing, obj_diacannon,
                                  obj_bombcannon, obj_sidecannon,      obj_quadcannon};
constexpr int kKinds = int(sizeof kLauncherKinds / sizeof kLauncherKinds[0]);

// Everything made goes, what the room froze too.
void Clear() {
  for (int32_t o : {obj_deactenemyparent, obj_deactivation}) Builtin("instance_activate_object", {RValue_Real(o)});
  for (int32_t o : kLauncherKinds) Builtin("instance_destroy", {RValue_Real(o)});
  for (int32_t o : {obj_bullet, obj_cannonball, obj_cannonbomb, obj_goomba, obj_smoke, obj_explosion, obj_bodypart,
                    obj_gore})
    Builtin("instance_destroy", {RValue_Real(o)});
}

void SetAlarm0(double id, double steps) {
  RValue v = RValue_Real(steps);
  Variable_SetValueAll(int32_t(id), VariableId("alarm"), 0, &v);
}

// A floor from 0 to `right` walled at both ends; launchers and cannons in rows above it, on 16-pixel
// cells, their timers 1 to 10 steps away; bullets, balls and bombs flying and walking among goombas
// on the floor.
struct Counts {
  int launchers, shots, goombas;
  double right = kViewRight;
};
void Populate(const Counts& n) {
  double right = n.right;
  LayFloor(obj_solid, kFloorY, right);
  // Rows from the left edge over all cells but the last two, the launchers spaced as far apart as one row allows.
  int cells = int(right / 16) - 2, apart = std::max(1, n.launchers > 0 ? cells / n.launchers : 1);
  int perRow = cells / apart;
  for (int i = 0; i < n.launchers; ++i) {
    double x = 16.0 * apart * (i % perRow), y = 16 + 16 * (i / perRow);
    double launcher = Create(x, y, kLauncherKinds[i % kKinds]);
    SetAlarm0(launcher, 1 + i % kStepsPerSetUp);
  }
  for (int i = 0; i < n.goombas; ++i) Create(Spread(i, n.goombas, 16, right - 32), kFloorY - 16, obj_goomba);
  for (int i = 0; i < n.shots; ++i) {
    double x = Spread(i, n.shots, 32, right - 48), y = 100 + (i * 37) % 80;
    switch (i % 3) {
      case 0: Set(Create(x, y, obj_bullet), "hspeed", i % 2 ? 1.5 : -1.5); break;
      case 1: Set(Create(x, y, obj_cannonball), "direction", 45 * (i % 8)); break;
      default: Set(Create(x, kFloorY - 16, obj_cannonbomb), "hspeed", i % 2 ? 1 : -1); break;
    }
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
  state.counters["shots_left"] = Builtin("instance_number", {RValue_Real(obj_enemyparent)});
  state.counters["balls_left"] = Builtin("instance_number", {RValue_Real(obj_cannonball)});
}

void BM_StepRoomWithoutLaunchers(benchmark::State& state) { StepRoom(state, {0, 0, 0}); }
BENCHMARK(BM_StepRoomWithoutLaunchers)->Unit(benchmark::kMillisecond);

void BM_StepRoomWithLaunchers(benchmark::State& state) { StepRoom(state, {kLaunchers, kShots, kGoombas}); }
BENCHMARK(BM_StepRoomWithLaunchers)->Unit(benchmark::kMillisecond);

// The same counts over a section's width.
void BM_StepSectionWithoutLaunchers(benchmark::State& state) { StepRoom(state, {0, 0, 0, kSectionRight}); }
BENCHMARK(BM_StepSectionWithoutLaunchers)->Unit(benchmark::kMillisecond);

void BM_StepSectionWithLaunchers(benchmark::State& state) {
  StepRoom(state, {kLaunchers, kShots, kGoombas, kSectionRight});
}
BENCHMARK(BM_StepSectionWithLaunchers)->Unit(benchmark::kMillisecond);

// Each part alone: launchers and cannons, their shots, goombas; then the shots with the goombas.
void BM_StepRoomWithPart(benchmark::State& state) {
  const Counts parts[] = {{kLaunchers, 0, 0}, {0, kShots, 0}, {0, 0, kGoombas}, {0, kShots, kGoombas}};
  StepRoom(state, parts[state.range(0)]);
}
BENCHMARK(BM_StepRoomWithPart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
