// The editor brush's Shift fill (and the C checker fill) of an empty 250 x 32 section in one run
// of its left-button event, against the 16.7 ms frame it has to fit in.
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
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Code/With.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Runner.h"

void Game_UseEmbeddedData();

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kShift = 16, kLetterC = 67;

RValue Text(const char* s) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, s);
  return v;
}

double Call(const char* name, std::vector<RValue> args) {
  int32_t index = -1;
  if (!Function_Find(name, &index)) std::abort();
  std::vector<RValue*> argv;
  for (auto& a : args) argv.push_back(&a);
  RValue out = RValue_Undefined();
  CallBuiltinByIndex(nullptr, nullptr, &out, int32_t(argv.size()), index, argv.data());
  double r = RValue_ToReal(&out);
  RValue_Clear(&out);
  for (auto& a : args) RValue_Clear(&a);
  return r;
}

void RunScript(const char* name) {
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

int32_t VariableId(const char* name) {
  for (LinkVariablePair** p = g_LinkVariables; *p; ++p)
    if (std::string((*p)->name) == name) return (*p)->id;
  std::abort();
}

void Set(CInstance* inst, const char* name, RValue v) {
  Variable_SetValue_Direct(inst, VariableId(name), ARRAY_INDEX_WHOLE, &v);
  RValue_Clear(&v);
}

CInstance* First(int32_t object) {
  CInstance *self = nullptr, *other = nullptr, *found = nullptr;
  WithIterator it;
  if (WithIterator_Begin(&it, &self, &other, object) > 0) found = self;
  WithIterator_End(&it, &self, &other);
  return found;
}

// The editor room on a new level, with an armed tile brush on the section's "TILES" map.
struct Editor {
  std::filesystem::path dir;
  CInstance* brush = nullptr;
  double tiles = -1;

  Editor() {
    dir = std::filesystem::temp_directory_path() / ("zb_bench_brush_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    Game_UseEmbeddedData();
    Game_InstallRunner();
    std::vector<std::string> words = {"MorvelEditor", "-headless", "-testnowait", "-noaudio"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    if (!Shell_Open(int(argv.size()), argv.data())) std::abort();
    RunScript("scr_init_globals");
    RunScript("scr_level_new");
    RValue main = Text("Main");
    Variable_SetGlobal(VariableId("section"), ARRAY_INDEX_WHOLE, &main);
    RValue_Clear(&main);
    Call("room_goto", {RValue_Real(rm_editor)});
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
    double section = Call("ds_map_find_value", {doc, Text("Main")});
    tiles = Call("ds_map_find_value", {RValue_Real(section), Text("TILES")});
    Set(editor, "section_data", RValue_Real(section));
    Set(editor, "width", RValue_Real(250));
    Set(editor, "height", RValue_Real(32));
    Set(editor, "ready", RValue_Real(0));
    Set(editor, "xx", RValue_Real(0));
    Set(editor, "yy", RValue_Real(0));
    brush = CInstance_FindByIdFast(int32_t(Call("instance_create", {RValue_Real(0), RValue_Real(0), RValue_Real(obj_editor_sticky)})));
    Set(brush, "mode", RValue_Real(3));
    Set(brush, "tile_x", RValue_Real(48));
    Set(brush, "tile_y", RValue_Real(16));
    Set(brush, "current_map", RValue_Real(tiles));
    Shell_RunFrames(8);  // the brush's arming delay
    Set(brush, "ready", RValue_Real(0));
  }
  ~Editor() {
    Shell_Close();
    std::filesystem::remove_all(dir);
  }
  // An empty section again: no entries, no tiles, no probes left from the last fill.
  void Clear() {
    Shell_RunFrames(1);
    Call("ds_map_clear", {RValue_Real(tiles)});
    Call("tile_layer_delete", {RValue_Real(9)});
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
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    zbl_Object_obj_editor_sticky_Mouse_50(e.brush, e.brush);
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cells = Call("ds_map_size", {RValue_Real(e.tiles)});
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
