// The editor brush's Shift fill (and the C checker fill) of an empty 250 x 32 section in one run
// of its left-button event, against the 16.7 ms frame it has to fit in.
#include <benchmark/benchmark.h>

#include <chrono>

#include "GameIds.h"
#include "runner/shell/IO_Main.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kShift = 16, kLetterC = 67;

// The editor room on a new level, with an armed tile brush on the section's "TILES" map.
struct Editor {
  OpenGame game{"brush"};
  CInstance* brush = nullptr;
  double tiles = -1;

  Editor() {
    Script("scr_init_globals");
    Script("scr_level_new");
    SetGlobal("section", Text("Main"));
    Builtin("room_goto", {RValue_Real(rm_editor)});
    for (int i = 0; i < 10 && g_CurrentRoomIndex != rm_editor; ++i) Shell_RunFrames(1);
    if (g_CurrentRoomIndex != rm_editor) std::abort();
    // The room's fade-in freezes it for a while; and the logo's hand-over to the title, still
    // pending since the logo was skipped, would leave the editor.
    Shell_RunFrames(60);
    if (CInstance* keeper = First(obj_persistent)) {
      RValue off = RValue_Real(-1);
      Variable_SetValue_Direct(keeper, Variable_BuiltIn_Find("alarm"), 4, &off);
    }
    CInstance* editor = First(obj_editor);
    if (!editor) std::abort();
    RValue doc = RValue_Undefined();
    Variable_GetGlobal(VariableId("leveldata"), ARRAY_INDEX_WHOLE, &doc);
    double section = Builtin("ds_map_find_value", {doc, Text("Main")});
    tiles = Builtin("ds_map_find_value", {RValue_Real(section), Text("TILES")});
    Set(editor, "section_data", RValue_Real(section));
    Set(editor, "width", RValue_Real(250));
    Set(editor, "height", RValue_Real(32));
    Set(editor, "ready", RValue_Real(0));
    Set(editor, "xx", RValue_Real(0));
    Set(editor, "yy", RValue_Real(0));
    brush = CInstance_FindByIdFast(int32_t(Builtin("instance_create", {RValue_Real(0), RValue_Real(0), RValue_Real(obj_editor_sticky)})));
    Set(brush, "mode", RValue_Real(3));
    Set(brush, "tile_x", RValue_Real(48));
    Set(brush, "tile_y", RValue_Real(16));
    Set(brush, "current_map", RValue_Real(tiles));
    Shell_RunFrames(8);  // the brush's arming delay
    Set(brush, "ready", RValue_Real(0));
  }
  // An empty section again: no entries, no tiles, no probes left from the last fill.
  void Clear() {
    Shell_RunFrames(1);
    Builtin("ds_map_clear", {RValue_Real(tiles)});
    Builtin("tile_layer_delete", {RValue_Real(9)});
  }
};

Editor& TheEditor() {
  static Editor editor;
  return editor;
}

void BM_BrushFill(benchmark::State& state) {
  Editor& e = TheEditor();
  int key = state.range(0) == 0 ? kShift : kLetterC;
  IO_OnKeyDown(key, false);
  Shell_RunFrames(1);
  double totalMs = 0, cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.Clear();
    // The editor's view starts left of and above the section: fill from its first cell.
    Set(e.brush->id, "x", 0);
    Set(e.brush->id, "y", 0);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    zbl_Object_obj_editor_sticky_Mouse_50(e.brush, e.brush);
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cells = Builtin("ds_map_size", {RValue_Real(e.tiles)});
    if (cells != (key == kShift ? 8000 : 4000)) {
      state.SkipWithError(("the fill covered " + std::to_string(cells) + " cells").c_str());
      break;
    }
  }
  IO_OnKeyUp(key);
  Shell_RunFrames(1);
  double meanMs = totalMs / double(state.iterations());
  state.counters["cells"] = cells;
  state.counters["fill_ms"] = meanMs;
  state.counters["frame_ms"] = kFrameMs;
  state.counters["of_frame"] = meanMs / kFrameMs;
}
// 0: Shift (the area fill, 8000 cells and 24,001 probes); 1: C (the checker fill, 4000 cells).
BENCHMARK(BM_BrushFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
