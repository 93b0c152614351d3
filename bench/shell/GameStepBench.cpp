// The game step: an empty room, and a room of 5,000 instances that each have a Step event.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/Game/Game_Step.h"
#include "tools/builder/FormWriter.h"

namespace {

int64_t g_Steps = 0;
void CountStep(CInstance* self, CInstance*) {
  ++g_Steps;
  self->x += 1;
}

// One object with a Step event and one empty room; the game is started with `count` instances.
class StepGame {
 public:
  explicit StepGame(int count) {
    zbb::Game g;
    zbb::Object o;
    o.name = "obj_counter";
    o.events.push_back({3, 0, g.CodeIndex("zbl_Object_obj_counter_Step_0")});
    g.objects.push_back(o);
    zbb::Room r;
    r.name = "rm_bench";
    r.w = 4096;
    r.h = 4096;
    g.rooms.push_back(r);
    std::string err;
    zbb::WriteGameData(g, bytes, err);
    names = g.codeNames;
    for (size_t i = 0; i < names.size(); ++i) codes.push_back({names[i].c_str(), LINK_CODE_EVENT, CountStep, nullptr});
    g_LoaderLink.codes = codes.data();
    g_LoaderLink.codeCount = int32_t(codes.size());
    g_LoaderLinkPresent = true;
    Game_InstallRunner();
    Variable_BuiltIn_RegisterAll();
    GameData_SetSource(bytes.data(), bytes.size(), "bench.win");
    ok = LoadGameData() && PrepareGame();
    if (!ok) return;
    RestartGame();
    for (int i = 0; i < count; ++i) CRoom_AddInstance(g_CurrentRoom, float(i % 4000), float(i / 4000), 0);
  }
  ~StepGame() {
    EndGame();
    UnloadGameData();
    g_LoaderLink = LoaderLinkRecord{};
    g_LoaderLinkPresent = false;
  }
  bool ok = false;

 private:
  std::vector<uint8_t> bytes;
  std::vector<std::string> names;
  std::vector<LinkCodeEntry> codes;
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
