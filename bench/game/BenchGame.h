// What the game benchmarks share: opening the game in a fresh save area, calling built-ins and
// scripts by name, reading and writing variables, finding instances.
#pragma once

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
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Code/With.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/Runner.h"

void Game_UseEmbeddedData();

namespace bench_game {

inline constexpr double kFrameMs = 1000.0 / 60.0;

inline RValue Text(const char* s) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, s);
  return v;
}

// The number a call gave (0 for anything else); the call's arguments are released.
inline double Finish(RValue& out, std::vector<RValue>& args) {
  uint32_t kind = out.Kind();
  bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
  double r = number ? RValue_ToReal(&out) : 0;
  RValue_Clear(&out);
  for (auto& a : args) RValue_Clear(&a);
  return r;
}

inline double Builtin(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
  int32_t index = -1;
  if (!Function_Find(name, &index)) std::abort();
  std::vector<RValue*> argv;
  for (auto& a : args) argv.push_back(&a);
  RValue out = RValue_Undefined();
  CallBuiltinByIndex(self, self, &out, int32_t(argv.size()), index, argv.data());
  return Finish(out, args);
}

inline double Script(const char* name, std::vector<RValue> args = {}) {
  std::string code = std::string("zbl_Script_") + name;
  for (const LinkCodeEntry* e = g_LinkCodes; e->name; ++e) {
    if (code != e->name) continue;
    std::vector<RValue*> argv;
    for (auto& a : args) argv.push_back(&a);
    RValue out = RValue_Undefined();
    e->script(nullptr, nullptr, &out, int32_t(argv.size()), argv.data());
    return Finish(out, args);
  }
  std::abort();
}

// A variable of the game's code, or a built-in variable.
inline int32_t VariableId(const char* name) {
  for (LinkVariablePair** p = g_LinkVariables; *p; ++p)
    if (std::string((*p)->name) == name) return (*p)->id;
  int32_t id = Variable_BuiltIn_Find(name);
  if (id < 0) std::abort();
  return id;
}

inline double Global(const char* name) {
  RValue out = RValue_Undefined();
  Variable_GetGlobal(VariableId(name), ARRAY_INDEX_WHOLE, &out);
  double r = out.Kind() == VALUE_REAL ? out.real : 0;
  RValue_Clear(&out);
  return r;
}
inline void SetGlobal(const char* name, RValue v) {
  Variable_SetGlobal(VariableId(name), ARRAY_INDEX_WHOLE, &v);
  RValue_Clear(&v);
}

// Variables of an instance named by id (or an object: every instance of it).
inline double Get(double target, const char* name) {
  RValue out = RValue_Undefined();
  Variable_GetValue(int32_t(target), VariableId(name), ARRAY_INDEX_WHOLE, &out);
  double r = out.Kind() == VALUE_REAL ? out.real : 0;
  RValue_Clear(&out);
  return r;
}
inline void Set(double target, const char* name, double value) {
  RValue v = RValue_Real(value);
  Variable_SetValueAll(int32_t(target), VariableId(name), ARRAY_INDEX_WHOLE, &v);
}
inline void Set(CInstance* inst, const char* name, RValue v) {
  Variable_SetValue_Direct(inst, VariableId(name), ARRAY_INDEX_WHOLE, &v);
  RValue_Clear(&v);
}

inline double Create(double x, double y, int32_t object) {
  return Builtin("instance_create", {RValue_Real(x), RValue_Real(y), RValue_Real(object)});
}

// The active instances of the object.
inline std::vector<CInstance*> Instances(int32_t object) {
  std::vector<CInstance*> out;
  CInstance *self = nullptr, *other = nullptr;
  WithIterator it;
  if (WithIterator_Begin(&it, &self, &other, object) > 0) {
    do out.push_back(self);
    while (WithIterator_Next(&it, &self));
  }
  WithIterator_End(&it, &self, &other);
  return out;
}
inline CInstance* First(int32_t object) {
  std::vector<CInstance*> all = Instances(object);
  return all.empty() ? nullptr : all.front();
}

// The i-th of n places spaced evenly from `from` towards `to`.
inline double Spread(int i, int n, double from, double to) { return from + (to - from) * i / n; }

// The columns of a new level's section: the width over which a level spreads what it holds.
inline constexpr int kSectionColumns = 250;

// A floor of `solid` cells along y from x 0 to `right`, with a wall cell at each end (the solids there
// before are removed first).
inline void LayFloor(int32_t solid, double y, double right) {
  Builtin("instance_destroy", {RValue_Real(solid)});
  for (double x = 0; x < right; x += 16) Create(x, y, solid);
  Create(-16, y - 16, solid);
  Create(right, y - 16, solid);
}

// Alarm `alarm` of each of the object's instances due within the next `steps` steps, the dues
// spread over them in list order.
inline void AlarmsDueWithin(int32_t object, int alarm, int steps) {
  int i = 0;
  for (CInstance* inst : Instances(object))
    Builtin("alarm_set", {RValue_Real(alarm), RValue_Real(1 + i++ % steps)}, inst);
}

// One frame of the running game, in milliseconds.
inline double FrameMs() {
  auto start = std::chrono::steady_clock::now();
  Shell_RunFrames(1);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One timed frame per iteration, `before()` run untimed ahead of each; the frames' mean wall time goes
// to the counters step_ms and frame_fraction (of a frame at 60 a second).
template <class State, class Before>
void TimedFrames(State& state, Before before) {
  double stepping = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before();
    state.ResumeTiming();
    stepping += FrameMs();
  }
  double perStep = stepping / double(state.iterations());
  state.counters["step_ms"] = perStep;
  state.counters["frame_fraction"] = perStep / kFrameMs;
}

// The play room entered without a level, the game-wide object's start-up timers (which would start a
// transition and leave the room) switched off: its alarms stopped, and the object deactivated (the
// banner's end and the level manager's activation of the view's region wake it again); then stepped past
// the level-start banner, which keeps the room's own instances (the level and light managers)
// deactivated for its first frames and then wakes every instance, those a bench made before included.
inline void EnterQuietPlayRoom(int32_t room, int32_t persistent) {
  Builtin("room_goto", {RValue_Real(room)});
  Shell_RunFrames(10);
  for (CInstance* game : Instances(persistent))
    for (int alarm = 0; alarm < 12; ++alarm) Builtin("alarm_set", {RValue_Real(alarm), RValue_Real(-1)}, game);
  Builtin("instance_deactivate_object", {RValue_Real(persistent)});
  for (int frame = 0; frame < 300 && Builtin("instance_exists", {RValue_Real(obj_zazevstart)}) > 0.5; ++frame)
    Shell_RunFrames(1);
}

// The play room entered quietly (above), and a floor of `cells` solid cells along y 200, walled at both
// ends.
inline void EnterFlooredPlayRoom(int32_t room, int32_t persistent, int32_t solid, int cells) {
  EnterQuietPlayRoom(room, persistent);
  for (int i = 0; i < cells; ++i) Create(i * 16.0, 200, solid);
  Create(-16, 184, solid);
  Create(cells * 16.0, 184, solid);
}

// The game opened headless from its embedded data, its save area a fresh temporary folder that
// goes when it closes; with `pixels`, frames are drawn by the software device.
struct OpenGame {
  std::filesystem::path dir;
  explicit OpenGame(const char* tag, bool pixels = false) {
    dir = std::filesystem::temp_directory_path() / (std::string("zb_bench_") + tag + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    Game_UseEmbeddedData();
    Game_InstallRunner();
    std::vector<std::string> words = {"MorvelEditor", "-headless", "-testnowait", "-noaudio"};
    if (pixels) words.push_back("-testpixels");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    if (!Shell_Open(int(argv.size()), argv.data())) std::abort();
  }
  ~OpenGame() {
    Shell_Close();
    std::filesystem::remove_all(dir);
  }
  OpenGame(const OpenGame&) = delete;
  OpenGame& operator=(const OpenGame&) = delete;
};

// A new level's first section in the level room, entered from the title (the logo sequence runs on
// its own timers whatever the room, so it is let reach the title first).
inline void EnterLevelRoom() {
  for (const char* script : {"scr_init_globals", "scr_clearvars", "scr_level_new"}) Script(script);
  SetGlobal("section", Text("Main"));
  for (int frame = 0; g_CurrentRoomIndex != rm_title; ++frame) {
    if (frame > 1000) std::abort();
    Shell_RunFrames(1);
  }
  Builtin("room_goto", {RValue_Real(rm_template)});
  Shell_RunFrames(90);  // the room and its transition
  if (g_CurrentRoomIndex != rm_template) std::abort();
}

// Times one frame per iteration of the benchmark's state; every `every` frames, first `setUp()` runs
// outside the timing (to put back a population that the frames use up).
template <class State, class SetUp>
void FramesWithSetUps(State& state, int every, SetUp setUp) {
  int step = 0;
  for (auto _ : state) {
    if (step++ % every == 0) {
      state.PauseTiming();
      setUp();
      state.ResumeTiming();
    }
    Shell_RunFrames(1);
  }
}

}  // namespace bench_game
