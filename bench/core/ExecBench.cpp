// Benchmarks of the generated-code interface: variables by id, built-ins by index, with over many instances, instance churn.
#include <benchmark/benchmark.h>

#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/With.h"

namespace {
// Times the calls that generated code makes into the runner: variable access, built-in calls, with
// loops, and instance creation and removal. Setup sizes the name tables for the benchmarks that
// use instance variables. The with benchmark keeps its instances in this list, which owns them and
// supplies the head of the active chain through FirstActive. Benchmarks that register an object
// call Object_ClearAll before they return.
std::vector<CInstance*> g_List;
CInstance* FirstActive() { return g_List.empty() ? nullptr : g_List.front(); }

void Setup(int instanceVars) {
  g_InstanceVariableCount = instanceVars;
  Variable_InitNameTables(1, instanceVars);
}

void F_Trivial(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { result = args[0]; }

void BM_VariableSetGetById(benchmark::State& state) {
  Setup(16);
  CInstance inst(0, 0, 100000, -1, false);
  RValue v = RValue_Real(1), out = RValue_Undefined();
  for (auto _ : state) {
    for (int32_t s = 0; s < 16; ++s) {
      v.real = s;
      // The slots run from VARIABLE_SLOT_BASE to VARIABLE_SLOT_BASE + 15, within the 16 variables
      // Setup declared.
      Variable_SetValue_Direct(&inst, VARIABLE_SLOT_BASE + s, ARRAY_INDEX_WHOLE, &v);
      Variable_GetValue_Direct(&inst, VARIABLE_SLOT_BASE + s, ARRAY_INDEX_WHOLE, &out);
    }
    benchmark::DoNotOptimize(out.real);
  }
  // 16 writes and 16 reads in each iteration.
  state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_VariableSetGetById);

void BM_CallBuiltinByIndex(benchmark::State& state) {
  // Static because the library may enter this function several times, and the built-in should be
  // registered only once.
  static int32_t index = -1;
  if (index < 0) {
    Function_Add("bench_trivial", F_Trivial, 1, 0);
    Function_Find("bench_trivial", &index);
  }
  RValue arg = RValue_Real(2), result = RValue_Undefined();
  RValue* args[1] = {&arg};
  for (auto _ : state) {
    CallBuiltinByIndex(nullptr, nullptr, &result, 1, index, args);
    benchmark::DoNotOptimize(result.real);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallBuiltinByIndex);

void BM_WithOverInstances(benchmark::State& state) {
  Setup(4);
  static CObject object;
  object.index = 0;
  object.name = "obj_bench";
  Object_Register(&object);
  g_List.clear();
  for (int i = 0; i < state.range(0); ++i) {
    CInstance* inst = new CInstance(float(i), 0, 100000 + i, 0, true);
    // Links the previous instance to the new one, so the chain that starts at FirstActive has the
    // same order as the list.
    if (!g_List.empty()) g_List.back()->nextActive = inst;
    g_List.push_back(inst);
  }
  ::g_CoreServices.room.firstActive = FirstActive;
  for (auto _ : state) {
    // Walks everything first, then only object 0, the index each instance was created with.
    for (int32_t target : {int32_t(TARGET_ALL), int32_t(0)}) {
      CInstance* self = nullptr;
      CInstance* other = nullptr;
      WithIterator it;
      int64_t visited = 0;
      if (WithIterator_Begin(&it, &self, &other, target) > 0) {
        // A positive result from WithIterator_Begin means self already holds the first instance,
        // so the body runs before the first Next.
        do visited += self->id;
        while (WithIterator_Next(&it, &self));
      }
      WithIterator_End(&it, &self, &other);
      benchmark::DoNotOptimize(visited);
    }
  }
  // Both targets visit every instance: 10,000 instances count as 20,000 items per iteration.
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
  for (CInstance* i : g_List) delete i;
  g_List.clear();
  ::g_CoreServices.room.firstActive = nullptr;
  // The object is static and is registered again on the next run, so its lists must not keep the
  // instances deleted above.
  object.instances.Clear();
  object.recursive.Clear();
  Object_ClearAll();
}
BENCHMARK(BM_WithOverInstances)->Arg(10000);

void BM_InstanceCreateDestroy(benchmark::State& state) {
  Setup(8);
  static CObject object;
  object.index = 1;
  object.name = "obj_churn";
  Object_Register(&object);
  int32_t id = 200000;
  RValue v = RValue_Real(3);
  for (auto _ : state) {
    CInstance* inst = new CInstance(1, 2, id, 1, true);
    InstanceIdMap_Add(inst);
    Variable_SetValue_Direct(inst, VARIABLE_SLOT_BASE, ARRAY_INDEX_WHOLE, &v);
    // Taken out of the map before the delete, so that the map never holds a pointer to a freed
    // instance.
    InstanceIdMap_Remove(id);
    delete inst;
    ++id;
  }
  state.SetItemsProcessed(state.iterations());
  Object_ClearAll();
}
BENCHMARK(BM_InstanceCreateDestroy);
}  // namespace
