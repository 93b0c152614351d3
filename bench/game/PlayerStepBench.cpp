// One game step of a played section: the player running and jumping on 2,000 solids among 500
// enemies, against the 16.7 ms of a frame at 60 steps a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "GameIds.h"
#include "runner/assets/Link_Tables.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/RValue.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Runner.h"

void Game_UseEmbeddedData();

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr int kShift = 16, kRight = 39;
constexpr int kSolids = 2000, kEnemies = 500;
constexpr double kFloorTop = 192;

RValue Text(const char* s) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, s);
  return v;
}

double Call(const char* name, std::vector<RValue> args, bool script = false) {
  if (script) {
    std::string code = std::string("zbl_Script_") + name;
    for (const LinkCodeEntry* e = g_LinkCodes; e->name; ++e) {
      if (code != e->name) continue;
      std::vector<RValue*> argv;
      for (auto& a : args) argv.push_back(&a);
      RValue out = RValue_Undefined();
      e->script(nullptr, nullptr, &out, int32_t(argv.size()), argv.data());
      RValue_Clear(&out);
      for (auto& a : args) RValue_Clear(&a);
      return 0;
    }
    std::abort();
  }
  int32_t index = -1;
  if (!Function_Find(name, &index)) std::abort();
  std::vector<RValue*> argv;
  for (auto& a : args) argv.push_back(&a);
  RValue out = RValue_Undefined();
  CallBuiltinByIndex(nullptr, nullptr, &out, int32_t(argv.size()), index, argv.data());
  double r = out.Kind() == VALUE_REAL ? out.real : 0;
  RValue_Clear(&out);
  for (auto& a : args) RValue_Clear(&a);
  return r;
}

int32_t VariableId(const char* name) {
  for (LinkVariablePair** p = g_LinkVariables; *p; ++p)
    if (std::string((*p)->name) == name) return (*p)->id;
  int32_t id = Variable_BuiltIn_Find(name);
  if (id < 0) std::abort();
  return id;
}

double Get(double target, const char* name) {
  RValue out = RValue_Undefined();
  Variable_GetValue(int32_t(target), VariableId(name), ARRAY_INDEX_WHOLE, &out);
  double r = out.Kind() == VALUE_REAL ? out.real : 0;
  RValue_Clear(&out);
  return r;
}

void Set(double target, const char* name, double value) {
  RValue v = RValue_Real(value);
  Variable_SetValueAll(int32_t(target), VariableId(name), ARRAY_INDEX_WHOLE, &v);
}

double Create(double x, double y, int32_t object) {
  return Call("instance_create", {RValue_Real(x), RValue_Real(y), RValue_Real(object)});
}

// The game in the level room with the section laid out and the player on its floor.
struct Section {
  std::filesystem::path dir;
  double player = 0;
  int64_t frame = 0;

  Section() {
    dir = std::filesystem::temp_directory_path() / ("zb_bench_player_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    Game_UseEmbeddedData();
    Game_InstallRunner();
    std::vector<std::string> words = {"MorvelEditor", "-headless", "-testnowait", "-noaudio"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    if (!Shell_Open(int(argv.size()), argv.data())) std::abort();
    for (const char* script : {"scr_init_globals", "scr_clearvars", "scr_level_new"}) Call(script, {}, true);
    RValue main = Text("Main");
    Variable_SetGlobal(VariableId("section"), ARRAY_INDEX_WHOLE, &main);
    RValue_Clear(&main);
    // The logo sequence runs on its own timers whatever the room: let it reach the title first.
    for (int frame = 0; g_CurrentRoomIndex != rm_title; ++frame) {
      if (frame > 1000) std::abort();
      Shell_RunFrames(1);
    }
    Call("room_goto", {RValue_Real(rm_template)});
    Shell_RunFrames(90);  // the room and its transition
    if (g_CurrentRoomIndex != rm_template) std::abort();
    Build();
    Shell_RunFrames(2);
  }
  ~Section() {
    Shell_Close();
    std::filesystem::remove_all(dir);
  }

  // Eight rows of solid floor, 250 blocks each, and the enemies standing on it.
  void Build() {
    for (int i = 0; i < kSolids; ++i) Create(16.0 * (i % 250), kFloorTop + 16.0 * (i / 250), obj_solid);
    for (int i = 0; i < kEnemies; ++i) Create(40.0 + 7.6 * i, kFloorTop - 16, obj_goomba);
    player = Create(200, kFloorTop - 32, obj_zazev);
    IO_OnKeyDown(kRight, false);
  }

  // Before each step: keeps the player on the floor, unhurt, and jumping every 40 steps.
  void Steer() {
    if (Call("instance_exists", {RValue_Real(player)}) < 0.5) player = Create(200, kFloorTop - 32, obj_zazev);
    Set(player, "invincible", -1);
    if (Get(player, "x") > 3800) Set(player, "x", 200);
    if (frame % 40 == 0) IO_OnKeyDown(kShift, IO_Key_Check(kShift));
    if (frame % 40 == 20) IO_OnKeyUp(kShift);
    ++frame;
  }
};

void BM_PlayerSectionStep(benchmark::State& state) {
  static Section section;
  double stepping = 0, airborne = 0;
  for (auto _ : state) {
    state.PauseTiming();
    section.Steer();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    Shell_RunFrames(1);
    stepping += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (Get(section.player, "state") == 2) ++airborne;
    state.ResumeTiming();
  }
  double perStep = stepping / double(state.iterations());
  state.counters["step_ms"] = perStep;
  state.counters["frame_fraction"] = perStep / kFrameMs;
  state.counters["airborne_share"] = airborne / double(state.iterations());
  state.counters["instances"] = Call("instance_number", {RValue_Real(-3)});
}
BENCHMARK(BM_PlayerSectionStep)->Unit(benchmark::kMillisecond);

}  // namespace
