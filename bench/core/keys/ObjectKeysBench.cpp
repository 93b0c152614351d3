// A plain script-model object given many distinct keys: the time to write 10^5 and to write 10^6 of
// them, to read them back and to read as many names it does not hold, each size on fresh name tables.
// The ratios of the two sizes are the figures: about 10 when every key costs the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/GC.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/javascript/JS_Init.h"
#include "runner/core/javascript/JS_Object.h"

namespace {

constexpr int32_t kSmall = 100000;
constexpr int32_t kLarge = 1000000;

struct KeyTimes {
  double write = 0;
  double read = 0;
  double absent = 0;
  bool right = true;  // every read gave what was written, every absent name read as absent
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

KeyTimes RunKeys(int32_t n) {
  Variable_InitNameTables(0, 0);
  Variable_Global_Create(0, 0);
  g_ScriptModelMode = true;
  JS_InitModel();
  std::vector<std::string> held(static_cast<size_t>(n)), missing(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "k%d", i);
    held[size_t(i)] = name;
    name[0] = 'm';
    missing[size_t(i)] = name;
  }
  RValue holder;
  QbObjectBase* obj = JS_NewPlainObject(&holder);
  ContextStack_Push(obj);
  KeyTimes t;

  auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < n; ++i) {
    RValue v = RValue_Real(i);
    JS_Put(obj, &v, held[size_t(i)].c_str(), false);
  }
  t.write = MillisecondsSince(start);

  start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < n; ++i) {
    RValue out;
    JS_Get(obj, &out, held[size_t(i)].c_str());
    if (out.Kind() != VALUE_REAL || out.real != i) t.right = false;
  }
  t.read = MillisecondsSince(start);

  start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < n; ++i) {
    RValue out;
    JS_Get(obj, &out, missing[size_t(i)].c_str());
    if (out.Kind() != VALUE_UNSET) t.right = false;
  }
  t.absent = MillisecondsSince(start);

  ContextStack_Pop();
  // Everything the run made goes, as at the program's end, before the next run's tables.
  JS_ResetModel();
  VM_FreeAllObjects();
  Variable_Global_Destroy();
  g_ScriptModelMode = false;
  Variable_FreeNameTables();
  return t;
}

void BM_ObjectKeys(benchmark::State& state) {
  KeyTimes small, large;
  bool first = true;
  for (auto _ : state) {
    KeyTimes s = RunKeys(kSmall);
    KeyTimes l = RunKeys(kLarge);
    if (!s.right || !l.right) state.SkipWithError("a read did not give what was written");
    // The best of the runs for each figure.
    auto best = [first](double& into, double now) { into = first ? now : std::min(into, now); };
    best(small.write, s.write), best(small.read, s.read), best(small.absent, s.absent);
    best(large.write, l.write), best(large.read, l.read), best(large.absent, l.absent);
    first = false;
  }
  state.counters["write_1e5_ms"] = small.write;
  state.counters["write_1e6_ms"] = large.write;
  state.counters["write_ratio"] = large.write / small.write;
  state.counters["read_1e5_ms"] = small.read;
  state.counters["read_1e6_ms"] = large.read;
  state.counters["read_ratio"] = large.read / small.read;
  state.counters["absent_1e5_ms"] = small.absent;
  state.counters["absent_1e6_ms"] = large.absent;
  state.counters["absent_ratio"] = large.absent / small.absent;
}
BENCHMARK(BM_ObjectKeys)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
