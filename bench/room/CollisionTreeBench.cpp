// Collision-tree queries and refreshes over a room of 5,000 instances.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Room_Main.h"

namespace {

const SpriteGeometry* Sprite16(int32_t index) {
  static const SpriteGeometry g = {0, 0, 15, 15, 0, 0, 1, 1, false, false, 0, nullptr};
  return index == 0 ? &g : nullptr;
}

// A live room of n 16x16 instances spread over a 4,000 x 4,000 area, filed in the tree.
struct TreeRoom {
  CObject object;
  CRoom* room = new CRoom();
  std::vector<CInstance*> instances;

  explicit TreeRoom(int n) {
    g_CoreServices.gameData.spriteData = Sprite16;
    g_SpatialTreeMode = true;
    object.index = 0;
    object.spriteIndex = 0;
    object.flags = 16;
    Object_Register(&object);
    g_CoreServices.room = Room_Services();
    g_CoreServices.roomDelete = CRoom_Destroy;
    SetRunRoom(room);
    CollisionResetTree();
    std::mt19937 rng(5000);
    std::uniform_real_distribution<float> pos(0, 4000);
    for (int i = 0; i < n; ++i) instances.push_back(CRoom_AddInstance(room, pos(rng), pos(rng), 0));
    CollisionUpdateTree();
  }
  ~TreeRoom() {
    CRoom_Destroy(room);
    SetRunRoom(nullptr);
    CollisionDropTree();
    Object_ClearAll();
    object.instances.Clear();
    object.recursive.Clear();
    g_SpatialTreeMode = false;
  }
};

bool Count(CInstance*, void* c) {
  ++*static_cast<int*>(c);
  return true;
}

void BM_TreeQuery(benchmark::State& state) {
  TreeRoom world(5000);
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> pos(0, 4000);
  const int size = int(state.range(0));
  int hits = 0;
  for (auto _ : state) {
    int l = pos(rng), t = pos(rng);
    Collision_Query(l, t, l + size, t + size, Count, &hits);
  }
  benchmark::DoNotOptimize(hits);
  state.counters["hits/query"] = benchmark::Counter(double(hits) / double(state.iterations()));
}
BENCHMARK(BM_TreeQuery)->Arg(16)->Arg(128)->Arg(512);

// The same queries answered by testing every instance's box.
void BM_BruteQuery(benchmark::State& state) {
  TreeRoom world(5000);
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> pos(0, 4000);
  const int size = int(state.range(0));
  int hits = 0;
  for (auto _ : state) {
    int l = pos(rng), t = pos(rng);
    for (CInstance* i = world.room->activeHead; i; i = i->nextActive)
      if (i->bboxLeft <= l + size && l <= i->bboxRight && i->bboxTop <= t + size && t <= i->bboxBottom) ++hits;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BruteQuery)->Arg(16)->Arg(128)->Arg(512);

// A tenth of the instances move each step and are re-filed before the next query.
void BM_MoveAndRefresh(benchmark::State& state) {
  TreeRoom world(5000);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> step(-4, 4);
  for (auto _ : state) {
    for (size_t i = 0; i < world.instances.size(); i += 10) {
      CInstance* inst = world.instances[i];
      inst->SetPosition(inst->x + step(rng), inst->y + step(rng));
    }
    CollisionUpdateTree();
  }
}
BENCHMARK(BM_MoveAndRefresh);

}  // namespace
