// The profiler's cost: a game step of 2,000 instances whose Step event calls a built-in, with the
// profiler off and on, frame by frame in turn; the ratio on/off is printed as a counter (goal <= 1.2).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/shell/OneObjectGame.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Profiler.h"
#include "runner/shell/Game/Game_Step.h"

namespace {

int32_t g_Builtin = -1;

// A cheap built-in: the sign of its argument.
void F_BenchSign(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) {
  result = RValue_Real(args[0].real > 0 ? 1 : args[0].real < 0 ? -1 : 0);
}

// Each instance asks a built-in for the sign of its position and moves by it.
void StepEvent(CInstance* self, CInstance* other) {
  RValue x = RValue_Real(self->x);
  RValue* args[1] = {&x};
  RValue result = RValue_Real(0);
  CallBuiltinByIndex(self, other, &result, 1, g_Builtin, args);
  self->x += result.real;
}

// One frame as the frame loop runs it; its duration in seconds.
double Frame() {
  auto start = std::chrono::steady_clock::now();
  Profiler::BeginFrame();
  if (g_ProfilerOn) Profiler::BeginStep();
  DoStep();
  if (g_ProfilerOn) Profiler::EndStep();
  Profiler::EndFrame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Profiler2000InstancesOnAgainstOff(benchmark::State& state) {
  OneObjectGame game(2000, "obj_profiled", 3, "Step", StepEvent, false);
  if (!Function_Find("bench_sign", &g_Builtin)) Function_Add("bench_sign", F_BenchSign, 1, 0);
  if (!game.ok || !Function_Find("bench_sign", &g_Builtin)) {
    state.SkipWithError("the bench game did not start");
    return;
  }
  // No report file and no per-frame records: the tree alone, as the debugger's profiler keeps it.
  Profiler::Init("", 0, true, "bench", 6);
  double off = 0, on = 0;
  for (auto _ : state) {
    Profiler::SetEnabled(false);
    off += Frame();
    Profiler::SetEnabled(true);
    double t = Frame();
    on += t;
    state.SetIterationTime(t);
  }
  Profiler::Shutdown();
  double n = double(state.iterations());
  state.counters["off_ms"] = off / n * 1000.0;
  state.counters["on_ms"] = on / n * 1000.0;
  state.counters["ratio_on_off"] = off > 0 ? on / off : 0;
}
BENCHMARK(BM_Profiler2000InstancesOnAgainstOff)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
