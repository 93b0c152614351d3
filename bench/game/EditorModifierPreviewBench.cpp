// The editor's frame over a full section (250 x 32 cells) with a placed modifier in every cell, the
// mouse on a text modifier, as a share of the 16.7 ms frame; against the same section with a placed
// object in every cell and without anything, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

constexpr double kFrameMs = 1000.0 / 60;
// Texts, destinations, items and guns by turns; cell (12, 8), under the mouse, holds a text.
const char* const kValues[] = {"TEXT:Hello there", "Star", "DESTINATION:A1", "Flamethrower"};

enum class Fill { kModifiers, kObjects, kNothing };
const char* const kShotNames[] = {"modifiers.png", "objects.png", "empty.png"};

harness::Options Drawn() {
  harness::Options o;
  o.pixels = true;
  return o;
}

// The running game in the editor, every frame drawn by the software device.
struct ModifierSection {
  harness::Game game{Drawn()};
  explicit ModifierSection(Fill fill) {
    game.Script("scr_level_new");
    game.SetGlobal("levelname", "bench");
    game.SetGlobal("section", "Main");
    Value section = game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"});
    Value map = game.Builtin("ds_map_find_value", {section, fill == Fill::kObjects ? "OBJECTS" : "MODIFIERS"});
    for (int column = 0; fill != Fill::kNothing && column < 250; ++column)
      for (int row = 0; row < 32; ++row)
        game.Builtin("ds_map_replace", {map, std::to_string(column) + "," + std::to_string(row),
                                        fill == Fill::kObjects ? "Coin" : kValues[(column + row) % 4]});
    // Off the toolbar and the scrolling bands, on the cell (12, 8) of the view at the room's corner.
    game.MouseMove(12 * 16 + 5, 8 * 16 + 5);
    game.GoTo(rm_editor);
    game.Step(2);
  }
};

void Measure(benchmark::State& state, Fill fill) {
  ModifierSection level(fill);
  double totalMs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    level.game.Step();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    totalMs += took.count() * 1000;
  }
  // The last frame drawn, for comparing the pictures of two builds: ZB_BENCH_SHOTS names a folder.
  if (const char* folder = std::getenv("ZB_BENCH_SHOTS"))
    level.game.Shot(std::string(folder) + "/" + kShotNames[int(fill)]);
  double perFrame = totalMs / double(state.iterations());
  state.counters["frame_ms"] = perFrame;
  state.counters["frame_fraction"] = perFrame / kFrameMs;
  state.counters["previews"] = double(level.game.Count(obj_editor_placeparent));
}

void BM_EditorFrameModifierInEveryCell(benchmark::State& state) { Measure(state, Fill::kModifiers); }
BENCHMARK(BM_EditorFrameModifierInEveryCell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// The same frame with a placed coin in every cell instead: the previews without hover or text.
void BM_EditorFrameObjectInEveryCell(benchmark::State& state) { Measure(state, Fill::kObjects); }
BENCHMARK(BM_EditorFrameObjectInEveryCell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// The same editor frame over the empty section: what the 8,000 previews add.
void BM_EditorFrameEmptySection(benchmark::State& state) { Measure(state, Fill::kNothing); }
BENCHMARK(BM_EditorFrameEmptySection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

}  // namespace
