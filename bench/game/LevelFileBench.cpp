// Saving and loading a full level (250 x 32 cells of tiles, back tiles and objects) through the
// game's scripts, against json-c parsing the same text alone.
#include <benchmark/benchmark.h>

#include <json-c/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "runner/assets/Link_Tables.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/RValue.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/Runner.h"

void Game_UseEmbeddedData();

namespace {

RValue Text(const char* s) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, s);
  return v;
}

// Runs a game script by name with the values; the caller keeps the values.
double Script(const char* name, std::vector<RValue> args = {}) {
  std::string code = std::string("zbl_Script_") + name;
  for (const LinkCodeEntry* e = g_LinkCodes; e->name; ++e) {
    if (code != e->name) continue;
    std::vector<RValue*> argv;
    for (auto& a : args) argv.push_back(&a);
    RValue out = RValue_Undefined();
    e->script(nullptr, nullptr, &out, int32_t(argv.size()), argv.data());
    double r = out.Kind() == VALUE_REAL ? out.real : 0;
    RValue_Clear(&out);
    for (auto& a : args) RValue_Clear(&a);
    return r;
  }
  std::abort();
}

double Builtin(const char* name, std::vector<RValue> args) {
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

// The running game with a full level open; its save area is a fresh temporary folder.
struct FullLevel {
  std::filesystem::path dir;
  std::string text;
  FullLevel() {
    dir = std::filesystem::temp_directory_path() / ("zb_bench_level_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    Game_UseEmbeddedData();
    Game_InstallRunner();
    std::vector<std::string> words = {"MorvelEditor", "-headless", "-testnowait", "-noaudio"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    if (!Shell_Open(int(argv.size()), argv.data())) std::abort();
    Script("FS_init");
    Script("scr_level_new");
    double section = Builtin("ds_map_find_value", {RValue_Real(LevelData()), Text("Main")});
    for (const char* layer : {"TILES", "TILES_BG", "OBJECTS"}) {
      double map = Builtin("ds_map_find_value", {RValue_Real(section), Text(layer)});
      for (int column = 0; column < 250; ++column)
        for (int row = 0; row < 32; ++row) {
          std::string key = std::to_string(column) + "," + std::to_string(row);
          const char* value = std::string(layer) == "OBJECTS" ? "Goomba" : "3,4";
          Builtin("ds_map_add", {RValue_Real(map), Text(key.c_str()), Text(value)});
        }
    }
    if (Script("scr_level_save", {Text("full")}) != 1) std::abort();
    std::ifstream in(SaveFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  ~FullLevel() {
    Shell_Close();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path SaveFile() const {
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.path().filename() == "full.json") return e.path();
    std::abort();
  }
  static double LevelData() {
    for (LinkVariablePair** p = g_LinkVariables; *p; ++p)
      if (std::string((*p)->name) == "leveldata") {
        RValue out = RValue_Undefined();
        Variable_GetGlobal((*p)->id, ARRAY_INDEX_WHOLE, &out);
        return out.real;
      }
    std::abort();
  }
};

FullLevel& Level() {
  static FullLevel level;
  return level;
}

void BM_LevelSaveAndLoad(benchmark::State& state) {
  FullLevel& level = Level();
  for (auto _ : state) {
    if (Script("scr_level_save", {Text("full")}) != 1) state.SkipWithError("save failed");
    if (Script("scr_level_load", {Text("full")}) != 1) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(level.text.size()));
  state.counters["file_bytes"] = double(level.text.size());
}
BENCHMARK(BM_LevelSaveAndLoad)->Unit(benchmark::kMillisecond);

// The two halves apart.
void BM_LevelSave(benchmark::State& state) {
  Level();
  for (auto _ : state)
    if (Script("scr_level_save", {Text("full")}) != 1) state.SkipWithError("save failed");
}
BENCHMARK(BM_LevelSave)->Unit(benchmark::kMillisecond);

void BM_LevelLoad(benchmark::State& state) {
  Level();
  for (auto _ : state)
    if (Script("scr_level_load", {Text("full")}) != 1) state.SkipWithError("load failed");
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

// The baseline: json-c alone parsing the same text.
void BM_JsonCParseOnly(benchmark::State& state) {
  FullLevel& level = Level();
  for (auto _ : state) {
    json_object* parsed = json_tokener_parse(level.text.c_str());
    benchmark::DoNotOptimize(parsed);
    json_object_put(parsed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(level.text.size()));
}
BENCHMARK(BM_JsonCParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
