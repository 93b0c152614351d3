// Every option of the command line, one row each, run through the whole program: each row's effect is read
// where the code that acts on it reads it, and a run without the option shows none of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runner/assets/Code_Constant.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Platform/Timer.h"
#include "runner/function/Function_Services.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/networking/Network_Table.h"
#include "runner/physics/Physics_Install.h"
#include "runner/shell/DebugOverlay.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/FrameTiming.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Shell_Services.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// What one run saw: the show-errors switch before the data was read, the debug console's lines, the command
// line of each pass.
bool s_ShowErrorsBeforeLoad = true;
bool (*s_LoadGameData)() = nullptr;
std::string s_DebugLines;
std::vector<std::string> s_Passes;
void TapDebug(zb::sys::ConsoleKind kind, const std::string& text) {
  if (kind == zb::sys::ConsoleKind::Debug) s_DebugLines += text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A library function that gives a text, called through the external-call built-ins: its text when libraries
// are called, the number 0 when -ext switched the calls off (the library is loaded all the same).
bool LibraryCallsOff(CInstance* self) {
  double id = CallReal(self, "external_define",
                       {Text("nsfs.dll"), Text("file_text_read_line_ns"), R(0), R(1), R(1), R(0)});
  RValue line = CallBuiltin(self, "external_call", {R(id), R(-1)});
  bool off = id >= 0 && line.Kind() == VALUE_REAL && line.real == 0;
  RValue_Clear(&line);
  return off;
}

std::string TextOf(RValue v) {
  std::string s = v.Kind() == VALUE_STRING && v.str ? v.str->text : "<not a string>";
  RValue_Clear(&v);
  return s;
}

struct Row {
  const char* option;
  std::vector<std::string> before;  // words before the game's -game
  std::vector<std::string> after;   // words after it
  std::function<bool(CInstance*)> inFrame = nullptr;  // the effect as the running game's first step sees it
  std::function<bool()> afterRun = nullptr;  // the effect once the program has ended
  bool effect = true;                       // false: the option must have no effect here
  bool control = true;                      // a run without the option must show no effect
  std::function<void()> setup = nullptr;    // for this row and its own control run, undone by `undo`
  std::function<void()> undo = nullptr;
};

class GameCommandLineTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    game.header.debug = 0;  // the profiler starts only for data not built for debugging
    game.options.flags |= 1;  // full screen, which -inawindow turns off
    game.options.constants = {{"@@DrawColour", "4294967295"}};  // no sleep margin of the data's own
    other = (dir / "other.win").string();
    Write();
    std::filesystem::copy_file(gameFile, other);
    // The game's file-system library beside the game, for the -ext row.
    std::filesystem::copy_file(std::string(ZB_BINARY_DIR_PATH) + "/nsfs.dll", dir / "nsfs.dll");
    s_LoadGameData = g_ShellServices.startUp.loadGameData;
    g_ShellServices.startUp.loadGameData = [] {
      s_ShowErrorsBeforeLoad = g_ErrorReport.showErrors;
      return s_LoadGameData();
    };
    oldTap = g_ConsoleTap;
    g_ConsoleTap = TapDebug;
  }
  void TearDown() override {
    g_ConsoleTap = oldTap;
    g_ShellServices.startUp.loadGameData = s_LoadGameData;
    // What a run with -debug, -trace or the ini's keys leaves behind.
    g_CodeRunning = true;
    g_TraceSwitch = false;
    g_DebugOverlayFlags = 0;
    Physics_RemoveAssertHandler();
    g_ErrorReport = ErrorReportState();
    GameRunTest::TearDown();
  }
  // Runs the program with `before`, the game, `after`; returns whether every probe of the row held.
  bool RunRow(const Row& row, const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> args = {"MorvelEditor"};
    args.insert(args.end(), before.begin(), before.end());
    for (const char* w : {"-headless", "-testnowait", "-testframes", "2", "-game"}) args.push_back(w);
    args.push_back(gameFile);
    args.insert(args.end(), after.begin(), after.end());
    bool seen = row.inFrame == nullptr, probed = false;
    s_DebugLines.clear();
    s_Passes.clear();
    s_ShowErrorsBeforeLoad = true;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep") return;
      if (s_Passes.empty() || s_Passes.back() != g_CommandLineText) s_Passes.push_back(g_CommandLineText);
      if (probed) return;
      probed = true;
      // A line for the release console and one for the error console.
      CallBuiltin(self, "show_debug_message", {Text("row output")});
      CallBuiltin(self, "game_load", {Text("missing.sav")});
      if (row.inFrame) seen = row.inFrame(self);
    };
    g_Log.clear();
    g_Frame = 0;
    int code = RunWholeProgram(std::move(args));
    g_React = nullptr;
    EXPECT_EQ(code, 0) << row.option;
    return seen && (!row.afterRun || row.afterRun());
  }
  void Check(const std::vector<Row>& rows) {
    Row none{"(no option)", {}, {}};
    std::vector<bool> baseline;
    // One run without any option serves as the control of every row without a setup of its own.
    std::vector<std::function<bool(CInstance*)>> probes;
    for (const Row& r : rows) probes.push_back(r.inFrame);
    std::vector<bool> seenWithout(rows.size(), false), afterWithout(rows.size(), false);
    none.inFrame = [&](CInstance* self) {
      for (size_t i = 0; i < rows.size(); ++i)
        if (probes[i] && !rows[i].setup) seenWithout[i] = probes[i](self);
      return true;
    };
    ASSERT_TRUE(RunRow(none, {}, {}));
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].afterRun && !rows[i].setup) afterWithout[i] = rows[i].afterRun();
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      if (r.setup) r.setup();
      bool with = RunRow(r, r.before, r.after);
      bool without = false;
      if (r.control && r.effect) {
        if (r.setup) {
          without = RunRow(r, {}, {});
        } else {
          without = (!r.inFrame || seenWithout[i]) && (!r.afterRun || afterWithout[i]);
          if (!r.inFrame && !r.afterRun) without = false;
        }
      }
      if (r.undo) r.undo();
      EXPECT_EQ(with, r.effect) << r.option;
      EXPECT_FALSE(without) << r.option << ": the run without it shows the effect too";
    }
  }
  std::string File(const char* name) const { return (dir / name).string(); }
  std::string other;
  zb::sys::ConsoleTapFn oldTap = nullptr;
};

TEST_F(GameCommandLineTest, EveryRowOfTheCommandLineReachesItsEffect) {
  const std::string record = File("input.rec"), output = File("output.txt"), debugOutput = File("debug.txt"),
                    profile = File("profile.txt");
  // Debug mode's physics assertion hook comes with the same switch: DebugModeReportsABrokenPhysicsPrecondition.
  auto debugMode = [](CInstance*) { return (g_DebugOverlayFlags & 2) != 0; };
  auto launchArgs = [](CInstance* self) { return TextOf(CallBuiltin(self, "qbt_player_launch_args", {})) == "abc"; };
  std::function<std::string()> adapter;
  const std::vector<Row> rows = {
      {"-debug", {"-debug"}, {}, debugMode},
      {"-debug after -game", {}, {"-debug"}, debugMode, nullptr, false},
      {"-trace", {}, {"-trace"}, [](CInstance*) { return g_TraceSwitch; }},
      {"-vmtrace", {}, {"-vmtrace"}, [](CInstance*) { return g_VMTraceSwitch; }},
      {"-ext", {}, {"-ext"}, LibraryCallsOff},
      {"-noerrors", {}, {"-noerrors"}, [](CInstance*) { return !s_ShowErrorsBeforeLoad && g_ErrorReport.showErrors; }},
      {"-oldexec", {}, {"-oldexec"}, nullptr, [] { return g_Log.empty(); }},
      {"-noaudio", {}, {"-noaudio"}, [](CInstance*) { return g_ShellServices.startUp.frame.audioOff; }},
      {"-inawindow", {}, {"-inawindow"}, [](CInstance*) { return g_RunInWindow && !g_Options.fullScreen; }},
      {"-game", {}, {"-game", other}, [this](CInstance*) { return g_CommandLine.gamePath == other; }},
      {"-exit", {}, {"-exit", other},  nullptr,
       [this] { return s_Passes.size() == 2 && s_Passes[1] == "-game \"" + other + "\""; }},
      {"-dir", {}, {"-dir", "/some/folder"}, [](CInstance*) { return g_CommandLine.sw.dir == "/some/folder"; }},
      {"-record", {}, {"-record", record}, [](CInstance*) { return IO_IsRecording(); },
       [&] { return std::filesystem::exists(record) && std::filesystem::file_size(record) > 0; }},
      {"-steam", {}, {"-steam"}, [](CInstance*) {
         int32_t index = -1;
         return !Function_Find("external_define", &index) && !Code_Constant_Find("dll_cdecl") &&
                !Code_Constant_Find("dll_stdcall");
       }},
      {"-software", {}, {"-software"}, nullptr,
       [] { return Contains(s_DebugLines, "SwapEffect=Copy, Software vertex processing\n"); }},
      {"-intel", {}, {"-intel"}, [](CInstance*) { return g_Display.manualClears && g_Display.oneBufferPerBatch; }},
      {"-audiodebug", {}, {"-audiodebug"}, [](CInstance*) { return (g_DebugOverlayFlags & 16) != 0; }},
      {"-networkdebug", {}, {"-networkdebug"}, [](CInstance*) { return g_NetworkOptions.debugDump; }},
      // On an adapter that names itself Intel the workarounds come on by themselves, unless -vanillaGFX.
      {"-vanillaGFX", {}, {"-vanillaGFX"}, [](CInstance*) { return !g_Display.manualClears && !g_Display.oneBufferPerBatch; },
       nullptr, true, true,
       [&] {
         adapter = g_GRWindow.adapterDescription;
         g_GRWindow.adapterDescription = [] { return std::string("Intel(R) UHD Graphics 620"); };
       },
       [&] { g_GRWindow.adapterDescription = adapter; }},
      {"-playback", {}, {"-playback", record}, [](CInstance*) { return IO_IsPlayingBack(); }},
      {"-output", {}, {"-output", output}, nullptr, [&] { return Contains(ReadText(output), "row output\n"); }},
      {"-debugoutput", {}, {"-debugoutput", debugOutput}, nullptr,
       [&] { return Contains(ReadText(debugOutput), "WARNING: Game load failed"); }},
      {"-headless", {}, {}, [](CInstance*) { return g_HeadlessFlag && g_ErrorReport.noDialog; }, nullptr, true, false},
      {"-profiledump", {}, {"-profiledump", profile, "0"}, nullptr, [&] { return std::filesystem::exists(profile); }},
      {"zbplayer://", {}, {"zbplayer://abc/"}, launchArgs},
      {"zbplayer:", {}, {"zbplayer:abc"}, launchArgs},
      {"-sleepmargin", {}, {"-sleepmargin", "3"}, [](CInstance*) { return g_SleepMargin == 3; }},
      {"-multivb", {}, {"-multivb"}, [](CInstance*) { return g_GROptions.vertexBufferMethod == 1; }},
      {"-novb", {}, {"-novb"}, [](CInstance*) { return g_GROptions.vertexBufferMethod == 2; }},
      {"-compresstextures", {}, {"-compresstextures"}, [](CInstance*) { return g_GROptions.compressTextures; },
       [] { return Contains(s_DebugLines, "Texture compression asked for"); }},
      {"-manualvsync", {}, {"-manualvsync"}, [](CInstance*) { return g_GROptions.manualVsync && g_FrameTiming.alternateSync; }},
      {"-nodirectinput", {}, {"-nodirectinput"},
       [](CInstance*) { return g_FunctionServices.noDirectInput && g_FunctionServices.noDirectInput(); }},
  };
  Check(rows);
}

// "options.ini"'s "Debug" and "Trace" keys replace what -debug and -trace set ("Debug" 0 also ends -debug's
// debug mode); without the keys the command line holds.
TEST_F(GameCommandLineTest, TheIniKeysDebugAndTraceReplaceTheCommandLines) {
  struct Case {
    const char* ini;  // null: no options.ini
    std::vector<std::string> before, after;
    bool debug, trace;
  } cases[] = {
      {nullptr, {"-debug"}, {"-trace"}, true, true},
      {"[DEFAULT]\nDebug=1\nTrace=1\n", {}, {}, true, true},
      {"[DEFAULT]\nDebug=0\nTrace=0\n", {"-debug"}, {"-trace"}, false, false},
      {"[DEFAULT]\nOrientPortrait=1\n", {"-debug"}, {}, true, false},
  };
  for (const Case& c : cases) {
    std::string ini = (dir / "options.ini").string();
    std::filesystem::remove(ini);
    if (c.ini) WriteText(ini, c.ini);
    bool debug = false, trace = false;
    Row row{c.ini ? c.ini : "(no options.ini)", c.before, c.after, [&](CInstance*) {
              debug = (g_DebugOverlayFlags & 2) != 0;
              trace = g_TraceSwitch;
              return true;
            }};
    EXPECT_TRUE(RunRow(row, c.before, c.after));
    EXPECT_EQ(debug, c.debug) << row.option;
    EXPECT_EQ(trace, c.trace) << row.option;
  }
  std::filesystem::remove((dir / "options.ini").string());
}

// Debug mode's physics assertion hook: a precondition of the physics library that a call breaks (a negative
// density) is reported as a non-fatal error and the game runs on; without debug mode it passes silently.
// Debug mode is -debug before the game (after it, -debug does nothing) or the options file's "Debug" key,
// whose 0 ends -debug's.
TEST_F(GameCommandLineTest, DebugModeReportsABrokenPhysicsPrecondition) {
  game.rooms[0].physics = true;
  Write();
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
    const char* ini;  // null: no options.ini
    bool reported;
  } cases[] = {
      {"(no -debug)", {}, {}, nullptr, false},
      {"-debug", {"-debug"}, {}, nullptr, true},
      {"-debug after -game", {}, {"-debug"}, nullptr, false},
      {"Debug=1", {}, {}, "[DEFAULT]\nDebug=1\n", true},
      {"-debug with Debug=0", {"-debug"}, {}, "[DEFAULT]\nDebug=0\n", false},
  };
  const std::string ini = (dir / "options.ini").string();
  for (const Case& c : cases) {
    std::filesystem::remove(ini);
    if (c.ini) WriteText(ini, c.ini);
    g_ErrorReport = ErrorReportState();
    Row row{c.name, c.before, c.after, [](CInstance* self) {
              double f = CallBuiltinReal(self, "physics_fixture_create", {});
              CallBuiltinReal(self, "physics_fixture_set_box_shape", {f, 4, 4});
              CallBuiltinReal(self, "physics_fixture_set_density", {f, -1});
              CallBuiltinReal(self, "physics_fixture_bind", {f, double(self->id)});
              return true;
            }};
    EXPECT_TRUE(RunRow(row, c.before, c.after));
    EXPECT_EQ(Contains(g_ErrorReport.lastError, "\n\n\nb2IsValid(density) && density >= 0.0f \n"), c.reported)
        << row.option << ": " << g_ErrorReport.lastError;
    EXPECT_FALSE(g_ErrorReport.abortFlag) << row.option;
  }
  std::filesystem::remove(ini);
}

}  // namespace
