// The bytecode machine against generated code over the fixed interface: one counting loop, 10,000,000 passes each.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "runner/assets/Runner_Form.h"
#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Interface/Game_Value.h"
#include "tools/builder/Assembler.h"
#include "tools/builder/FormWriter.h"

namespace {
std::atomic<int64_t> g_News{0};
}  // namespace

// Counts every allocation through new, so the run can show that the loop allocates nothing.
void* operator new(size_t n) {
  g_News.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// GCC 12 sees free() after an inlined new, but the new above takes its memory from malloc: a false -Wmismatched-new-delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int64_t kPasses = 10000000;
constexpr int kInstructionsPerPass = 8;

// A local counter, an add, a compare and a branch.
const char* kLoop = R"(
  push.d 0
  conv.d.v
  pop.v.v local.i
loop:
  push.l.v i
  push.d 1
  add.d.v
  pop.v.v local.i
  push.l.v i
  push.d 10000000
  set.d.v lt
  bt loop
  push.l.v i
  ret.v
)";

// The same loop as generated code writes it: locals are values, arithmetic and comparison go
// through the fixed interface.
__attribute__((noinline)) double GeneratedLoop(int64_t passes) {
  LocalValue i(0), one(1);
  LocalValue limit{static_cast<double>(passes)};
  for (;;) {
    i.v.AddAssign(one.v);
    if (!Value_Less(i.ptr(), limit.ptr())) break;
  }
  return i.v.real;
}

std::vector<uint8_t> g_Data;

bool LoadLoop() {
  zbb::Game game;
  std::string err;
  int32_t code = zbb::AssembleCode(game, "scr_loop", kLoop, err);
  if (code < 0) return false;
  game.scripts.push_back({"scr_loop", code});
  zbb::Room room;
  room.name = "rm_bench";
  game.rooms.push_back(room);
  if (!zbb::WriteGameData(game, g_Data, err)) return false;
  GameData_SetSource(g_Data.data(), g_Data.size(), "bench.win");
  return GetHeaderInformation() && LoadGameData() && Script_Prepare();
}

double BytecodeLoop() {
  RValue result = RValue_Undefined();
  Script_Perform(Script_Find("scr_loop"), nullptr, nullptr, 0, &result, nullptr);
  return result.real;
}

template <class F>
double Seconds(F f, double* value) {
  auto t0 = std::chrono::steady_clock::now();
  *value = f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CountingLoop(benchmark::State& state) {
  static bool loaded = false;
  if (!loaded) {
    VM_Install();
    if (!LoadLoop()) {
      state.SkipWithError("the loop did not load");
      return;
    }
    loaded = true;
  }
  double bytecodeSeconds = 0, generatedSeconds = 0;
  int64_t news = 0;
  for (auto _ : state) {
    double a = 0, b = 0;
    generatedSeconds += Seconds([] { return GeneratedLoop(kPasses); }, &a);
    int64_t before = g_News.load();
    bytecodeSeconds += Seconds(BytecodeLoop, &b);
    news += g_News.load() - before;
    if (a != double(kPasses) || b != double(kPasses)) state.SkipWithError("a loop counted wrong");
  }
  double runs = double(state.iterations());
  double bytecodePass = bytecodeSeconds / runs / double(kPasses);
  double generatedPass = generatedSeconds / runs / double(kPasses);
  state.counters["bytecode_ns_per_pass"] = bytecodePass * 1e9;
  state.counters["generated_ns_per_pass"] = generatedPass * 1e9;
  state.counters["ratio"] = bytecodePass / generatedPass;
  state.counters["instructions_per_s"] = double(kInstructionsPerPass) / bytecodePass;
  // Allocations of one whole run (the frame's set-up), not per pass.
  state.counters["allocations_per_run"] = double(news) / runs;
}
BENCHMARK(BM_CountingLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
