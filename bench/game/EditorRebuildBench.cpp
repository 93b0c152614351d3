// The editor's rebuild of a full section (250 x 32 cells, each with a tile, a back tile and an
// object) as a share of the 16.7 ms frame, against the same section without objects.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

constexpr double kFrameMs = 1000.0 / 60;

// The running game in the editor with a full section "Main" (objects optional).
struct FullSection {
  harness::Game game;
  explicit FullSection(bool objects) {
    game.Script("scr_level_new");
    game.SetGlobal("levelname", "bench");
    game.SetGlobal("section", "Main");
    Value section = game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"});
    for (const char* layer : {"TILES", "TILES_BG", "OBJECTS"}) {
      if (!objects && std::string(layer) == "OBJECTS") continue;
      Value map = game.Builtin("ds_map_find_value", {section, layer});
      for (int column = 0; column < 250; ++column)
        for (int row = 0; row < 32; ++row)
          game.Builtin("ds_map_replace", {map, std::to_string(column) + "," + std::to_string(row),
                                          std::string(layer) == "OBJECTS" ? "Goomba" : "3,4"});
    }
    game.MouseMove(192, 108);
    game.GoTo(rm_editor);
  }
  // Takes away what the last rebuild added, so each rebuild starts from the same room.
  void Clear() {
    game.Builtin("tile_layer_delete", {9});
    game.Builtin("tile_layer_delete", {12});
    for (CInstance* preview : game.Instances(obj_editor_placeparent)) game.Builtin("instance_destroy", {}, preview);
    for (CInstance* light : game.Instances(obj_editor_light)) game.Builtin("instance_destroy", {}, light);
    game.Step();
  }
  void Rebuild() { game.Builtin("event_user", {2}, game.First(obj_editor)); }
};

// Times each rebuild alone (the clearing in between is not counted) and reports its share of a frame.
void Measure(benchmark::State& state, bool objects) {
  FullSection level(objects);
  double totalMs = 0;
  for (auto _ : state) {
    level.Clear();
    auto start = std::chrono::steady_clock::now();
    level.Rebuild();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    totalMs += took.count() * 1000;
  }
  double perRebuild = totalMs / double(state.iterations());
  state.counters["rebuild_ms"] = perRebuild;
  state.counters["frames"] = perRebuild / kFrameMs;
}

void BM_EditorRebuildFullSection(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_EditorRebuildFullSection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Tiles only: the share the 8,000 object previews add.
void BM_EditorRebuildTilesOnly(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_EditorRebuildTilesOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
