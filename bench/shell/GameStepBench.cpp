// The game step: an empty room, and a room of 5,000 instances that each have a Step event.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/shell/OneObjectGame.h"
#include "runner/shell/Game/Game_Step.h"

namespace {

int64_t g_Steps = 0;
void CountStep(CInstance* self, CInstance*) {
  ++g_Steps;
  self->x += 1;
}

// One object with a Step event and one empty room; the game is started with `count` instances.
struct StepGame : OneObjectGame {
  explicit StepGame(int count) : OneObjectGame(count, "obj_counter", 3, "Step", CountStep, false) {}
};

void BM_GameStepEmpty(benchmark::State& state) {
  StepGame game(0);
  if (!game.ok) {
    state.SkipWithError("the bench game did not start");
    return;
  }
  for (auto _ : state) DoStep();
}
BENCHMARK(BM_GameStepEmpty);

void BM_GameStep5000Instances(benchmark::State& state) {
  StepGame game(5000);
  if (!game.ok) {
    state.SkipWithError("the bench game did not start");
    return;
  }
  g_Steps = 0;
  for (auto _ : state) DoStep();
  state.counters["step_events"] = benchmark::Counter(double(g_Steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameStep5000Instances);

}  // namespace
