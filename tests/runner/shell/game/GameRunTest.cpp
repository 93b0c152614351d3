// The running game through the whole shell: start-up, the order of the step's stages, room transitions,
// alarms, keyboard events from recorded input and deterministic playback.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "runner/assets/Async_Events.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/room/Room_Main.h"
#include "runner/assets/Room_Table.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/Game/Game_Splash.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/DebugOverlay.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Runner.h"
#include "runner/shell/RunState.h"
#include "tests/runner/shell/game/GameFixture.h"
#include "tools/builder/FormWriter.h"

using namespace gametest;

namespace {



TEST_F(GameRunTest, StartUpAndOneStepRunTheStagesInOrder) {
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  // Start of the game, one step, then the end of the game when the frames ran out.
  Lines expect = {"PreCreate", "Create", "GameStart", "RoomStart", "BeginStep", "Keyboard:0", "KeyPress:0",
                  "KeyRelease:0", "Step", "EndStep", "Draw", "RoomEnd", "GameEnd"};
  EXPECT_EQ(Of("L100001"), expect);
  Lines keeper = {"PreCreate", "Create", "GameStart", "RoomStart", "BeginStep", "Keyboard:0", "KeyPress:0",
                  "KeyRelease:0", "Step", "EndStep", "Draw", "RoomEnd", "CleanUp", "GameEnd"};
  EXPECT_EQ(Of("P100002"), keeper);
  // Stages run object by object: both Begin Steps come before either Step.
  auto pos = [&](const std::string& e) { return std::find(g_Log.begin(), g_Log.end(), e) - g_Log.begin(); };
  EXPECT_LT(pos("P100002 BeginStep"), pos("L100001 Step"));
}

TEST_F(GameRunTest, AlarmsFireWhenTheyReachZeroBeforeTheStep) {
  g_React = [](const std::string& e, CInstance* self) {
    if (e == "Create" && self->objectIndex == 0) self->SetAlarm(0, 2);
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  Lines steps;
  for (const auto& e : Of("L100001"))
    if (e == "BeginStep" || e == "Alarm:0" || e == "Step") steps.push_back(e);
  Lines expect = {"BeginStep", "Step", "BeginStep", "Alarm:0", "Step", "BeginStep", "Step"};
  EXPECT_EQ(steps, expect);
}

TEST_F(GameRunTest, RoomChangeStopsTheStepAndMovesPersistentInstances) {
  g_React = [](const std::string& e, CInstance* self) {
    if (e == "BeginStep" && self->objectIndex == 0 && g_Frame == 2 && g_CurrentRoomIndex == 0) g_NewRoom = 1;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  Lines logger = {"PreCreate", "Create", "GameStart", "RoomStart", "BeginStep", "Keyboard:0", "KeyPress:0",
                  "KeyRelease:0", "Step", "EndStep", "Draw", "BeginStep", "RoomEnd"};
  EXPECT_EQ(Of("L100001"), logger);
  // Once the change is pending the keeper's Begin Step of the same stage is not performed; it travels
  // to rm_b keeping its id, with Room Start but no Create there.
  Lines keeper = Of("P100002");
  ASSERT_GE(keeper.size(), 15u);
  EXPECT_EQ(Lines(keeper.begin() + 11, keeper.begin() + 15), (Lines{"RoomEnd", "RoomStart", "BeginStep", "Keyboard:0"}));
  EXPECT_EQ(std::count(keeper.begin(), keeper.end(), "Create"), 1);
  // rm_b: its instance is created, then the room's creation code, then Room Start for all.
  Lines fresh = Of("L100003");
  ASSERT_GE(fresh.size(), 3u);
  EXPECT_EQ(Lines(fresh.begin(), fresh.begin() + 3), (Lines{"PreCreate", "Create", "RoomStart"}));
  auto it = std::find(g_Log.begin(), g_Log.end(), "RoomCode 1");
  ASSERT_NE(it, g_Log.end());
  EXPECT_EQ(*(it - 1), "L100003 Create");
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), std::string("L100003 GameStart")), 0);
}

TEST_F(GameRunTest, ASwitchToNoRoomEndsTheRun) {
  g_React = [](const std::string& e, CInstance* self) {
    if (e == "Step" && self->objectIndex == 0) g_NewRoom = 7;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 1);
  EXPECT_EQ(g_ErrorReport.lastError, "Unexisting room number: 7");
  Lines log = Of("L100001");
  EXPECT_EQ(std::count(log.begin(), log.end(), "BeginStep"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "GameEnd"), 1);
}

TEST_F(GameRunTest, EndAndRestartCodes) {
  struct Case {
    int32_t code;
    int exit;
    int starts;  // Game Start events of the logger of rm_a
    int steps;   // Begin Step events of that logger
  };
  for (Case c : {Case{kRoomChangeEndGame, 0, 1, 2}, Case{kRoomChangeRestart, 0, 2, 4}, Case{kRoomChangeAbort, 0, 1, 2}}) {
    g_React = [c](const std::string& e, CInstance* self) {
      if (e == "Step" && self->objectIndex == 0 && g_Frame == 2) g_NewRoom = c.code;
    };
    ASSERT_EQ(Run({"-testframes", "4"}), c.exit) << c.code;
    Lines log = Of("L100001");
    EXPECT_EQ(std::count(log.begin(), log.end(), "GameStart"), c.starts) << c.code;
    EXPECT_EQ(std::count(log.begin(), log.end(), "BeginStep"), c.steps) << c.code;
    // The stopped step ran no End Step; the game ended once per start.
    EXPECT_EQ(std::count(log.begin(), log.end(), "GameEnd"), c.starts) << c.code;
    EXPECT_EQ(std::count(log.begin(), log.end(), "EndStep"), c.steps - 1) << c.code;
  }
}

std::vector<std::pair<ConsoleKind, std::string>> g_Lines;

TEST_F(GameRunTest, StartUpFailuresExitWithTheirMessage) {
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) { g_Lines.emplace_back(k, t); };
  auto file = [&](const char* name, const char* text) {
    std::string path = (dir / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(f) << path;
    if (!f) return path;
    std::fputs(text, f);
    std::fclose(f);
    return path;
  };
  std::string garbage = file("garbage.win", "FORM but not a game"), word = file("word.win", "FORX"),
              empty = file("empty.win", "");
  struct Case {
    std::string file, message;
    std::string refusal = "";  // the loader's line, printed once
  };
  // A FIFO would block the first read for ever: only regular files are game data.
  std::string fifo = (dir / "fifo.win").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const Case& c : {Case{(dir / "absent.win").string(), "No game data: cannot open the game file"},
                        Case{fifo, "No game data: cannot open the game file '" + fifo + "' (it must be"},
                        Case{garbage, "Failed to load the game\n", garbage + ": the FORM length 1953849888 does not "
                                                                             "match the file size 19\n"},
                        Case{word, "Failed to load the game\n", word + ": not a FORM game-data file\n"},
                        Case{empty, "Failed to load the game\n", empty + ": no game data\n"}}) {
    g_Lines.clear();
    g_OverlayFps = OverlayFpsStats{};  // as in a new process: no frame shown yet
    gameFile = c.file;
    EXPECT_EQ(Run({"-testframes", "1"}), 1) << c.file;
    EXPECT_TRUE(g_Log.empty());
    bool found = false, rates = false;
    int refusals = 0;
    for (const auto& [kind, text] : g_Lines) {
      found = found || (kind == ConsoleKind::Error && text.find(c.message) == 0);
      refusals += kind == ConsoleKind::Error && text == c.refusal;
      rates = rates || text.find("minFPS") != std::string::npos;
    }
    EXPECT_TRUE(found) << c.message;
    if (!c.refusal.empty()) {
      EXPECT_EQ(refusals, 1) << c.refusal;
    }
    EXPECT_FALSE(rates) << "frame rates reported for a run without a frame";
  }
  g_ConsoleTap = nullptr;
}

// A code entry the link record lacks fails the load: the program returns through the loader with
// the loader's own message on the error console, headless too, and runs no frame.
TEST_F(GameRunTest, ALinkErrorEndsTheStartWithTheLoadersMessage) {
  game.rooms[0].instances[0].code = 999999;
  Write();
  g_Lines.clear();
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) { g_Lines.emplace_back(k, t); };
  EXPECT_EQ(Run({"-testframes", "1"}), 1);
  g_ConsoleTap = nullptr;
  EXPECT_TRUE(g_Log.empty());
  std::string errors;
  for (const auto& [kind, text] : g_Lines)
    if (kind == ConsoleKind::Error) errors += text;
  EXPECT_NE(errors.find(gameFile + ": Error on load Unable to find code entry 999999\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Failed to load the game\n"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Shader"), std::string::npos) << errors;
}

// A step of the game's preparation that fails shows its text in the program's message box (on the console when
// headless) once, and the start ends there.
TEST_F(GameRunTest, AFailedPreparationStepIsShownInTheMessageBoxAndEndsTheStart) {
  game.scripts.push_back({"scr_one", game.CodeIndex("zbl_Script_scr_one")});
  Write();
  fixture::LinkedCode::Remove();  // no code for the script: it cannot be prepared
  static std::vector<std::string> reported;
  reported.clear();
  g_CoreServices.runtimeErrorHook = [](const char* text) { reported.push_back(text); };
  g_Lines.clear();
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) { g_Lines.emplace_back(k, t); };
  EXPECT_NE(Run({"-testframes", "1"}), 0);
  g_ConsoleTap = nullptr;
  g_CoreServices.runtimeErrorHook = nullptr;
  EXPECT_TRUE(g_Log.empty()) << "no event ran";
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported[0].rfind("COMPILATION ERROR in Script: scr_one\n", 0), 0u) << reported[0];
  int shown = 0, logged = 0;
  for (const auto& [kind, text] : g_Lines) {
    if (text.find("Failed to compile the scripts.") == std::string::npos) continue;
    ++(kind == ConsoleKind::Release ? shown : logged);
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(logged, 0);
}

// A windowed run that cannot open its window stops at "Create Window" with its error line: a failing
// preparation step is never reached there, so its box never meets a run without a window. The run is made in
// a child process: a windowed pass changes process-wide SDL settings that a later headless run relies on.
TEST_F(GameRunTest, AWindowedRunWithoutADisplayStopsBeforeThePreparation) {
  game.scripts.push_back({"scr_one", game.CodeIndex("zbl_Script_scr_one")});
  Write();
  fixture::LinkedCode::Remove();  // the script's preparation would fail
  enum Outcome { kAsExpected, kWrongExitCode, kNoWindowLine, kPrepared, kEventsRan };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No video driver can start and no system box can open.
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    g_Lines.clear();
    g_ConsoleTap = [](ConsoleKind k, const std::string& t) { g_Lines.emplace_back(k, t); };
    int code = RunWholeProgram({"MorvelEditor", "-noaudio", "-testnowait", "-game", gameFile, "-testframes", "1"});
    bool windowLine = false, prepared = false;
    for (const auto& [kind, text] : g_Lines) {
      windowLine |= kind == ConsoleKind::Error && text.find("Cannot open the game's window") != std::string::npos;
      prepared |= text.find("Failed to compile the scripts.") != std::string::npos;
    }
    ::_exit(code != 1      ? kWrongExitCode
            : !windowLine  ? kNoWindowLine
            : prepared     ? kPrepared
            : !g_Log.empty() ? kEventsRan
                           : kAsExpected);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  const char* what[] = {"", "the exit code is not 1", "no line says the window could not open",
                        "the preparation ran", "events ran"};
  int outcome = WEXITSTATUS(status);
  EXPECT_EQ(outcome, kAsExpected) << (outcome < 5 ? what[outcome] : "the child failed");
}

// SIGTERM ends a headless run as a closed window does: the frame loop stops and the program exits 0.
TEST_F(GameRunTest, HeadlessRunEndsOnSigterm) {
  std::string started = (dir / "started").string();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    g_React = [started](const std::string& e, CInstance*) {
      if (e == "Step" && !std::filesystem::exists(started)) std::fclose(std::fopen(started.c_str(), "w"));
    };
    ::_exit(Run({"-testframes", "100000000"}));
  }
  auto waitFor = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) ::usleep(50 * 1000);
    return done();
  };
  int status = 0;
  bool running = waitFor([&] { return std::filesystem::exists(started); });
  EXPECT_TRUE(running) << "the game never stepped";
  ::kill(child, SIGTERM);
  bool ended = false;
  waitFor([&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_TRUE(ended) << "SIGTERM did not end the run";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(GameRunTest, StartUpProgressLinesInOrder) {
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) { g_Lines.emplace_back(k, t); };
  g_Lines.clear();
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  g_ConsoleTap = nullptr;
  const Lines order = {"Create Error Form\n", "Get Resolution\n", "Create Window\n", "Init Graphics\n",
                       "IO Init\n", "Process Messages\n", "Splash!\n", "Start Frame\n",
                       "Part Create Textures\n", "Debug Init Remote Interface\n", "VM Init\n",
                       "Create Score Form\n", "Create Load Form\n", "Do The Work\n", "PrepareGame()\n",
                       "Run_Start\n", "**********************************.\n", "Entering main loop.\n",
                       "**********************************.\n"};
  Lines seen;
  for (const auto& [kind, text] : g_Lines)
    if (kind == ConsoleKind::Debug && std::find(order.begin(), order.end(), text) != order.end()) seen.push_back(text);
  EXPECT_EQ(seen, order);
  // Starting the first room ends with the memory total on the release console.
  int totals = 0;
  for (const auto& [kind, text] : g_Lines)
    totals += kind == ConsoleKind::Release && text.rfind("Total memory used = ", 0) == 0 && text.back() == '\n';
  EXPECT_EQ(totals, 1);
}

// Keys injected while recording come back from the recording: the same events in the same steps, twice.
TEST_F(GameRunTest, RecordedInputDrivesKeyboardEventsAndPlaysBackTheSame) {
  std::string rec = (dir / "input.rec").string();
  g_React = [](const std::string& e, CInstance* self) {
    if (e != "EndStep" || self->objectIndex != 0) return;
    if (g_Frame == 1) IO_OnKeyDown(65, false);
    if (g_Frame == 3) IO_OnKeyUp(65);
    if (g_Frame == 5) {  // pressed and released between two steps
      IO_OnKeyDown(65, false);
      IO_OnKeyUp(65);
    }
    self->x = float(Random_UInt(1000));
  };
  ASSERT_EQ(Run({"-testframes", "7", "-testseed", "5", "-record", rec}), 0);
  Lines recorded = g_Log;
  Lines keys;
  int step = 0;
  for (const auto& e : Of("L100001")) {
    if (e == "BeginStep") ++step;
    if (e.find(":65") != std::string::npos) keys.push_back(std::to_string(step) + " " + e);
  }
  Lines expect = {"2 Keyboard:65", "2 KeyPress:65", "3 Keyboard:65", "4 KeyRelease:65",
                  "6 Keyboard:65", "6 KeyPress:65", "6 KeyRelease:65"};
  EXPECT_EQ(keys, expect);
  // Played back without any key injected.
  g_React = [](const std::string& e, CInstance* self) {
    if (e == "EndStep" && self->objectIndex == 0) self->x = float(Random_UInt(1000));
  };
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(Run({"-testframes", "7", "-testseed", "5", "-playback", rec}), 0);
    EXPECT_EQ(g_Log, recorded) << pass;
  }
}

TEST_F(GameRunTest, RoomGotoInTheFirstRoomsCreateSwitchesAtOnce) {
  g_React = [](const std::string& e, CInstance* self) {
    if (e == "Create" && self->objectIndex == 0 && g_CurrentRoomIndex == 0) g_NewRoom = 1;
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  // rm_a gets no Game Start and no Room Start, but its Room End; rm_b gets Room Start, no Game Start.
  EXPECT_EQ(Of("L100001"), (Lines{"PreCreate", "Create", "RoomEnd"}));
  Lines fresh = Of("L100003");
  ASSERT_GE(fresh.size(), 4u);
  EXPECT_EQ(Lines(fresh.begin(), fresh.begin() + 4), (Lines{"PreCreate", "Create", "RoomStart", "BeginStep"}));
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), std::string("P100002 GameStart")), 0);
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), std::string("L100003 GameStart")), 0);
}

TEST_F(GameRunTest, APersistentRoomKeepsItsInstancesWhenEnteredAgain) {
  game.rooms[0].persistent = true;
  Write();
  float seenX = -1;
  bool goBack = true;
  g_React = [&seenX, &goBack](const std::string& e, CInstance* self) {
    if (self->objectIndex != 0) return;
    if (e == "Create") self->x = 7;
    if (e == "BeginStep" && g_Frame == 1 && g_CurrentRoomIndex == 0) self->x = 42;
    if (e == "BeginStep" && g_Frame == 2 && g_CurrentRoomIndex == 0) g_NewRoom = 1;
    if (e == "BeginStep" && g_Frame == 3 && g_CurrentRoomIndex == 1 && goBack) g_NewRoom = 0;
    if (e == "RoomStart" && self->id == 100001) seenX = self->x;
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  Lines log = Of("L100001");
  EXPECT_EQ(std::count(log.begin(), log.end(), "Create"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "RoomStart"), 2);
  EXPECT_EQ(seenX, 42.0f);
  // rm_b is not persistent: entered once, its instance made once; the room code ran once.
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), std::string("RoomCode 1")), 1);
  // Ending the game in rm_b frees the kept state of rm_a too: its instance gets no Game End there.
  goBack = false;
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  log = Of("L100001");
  EXPECT_EQ(std::count(log.begin(), log.end(), "GameEnd"), 0);
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), std::string("L100003 GameEnd")), 1);
}

// A carried persistent instance meets an instance of the same id placed by the next room: the placed
// one takes the carried state and runs no Pre-Create or Create; no second instance is made.
TEST_F(GameRunTest, ACarriedInstanceMergesIntoAPlacedOneOfTheSameId) {
  zbb::RoomInstance in;
  in.object = 1;
  in.id = 100002;
  in.x = 5;
  game.rooms[1].instances.push_back(in);
  Write();
  float seenX = -1;
  int sameId = 0;
  g_React = [&seenX, &sameId](const std::string& e, CInstance* self) {
    if (e == "Create" && self->id == 100002 && g_CurrentRoomIndex == 0) self->x = 42;
    if (e == "BeginStep" && self->objectIndex == 0 && g_Frame == 2 && g_CurrentRoomIndex == 0) g_NewRoom = 1;
    if (e == "RoomStart" && self->id == 100002 && g_CurrentRoomIndex == 1) {
      seenX = self->x;
      for (CInstance* i = g_CurrentRoom->activeHead; i; i = i->nextActive) sameId += i->id == 100002;
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  Lines keeper = Of("P100002");
  EXPECT_EQ(std::count(keeper.begin(), keeper.end(), "PreCreate"), 1);
  EXPECT_EQ(std::count(keeper.begin(), keeper.end(), "Create"), 1);
  EXPECT_EQ(std::count(keeper.begin(), keeper.end(), "RoomStart"), 2);
  EXPECT_EQ(seenX, 42.0f);
  EXPECT_EQ(sameId, 1);
}

// Leaving a room that is not persistent frees its state: entered again, it is built anew with new
// Create events and its creation code runs again.
TEST_F(GameRunTest, ARoomThatIsNotPersistentIsRebuiltWhenEnteredAgain) {
  g_React = [](const std::string& e, CInstance* self) {
    if (e != "BeginStep" || self->objectIndex != 0) return;
    if (g_Frame == 1 && g_CurrentRoomIndex == 0) g_NewRoom = 1;
    if (g_Frame == 2 && g_CurrentRoomIndex == 1) g_NewRoom = 0;
    if (g_Frame == 3 && g_CurrentRoomIndex == 0) g_NewRoom = 1;
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  Lines a = Of("L100001"), b = Of("L100003");
  EXPECT_EQ(std::count(a.begin(), a.end(), "Create"), 2);
  EXPECT_EQ(std::count(b.begin(), b.end(), "Create"), 2);
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), std::string("RoomCode 1")), 2);
  EXPECT_EQ(Game_RoomState(0), nullptr);
}

// A room change requested in a Room End event is dropped: a switch goes where it was going, and at
// the end of the game no Game End is performed while the request is pending.
TEST_F(GameRunTest, ARoomGotoInRoomEndIsDropped) {
  g_React = [](const std::string& e, CInstance* self) {
    if (e == "BeginStep" && self->objectIndex == 0 && g_Frame == 1 && g_CurrentRoomIndex == 0) g_NewRoom = 1;
    if (e == "RoomEnd" && self->objectIndex == 0) g_NewRoom = 0;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(Of("L100001"), (Lines{"PreCreate", "Create", "GameStart", "RoomStart", "BeginStep", "RoomEnd"}));
  Lines b = Of("L100003");
  EXPECT_EQ(std::count(b.begin(), b.end(), "Create"), 1);
  EXPECT_EQ(std::count(b.begin(), b.end(), "RoomEnd"), 1);
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), std::string("L100003 GameEnd")), 0);
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), std::string("P100002 GameEnd")), 0);
}

// A restart puts texture interpolation back to the game's option (off here).
TEST_F(GameRunTest, RestartResetsTextureInterpolation) {
  std::vector<bool> seen;
  g_React = [&seen](const std::string& e, CInstance* self) {
    if (self->objectIndex != 0) return;
    if (e == "Create") seen.push_back(GR_Texture_GetInterpolation());
    if (e == "Step" && g_Frame == 1) {
      GR_Texture_SetInterpolation(true);
      g_NewRoom = kRoomChangeRestart;
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

// A request finished during a step reaches the instances as an asynchronous event after the Step
// and before the End Step of that step.
TEST_F(GameRunTest, FinishedRequestsBecomeAsynchronousEventsInTheStep) {
  g_React = [](const std::string& e, CInstance* self) {
    if (e != "Step" || self->objectIndex != 0 || g_Frame != 1) return;
    auto* r = new HTTP_REQ_CONTEXT();
    r->status = 7;
    r->process = [](HTTP_REQ_CONTEXT*, void*, int32_t* map) {
      *map = -1;
      return 62;
    };
    Async_LinkRequest(r, true);
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  Lines log = Of("L100001");
  auto at = std::find(log.begin(), log.end(), "Async");
  ASSERT_NE(at, log.end());
  EXPECT_EQ(*(at - 1), "Step");
  EXPECT_EQ(*(at + 1), "EndStep");
  EXPECT_EQ(std::count(log.begin(), log.end(), "Async"), 1);
  EXPECT_EQ(Async_RequestCount(), 0);
}

TEST_F(GameRunTest, GlobalMouseEventsFollowTheButtonsAndTheWheel) {
  g_React = [](const std::string& e, CInstance* self) {
    if (e != "EndStep" || self->objectIndex != 0) return;
    if (g_Frame == 1) IO_OnMouseDown(1, 5, 5);
    if (g_Frame == 2) IO_OnMouseUp(1, 5, 5);
    if (g_Frame == 3) IO_OnWheelUp();
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  Lines mouse;
  int step = 0;
  for (const auto& e : Of("L100001")) {
    if (e == "BeginStep") ++step;
    if (e.rfind("Mouse", 0) == 0) mouse.push_back(std::to_string(step) + " " + e);
  }
  Lines expect = {"2 Mouse:50", "2 Mouse:12", "2 Mouse:53", "3 Mouse:13", "3 Mouse:56", "4 Mouse:60"};
  EXPECT_EQ(mouse, expect);
}

// The last presented frame is written as a PNG of the window's size.
TEST_F(GameRunTest, TestShotWritesTheLastFrame) {
  game.header.width = 320;
  game.header.height = 200;
  Write();
  std::string shot = (dir / "shot.png").string();
  ASSERT_EQ(Run({"-testframes", "2", "-testshot", shot}), 0);
  FILE* f = std::fopen(shot.c_str(), "rb");
  ASSERT_TRUE(f) << "no shot written";
  unsigned char head[24] = {};
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  ASSERT_EQ(n, sizeof head);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
  auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be32(16), 320);
  EXPECT_EQ(be32(20), 200);
}

// Under -testseed, randomize takes the seed from the switch: a scene picked at random repeats run by run.
TEST_F(GameRunTest, RandomizeUnderATestSeedRepeatsTheFrame) {
  static double seed = -1, colour = -1;
  g_React = [](const std::string& e, CInstance* self) {
    if (self->objectIndex != 0) return;
    if (e == "Create") {
      seed = CallBuiltinReal(self, "randomize", {});
      colour = CallBuiltinReal(self, "choose", {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF,
                                                0xFFFFFF, 0x808080, 0x800000, 0x008000, 0x000080, 0x808000});
    }
    if (e == "Draw") CallBuiltinReal(self, "draw_clear", {colour});
  };
  auto shotOf = [&](const std::string& testSeed) {
    std::string shot = (dir / ("shot" + testSeed + ".png")).string();
    EXPECT_EQ(Run({"-testframes", "2", "-testseed", testSeed, "-testshot", shot}), 0);
    std::ifstream in(shot, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string first = shotOf("7");
  EXPECT_EQ(seed, 7);
  double firstColour = colour;
  std::string again = shotOf("7");
  EXPECT_EQ(colour, firstColour);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == again) << "two runs of seed 7 drew different frames";
  shotOf("12");
  EXPECT_EQ(seed, 12);
}

// An instance made in a Step event gets no Step in that step, but End Step; a deactivated instance
// drops out of the later stages of the same step.
TEST_F(GameRunTest, InstancesMadeOrDeactivatedDuringAStage) {
  int32_t made = -1;
  g_React = [&made](const std::string& e, CInstance* self) {
    if (e != "Step" || self->objectIndex != 0 || g_Frame != 1 || made >= 0) return;
    CInstance* inst = CRoom_AddInstance(g_CurrentRoom, 0, 0, 0);
    made = inst->id;
    EventPerformOnInstance(inst, inst, 0, 0);
    CInstance* keeper = CInstance_FindByIdFast(100002);
    keeper->SetDeactivated(true);
    g_PendingActivationList.Add(keeper);
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  ASSERT_GT(made, 0);
  Lines fresh = Of("L" + std::to_string(made));
  ASSERT_GE(fresh.size(), 3u);
  EXPECT_EQ(Lines(fresh.begin(), fresh.begin() + 3), (Lines{"Create", "EndStep", "Draw"}));
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), "Step"), 1);  // in the second step only
  Lines keeper = Of("P100002");
  EXPECT_EQ(std::count(keeper.begin(), keeper.end(), "Step"), 0);
  EXPECT_EQ(std::count(keeper.begin(), keeper.end(), "EndStep"), 0);
  EXPECT_EQ(std::count(keeper.begin(), keeper.end(), "BeginStep"), 1);
}

// image_index advances by image_speed and wraps at the frame count with Animation End; without a
// sprite every step wraps.
TEST_F(GameRunTest, AnimationAdvancesAndWrapsWithAnimationEnd) {
  zbb::Sprite spr;
  spr.name = "spr_four";
  spr.w = spr.h = 2;
  zbb::Image frame;
  frame.w = frame.h = 2;
  frame.px.assign(4, 0xFFFFFFFF);
  spr.frames = {frame, frame, frame, frame};
  game.sprites.push_back(spr);
  zbb::Object anim;
  anim.name = "obj_anim";
  anim.sprite = 0;
  anim.events = {{3, 1, game.CodeIndex("zbl_Object_obj_anim_3_1")}, {7, 7, game.CodeIndex("zbl_Object_obj_anim_7_7")}};
  game.objects.push_back(anim);
  zbb::RoomInstance in;
  in.object = 2;
  in.id = 100004;
  game.rooms[0].instances.push_back(in);
  in.id = 100005;  // runs backwards
  game.rooms[0].instances.push_back(in);
  game.objects[0].events.push_back({7, 7, game.CodeIndex("zbl_Object_obj_logger_7_7")});
  Write();
  std::vector<float> seen, back;
  g_React = [&seen, &back](const std::string& e, CInstance* self) {
    if (e == "Create" && self->id == 100001) CInstance_FindByIdFast(100005)->imageSpeed = -1;
    if (self->id == 100004 && e == "BeginStep") seen.push_back(self->imageIndex);
    if (self->id == 100005 && e == "BeginStep") back.push_back(self->imageIndex);
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  EXPECT_EQ(seen, (std::vector<float>{1, 2, 3, 0, 1}));
  EXPECT_EQ(back, (std::vector<float>{3, 2, 1, 0, 3}));
  Lines anims = Of("P100004");
  EXPECT_EQ(std::count(anims.begin(), anims.end(), "AnimationEnd"), 1);
  anims = Of("P100005");
  EXPECT_EQ(std::count(anims.begin(), anims.end(), "AnimationEnd"), 2);
  Lines logger = Of("L100001");
  EXPECT_EQ(std::count(logger.begin(), logger.end(), "AnimationEnd"), 5);
}

// Mouse events at an instance need the mouse over its mask; enter and leave follow it.
TEST_F(GameRunTest, MouseEventsAtAnInstanceFollowThePointer) {
  zbb::Object box = BoxObject(game);
  for (int sub : {0, 3, 4, 7, 10, 11, 50, 53})
    box.events.push_back({6, sub, game.CodeIndex("zbl_Object_obj_box_6_" + std::to_string(sub))});
  box.events.push_back({3, 1, game.CodeIndex("zbl_Object_obj_box_3_1")});
  box.events.push_back({3, 2, game.CodeIndex("zbl_Object_obj_box_3_2")});
  game.objects.push_back(box);
  zbb::RoomInstance in;
  in.object = 2;
  in.id = 100004;
  in.x = 100;
  in.y = 100;
  game.rooms[0].instances.push_back(in);
  // A room of the window's size: without views the window is stretched over the room.
  game.rooms[0].w = game.header.width;
  game.rooms[0].h = game.header.height;
  Write();
  int step = 0;
  g_React = [&step](const std::string& e, CInstance* self) {
    if (self->id != 100004) return;
    if (e == "BeginStep") ++step;
    if (e != "EndStep") return;
    if (step == 1) IO_OnMouseMove(102, 102);
    if (step == 2) IO_OnMouseDown(1, 102, 102);
    if (step == 3) IO_OnMouseUp(1, 102, 102);
    if (step == 4) IO_OnMouseMove(50, 50);
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  Lines mouse;
  int n = 0;
  for (const auto& e : Of("P100004")) {
    if (e == "BeginStep") ++n;
    if (e.rfind("Mouse", 0) == 0) mouse.push_back(std::to_string(n) + " " + e);
  }
  Lines expect = {"1 Mouse:11", "2 Mouse:3", "2 Mouse:10", "3 Mouse:0", "3 Mouse:50", "3 Mouse:4", "3 Mouse:53",
                  "4 Mouse:3", "4 Mouse:7", "5 Mouse:11"};
  EXPECT_EQ(mouse, expect);
}

}  // namespace

namespace {

// The splash keeps its aspect: bars on the sides of a wider window, above and below in a taller one.
TEST(Splash, FitsTheImageIntoTheWindowByAspect) {
  struct Case {
    int W, H, w, h;
    float x, y, dw, dh;
  };
  for (const Case& c : {Case{1600, 600, 800, 600, 400, 0, 800, 600}, Case{800, 1200, 800, 600, 0, 300, 800, 600},
                        Case{640, 480, 320, 240, 0, 0, 640, 480}, Case{640, 480, 0, 0, 0, 0, 640, 480}}) {
    SplashRect r = Splash_Fit(c.W, c.H, c.w, c.h);
    EXPECT_FLOAT_EQ(r.x, c.x) << c.W << "x" << c.H;
    EXPECT_FLOAT_EQ(r.y, c.y) << c.W << "x" << c.H;
    EXPECT_FLOAT_EQ(r.w, c.dw) << c.W << "x" << c.H;
    EXPECT_FLOAT_EQ(r.h, c.dh) << c.W << "x" << c.H;
  }
  EXPECT_TRUE(Splash_Exists(0x10000));
}

}  // namespace

