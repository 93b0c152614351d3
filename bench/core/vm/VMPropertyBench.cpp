// The script object model in bytecode: a loop that reads and writes one property of a script object,
// against the same loop on a local variable, 1,000,000 passes each, measured in one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "runner/assets/Runner_Form.h"
#include "runner/assets/Script_Main.h"
#include "runner/core/Code/VM.h"
#include "runner/core/javascript/JS_Builtins.h"
#include "tools/builder/Assembler.h"
#include "tools/builder/FormWriter.h"

namespace {

constexpr int64_t kPasses = 1000000;

// i = i + 1 on a local, until 1,000,000.
const char* kLocalLoop = R"(
  push.d 0
  conv.d.v
  pop.v.v local.i
loop:
  push.v local.i
  push.d 1
  add.d.v
  pop.v.v local.i
  push.v local.i
  push.d 1000000
  set.d.v lt
  bt loop
  push.v local.i
  ret.v
)";

// o = {x: 0}; o.x = o.x + 1 until 1,000,000: each pass reads the property twice and writes it once,
// as the local loop reads its variable twice and writes it once.
const char* kPropertyLoop = R"(
  push.d 0
  conv.d.v
  push.s "x"
  conv.s.v
  call.i @@NewObject@@ 2
  pop.v.v local.o
loop:
  push.v local.o
  push.v -9.x
  push.d 1
  add.d.v
  push.v local.o
  pop.v.v -9.x
  push.v local.o
  push.v -9.x
  push.d 1000000
  set.d.v lt
  bt loop
  push.v local.o
  push.v -9.x
  ret.v
)";

std::vector<uint8_t> g_Data;

bool LoadLoops() {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t local = zbb::AssembleCode(game, "scr_local", kLocalLoop, err);
  int32_t property = zbb::AssembleCode(game, "scr_property", kPropertyLoop, err);
  if (local < 0 || property < 0) return false;
  game.scripts.push_back({"scr_local", local});
  game.scripts.push_back({"scr_property", property});
  zbb::Room room;
  room.name = "rm_bench";
  game.rooms.push_back(room);
  if (!zbb::WriteGameData(game, g_Data, err)) return false;
  GameData_SetSource(g_Data.data(), g_Data.size(), "bench.win");
  return GetHeaderInformation() && LoadGameData() && Script_Prepare();
}

double Run(const char* name) {
  RValue result = RValue_Undefined();
  Script_Perform(Script_Find(name), nullptr, nullptr, 0, &result, nullptr);
  return result.real;
}

template <class F>
double Seconds(F f, double* value) {
  auto t0 = std::chrono::steady_clock::now();
  *value = f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PropertyAgainstLocal(benchmark::State& state) {
  static bool loaded = false;
  if (!loaded) {
    VM_Install();
    JS_RegisterBuiltins();
    if (!LoadLoops()) {
      state.SkipWithError("the loops did not load");
      return;
    }
    loaded = true;
  }
  double localSeconds = 0, propertySeconds = 0;
  for (auto _ : state) {
    double a = 0, b = 0;
    localSeconds += Seconds([] { return Run("scr_local"); }, &a);
    propertySeconds += Seconds([] { return Run("scr_property"); }, &b);
    if (a != double(kPasses) || b != double(kPasses)) state.SkipWithError("a loop counted wrong");
  }
  double runs = double(state.iterations());
  state.counters["local_ns_per_pass"] = localSeconds / runs / double(kPasses) * 1e9;
  state.counters["property_ns_per_pass"] = propertySeconds / runs / double(kPasses) * 1e9;
  state.counters["ratio"] = propertySeconds / localSeconds;
}
BENCHMARK(BM_PropertyAgainstLocal)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
