// World built-ins over 5,000 instances: tree queries against a scan of every instance, and instance churn.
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
#include "runner/function/World/Function_World.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Room_Main.h"

namespace {

// Measures collision queries and instance turnover in a room built without a loaded game. World
// installs the few services the room needs, with this one sprite, at index 0, giving every
// instance its 16x16 box, and takes them down again when the benchmark ends. CompareTreeAndScan
// runs a query through MedianNs twice, switching g_SpatialTreeMode between the runs, so both modes
// meet the same instances. The create and destroy benchmark starts from a room holding just the
// probe and times two ways of filling and emptying it.
const SpriteGeometry* Sprite16(int32_t index) {
  static const SpriteGeometry g = {0, 0, 15, 15, 0, 0, 1, 1, false, false, 0, nullptr};
  return index == 0 ? &g : nullptr;
}
bool No() { return false; }

// A live room of n 16x16 instances spread over 4,000 x 512, with the tree built.
struct World {
  CRoom* room = new CRoom();
  int32_t object = -1;
  CInstance* probe = nullptr;

  // The order matters: services and the object come first, then the room is made current, and the
  // tree is brought up to date only after the last instance is in. The fixed seed gives the same
  // layout on every run.
  explicit World(int n) {
    g_CoreServices.gameData = GameDataServices{};
    g_CoreServices.gameData.spriteData = Sprite16;
    g_AssetServices.dispatch = {No, No};
    g_SpatialTreeMode = true;
    object = Object_Add();
    Object_Data(object)->spriteIndex = 0;
    Object_Data(object)->flags = 16 | OBJECT_SOLID;
    g_CoreServices.room = Room_Services();
    g_CoreServices.roomDelete = CRoom_Destroy;
    SetRunRoom(room);
    CollisionResetTree();
    std::mt19937 rng(5000);
    std::uniform_real_distribution<float> px(0, 4000), py(0, 512);
    for (int i = 0; i < n; ++i) CRoom_AddInstance(room, px(rng), py(rng), object);
    // Added on top of the n instances, so World(5000) holds 5,001 and World(0) holds one. The
    // queries run on its behalf.
    probe = CRoom_AddInstance(room, 0, 0, object);
    CollisionUpdateTree();
  }
  // The room goes first, while the object its instances were made from and the tree still exist;
  // the tree mode is switched off last.
  ~World() {
    CRoom_Destroy(room);
    SetRunRoom(nullptr);
    CollisionDropTree();
    Object_Free();
    g_SpatialTreeMode = false;
  }
};

using Clock = std::chrono::steady_clock;

// Reseeds on each call, so two calls with the same count query the same points in the same order.
// The median keeps a few interrupted queries from shifting the result.
template <class Fn>
double MedianNs(int queries, Fn fn) {
  std::vector<double> t(static_cast<size_t>(queries));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> px(0, 4000), py(0, 512);
  int hits = 0;
  for (auto& v : t) {
    float x = px(rng), y = py(rng);
    auto start = Clock::now();
    hits += fn(x, y);
    v = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  }
  benchmark::DoNotOptimize(hits);
  // Only the middle element needs its sorted place: with 501 queries that is index 250, with 250
  // times on either side.
  std::nth_element(t.begin(), t.begin() + queries / 2, t.end());
  return t[size_t(queries / 2)];
}

// Reports the median query time with the tree and with a scan of all instances (tree off), and their ratio.
template <class Fn>
void CompareTreeAndScan(benchmark::State& state, Fn fn) {
  World world(5000);
  double tree = 0, scan = 0;
  for (auto _ : state) {
    // Each iteration overwrites both medians, so the counters show the last iteration's figures
    // and not a mean.
    g_SpatialTreeMode = true;
    tree = MedianNs(501, [&](float x, float y) { return fn(world, x, y); });
    g_SpatialTreeMode = false;
    scan = MedianNs(501, [&](float x, float y) { return fn(world, x, y); });
    g_SpatialTreeMode = true;
  }
  state.counters["tree_median_ns"] = tree;
  state.counters["scan_median_ns"] = scan;
  state.counters["scan_over_tree"] = tree > 0 ? scan / tree : 0;
}

void BM_PlaceMeeting(benchmark::State& state) {
  CompareTreeAndScan(state, [](World& w, float x, float y) { return int(Command_PlaceMeeting(w.probe, -3, x, y)); });
}
BENCHMARK(BM_PlaceMeeting)->Unit(benchmark::kMillisecond)->Iterations(5);

// collision_rectangle of a 32x32 area, all instances, precise, notme.
void BM_CollisionRectangle(benchmark::State& state) {
  int32_t index = -1;
  // The static's initializer registers the built-ins once, even if the framework enters this
  // function several times.
  static bool registered = (Function_World_Init(), true);
  (void)registered;
  Function_Find("collision_rectangle", &index);
  // The routine is fetched ahead of the queries and called directly, so neither the name lookup
  // nor the dispatch by index is in the measured time.
  TRoutine fn = Function_GetRoutine(index);
  CompareTreeAndScan(state, [fn](World& w, float x, float y) {
    RValue args[7] = {RValue_Real(x), RValue_Real(y), RValue_Real(x + 32), RValue_Real(y + 32),
                      RValue_Real(-3), RValue_Real(1), RValue_Real(1)};
    RValue r = RValue_Undefined();
    fn(r, w.probe, w.probe, 7, args);
    // A result below zero counts as no hit.
    return int(r.real >= 0);
  });
}
BENCHMARK(BM_CollisionRectangle)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10,000 instances made and destroyed through the built-in cores, against the room's bare add and delete.
void BM_CreateDestroy(benchmark::State& state) {
  World world(0);
  double builtin = 0, bare = 0;
  std::vector<CInstance*> made(10000);
  for (auto _ : state) {
    auto start = Clock::now();
    // Positions wrap inside the 4,000 x 512 area: i = 4001 lands at x 1, y 417.
    for (int i = 0; i < 10000; ++i) made[size_t(i)] = Command_Create(world.object, float(i % 4000), float(i % 512));
    for (CInstance* i : made) Command_Destroy(i);
    // The removal pass is timed with the built-in half, so its figure includes taking the
    // instances out of the room and both halves start from the same population.
    CRoom_RemoveMarkedInstances(world.room);
    builtin = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    start = Clock::now();
    for (int i = 0; i < 10000; ++i) made[size_t(i)] = CRoom_AddInstance(world.room, float(i % 4000), float(i % 512), world.object);
    for (CInstance* i : made) CRoom_DeleteInstance(world.room, i);
    bare = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.counters["builtin_ms"] = builtin;
  state.counters["bare_room_ms"] = bare;
  state.counters["builtin_over_bare"] = bare > 0 ? builtin / bare : 0;
}
BENCHMARK(BM_CreateDestroy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
