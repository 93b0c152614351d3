// Data structures through their built-ins against the plain C++ container doing the same work.
// Each built-in benchmark also times its plain counterpart in the same run and reports the ratio.
#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/Function_Data_Structures.h"

namespace {

// Times map, list and grid built-ins called through the runner's function table, and the same work
// on standard containers. B() sets up the runner once, and the benchmarks then reach built-ins by
// name through Call or by an index looked up beforehand. Each built-in benchmark keeps its own
// clock total beside the framework's, because the ratio needs a mean it can divide. After its loop
// it times the plain work with MeanSeconds and passes both means to ReportRatio. The plain work is
// also registered as benchmarks of its own.
constexpr int kKeys = 100000;

struct Builtins {
  Builtins() {
    MemoryManager::Init();
    Function_Data_Structures_Init();
  }
  // Looks the name up on every call, so it suits calls made a few times per iteration; a loop over
  // many keys should take the index from Find once and call by index.
  RValue Call(const char* name, std::initializer_list<RValue> list) {
    int32_t index = -1;
    Function_Find(name, &index);
    std::vector<RValue> args(list);
    std::vector<RValue*> pointers;
    // The pointers are taken only once args holds all its values, as a later growth of the vector
    // would leave them dangling.
    for (RValue& a : args) pointers.push_back(&a);
    RValue result = RValue_Undefined();
    CallBuiltinByIndex(nullptr, nullptr, &result, int32_t(args.size()), index, pointers.data());
    return result;
  }
  // Gives -1 when the lookup sets no index.
  int32_t Find(const char* name) {
    int32_t index = -1;
    Function_Find(name, &index);
    return index;
  }
};

// The function-local static delays the runner's set-up until the first benchmark that needs it and
// runs it once, however often benchmarks are entered.
Builtins& B() {
  static Builtins b;
  return b;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Mean seconds of one timed work() over a few runs, each after an untimed setup().
template <class Setup, class Work>
double MeanSeconds(int64_t runs, Setup setup, Work work) {
  // Keeps the baseline short when the framework chose many iterations: 500 becomes 20 runs, and 0
  // becomes 1, so the division below is never by zero.
  runs = std::max<int64_t>(1, std::min<int64_t>(runs, 20));
  double total = 0;
  for (int64_t i = 0; i < runs; ++i) {
    setup();
    Clock::time_point start = Clock::now();
    work();
    total += Seconds(start);
  }
  return total / double(runs);
}

// This benchmark's mean seconds per iteration against its plain counterpart's, from the same run.
void ReportRatio(benchmark::State& state, double seconds, double baselineSeconds) {
  state.counters["plain_ms"] = baselineSeconds * 1e3;
  // A baseline of zero seconds reports a ratio of 0 instead of dividing by it.
  state.counters["ratio"] = baselineSeconds > 0 ? seconds / baselineSeconds : 0;
}

void NoSetup() {}

std::vector<std::string> KeyTexts() {
  std::vector<std::string> keys;
  keys.reserve(kKeys);
  // The index after the comma makes every key distinct, while the multiplied part scatters the
  // leading digits: i = 127 gives 1005713 % 1000003 = 5710, so "tile_5710,127". The largest
  // product, 99999 * 7919 = 791,892,081, still fits an int.
  for (int i = 0; i < kKeys; ++i) keys.push_back("tile_" + std::to_string(i * 7919 % 1000003) + "," + std::to_string(i));
  return keys;
}

// The lookups dereference find's result unchecked, which holds because the same keys were all
// inserted just before. The map is freed on return, so its release is part of the measured work,
// as ds_map_destroy is on the built-in side.
double StdMapWork(const std::vector<std::string>& keys) {
  std::unordered_map<std::string, double> map;
  for (int i = 0; i < kKeys; ++i) map.emplace(keys[size_t(i)], i);
  double sum = 0;
  for (int i = 0; i < kKeys; ++i) sum += map.find(keys[size_t(i)])->second;
  return sum;
}

// Inserts every key, then looks every key up, through ds_map_add and ds_map_find_value.
void BM_DsMapInsertLookup(benchmark::State& state) {
  Builtins& b = B();
  std::vector<std::string> texts = KeyTexts();
  std::vector<RValue> keys(texts.size());
  // The key strings are made once, ahead of the loop, so that the timing covers the map calls and
  // not string creation. They are cleared only after the last iteration.
  for (size_t i = 0; i < texts.size(); ++i) RValue::InitString(&keys[i], texts[i].c_str());
  int32_t add = b.Find("ds_map_add"), find = b.Find("ds_map_find_value");
  double seconds = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    RValue map = b.Call("ds_map_create", {});
    // One argument array serves every call: slot 0 keeps the map's handle while the loops replace
    // the key and the value.
    RValue args[3] = {map, RValue_Undefined(), RValue_Real(0)};
    RValue* pointers[3] = {&args[0], &args[1], &args[2]};
    RValue result = RValue_Undefined();
    for (int i = 0; i < kKeys; ++i) {
      args[1] = keys[size_t(i)];
      args[2] = RValue_Real(i);
      CallBuiltinByIndex(nullptr, nullptr, &result, 3, add, pointers);
    }
    double sum = 0;
    for (int i = 0; i < kKeys; ++i) {
      args[1] = keys[size_t(i)];
      // An argument count of 2 leaves the value slot out of the lookup.
      CallBuiltinByIndex(nullptr, nullptr, &result, 2, find, pointers);
      sum += result.real;
    }
    benchmark::DoNotOptimize(sum);
    b.Call("ds_map_destroy", {map});
    seconds += Seconds(start);
  }
  for (RValue& k : keys) RValue_Clear(&k);
  // Runs after the state loop has ended, so the baseline's time doesn't enter the framework's
  // figure for this benchmark.
  double plain = MeanSeconds(state.iterations(), NoSetup, [&] { benchmark::DoNotOptimize(StdMapWork(texts)); });
  ReportRatio(state, seconds / double(state.iterations()), plain);
}
BENCHMARK(BM_DsMapInsertLookup)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMapInsertLookup(benchmark::State& state) {
  std::vector<std::string> keys = KeyTexts();
  for (auto _ : state) benchmark::DoNotOptimize(StdMapWork(keys));
}
BENCHMARK(BM_StdUnorderedMapInsertLookup)->Unit(benchmark::kMillisecond);

// Reseeds with a fixed number on each call, so both sort benchmarks order the same sequence.
std::vector<double> RandomReals() {
  Random_SetSeed(12345);
  std::vector<double> values(kKeys);
  for (double& v : values) v = Random_Real(1000000.0);
  return values;
}

void BM_DsListSort(benchmark::State& state) {
  Builtins& b = B();
  std::vector<double> values = RandomReals();
  RValue list = b.Call("ds_list_create", {});
  double seconds = 0;
  for (auto _ : state) {
    // Sorting leaves the list in order, so each iteration has to refill it with the unsorted
    // values. That takes 100,000 calls by name, which would swamp the sort if they were timed.
    state.PauseTiming();
    b.Call("ds_list_clear", {list});
    for (double v : values) b.Call("ds_list_add", {list, RValue_Real(v)});
    state.ResumeTiming();
    // Started after ResumeTiming, so the refill and the cost of pausing stay out of the ratio.
    Clock::time_point start = Clock::now();
    b.Call("ds_list_sort", {list, RValue_Real(1)});
    seconds += Seconds(start);
  }
  b.Call("ds_list_destroy", {list});
  std::vector<double> work;
  // The setup restores the unsorted copy before each run, outside the measured part, matching the
  // refill above.
  double plain = MeanSeconds(state.iterations(), [&] { work = values; }, [&] { std::sort(work.begin(), work.end()); });
  ReportRatio(state, seconds / double(state.iterations()), plain);
}
BENCHMARK(BM_DsListSort)->Unit(benchmark::kMillisecond);

void BM_StdSortDoubles(benchmark::State& state) {
  std::vector<double> values = RandomReals();
  std::vector<double> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = values;
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_StdSortDoubles)->Unit(benchmark::kMillisecond);

// Adds and sums in two separate passes, as the grid benchmark does with two built-in calls;
// merging them would make the baseline do less memory work.
double VectorAddAndSum(std::vector<double>& cells) {
  for (double& c : cells) c += 1;
  double sum = 0;
  for (double c : cells) sum += c;
  return sum;
}

// Adds 1 over the whole of a 1000 x 1000 grid, then sums it.
void BM_DsGridAddRegionAndSum(benchmark::State& state) {
  Builtins& b = B();
  RValue grid = b.Call("ds_grid_create", {RValue_Real(1000), RValue_Real(1000)});
  double seconds = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    b.Call("ds_grid_add_region", {grid, RValue_Real(0), RValue_Real(0), RValue_Real(999), RValue_Real(999), RValue_Real(1)});
    RValue sum = b.Call("ds_grid_get_sum", {grid, RValue_Real(0), RValue_Real(0), RValue_Real(999), RValue_Real(999)});
    benchmark::DoNotOptimize(sum.real);
    seconds += Seconds(start);
  }
  b.Call("ds_grid_destroy", {grid});
  // The cells aren't reset between runs, just as the grid keeps its values between iterations: the
  // first run sums to 1,000,000, the second to 2,000,000. The amount of work stays the same.
  std::vector<double> cells(1000 * 1000, 0.0);
  double plain = MeanSeconds(state.iterations(), NoSetup, [&] { benchmark::DoNotOptimize(VectorAddAndSum(cells)); });
  ReportRatio(state, seconds / double(state.iterations()), plain);
}
BENCHMARK(BM_DsGridAddRegionAndSum)->Unit(benchmark::kMillisecond);

void BM_VectorAddAndSum(benchmark::State& state) {
  std::vector<double> cells(1000 * 1000, 0.0);
  for (auto _ : state) benchmark::DoNotOptimize(VectorAddAndSum(cells));
}
BENCHMARK(BM_VectorAddAndSum)->Unit(benchmark::kMillisecond);

}  // namespace
