// Re-filing 5,000 instances whose depth changed in one step, against filing them one at a time.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/room/Room_Main.h"

namespace {

// A live room of n instances at depths 0 to 99, and new depths for every one of them.
struct DepthRoom {
  CObject object;
  CRoom* room = new CRoom();
  std::vector<CInstance*> instances;
  std::vector<float> newDepth;

  explicit DepthRoom(int n) {
    object.index = 0;
    object.spriteIndex = -1;
    Object_Register(&object);
    g_CoreServices.room = Room_Services();
    g_CoreServices.roomDelete = CRoom_Destroy;
    SetRunRoom(room);
    std::mt19937 rng(5000);
    std::uniform_int_distribution<int> depth(0, 99);
    for (int i = 0; i < n; ++i) {
      instances.push_back(CRoom_AddInstanceAtDepth(room, 0, 0, depth(rng), 0));
      newDepth.push_back(float(depth(rng)));
    }
  }
  ~DepthRoom() {
    CRoom_Destroy(room);
    SetRunRoom(nullptr);
    Object_ClearAll();
    object.instances.Clear();
    object.recursive.Clear();
  }
  // Swaps old and new depths, so each round changes every depth again.
  void ChangeDepths() {
    for (size_t i = 0; i < instances.size(); ++i) std::swap(instances[i]->depth, newDepth[i]);
  }
};

void BM_RefileByDepth(benchmark::State& state) {
  DepthRoom world(int(state.range(0)));
  for (auto _ : state) {
    world.ChangeDepths();
    CRoom_RefileByDepth(world.room, world.instances.data(), int32_t(world.instances.size()));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RefileByDepth)->Arg(5000)->Unit(benchmark::kMillisecond);

// Baseline: each instance leaves its list and is filed again from the tail, one after another.
void BM_RefileOneByOne(benchmark::State& state) {
  DepthRoom world(int(state.range(0)));
  for (auto _ : state) {
    world.ChangeDepths();
    for (CInstance* i : world.instances) CRoom_UnlinkInstance(world.room, i);
    for (CInstance* i : world.instances) CRoom_AddActiveByDepth(world.room, i);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RefileOneByOne)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
