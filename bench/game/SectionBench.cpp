// A played section of 250 x 32 cells full of tiles (front and back) with 500 goombas: entering it
// (the room change with the level manager's Room Start) and one game step of it, each also given as
// a share of the 16.7 ms frame at 60 steps per second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "GameIds.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kEnemies = 500;

// The running game in the section; its save area is a fresh temporary folder.
struct Section {
  OpenGame game{"section"};
  Section() {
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
