// Save games: writing and restoring a room of 2,000 instances, each also as a fraction of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/function/Buffer/Buffer.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/Game/Game_Save.h"
#include "runner/shell/IO_Main.h"
#include "tools/builder/FormWriter.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

void NoCode(CInstance*, CInstance*) {}

// One object with a Create event and one room; the game is started with `count` instances.
class SaveGame {
 public:
  explicit SaveGame(int count) {
    zbb::Game g;
    zbb::Object o;
    o.name = "obj_saved";
    o.events.push_back({0, 0, g.CodeIndex("zbl_Object_obj_saved_Create_0")});
    g.objects.push_back(o);
    zbb::Room r;
    r.name = "rm_bench";
    r.w = r.h = 4096;
    g.rooms.push_back(r);
    std::string err;
    zbb::WriteGameData(g, bytes, err);
    names = g.codeNames;
    for (auto& n : names) codes.push_back({n.c_str(), LINK_CODE_EVENT, NoCode, nullptr});
    g_LoaderLink.codes = codes.data();
    g_LoaderLink.codeCount = int32_t(codes.size());
    g_LoaderLinkPresent = true;
    Game_InstallRunner();
    Variable_BuiltIn_RegisterAll();
    IO_Init(IORecordOptions{});
    GameData_SetSource(bytes.data(), bytes.size(), "bench.win");
    ok = LoadGameData() && PrepareGame();
    if (!ok) return;
    RestartGame();
    for (int i = 0; i < count; ++i) CRoom_AddInstance(g_CurrentRoom, float(i % 4000), float(i / 4000), 0);
  }
  ~SaveGame() {
    EndGame();
    IO_End();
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

// Seconds per iteration as a share of the frame.
void FrameShare(benchmark::State& state, double seconds) {
  state.counters["of_frame"] = seconds / double(state.iterations()) / kFrameSeconds;
}

void BM_SaveGame2000Instances(benchmark::State& state) {
  SaveGame game(2000);
  if (!game.ok) {
    state.SkipWithError("the bench game did not start");
    return;
  }
  double seconds = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Buffer_Standard b(131072, eBufferKind_Grow, 1);
    Game_SaveTo(&b);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bytes = b.Position();
  }
  FrameShare(state, seconds);
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveGame2000Instances)->Unit(benchmark::kMillisecond);

void BM_RestoreGame2000Instances(benchmark::State& state) {
  SaveGame game(2000);
  if (!game.ok) {
    state.SkipWithError("the bench game did not start");
    return;
  }
  Buffer_Standard save(131072, eBufferKind_Grow, 1);
  Game_SaveTo(&save);
  double seconds = 0;
  for (auto _ : state) {
    save.Seek(0, 0);
    auto start = std::chrono::steady_clock::now();
    bool restored = Game_RestoreFrom(&save);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!restored || g_CurrentRoom->activeCount != 2000) {
      state.SkipWithError("the save was not restored");
      return;
    }
  }
  FrameShare(state, seconds);
}
BENCHMARK(BM_RestoreGame2000Instances)->Unit(benchmark::kMillisecond);

}  // namespace
