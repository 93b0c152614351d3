// The joins of the assembled runner, checked through what game code sees: built-in variables, mouse
// events through a scrolled view, error reports, the window's options, timing switches and start-up.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Interface/Game_Box.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/core/Platform/Timer.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/shell/WindowInput.h"
#include "runner/shell/FrameTiming.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/AudioSystem.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Runs the assembled runner headless and checks what a game would see from inside it. A test that
// changes the game data does so first and calls Write; it then puts a callback in g_React and
// calls Run, during which the callback posts input, calls built-ins and copies results into locals
// for the checks that follow the run. The callbacks act for one instance, 100001, and g_Frame
// tells them which frame is running. Read looks a built-in variable up by name and passes its id
// to the direct getter; ReadReal and ReadText build on it.
RValue Read(CInstance* self, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
  RValue out = RValue_Undefined();
  int32_t id = Variable_BuiltIn_Find(name);
  EXPECT_GE(id, 0) << name;
  EXPECT_TRUE(Variable_GetValue_Direct(self, id, index, &out)) << name;
  return out;
}

// A value of another kind is recorded as a failure and comes back as -12345, which no caller
// expects, so later comparisons fail too rather than pass by chance.
double ReadReal(CInstance* self, const char* name) {
  RValue v = Read(self, name);
  EXPECT_EQ(v.Kind(), VALUE_REAL) << name;
  return v.Kind() == VALUE_REAL ? v.real : -12345;
}

// Copies the text into a std::string before RValue_Clear, because v.str must not be used once the
// value has been cleared.
std::string ReadText(CInstance* self, const char* name) {
  RValue v = Read(self, name);
  std::string s = v.Kind() == VALUE_STRING && v.str ? v.str->text : "<not a string>";
  RValue_Clear(&v);
  return s;
}

// Uses the same name lookup and whole-variable index as Read, so a write here and a read there
// address the same built-in.
void WriteVar(CInstance* self, const char* name, double d) {
  RValue v = RValue_Real(d);
  EXPECT_TRUE(Variable_SetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &v)) << name;
}

class GameJoinsTest : public GameRunTest {};

TEST_F(GameJoinsTest, InputVariablesReadAndWriteTheInputModule) {
  std::map<std::string, double> seen;
  std::string typed, lastChar;
  g_React = [&](const std::string& e, CInstance* self) {
    // The callback is called for other instances' events as well; without this test the input
    // would be posted once for every instance that reports a Begin Step.
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      IO_OnKeyDown(65, false);
      IO_OnChar('h');
      IO_OnChar('i');
      IO_OnMouseDown(1, 10, 10);
    }
    // Input posted in frame 1 is looked at in frame 2, so the runner has gone through a frame
    // change between the IO_On calls and the reads.
    if (e == "BeginStep" && g_Frame == 2) {
      for (const char* n : {"keyboard_key", "keyboard_lastkey", "mouse_button", "mouse_lastbutton"})
        seen[n] = ReadReal(self, n);
      typed = ReadText(self, "keyboard_string");
      lastChar = ReadText(self, "keyboard_lastchar");
      // Writes go through the input module's own rules.
      WriteVar(self, "keyboard_key", 66);
      // Reads back through the input module and not through the built-in, which shows that the
      // write reached the module's own state.
      seen["key after write"] = IO_GetCurrentKey();
      WriteVar(self, "mouse_lastbutton", 3);
      seen["last button after write"] = IO_GetMouseLastButton(0);
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(seen["keyboard_key"], 65);
  EXPECT_EQ(seen["keyboard_lastkey"], 65);
  EXPECT_EQ(seen["mouse_button"], 1);
  EXPECT_EQ(seen["mouse_lastbutton"], 1);
  EXPECT_EQ(typed, "hi");
  EXPECT_EQ(lastChar, "i");
  EXPECT_EQ(seen["key after write"], 66);
  EXPECT_EQ(seen["last button after write"], 3);
}

// A room twice the window's width whose view 0 shows its right half.
void ScrolledView(zbb::Game& game) {
  zbb::Room& room = game.rooms[0];
  room.w = 2 * game.header.width;
  room.h = game.header.height;
  room.flags |= 1;  // views enabled
  zbb::RoomView& v = room.views[0];
  v.visible = true;
  v.x = game.header.width;
  v.y = 0;
  // View and port have equal sizes, so there is no scaling: a window position becomes a room
  // position by adding the view's corner, (width, 0).
  v.w = v.pw = game.header.width;
  v.h = v.ph = game.header.height;
}

TEST_F(GameJoinsTest, MouseRoomPositionGoesThroughTheScrolledView) {
  ScrolledView(game);
  Write();
  double mx = 0, my = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) IO_OnMouseMove(30, 40);
    if (e == "Step" && g_Frame == 3) {
      mx = ReadReal(self, "mouse_x");
      my = ReadReal(self, "mouse_y");
    }
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  // The mouse was put at window position (30, 40). The view starts at x = width and y = 0, so the
  // room position is (width + 30, 40).
  EXPECT_EQ(mx, game.header.width + 30);
  EXPECT_EQ(my, 40);
}

TEST_F(GameJoinsTest, MouseEventsReachAnInstanceInAScrolledView) {
  ScrolledView(game);
  zbb::Object box = BoxObject(game);
  box.events.push_back({6, 4, game.CodeIndex("zbl_Object_obj_box_6_4")});  // left pressed on the instance
  game.objects.push_back(box);
  zbb::RoomInstance in;
  // Object 2 is the box just appended, which holds only while the fixture's game starts with two
  // objects. A third one there would shift this index.
  in.object = 2;
  in.id = 100004;
  // The box stands at (width + 100, 100), so the click at window position (102, 102) lands two
  // pixels right of and below its origin. Without the view's offset the click would fall a whole
  // window width to the left of that.
  in.x = game.header.width + 100;
  in.y = 100;
  game.rooms[0].instances.push_back(in);
  Write();
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 1) IO_OnMouseMove(102, 102);
    if (g_Frame == 2) IO_OnMouseDown(1, 102, 102);
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  Lines presses = Of("P100004");
  // The button goes down in frame 2 and is not released before the run ends at frame 4, so a count
  // of one also shows that a held button does not repeat the pressed event.
  EXPECT_EQ(std::count(presses.begin(), presses.end(), "Mouse:4"), 1);
}

TEST_F(GameJoinsTest, FramesFoldersAndSurfacesAreTheRunnersOwn) {
  std::map<std::string, double> num;
  std::map<std::string, std::string> text;
  bool surfaceLive = false;
  // Starts at -1 so that the expected view number 0 can only come from a Draw event that really
  // ran.
  double viewInDraw = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    // Stands before the frame test because it must run in Draw, while the other values are taken
    // in Begin Step. Later Draw events overwrite it, so the last one counts.
    if (e == "Draw") viewInDraw = ReadReal(self, "view_current");
    if (e != "BeginStep" || g_Frame != 70) return;
    num["fps"] = ReadReal(self, "fps");
    num["fps_real"] = ReadReal(self, "fps_real");
    num["application_surface"] = ReadReal(self, "application_surface");
    surfaceLive = GR_Surface_Exists(int32_t(num["application_surface"]));
    for (const char* n : {"working_directory", "program_directory", "temp_directory", "game_save_id"})
      text[n] = ReadText(self, n);
  };
  // The game runs at 30 frames a second; the virtual clock makes 70 frames a little over two seconds.
  ASSERT_EQ(Run({"-testframes", "71", "-testshot", (dir / "shot.png").string()}), 0);
  EXPECT_EQ(num["fps"], 30);
  EXPECT_GT(num["fps_real"], 0);
  EXPECT_TRUE(surfaceLive);
  // The graphics shutdown freed the surfaces with the textures.
  EXPECT_FALSE(GR_Surface_Exists(int32_t(num["application_surface"])));
  EXPECT_EQ(viewInDraw, 0);
  EXPECT_EQ(text["working_directory"], dir.string() + "/");
  // A lone slash is what an empty folder name with its separator added would look like, so this
  // checks that a real folder was filled in.
  EXPECT_NE(text["program_directory"], "/");
  EXPECT_NE(text["temp_directory"], "/");
  EXPECT_NE(text["game_save_id"].find("MorvelEditor"), std::string::npos) << text["game_save_id"];
}

TEST_F(GameJoinsTest, AnErrorReportNamesTheObjectTheEventAndTheCallers) {
  std::string report;
  bool occurred = false;
  std::string last;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Step" || g_Frame != 1) return;
    StackTraceScope outer("zbl_Script_scr_outer");
    outer.Line(7);
    StackTraceScope inner("zbl_Script_scr_inner");
    inner.Line(3);
    // With false as second argument the call returns, so the error variables can be read in the
    // same event and the run still ends with 0.
    ShowErrorTrace("something went wrong", false);
    occurred = ReadReal(self, "error_occurred") != 0;
    last = ReadText(self, "error_last");
    report = g_ErrorReport.lastError;
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_NE(report.find("ERROR in\naction number 1\nof  Step Event0\nfor object obj_logger:\n\n\nsomething went wrong"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("called from - zbl_Script_scr_inner (line 3)\ncalled from - zbl_Script_scr_outer (line 7)\n"),
            std::string::npos)
      << report;
  // The report may carry a shader heading instead of an event heading; an ordinary error in a Step
  // event must not have one.
  EXPECT_EQ(report.find("Shader"), std::string::npos) << report;
  EXPECT_TRUE(occurred);
  // The game reads the complete report through error_last, headings and callers included, not just
  // the message.
  EXPECT_EQ(last, report);
}

// Bytecode with debug information: the report gives the line and that line of the code's source.
TEST_F(GameJoinsTest, AnErrorInBytecodeWithDebugInformationShowsItsSourceLine) {
  const CodeDebugEntry entries[] = {{0, 0}, {8, 9}};  // offset 8 is at character 9, on the second line
  VMBuffer lines(reinterpret_cast<const uint8_t*>(entries), int32_t(sizeof entries), 0, 0);
  std::string report, withoutFrame;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Step" || g_Frame != 1) return;
    VMExec frame;
    frame.codeName = "zbl_Script_scr_mover";
    frame.debugInfo = &lines;
    frame.sourceText = "x = 1;\ny = sqrt(-4);\nz = 2;";
    // Offset 12 lies past the last entry, {8, 9}, so that entry applies. Character 9 is the "=" in
    // the second line, since "x = 1;" and its line break take up 0 to 6; the report must therefore
    // go back to the start of the line to show all of "y = sqrt(-4);".
    frame.current = 12;
    // The frame lives on this callback's stack, so the old pointer has to be put back before
    // returning; otherwise the runner would go on with a pointer to a dead frame.
    VMExec* saved = g_CurrentVMFrame;
    g_CurrentVMFrame = &frame;
    ShowErrorTrace("something went wrong", false);
    g_CurrentVMFrame = saved;
    report = g_ErrorReport.lastError;
    // The same message again with the frame gone: the line must come from the current bytecode
    // frame and not linger from the report before.
    ShowErrorTrace("something went wrong", false);
    withoutFrame = g_ErrorReport.lastError;
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_NE(report.find(" (line 2) - y = sqrt(-4);\n"), std::string::npos) << report;
  EXPECT_EQ(withoutFrame.find("(line 2)"), std::string::npos) << withoutFrame;
}

TEST_F(GameJoinsTest, TheWindowTakesTheGamesOptionFlags) {
  // 0x8D0: keep aspect ratio and sizeable, cursor not shown.
  bool keepAspect = false, cursorShown = true;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    // Both results start out as the opposite of what is expected, so the test fails if this event
    // does not run.
    keepAspect = g_WindowEnv.keepAspect;
    cursorShown = g_WindowCursorVisible;
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_TRUE(keepAspect);
  EXPECT_FALSE(cursorShown);
}

TEST_F(GameJoinsTest, SleepMarginComesFromTheCommandLineTheIniAndTheGameData) {
  struct Case {
    bool dataConstant;       // "@@SleepMargin" = 4 in the game data
    const char* ini;         // text of options.ini beside the game, or null
    std::vector<std::string> args;
    int32_t margin;
  };
  // The rows give the order of precedence. The built-in value 10 gives way to the ini's 7, that to
  // the command line's 3, and that to the game data's 4.
  const Case cases[] = {
      {false, nullptr, {}, 10},
      {false, nullptr, {"-sleepmargin", "3"}, 3},
      {false, "[Windows]\r\nSleepMargin=7\r\n", {}, 7},
      {false, "[Windows]\r\nSleepMargin=7\r\n", {"-sleepmargin", "3"}, 3},
      {true, "[Windows]\r\nSleepMargin=7\r\n", {"-sleepmargin", "3"}, 4},
  };
  for (const Case& c : cases) {
    // The game and its folder are shared by the cases, so the constant and the ini file of the
    // case before must go first, or they would decide this one's margin.
    game.options.constants.clear();
    if (c.dataConstant) game.options.constants.push_back({"@@SleepMargin", "4"});
    Write();
    std::filesystem::remove(dir / "options.ini");
    if (c.ini) std::ofstream(dir / "options.ini") << c.ini;
    int32_t seen = -1;
    // The callback holds a reference to this pass's own variable. That works because Run finishes
    // within the pass and the next pass sets a new callback before running.
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id == 100001 && e == "BeginStep") seen = g_SleepMargin;
    };
    std::vector<std::string> args = {"-testframes", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Run(args), 0);
    EXPECT_EQ(seen, c.margin) << (c.ini ? c.ini : "no ini") << " data " << c.dataConstant;
  }
}

TEST_F(GameJoinsTest, StartUpSwitchesOnThePoolsAndHeadlessKeepsAudioOnTheNullDevice) {
  bool pools = false, audioOn = false;
  uint32_t framesAtStart = 0, framesLater = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    pools = MemoryManager::PoolsOn();
    audioOn = !Audio_State().noAudio;
    if (g_Frame == 1) framesAtStart = MemoryManager::FrameCount();
    if (g_Frame == 4) framesLater = MemoryManager::FrameCount();
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  EXPECT_TRUE(pools);
  EXPECT_TRUE(audioOn);
  // Compares two readings instead of one absolute count, as the counter need not start at zero:
  // from the Begin Step of frame 1 to that of frame 4 it must advance by exactly 3.
  EXPECT_EQ(framesLater - framesAtStart, 3u);
}

}  // namespace

namespace {

TEST_F(GameJoinsTest, AResizedWindowAndAFullScreenRequestResetTheDevice) {
  int backW = 0, backH = 0;
  bool fullscreen = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 1) {
      // What the window procedure does on a resize by the user.
      g_PendingClientW = 500;
      g_PendingClientH = 300;
      // The new size is applied only after this countdown has run out. It is set to 10 in frame 1,
      // so the back buffer is not looked at until frame 12.
      g_DisplayChangeCountdown = 10;
    }
    if (g_Frame == 12) {
      backW = g_Display.backW;
      backH = g_Display.backH;
      GR_Window_SetFullscreen(true);
    }
    // The full-screen request was made in frame 12; reading two frames later gives the device time
    // to be reset.
    if (g_Frame == 14) fullscreen = g_Display.fullscreenNow;
  };
  ASSERT_EQ(Run({"-testframes", "14"}), 0);
  EXPECT_EQ(backW, 500);
  EXPECT_EQ(backH, 300);
  EXPECT_TRUE(fullscreen);
}

}  // namespace


namespace {

TEST_F(GameJoinsTest, EachPassStartsTheDrawingLayerAfresh) {
  int32_t seen = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    seen = g_CirclePrecision;
    // Leaves a changed value behind for the second run in the same process. That run reads before
    // it writes, so seen ends up as 24 only if start-up sets the precision again; otherwise it
    // would be 8.
    g_CirclePrecision = 8;
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(seen, 24);
}

}  // namespace

namespace {

TEST_F(GameJoinsTest, AudioResultsReachTheGameAsAsynchronousEventsWithAMap) {
  // The logger needs a handler for this event to receive it, and the handler must be in the data
  // before Write.
  game.objects[0].events.push_back({7, 72, game.CodeIndex("zbl_Object_obj_logger_7_72")});
  Write();
  std::string type;
  // mapAfter starts at -2 because -1 is the expected result; a start of -1 would pass even if
  // frame 3 were not reached.
  double group = -1, mapDuring = -1, mapAfter = -2;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    // The last argument names a data buffer that goes with the event; -1 means there is none.
    if (e == "BeginStep" && g_Frame == 1)
      Audio_Host().postAsyncEvent(72, {{"type", std::string("audiogroup_load")}, {"group_id", 3.0}}, -1);
    if (e == "BeginStep" && g_Frame == 3) mapAfter = ReadReal(self, "async_load");
    if (e != "Other" || g_CurrentEvent.subtype != 72) return;
    // The map's id is valid only while the event runs, so its entries are looked up here; by frame
    // 3 async_load is back at -1.
    mapDuring = ReadReal(self, "async_load");
    RValue key;
    RValue::InitString(&key, "type");
    RValue t = CallBuiltin(self, "ds_map_find_value", {RValue_Real(mapDuring), key});
    type = t.Kind() == VALUE_STRING && t.str ? t.str->text : "";
    RValue_Clear(&t);
    RValue::InitString(&key, "group_id");
    RValue g = CallBuiltin(self, "ds_map_find_value", {RValue_Real(mapDuring), key});
    group = g.Kind() == VALUE_REAL ? g.real : -1;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_GE(mapDuring, 0);
  EXPECT_EQ(type, "audiogroup_load");
  EXPECT_EQ(group, 3);
  EXPECT_EQ(mapAfter, -1);
}

// A built-in's numeric result of any kind (booleans and integers included); -12345 for none.
double Number(CInstance* self, const char* name, std::vector<double> args) {
  std::vector<RValue> values;
  for (double d : args) values.push_back(RValue_Real(d));
  RValue r = CallBuiltin(self, name, std::move(values));
  // Converts before the clear, and tells a missing result apart from a real 0, which buffer_exists
  // may well return.
  double d = r.Kind() == VALUE_UNDEFINED ? -12345 : RValue_ToReal(&r);
  RValue_Clear(&r);
  return d;
}

TEST_F(GameJoinsTest, RecordedAudioReachesTheGameInADataBufferThatLivesUntilTheEventHasRun) {
  game.objects[0].events.push_back({7, 73, game.CodeIndex("zbl_Object_obj_logger_7_73")});
  Write();
  int buffer = -1;
  double idInMap = -1, existsDuring = -1, firstByte = -1, existsAfter = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      buffer = Audio_Host().createBuffer(4);
      AudioDataBuffer* b = Audio_Host().getBuffer(buffer);
      // A failed ASSERT leaves only this callback, not the test; the run goes on and the checks
      // after it fail on their starting values.
      ASSERT_TRUE(b);
      b->data[0] = 7;
      // Handing the buffer over as last argument ties its life to the event: it can be read during
      // the event and is gone by frame 3.
      Audio_Host().postAsyncEvent(73, {{"buffer_id", double(buffer)}, {"channel_index", 0.0}, {"data_len", 4.0}},
                                  buffer);
    }
    if (e == "BeginStep" && g_Frame == 3) existsAfter = Number(self, "buffer_exists", {double(buffer)});
    if (e != "Other" || g_CurrentEvent.subtype != 73) return;
    RValue key;
    RValue::InitString(&key, "buffer_id");
    RValue id = CallBuiltin(self, "ds_map_find_value", {RValue_Real(ReadReal(self, "async_load")), key});
    idInMap = id.Kind() == VALUE_REAL ? id.real : -1;
    // Uses the id found in the map and not the captured one, so the buffer is reached the way game
    // code would reach it.
    existsDuring = Number(self, "buffer_exists", {idInMap});
    firstByte = Number(self, "buffer_peek", {idInMap, 0, 1});  // buffer_u8
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_GE(buffer, 0);
  EXPECT_EQ(idInMap, buffer);
  EXPECT_EQ(existsDuring, 1);
  EXPECT_EQ(firstByte, 7);
  EXPECT_EQ(existsAfter, 0) << "the buffer goes with the event";
}

}  // namespace

namespace {

TEST_F(GameJoinsTest, TheGameDatasShadersAreLoadedAtStartUp) {
  zbb::Shader s;
  s.name = "sha_invert";
  for (std::string& text : s.sources) text = "// text";
  game.shaders.push_back(s);
  Write();
  int32_t count = -1, found = -2;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    count = Shader_Count();
    found = Shader_Find("sha_invert");
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(count, 1);
  // The shader is the only one in the data, so it gets index 0. The start value -2 differs from
  // any index a search could give.
  EXPECT_EQ(found, 0);
}

// Setting a shader that failed to compile ends the game with a report headed with that shader, not an event.
TEST_F(GameJoinsTest, AShaderThatFailedToCompileIsReportedUnderItsOwnName) {
  zbb::Shader s;
  s.name = "sha_unknown";  // no native effect: its compile fails in the vertex stage
  for (std::string& text : s.sources) text = "// text";
  game.shaders.push_back(s);
  Write();
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id == 100001 && e == "BeginStep") CallBuiltin(self, "shader_set", {RValue_Real(0)});
  };
  std::string log = (dir / "output.txt").string();
  // The run happens in a child process, as it ends with exit code 1. What the callback stores
  // there would be lost to this process, so the report is read from the output file.
  EXPECT_EXIT(Run({"-testframes", "2", "-output", log}), ::testing::ExitedWithCode(1), "");
  std::ifstream file(log);
  std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(report.find("FATAL ERROR in Vertex Shader compilation\n\nShaderName: sha_unknown\n\n\n"
                        "shader compiler not available\n"),
            std::string::npos)
      << report;
  // The shader is set inside an instance's Begin Step, yet the report must not blame that object.
  EXPECT_EQ(report.find("for object"), std::string::npos) << report;
}

}  // namespace

namespace {

TEST_F(GameJoinsTest, WorldBuiltInsCreateInstancesAndInjectKeysInTheRunningGame) {
  double created = -1, held = -1, exists = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 1) {
      // Object 0 is the logger's own object, so the new instance logs its events too. Its id
      // differs from 100001, so this callback ignores it and no further instances are made.
      RValue id = CallBuiltin(self, "instance_create", {RValue_Real(5), RValue_Real(6), RValue_Real(0)});
      created = id.Kind() == VALUE_REAL ? id.real : -1;
      RValue none = CallBuiltin(self, "keyboard_key_press", {RValue_Real(65)});
      RValue_Clear(&none);
    }
    // The key injected in frame 1 counts as held from the next frame, and the new instance must
    // still be there by then.
    if (g_Frame == 2) {
      RValue k = CallBuiltin(self, "keyboard_check", {RValue_Real(65)});
      held = k.Kind() == VALUE_REAL ? k.real : -1;
      RValue x = CallBuiltin(self, "instance_exists", {RValue_Real(created)});
      exists = x.Kind() == VALUE_REAL ? x.real : -1;
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_GE(created, 100000);
  Lines fresh = Of("L" + std::to_string(int(created)));
  // Stops the test here if there are fewer than two lines, because the next check takes begin() +
  // 2. Only the first two are compared, since later frames add more.
  ASSERT_GE(fresh.size(), 2u);
  EXPECT_EQ(Lines(fresh.begin(), fresh.begin() + 2), (Lines{"PreCreate", "Create"}));
  EXPECT_EQ(held, 1);
  EXPECT_EQ(exists, 1);
}

}  // namespace

namespace {

TEST_F(GameJoinsTest, MathsStringAndDataStructureBuiltInsAnswerInTheRunningGame) {
  std::string upper;
  double biggest = 0, size = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    RValue text;
    RValue::InitString(&text, "zorbit");
    RValue u = CallBuiltin(self, "string_upper", {text});
    upper = u.Kind() == VALUE_STRING && u.str ? u.str->text : "";
    RValue_Clear(&u);
    biggest = CallBuiltin(self, "max", {RValue_Real(1), RValue_Real(5), RValue_Real(3)}).real;
    double list = CallBuiltin(self, "ds_list_create", {}).real;
    // The first argument is the list and the other two are values, so a single call brings the
    // size to 2.
    RValue none = CallBuiltin(self, "ds_list_add", {RValue_Real(list), RValue_Real(4), RValue_Real(2)});
    RValue_Clear(&none);
    size = CallBuiltin(self, "ds_list_size", {RValue_Real(list)}).real;
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(upper, "ZORBIT");
  EXPECT_EQ(biggest, 5);
  EXPECT_EQ(size, 2);
}

}  // namespace

namespace {

TEST_F(GameJoinsTest, JsonAndBufferBuiltInsAnswerInTheRunningGame) {
  std::string json;
  double bufferSize = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    double map = CallBuiltin(self, "ds_map_create", {}).real;
    RValue key;
    RValue::InitString(&key, "hp");
    RValue none = CallBuiltin(self, "ds_map_add", {RValue_Real(map), key, RValue_Real(25)});
    RValue_Clear(&none);
    RValue text = CallBuiltin(self, "json_encode", {RValue_Real(map)});
    json = text.Kind() == VALUE_STRING && text.str ? text.str->text : "";
    RValue_Clear(&text);
    double buffer = CallBuiltin(self, "buffer_create", {RValue_Real(16), RValue_Real(1), RValue_Real(1)}).real;
    bufferSize = CallBuiltin(self, "buffer_get_size", {RValue_Real(buffer)}).real;
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  // Numbers are written with six decimals, so 25 comes out as 25.000000.
  EXPECT_EQ(json, "{ \"hp\": 25.000000 }");
  EXPECT_EQ(bufferSize, 16);
}

}  // namespace

// Game code asks whether an instance handles an event: its object's own handler or a parent's counts.
TEST_F(GameJoinsTest, GameCodeSeesTheEventsAnInstanceHandlesThroughItsParents) {
  zbb::Object parent;
  parent.name = "obj_lit";
  parent.events = {{7, 24, game.CodeIndex("zbl_Object_obj_lit_7_24")}};
  game.objects.push_back(parent);
  zbb::Object child;
  child.name = "obj_lit_child";
  // Refers to obj_lit by index: it was pushed first, after the fixture's two objects, and the
  // child follows as 3. The child has no events of its own, so its handler can only be found
  // through the parent.
  child.parent = 2;
  game.objects.push_back(child);
  zbb::RoomInstance in;
  for (int32_t object : {2, 3}) {
    in.object = object;
    // Objects 2 and 3 give the ids 100006 and 100007, which the rows below use; the header's last
    // instance id is set to the higher one.
    in.id = 100004 + object;
    game.rooms[0].instances.push_back(in);
  }
  game.header.lastInstanceId = 100007;
  Write();
  struct Row {
    int32_t id, type, subtype;
    bool handles;
  };
  // Subtypes 25 and 23 lie on either side of the handled 24 and must not match. The logger handles
  // its Step event but not 7/24, which belongs to an object it does not descend from.
  const Row rows[] = {{100006, 7, 24, true},  {100007, 7, 24, true},  {100006, 7, 25, false},
                      {100007, 7, 23, false}, {100001, 3, 1, true},   {100001, 7, 24, false}};
  std::vector<bool> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    // The frame test matters here: two frames run, and without it seen would hold 14 answers
    // instead of 7.
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    for (const Row& r : rows) seen.push_back(Var_HandlesEvent(CInstance_FindByIdFast(r.id), r.type, r.subtype));
    // No instance at all must simply answer false; this is the extra false added at the end of the
    // expected list.
    seen.push_back(Var_HandlesEvent(nullptr, 3, 1));
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  std::vector<bool> expected;
  for (const Row& r : rows) expected.push_back(r.handles);
  expected.push_back(false);
  EXPECT_EQ(seen, expected);
}
