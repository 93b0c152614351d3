// 1,000 instances calling action_if_collision and action_set_motion each step, against the wrapped built-ins
// (place_free and motion_set) called the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Action/Function_Action.h"
#include "runner/function/World/Function_World.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Room_Main.h"

namespace {

// Compares two action functions with the built-ins place_free and motion_set, called through the
// same index interface. RegisterOnce makes the functions available, and Crowd then installs the
// services, builds the room and fills the collision tree. StepMs runs one pass over all instances
// with either pair, and the benchmark reports the median time of each pair and their ratio. Crowd
// changes global state, so only one should exist at a time.
const SpriteGeometry* Sprite16(int32_t index) {
  static const SpriteGeometry g = {0, 0, 15, 15, 0, 0, 1, 1, false, false, 0, nullptr};
  return index == 0 ? &g : nullptr;
}
bool No() { return false; }

// The index starts at -1, and RegisterOnce takes a negative result to mean that the name is not
// registered yet.
int32_t Index(const char* name) {
  int32_t index = -1;
  Function_Find(name, &index);
  return index;
}

void RegisterOnce() {
  static bool done = false;
  if (done) return;
  // The world functions may already have been registered elsewhere in the program, so place_free
  // is looked up before they are added.
  if (Index("place_free") < 0) Function_World_Init();
  Function_Action_Init();
  done = true;
}

// A room of 1,000 solid 16x16 instances spread over 2,000 x 512, with the collision tree.
struct Crowd {
  CRoom* room = new CRoom();
  std::vector<CInstance*> all;
  Crowd() {
    // The services must be in place before instances are added, since sprite data is reached
    // through the spriteData hook.
    g_CoreServices.gameData = GameDataServices{};
    g_CoreServices.gameData.spriteData = Sprite16;
    g_AssetServices.dispatch = {No, No};
    g_SpatialTreeMode = true;
    int32_t object = Object_Add();
    Object_Data(object)->spriteIndex = 0;
    Object_Data(object)->flags = 16 | OBJECT_SOLID;
    g_CoreServices.room = Room_Services();
    g_CoreServices.roomDelete = CRoom_Destroy;
    SetRunRoom(room);
    CollisionResetTree();
    // The fixed seed gives the same layout in every run, so timings can be compared.
    std::mt19937 rng(1000);
    std::uniform_real_distribution<float> px(0, 2000), py(0, 512);
    for (int i = 0; i < 1000; ++i) all.push_back(CRoom_AddInstance(room, px(rng), py(rng), object));
    // Brings the tree up to date once all 1,000 instances are in, before the first timed query.
    CollisionUpdateTree();
  }
  // The room goes first, while the run room, the tree and the object table it was built with still
  // exist.
  ~Crowd() {
    CRoom_Destroy(room);
    SetRunRoom(nullptr);
    CollisionDropTree();
    Object_Free();
    g_SpatialTreeMode = false;
  }
};

using Clock = std::chrono::steady_clock;

// One step: every instance asks whether the place 4 pixels right is taken, then sets its motion; in ms.
double StepMs(Crowd& crowd, int32_t test, int32_t motion, bool action) {
  auto start = Clock::now();
  int hits = 0;
  for (CInstance* inst : crowd.all) {
    RValue x = RValue_Real(inst->x + 4), y = RValue_Real(inst->y), zero = RValue_Real(0);
    RValue dir = RValue_Real(90), speed = RValue_Real(2);
    RValue* testArgs[3] = {&x, &y, &zero};
    RValue* motionArgs[2] = {&dir, &speed};
    RValue r = RValue_Undefined();
    // The action takes a third argument, zero; place_free is told there are two and does not get
    // it.
    CallBuiltinByIndex(inst, inst, &r, action ? 3 : 2, test, testArgs);
    // The two answers are opposites: the action gives nonzero when the place is taken, place_free
    // gives zero. Both branches therefore count taken places.
    hits += action ? r.real != 0 : r.real == 0;
    CallBuiltinByIndex(inst, inst, &r, 2, motion, motionArgs);
  }
  benchmark::DoNotOptimize(hits);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the vector by value because nth_element reorders it. It must not be empty; with 41 values
// the result is the one at index 20, with 20 on either side.
double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_ActionsAgainstBuiltins(benchmark::State& state) {
  RegisterOnce();
  Crowd crowd;
  // Names are resolved here, outside StepMs, so the lookup is not part of the timed steps.
  const int32_t ifCollision = Index("action_if_collision"), setMotion = Index("action_set_motion");
  const int32_t placeFree = Index("place_free"), motionSet = Index("motion_set");
  double actions = 0, builtins = 0;
  for (auto _ : state) {
    std::vector<double> a, b;
    for (int round = 0; round < 41; ++round) {  // interleaved, so both see the same machine state
      a.push_back(StepMs(crowd, ifCollision, setMotion, true));
      b.push_back(StepMs(crowd, placeFree, motionSet, false));
    }
    // Each iteration overwrites these, so the counters show the medians of the last one.
    actions = Median(a);
    builtins = Median(b);
  }
  state.counters["actions_step_ms"] = actions;
  state.counters["builtins_step_ms"] = builtins;
  state.counters["actions_over_builtins"] = builtins > 0 ? actions / builtins : 0;
}
BENCHMARK(BM_ActionsAgainstBuiltins)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
