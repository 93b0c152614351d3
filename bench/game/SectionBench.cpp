// A played section of 250 x 32 cells full of tiles (front and back) with 500 goombas: entering it
// (the room change with the level manager's Room Start) and one game step of it, each also given as
// a share of the 16.7 ms frame at 60 steps per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameIds.h"
#include "runner/assets/Link_Tables.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/With.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/Runner.h"

void Game_UseEmbeddedData();

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kEnemies = 500;

RValue Text(const char* s) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, s);
  return v;
}

// Runs a built-in by name with `self`; the caller's values are released.
double Builtin(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
  int32_t index = -1;
  if (!Function_Find(name, &index)) std::abort();
  std::vector<RValue*> argv;
  for (auto& a : args) argv.push_back(&a);
  RValue out = RValue_Undefined();
  CallBuiltinByIndex(self, self, &out, int32_t(argv.size()), index, argv.data());
  double r = out.Kind() == VALUE_REAL ? out.real : 0;
  RValue_Clear(&out);
  for (auto& a : args) RValue_Clear(&a);
  return r;
}

void Script(const char* name) {
  std::string code = std::string("zbl_Script_") + name;
  for (const LinkCodeEntry* e = g_LinkCodes; e->name; ++e) {
    if (code != e->name) continue;
    RValue out = RValue_Undefined();
    e->script(nullptr, nullptr, &out, 0, nullptr);
    RValue_Clear(&out);
    return;
  }
  std::abort();
}

int32_t GlobalId(const char* name) {
  for (LinkVariablePair** p = g_LinkVariables; *p; ++p)
    if (std::string((*p)->name) == name) return (*p)->id;
  std::abort();
}
double Global(const char* name) {
  RValue out = RValue_Undefined();
  Variable_GetGlobal(GlobalId(name), ARRAY_INDEX_WHOLE, &out);
  double r = out.real;
  RValue_Clear(&out);
  return r;
}
void SetGlobal(const char* name, RValue v) {
  Variable_SetGlobal(GlobalId(name), ARRAY_INDEX_WHOLE, &v);
  RValue_Clear(&v);
}

// The active instances of the object (every instance for TARGET_ALL).
std::vector<CInstance*> Instances(int32_t object) {
  std::vector<CInstance*> out;
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  WithIterator it;
  if (WithIterator_Begin(&it, &self, &other, object) > 0) {
    do out.push_back(self);
    while (WithIterator_Next(&it, &self));
  }
  WithIterator_End(&it, &self, &other);
  return out;
}

// The running game in the section; its save area is a fresh temporary folder.
struct Section {
  std::filesystem::path dir;
  Section() {
    dir = std::filesystem::temp_directory_path() / ("zb_bench_section_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    Game_UseEmbeddedData();
    Game_InstallRunner();
    std::vector<std::string> words = {"MorvelEditor", "-headless", "-testnowait", "-noaudio"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    if (!Shell_Open(int(argv.size()), argv.data())) std::abort();
    Script("scr_init_globals");
    Script("scr_clearvars");
    Script("scr_level_new");
    double section = Builtin("ds_map_find_value", {RValue_Real(Global("leveldata")), Text("Main")});
    double tiles = Builtin("ds_map_find_value", {RValue_Real(section), Text("TILES")});
    double back = Builtin("ds_map_find_value", {RValue_Real(section), Text("TILES_BG")});
    double objects = Builtin("ds_map_find_value", {RValue_Real(section), Text("OBJECTS")});
    for (int column = 0; column < 250; ++column)
      for (int row = 0; row < 32; ++row) {
        std::string key = std::to_string(column) + "," + std::to_string(row);
        // Solid ground in the bottom four rows, open air with back tiles above.
        Builtin("ds_map_add", {RValue_Real(tiles), Text(key.c_str()), Text(row >= 28 ? "8,1" : "3,4")});
        Builtin("ds_map_add", {RValue_Real(back), Text(key.c_str()), Text("3,4")});
      }
    for (int i = 0; i < kEnemies; ++i) {
      std::string key = std::to_string(2 + i % 246) + "," + std::to_string(27 - i / 246 * 4);
      Builtin("ds_map_add", {RValue_Real(objects), Text(key.c_str()), Text("Goomba")});
    }
    SetGlobal("section", Text("Main"));
    SetGlobal("zazevstart", RValue_Real(1));
    Builtin("room_goto", {RValue_Real(rm_template)});
    Shell_RunFrames(40);
    StopLogoTimers();
  }
  ~Section() {
    Shell_Close();
    std::filesystem::remove_all(dir);
  }
  // The logo's timers, counting since the game started, would leave the room.
  static void StopLogoTimers() {
    for (CInstance* keeper : Instances(obj_persistent))
      for (int n : {4, 6, 7}) Builtin("alarm_set", {RValue_Real(n), RValue_Real(-1)}, keeper);
  }
};

Section& Play() {
  static Section section;
  return section;
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Report(benchmark::State& state, double totalMs) {
  state.counters["frame_share"] = totalMs / double(state.iterations()) / kFrameMs;
}

// One frame that ends in a restart of the section: the frame's step, the room change and the
// level manager's Room Start building the whole section again.
void BM_SectionEnter(benchmark::State& state) {
  Play();
  double total = 0;
  for (auto _ : state) {
    Builtin("room_restart", {});
    double start = NowMs();
    Shell_RunFrames(1);
    total += NowMs() - start;
  }
  if (Instances(obj_goomba).size() + Instances(obj_levelmanager).size() == 0) state.SkipWithError("not built");
  Report(state, total);
  state.counters["tiles"] = 2 * 250 * 32;
}
BENCHMARK(BM_SectionEnter)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// One game step of the built section, everything settled (far-away enemies at rest).
void BM_SectionStep(benchmark::State& state) {
  Play();
  Builtin("room_restart", {});
  Shell_RunFrames(40);
  Section::StopLogoTimers();
  if (Instances(obj_levelmanager).empty()) state.SkipWithError("no section");
  double total = 0;
  for (auto _ : state) {
    double start = NowMs();
    Shell_RunFrames(1);
    total += NowMs() - start;
  }
  Report(state, total);
  state.counters["active"] = double(Instances(-3).size());
}
BENCHMARK(BM_SectionStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
