// Saving and loading a full level (250 x 32 cells of tiles, back tiles and objects) through the
// game's scripts, against json-c parsing the same text alone.
#include <benchmark/benchmark.h>

#include <json-c/json.h>

#include <fstream>
#include <sstream>

#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

// The running game with a full level open; its save area is a fresh temporary folder.
struct FullLevel {
  // Declared first, so the game is already open when the constructor body calls its scripts and
  // when SaveFile() searches game.dir.
  OpenGame game{"level"};
  std::string text;
  FullLevel() {
    Script("FS_init");
    Script("scr_level_new");
    double section = Builtin("ds_map_find_value", {RValue_Real(Global("leveldata")), Text("Main")});
    for (const char* layer : {"TILES", "TILES_BG", "OBJECTS"}) {
      double map = Builtin("ds_map_find_value", {RValue_Real(section), Text(layer)});
      for (int column = 0; column < 250; ++column)
        for (int row = 0; row < 32; ++row) {
          // Cells are keyed "column,row", from "0,0" to "249,31": 8,000 entries in each layer,
          // 24,000 in all.
          std::string key = std::to_string(column) + "," + std::to_string(row);
          const char* value = std::string(layer) == "OBJECTS" ? "Goomba" : "3,4";
          Builtin("ds_map_add", {RValue_Real(map), Text(key.c_str()), Text(value)});
        }
    }
    // The text below is read back from this save, so setup cannot go on unless the script returns
    // 1.
    if (Script("scr_level_save", {Text("full")}) != 1) std::abort();
    std::ifstream in(SaveFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // Searches the whole tree under game.dir, so the subfolder the save lands in need not be known;
  // finding no full.json ends the program.
  std::filesystem::path SaveFile() const {
    for (auto& e : std::filesystem::recursive_directory_iterator(game.dir))
      if (e.path().filename() == "full.json") return e.path();
    std::abort();
  }
};

// Built on the first call and shared by every benchmark here, so whichever runs first pays for the
// setup, before its timed loop.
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
  // One iteration counts the text once, though it is both saved and loaded, so the rate is per
  // round trip.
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
  // Called for its effect: the constructor writes the "full" save, so this benchmark also works
  // when run alone.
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
    // Releases the tree inside the timed loop, so the baseline includes freeing it and memory does
    // not grow with the iterations.
    json_object_put(parsed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(level.text.size()));
}
BENCHMARK(BM_JsonCParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
