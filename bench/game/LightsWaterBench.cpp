// One step and frame, pixels drawn, of a played 250 x 32-cell section that is dark, flooded and lit
// by 100 lights in view (the light surface and the water's overlay both drawn); against the same
// section lit, dry and without lights, and against half the 16.7 ms frame that it may take.
#include <benchmark/benchmark.h>

#include <string>

#include "GameIds.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kColumns = 250, kRows = 32, kLights = 100;
const char* const kLightNames[] = {"Torch Fire", "Lamp", "Candle Fire", "Ghost Fire", "Red Lamp"};

struct Section {
  OpenGame game{"lights", true};

  Section() { EnterLevelRoom(); }

  static double Main() { return Builtin("ds_map_find_value", {RValue_Real(Global("leveldata")), Text("Main")}); }
  static void Entry(const char* key, RValue v) { Builtin("ds_map_replace", {RValue_Real(Main()), Text(key), v}); }
  static void Place(int column, int row, const char* name) {
    double objects = Builtin("ds_map_find_value", {RValue_Real(Main()), Text("OBJECTS")});
    std::string cell = std::to_string(column) + "," + std::to_string(row);
    Builtin("ds_map_replace", {RValue_Real(objects), Text(cell.c_str()), Text(name)});
  }

  // The section built again from the document, a floor under the player at the top-left.
  static void Build(bool dark) {
    Entry("WIDTH", RValue_Real(kColumns));
    Entry("HEIGHT", RValue_Real(kRows));
    Entry("DARKNESS", RValue_Real(dark ? 1 : 0));
    Entry("WATER_LEVEL", RValue_Real(dark ? 26 : 0));  // the surface at y 97, in view
    Place(2, 8, "Durian");
    for (int i = 0; dark && i < kLights; ++i) Place(1 + i % 20, 1 + i / 20, kLightNames[i % 5]);
    Builtin("room_restart", {});
    Shell_RunFrames(90);
    for (int c = 0; c < 24; ++c) Create(c * 16.0, 160, obj_solid);
  }
};

Section& Played() {
  static Section section;
  return section;
}

void Measure(benchmark::State& state) {
  TimedFrames(state, [] {});
  state.counters["lights"] = Builtin("instance_number", {RValue_Real(obj_torchfire)}) +
                             Builtin("instance_number", {RValue_Real(obj_lamplight)}) +
                             Builtin("instance_number", {RValue_Real(obj_ghostfire)});
  state.counters["water"] = Builtin("instance_number", {RValue_Real(obj_watershader)});
  state.counters["ambient"] = Get(obj_lightmanager, "ambientlight");
}

void BM_LitDrySectionFrame(benchmark::State& state) {
  Played();
  Section::Build(false);
  Measure(state);
}
BENCHMARK(BM_LitDrySectionFrame)->Unit(benchmark::kMillisecond);

void BM_DarkFloodedSectionWithLightsFrame(benchmark::State& state) {
  Played();
  Section::Build(true);
  Measure(state);
}
BENCHMARK(BM_DarkFloodedSectionWithLightsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
