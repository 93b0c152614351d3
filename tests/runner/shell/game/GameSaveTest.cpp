// Save games through the assembled program: the file and buffer forms, the queued restore at the next step,
// the load warnings, what a restore brings back, and damaged saves that must leave the game untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Room_Layers.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/networking/Debug_Link.h"
#include "runner/room/Room_Main.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Save.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/shell/RunState.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/shell/game/GameFixture.h"
#include "tests/runner/shell/game/OlderSave.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

using namespace gametest;

namespace {

using CaptureConsole = consoletest::ConsoleCapture;

// Points the error console at a capture for the life of the scope.
struct ErrorCapture {
  CaptureConsole console;
  tagIConsole* old = g_ErrorConsole;
  ErrorCapture() { g_ErrorConsole = &console; }
  ~ErrorCapture() { g_ErrorConsole = old; }
};

RValue FileName(const std::string& s) {
  RValue v;
  RValue::InitString(&v, s.c_str());
  return v;
}

void Instances(std::ostringstream& s, CInstance* head) {
  for (CInstance* i = head; i; i = i->nextActive)
    s << " [" << i << " " << i->id << " o" << i->objectIndex << " " << i->x << "," << i->y << " d" << i->depth
      << " a" << i->GetAlarm(0) << "]";
}

// Everything a restore replaces, instance and room addresses included, so a replacement by equal values shows.
std::string GameState() {
  std::ostringstream s;
  const RunnerState& r = g_RunnerState;
  s << "room " << g_CurrentRoomIndex << " @" << g_CurrentRoom << " change " << g_NewRoom << " score " << r.score
    << " lives " << r.lives << " health " << r.health << " show " << r.showScore << r.showLives << r.showHealth
    << " captions " << (r.captionScore ? r.captionScore->text : "-") << "|"
    << (r.captionLives ? r.captionLives->text : "-") << "|" << (r.captionHealth ? r.captionHealth->text : "-")
    << " cursor " << r.cursorSprite << " step " << g_StepCounter << " ids " << g_IdCounters.lastInstance << "/"
    << g_IdCounters.lastTile << " map " << InstanceIdMap_Count() << " cameras " << g_CameraManager.Count() << "\n";
  for (int32_t k = 0; k < g_GlobalVariableCount && g_GlobalObject; ++k)
    s << " g" << k << "=" << RValue_KindName(g_GlobalObject->GetSlot(k));
  for (int32_t i = 0; i < g_RoomList.length; ++i) {
    CRoom* room = g_RoomList.storage[i];
    s << "\nslot " << i << " @" << room;
    if (!room) continue;
    s << " " << room->caption << " " << room->width << "x" << room->height << " view " << room->views[0]->viewX;
    Instances(s, room->activeHead);
    s << " |";
    Instances(s, room->deactivatedHead);
  }
  return s.str();
}

class GameSaveTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    data = std::make_unique<TempDir>();
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data->path);
  }
  void TearDown() override {
    xdg.reset();
    data.reset();
    GameRunTest::TearDown();
  }
  std::unique_ptr<TempDir> data;
  std::unique_ptr<ScopedEnv> xdg;
};

// Where a save's globals record starts: after the header's eight words, the score caption, two words, the
// lives caption, a double, a word, the health caption and three words.
size_t GlobalsRecordAt() {
  const RunnerState& r = g_RunnerState;
  return 32 + std::strlen(r.captionScore->text) + 1 + 8 + std::strlen(r.captionLives->text) + 1 + 8 + 4 +
         std::strlen(r.captionHealth->text) + 1 + 12;
}

TEST_F(GameSaveTest, FileAndBufferHoldTheSameSaveOpeningWith851) {
  std::vector<uint8_t> file, buffer;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 2) return;
    CallBuiltin(self, "game_save", {FileName("slot.sav")});
    ASSERT_TRUE(LoadSave_ReadSaveFile("slot.sav", file));
    double b = CallReal(self, "buffer_create", {RValue_Real(16), RValue_Real(1), RValue_Real(1)});
    CallBuiltin(self, "game_save_buffer", {RValue_Real(b)});
    uint8_t* bytes = nullptr;
    size_t size = 0, used = 0;
    ASSERT_TRUE(Buffer_GetBlock(int32_t(b), &bytes, &size, &used));
    buffer.assign(bytes, bytes + used);
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_GE(file.size(), 4u);
  int32_t first = 0;
  std::memcpy(&first, file.data(), 4);
  EXPECT_EQ(first, 851);
  EXPECT_EQ(file, buffer);
}

TEST_F(GameSaveTest, ASaveAndLoadInOneStepRestoreAtTheNextStepWithThePendingRoomChange) {
  bool done = false;
  std::vector<float> xAtRoomEnd;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "RoomEnd") xAtRoomEnd.push_back(self->x);
    if (e != "BeginStep" || done) return;
    done = true;
    self->x = 10;
    CallBuiltin(self, "room_goto", {RValue_Real(1)});
    CallBuiltin(self, "game_save", {FileName("step.sav")});
    self->x = 20;
    CallBuiltin(self, "game_load", {FileName("step.sav")});
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  // Left with x 20 at the frame's end; restored in rm_a with x 10 and the change to rm_b still pending,
  // which the next frame's end carries out: a second Room End, from the saved state.
  EXPECT_EQ(xAtRoomEnd, (std::vector<float>{20, 10}));
  // rm_b was entered anew after the restore (its state was not in the save), so its creation code ran twice.
  EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "RoomCode 1"), 2);
  // The instance of rm_b that the restore removed got no event for it: it was entered, then entered anew.
  Lines b = Of("L100003");
  ASSERT_GE(b.size(), 6u);
  EXPECT_EQ(Lines(b.begin(), b.begin() + 6), (Lines{"PreCreate", "Create", "RoomStart", "PreCreate", "Create", "RoomStart"}));
}

TEST_F(GameSaveTest, LoadWarnings) {
  std::string secondLoad, missing;
  float xAfter = -1;
  int step = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    ++step;
    if (step == 1) {
      self->x = 10;
      CallBuiltin(self, "game_save", {FileName("first.sav")});
      self->x = 30;
      CallBuiltin(self, "game_save", {FileName("second.sav")});
      ErrorCapture capture;
      CallBuiltin(self, "game_load", {FileName("first.sav")});
      CallBuiltin(self, "game_load", {FileName("second.sav")});
      secondLoad = capture.console.text;
    } else if (step == 2) {
      xAfter = self->x;
      ErrorCapture capture;
      CallBuiltin(self, "game_load", {FileName("nowhere.sav")});
      missing = capture.console.text;
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(secondLoad, "WARNING: Load game being ignored due to load game already queued\n");
  EXPECT_EQ(xAfter, 10) << "the first load is the one restored";
  EXPECT_EQ(missing, "WARNING: Game load failed, nowhere.sav not found\n");
}

// An alarm running at the save runs again after the load, although its object had no alarm running in between.
TEST_F(GameSaveTest, AnAlarmRunningAtTheSaveRunsAgainAfterTheLoad) {
  int step = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    ++step;
    if (step == 1) {
      self->SetAlarm(0, 2);
      CallBuiltin(self, "game_save", {FileName("alarm.sav")});
    } else if (step == 4) {
      CallBuiltin(self, "game_load", {FileName("alarm.sav")});  // restored at the start of step 5
    }
  };
  ASSERT_EQ(Run({"-testframes", "7"}), 0);
  Lines seen;
  for (const auto& e : Of("L100001"))
    if (e == "BeginStep" || e == "Alarm:0") seen.push_back(e);
  EXPECT_EQ(seen, (Lines{"BeginStep", "BeginStep", "Alarm:0", "BeginStep", "BeginStep", "BeginStep", "BeginStep",
                         "Alarm:0", "BeginStep"}));
}

TEST_F(GameSaveTest, WhatARestoreBringsBack) {
  game.rooms[0].persistent = true;
  zbb::Room c;
  c.name = "rm_c";
  game.rooms.push_back(c);
  Write();
  int step = 0;
  int32_t room = -1, added = -1;
  std::string caption;
  float viewX = 0, viewY = 0, keptX = 0;
  bool keptListed = true, keptInMap = true, othersAbsent = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100002 || e != "BeginStep") return;
    ++step;
    if (step == 1) {
      CInstance_FindByIdFast(100001)->x = 42;
      added = int32_t(CallReal(self, "room_add", {}));
      CallBuiltin(self, "room_goto", {RValue_Real(added)});
    } else if (step == 2) {
      g_CurrentRoom->views[0]->viewX = 10.75f;
      g_CurrentRoom->views[0]->viewY = -3.5f;
      CallBuiltin(self, "game_save", {FileName("rooms.sav")});
      g_CurrentRoom->views[0]->viewX = 50;
      CallBuiltin(self, "game_load", {FileName("rooms.sav")});
    } else if (step == 3) {
      room = g_CurrentRoomIndex;
      caption = g_CurrentRoom->caption;
      viewX = g_CurrentRoom->views[0]->viewX;
      viewY = g_CurrentRoom->views[0]->viewY;
      CRoom* kept = Game_RoomState(0);
      keptListed = kept && kept->activeHead && kept->activeHead->id == 100001;
      keptX = keptListed ? kept->activeHead->x : 0;
      keptInMap = CInstance_FindByIdFast(100001) != nullptr;
      othersAbsent = !Game_RoomState(1) && !Game_RoomState(2);
    }
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  ASSERT_EQ(step, 4);
  EXPECT_EQ(room, added);
  EXPECT_EQ(caption, "\x04") << "a room made by room_add has no caption";
  EXPECT_EQ(viewX, 10);
  EXPECT_EQ(viewY, -3) << "truncated, not rounded down";
  EXPECT_TRUE(keptListed) << "the visited persistent room comes back as a kept state";
  EXPECT_EQ(keptX, 42);
  EXPECT_FALSE(keptInMap) << "a kept state's instances join the id map only when the room is entered";
  EXPECT_TRUE(othersAbsent) << "rooms never entered are absent";
}

TEST_F(GameSaveTest, ADamagedSaveLeavesTheRunningGameExactlyAsItWas) {
  // rm_b runs while the persistent rm_a is kept: both room states are in the save.
  game.rooms[0].persistent = true;
  Write();
  size_t size = 0, tried = 0, expected = 1;
  std::string fault;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id == 100001 && e == "BeginStep") CallBuiltin(self, "room_goto", {RValue_Real(1)});
    if (self->id != 100003 || e != "BeginStep" || size > 0) return;
    self->SetAlarm(0, 7);
    g_RunnerState.score = 1234;
    MemoryBuffer full;
    Game_SaveTo(&full);
    size = full.data.size();
    // The game moves on from the save, so that any part of it put in place shows.
    self->SetAlarm(0, 3);
    g_RunnerState.score = 4321;
    Game_RoomState(0)->activeHead->x += 5;
    std::string before = GameState();
    auto check = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
      MemoryBuffer damaged;
      damaged.data = bytes;
      ++tried;
      if (Game_RestoreFrom(&damaged, true)) fault = what + " was restored";
      else if (GameState() != before) fault = what + " changed the game:\n" + before + "\n---\n" + GameState();
      return fault.empty();
    };
    // Every cut up to a little into the virtual-key block (128 records of 44 bytes after two words), block
    // and record boundaries among them, down to the empty file; then each key record's boundary and the last byte.
    size_t keys = size - (8 + 128 * 44);
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < keys + 64; ++cut) cuts.push_back(cut);
    for (size_t cut = keys + 64 + 32; cut < size; cut += 44) cuts.push_back(cut);
    cuts.push_back(size - 1);
    expected = cuts.size() + 1;
    for (size_t cut : cuts)
      if (!check(std::vector<uint8_t>(full.data.begin(), full.data.begin() + long(cut)), "a cut at " + std::to_string(cut)))
        return;
    std::vector<uint8_t> marked = full.data;
    marked[0] = 0x52;  // 850
    check(marked, "a first value of 850");
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_GT(size, 1000u);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(tried, expected);
}

TEST_F(GameSaveTest, AnotherCountOfGlobalsReportsTheFormatChangeAndReplacesNothing) {
  bool refused = false, unchanged = false;
  int32_t savedCount = -1;
  static std::string reported;
  reported.clear();
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 2) return;
    MemoryBuffer b;
    Game_SaveTo(&b);
    size_t at = GlobalsRecordAt();
    std::memcpy(&savedCount, &b.data[at], 4);
    int32_t other = savedCount + 1;
    std::memcpy(&b.data[at], &other, 4);
    b.position = 0;
    std::string before = GameState();
    // The report is fatal in the program; caught here so that the game goes on to be compared.
    g_CoreServices.runtimeErrorHook = [](const char* text) { reported += text; };
    refused = !Game_RestoreFrom(&b, true);
    g_CoreServices.runtimeErrorHook = nullptr;
    unchanged = GameState() == before;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(savedCount, Variable_SavedCount(TARGET_GLOBAL));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(reported, "Save game format has changed");
}

TEST_F(GameSaveTest, ASaveWhoseInstanceIdsCouldBeHandedOutAgainIsRefused) {
  // Each fault is made in the running game just for the save, then undone.
  struct Case {
    const char* what;
    std::function<void(CInstance* self)> damage, undo;
  };
  int32_t savedId = 0, savedLast = 0;
  std::vector<Case> cases = {
      {"a last id below a live instance's",
       [&](CInstance*) { savedLast = g_IdCounters.lastInstance, g_IdCounters.lastInstance = 100001; },
       [&](CInstance*) { g_IdCounters.lastInstance = savedLast; }},
      {"two instances under one id", [&](CInstance* self) { savedId = self->id, self->id = 100002; },
       [&](CInstance* self) { self->id = savedId; }},
  };
  std::string faults;
  size_t tried = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 2) return;
    for (const Case& c : cases) {
      MemoryBuffer b;
      c.damage(self);
      Game_SaveTo(&b);
      c.undo(self);
      b.position = 0;
      std::string before = GameState();
      ++tried;
      if (Game_RestoreFrom(&b, true)) faults += std::string(c.what) + " was restored\n";
      else if (GameState() != before) faults += std::string(c.what) + " changed the game\n";
    }
    // The instance made next takes an id no instance holds.
    double made = CallReal(self, "instance_create", {RValue_Real(0), RValue_Real(0), RValue_Real(0)});
    if (made <= 100003) faults += "a used id handed out\n";
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(tried, cases.size());
  EXPECT_EQ(faults, "");
}

TEST_F(GameSaveTest, AVersionTwoRoomComesBackWithItsLayersAndInstancesOnThem) {
  GiveFirstRoomTwoLayers(game);
  Write();
  int step = 0;
  double made = -1, madeAfter = -1, x = -1;
  std::vector<double> onLayer;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (++step == 1) {
      CallBuiltin(self, "game_save", {FileName("layers.sav")});
      CallBuiltin(self, "layer_x", {RValue_Real(9), RValue_Real(100)});
      made = CallReal(self, "layer_create", {RValue_Real(0)});
      CallBuiltin(self, "layer_add_instance", {RValue_Real(made), RValue_Real(100001)});
      CallBuiltin(self, "game_load", {FileName("layers.sav")});
    } else if (step == 2) {
      onLayer = {CallReal(self, "layer_has_instance", {RValue_Real(4), RValue_Real(100001)}),
                 CallReal(self, "layer_has_instance", {RValue_Real(4), RValue_Real(100002)})};
      x = CallReal(self, "layer_get_x", {RValue_Real(9)});
      madeAfter = CallReal(self, "layer_exists", {RValue_Real(made)});
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(onLayer, (std::vector<double>{1, 1}));
  EXPECT_EQ(x, 4) << "saved at 2, then one more step's scrolling";
  EXPECT_GE(made, 10);
  EXPECT_EQ(madeAfter, 0) << "a layer made after the save is gone";
}

// The first room with its two layers, and a background to make tiles of.
void GiveTwoLayersAndATileBackground(zbb::Game& game) {
  GiveFirstRoomTwoLayers(game);
  zbb::Background tiles;
  tiles.name = "bg_tiles";
  game.backgrounds.push_back(tiles);
}

// A save whose last tile id lies below a tile it holds, restored by a second game (whose camera and layer
// counters start again): what is made after the restore takes ids above every restored one.
TEST_F(GameSaveTest, ARestoreRaisesEachCounterAboveTheIdsItRead) {
  GiveTwoLayersAndATileBackground(game);
  Write();
  struct Ids {
    double tile = -1, camera = -1, layer = -1;
  } saved, made;
  auto make = [](CInstance* self) {
    return Ids{CallReal(self, "tile_add", {RValue_Real(0), RValue_Real(0), RValue_Real(0), RValue_Real(8), RValue_Real(8),
                                       RValue_Real(0), RValue_Real(0), RValue_Real(100)}),
               CallReal(self, "camera_create", {}), CallReal(self, "layer_create", {RValue_Real(0)})};
  };
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 2) return;
    saved = make(self);
    CallReal(self, "camera_create", {});  // the last camera is not the last made
    int32_t lastTile = g_IdCounters.lastTile;
    g_IdCounters.lastTile = 0;
    CallBuiltin(self, "game_save", {FileName("ids.sav")});
    g_IdCounters.lastTile = lastTile;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  double tileBack = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 1) CallBuiltin(self, "game_load", {FileName("ids.sav")});
    if (g_Frame != 2) return;
    tileBack = CallReal(self, "tile_exists", {RValue_Real(saved.tile)});
    made = make(self);
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_EQ(tileBack, 1) << "the save was restored";
  EXPECT_GT(made.tile, saved.tile);
  EXPECT_GT(made.camera, saved.camera + 1);
  EXPECT_GT(made.layer, saved.layer);
}

// A save restored by the game that made it gives back the counters it holds: what is made after the restore
// takes the instance and tile ids that were made right after the save, while the layer and camera counters,
// which the save does not hold, stay above every id handed out. The file keeps its two words.
TEST_F(GameSaveTest, TheIdCountersRoundTripThroughASave) {
  GiveTwoLayersAndATileBackground(game);
  Write();
  struct Ids {
    double instance = -1, tile = -1, camera = -1, layer = -1;
  } afterSave, afterLoad;
  auto make = [](CInstance* self) {
    return Ids{CallReal(self, "instance_create_depth", {RValue_Real(0), RValue_Real(0), RValue_Real(0), RValue_Real(1)}),
               CallReal(self, "tile_add", {RValue_Real(0), RValue_Real(0), RValue_Real(0), RValue_Real(8), RValue_Real(8),
                                       RValue_Real(0), RValue_Real(0), RValue_Real(100)}),
               CallReal(self, "camera_create", {}), CallReal(self, "layer_create", {RValue_Real(0)})};
  };
  std::vector<uint8_t> saved;
  bool madeAfterSaveGone = false;
  int32_t roomsBlock[3] = {};  // the room count and the two counters
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 2) {
      make(self);  // ids handed out before the save
      roomsBlock[0] = 2, roomsBlock[1] = g_IdCounters.lastInstance, roomsBlock[2] = g_IdCounters.lastTile;
      double buffer = CallReal(self, "buffer_create", {RValue_Real(16), RValue_Real(1), RValue_Real(1)});
      CallBuiltin(self, "game_save_buffer", {RValue_Real(buffer)});
      uint8_t* bytes = nullptr;
      size_t size = 0, used = 0;
      ASSERT_TRUE(Buffer_GetBlock(int32_t(buffer), &bytes, &size, &used));
      saved.assign(bytes, bytes + used);
      afterSave = make(self);
      CallReal(self, "buffer_seek", {RValue_Real(buffer), RValue_Real(0), RValue_Real(0)});
      CallBuiltin(self, "game_load_buffer", {RValue_Real(buffer)});
    } else if (g_Frame == 3) {
      madeAfterSaveGone = CallReal(self, "instance_exists", {RValue_Real(afterSave.instance)}) == 0;
      afterLoad = make(self);
    }
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  ASSERT_TRUE(madeAfterSaveGone) << "the save was restored";
  const auto* words = reinterpret_cast<const uint8_t*>(roomsBlock);
  EXPECT_NE(std::search(saved.begin(), saved.end(), words, words + sizeof roomsBlock), saved.end())
      << "the rooms block opens with the room count, the last instance id and the last tile id";
  EXPECT_EQ(afterLoad.instance, afterSave.instance);
  EXPECT_EQ(afterLoad.tile, afterSave.tile);
  EXPECT_EQ(afterLoad.camera, afterSave.camera + 1);
  EXPECT_EQ(afterLoad.layer, afterSave.layer + 1);
}

// A connected debugger hears of a version-2 game's save and load, and the tags outlast the restore that
// replaces the rooms; a legacy game's saves send none.
TEST_F(GameSaveTest, DebuggerTagsOfAVersionTwoSaveAndLoadOutlastTheRestore) {
  for (bool version2 : {true, false}) {
    game = LogGame();
    game.header.debug = 0;  // tags go out only for data whose debug byte is 0
    if (version2) GiveFirstRoomTwoLayers(game);
    Write();
    std::vector<std::string> tags;
    bool restored = false;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep") return;
      if (g_Frame == 2) {
        g_DebugLink.tags.clear();
        Debug_SetConnected(true);
        g_RunnerState.score = 5;
        CallBuiltin(self, "game_save", {FileName("tags.sav")});
        g_RunnerState.score = 6;
        CallBuiltin(self, "game_load", {FileName("tags.sav")});
      } else if (g_Frame == 3) {
        restored = g_RunnerState.score == 5;
        for (const DebugTag& t : g_DebugLink.tags) tags.push_back(std::to_string(t.kind) + " " + t.text);
        Debug_SetConnected(false);
      }
    };
    ASSERT_EQ(Run({"-testframes", "4"}), 0);
    EXPECT_TRUE(restored) << version2;
    if (version2) EXPECT_EQ(tags, (std::vector<std::string>{"2 Save game", "2 Load game"}));
    else EXPECT_EQ(tags, std::vector<std::string>{});
  }
  g_DebugLink.tags.clear();
}

// Bytes of the virtual-key block a save ends with: the mark, the count and 128 records of 44 bytes.
constexpr size_t kKeyBlockBytes = 8 + 128 * 44;

// Where a save with blocks of added variables or globals differs from the same save without them: the
// blocks stand between the rooms and the virtual keys, so the save without them is the other's bytes less
// the blocks.
bool BlocksStandBeforeTheKeys(const std::vector<uint8_t>& plain, const std::vector<uint8_t>& with) {
  if (plain.size() < kKeyBlockBytes || with.size() <= plain.size()) return false;
  const size_t keys = plain.size() - kKeyBlockBytes;
  return std::equal(plain.begin(), plain.begin() + long(keys), with.begin()) &&
         std::equal(plain.begin() + long(keys), plain.end(), with.end() - long(kKeyBlockBytes));
}

// Variables given by name at run time come back with a load; a save without them loads without them. A save
// whose block of them is cut is refused as a whole.
TEST_F(GameSaveTest, VariablesAddedByNameSurviveASave) {
  std::vector<uint8_t> older, newer;
  std::string added, note, afterOlder, cut;
  float xAfterOlder = 0;
  bool cutRefused = false, cutLeftAll = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    auto text = [&](int32_t id, const char* name) {
      RValue v = CallBuiltin(self, "variable_instance_get", {R(id), Text(name)});
      std::string t = v.Kind() == VALUE_REAL     ? std::to_string(int(v.real))
                      : v.Kind() == VALUE_STRING ? std::string("\"") + v.str->text + "\""
                                                 : RValue_KindName(&v);
      RValue_Clear(&v);
      return t;
    };
    if (g_Frame == 2) {
      self->x = 12;
      CallBuiltin(self, "game_save", {FileName("older.sav")});
      CallBuiltin(self, "variable_instance_set", {R(100001), Text("added"), R(5)});
      CallBuiltin(self, "variable_instance_set", {R(100002), Text("note"), Text("kept")});
      CallBuiltin(self, "game_save", {FileName("newer.sav")});
      LoadSave_ReadSaveFile("older.sav", older);
      LoadSave_ReadSaveFile("newer.sav", newer);
      CallBuiltin(self, "variable_instance_set", {R(100001), Text("added"), R(7)});
      self->x = 30;
      CallBuiltin(self, "game_load", {FileName("newer.sav")});
    } else if (g_Frame == 3) {
      added = text(100001, "added");
      note = text(100002, "note");
      // The newer save cut inside its block of added variables: refused, and the game (its virtual keys too)
      // is as it was.
      std::vector<uint8_t> keys;
      IO_VirtualKey_Save(keys);
      std::string before = GameState();
      MemoryBuffer damaged;
      damaged.data.assign(newer.begin(), newer.end() - long(kKeyBlockBytes) - 1);
      cutRefused = !Game_RestoreFrom(&damaged, true);
      std::vector<uint8_t> keysAfter;
      IO_VirtualKey_Save(keysAfter);
      cutLeftAll = GameState() == before && keysAfter == keys && text(100001, "added") == "5";
      self->x = 30;
      CallBuiltin(self, "game_load", {FileName("older.sav")});
    } else if (g_Frame == 4) {
      afterOlder = text(100001, "added");
      xAfterOlder = self->x;
    }
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  EXPECT_TRUE(BlocksStandBeforeTheKeys(older, newer));
  EXPECT_EQ(added, "5");
  EXPECT_EQ(note, "\"kept\"");
  EXPECT_TRUE(cutRefused);
  EXPECT_TRUE(cutLeftAll);
  EXPECT_EQ(xAfterOlder, 12) << "the save without added variables loads";
  EXPECT_EQ(afterOlder, "undefined") << "it holds no added variable";
}


// ---------------------------------------------------------------- saves of older forms

// Saves of older forms load with each value in its variable, whatever ids the names have now: a save written
// before the names shared their ids (by declared slot, with the data's counts: a global count of 0 for data
// without globals, and instance records without variables for data that declares none), and one written
// with the blocks of variables and globals added by name after the virtual keys. A save made now holds the
// counts the data declares, whatever was bound by name since.
TEST_F(GameSaveTest, SavesOfOlderFormsLoadWithEveryValueInItsVariable) {
  struct Case {
    const char* what;
    int32_t globals, instances;  // the data's declared counts: the first names of `pairs`
    std::vector<double> savedGlobals, savedInstance;
    bool blocksAfterKeys;
  };
  const std::vector<Case> cases = {
      {"two instance variables and no global", 0, 2, {}, {40, 41}, false},
      {"no variable at all", 0, 0, {}, {}, false},
      {"four globals and three instance variables", 4, 3, {100, 101, 102, 103}, {200, 201, 202}, false},
      {"the blocks of added names after the keys", 4, 3, {100, 101, 102, 103}, {200, 201, 202}, true},
  };
  static LinkVariablePair pairs[4] = {{"saved_a", 0}, {"saved_b", 0}, {"saved_c", 0}, {"saved_d", 0}};
  static LinkVariablePair* pointers[5] = {&pairs[0], &pairs[1], &pairs[2], &pairs[3], nullptr};
  static std::string reported;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_LoaderLink.variables = pointers;
    g_LoaderLink.globalCount = c.globals;
    g_LoaderLink.instanceCount = c.instances;
    oldersave::Bytes afterKeys;
    if (c.blocksAfterKeys) {
      oldersave::Bytes variables, globals;
      for (int32_t v : {100001, 1}) variables.I32(v);
      variables.Text("note");
      variables.Real(4);
      globals.I32(1);
      globals.Text("extra");
      globals.I32(1);  // a string
      globals.Text("kept");
      afterKeys.Block("ADDV", variables);
      afterKeys.Block("ADDG", globals);
    }
    const bool records = c.instances > 0;
    std::vector<double> keeperValues;
    for (double d : c.savedInstance) keeperValues.push_back(d + 50);
    const std::vector<uint8_t> older = oldersave::Save(
        c.savedGlobals,
        {{100001, 0, 12, false, records, c.savedInstance}, {100002, 1, 30, true, records, keeperValues}}, afterKeys);
    std::vector<double> globals, instance, keeper;
    double score = 0, x = 0, note = 0;
    std::string extra;
    int32_t savedGlobalCount = -1, savedInstanceCount = -1;
    size_t recordBytes = 0;
    reported.clear();
    // A refused load is fatal in the program; caught here so that the test can tell.
    g_CoreServices.runtimeErrorHook = [](const char* text) { reported += text; };
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep") return;
      if (g_Frame == 2) {
        ASSERT_TRUE(LoadSave_WriteSaveFile("older.sav", older.data(), older.size()));
        self->x = 1;
        for (int32_t k = 0; k < c.instances; ++k)
          CallBuiltin(self, "variable_instance_set", {R(100001), Text(pairs[k].name), R(-1)});
        CallBuiltin(self, "game_load", {FileName("older.sav")});
      }
      if (g_Frame != 3) return;
      score = g_RunnerState.score;
      x = self->x;
      for (int32_t k = 0; k < c.globals; ++k)
        globals.push_back(CallReal(self, "variable_global_get", {Text(pairs[k].name)}));
      for (int32_t k = 0; k < c.instances; ++k) {
        instance.push_back(CallReal(self, "variable_instance_get", {R(100001), Text(pairs[k].name)}));
        keeper.push_back(CallReal(self, "variable_instance_get", {R(100002), Text(pairs[k].name)}));
      }
      if (c.blocksAfterKeys) {
        note = CallReal(self, "variable_instance_get", {R(100001), Text("note")});
        RValue v = CallBuiltin(self, "variable_global_get", {Text("extra")});
        extra = v.Kind() == VALUE_STRING ? v.str->text : RValue_KindName(&v);
        RValue_Clear(&v);
      }
      // Names bound at run time, a global and an instance variable, leave the records as the data declares them.
      CallBuiltin(self, "variable_global_set", {Text("late_global"), R(3)});
      CallBuiltin(self, "variable_instance_set", {R(100001), Text("late_variable"), R(4)});
      MemoryBuffer save;
      Game_SaveTo(&save);
      std::memcpy(&savedGlobalCount, &save.data[GlobalsRecordAt()], 4);
      MemoryBuffer record;
      self->Serialise(&record);
      recordBytes = record.data.size();
      if (recordBytes >= 260) std::memcpy(&savedInstanceCount, &record.data[256], 4);
    };
    int32_t exit = Run({"-testframes", "4"});
    g_CoreServices.runtimeErrorHook = nullptr;
    ASSERT_EQ(exit, 0);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(score, 77) << "the older save was restored";
    EXPECT_EQ(x, 12);
    EXPECT_EQ(globals, c.savedGlobals);
    EXPECT_EQ(instance, c.savedInstance);
    EXPECT_EQ(keeper, keeperValues);
    if (c.blocksAfterKeys) {
      EXPECT_EQ(note, 4);
      EXPECT_EQ(extra, "kept");
    }
    EXPECT_EQ(savedGlobalCount, c.globals) << "a save made now holds the data's global count";
    if (records) EXPECT_EQ(savedInstanceCount, c.instances);
    else EXPECT_EQ(recordBytes, 256u) << "no variables in the record of data that declares none";
    fixture::LinkedCode::Remove();
    code->Install();
  }
}

// The game data declares four variables by slot in its link record, the first three of them globals too (one
// list serves both scopes): the names are given shared ids past the positional ones, unlike their slots.
class GameSaveDeclaredTest : public GameSaveTest {
 protected:
  static constexpr int32_t kGlobals = 4, kInstance = 3;
  void SetUp() override {
    GameSaveTest::SetUp();
    g_LoaderLink.variables = pointers;
    g_LoaderLink.globalCount = kGlobals;
    g_LoaderLink.instanceCount = kInstance;
  }
  LinkVariablePair pairs[4] = {{"saved_a", 0}, {"saved_b", 0}, {"saved_c", 0}, {"saved_d", 0}};
  LinkVariablePair* pointers[5] = {&pairs[0], &pairs[1], &pairs[2], &pairs[3], nullptr};
  // Gives each declared global k the value 10 + k and each declared instance variable k of `self` 20 + k.
  void SetDeclared(CInstance* self) {
    for (int32_t k = 0; k < kGlobals; ++k) CallBuiltin(self, "variable_global_set", {Text(pairs[k].name), R(10 + k)});
    for (int32_t k = 0; k < kInstance; ++k)
      CallBuiltin(self, "variable_instance_set", {R(self->id), Text(pairs[k].name), R(20 + k)});
  }
};

// The values of a record: a count, then that many values; reals as themselves, other kinds as -1.
std::vector<double> RecordValues(MemoryBuffer& b, int32_t* count) {
  *count = Buffer_ReadInt32Item(&b);
  std::vector<double> out;
  for (int32_t k = 0; k < *count && k < 10000; ++k) {
    RValue v = RValue_Undefined();
    if (!RValue_ReadFromBuffer(&v, &b)) break;
    out.push_back(v.Kind() == VALUE_REAL ? v.real : -1);
    RValue_Clear(&v);
  }
  return out;
}

// A save numbers the variables as the game data declares them, not by the ids the names were given: the
// globals record holds the declared count and global k at position k, an instance's record the declared
// count and instance variable k at position k, as saves written before the names shared their ids do.
TEST_F(GameSaveDeclaredTest, ASaveKeepsTheDataDeclaredNumberingOfVariables) {
  int32_t globalCount = -1, instanceCount = -1;
  std::vector<double> globals, instance;
  bool recordInSave = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 2) return;
    SetDeclared(self);
    MemoryBuffer save;
    Game_SaveTo(&save);
    save.position = int32_t(GlobalsRecordAt());
    globals = RecordValues(save, &globalCount);
    MemoryBuffer record;
    self->Serialise(&record);
    recordInSave = std::search(save.data.begin(), save.data.end(), record.data.begin(), record.data.end()) !=
                   save.data.end();
    record.position = 256;  // past the fixed fields
    instance = RecordValues(record, &instanceCount);
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(globalCount, kGlobals);
  EXPECT_EQ(globals, (std::vector<double>{10, 11, 12, 13}));
  EXPECT_TRUE(recordInSave) << "the save holds the instance's record";
  EXPECT_EQ(instanceCount, kInstance);
  EXPECT_EQ(instance, (std::vector<double>{20, 21, 22}));
}

// A variable given to an instance by name that the data declares only as a global has an id below the
// instance variable count, yet it is not in the instance's record: it is saved by name with the others.
TEST_F(GameSaveDeclaredTest, AnInstanceVariableNamedOnlyAsADeclaredGlobalSurvivesASave) {
  double after = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 2) {
      ASSERT_LT(Variable_FindInstanceSlot("saved_d"), g_InstanceVariableCount);
      CallBuiltin(self, "variable_instance_set", {R(100001), Text("saved_d"), R(7)});
      CallBuiltin(self, "game_save", {FileName("declared.sav")});
      CallBuiltin(self, "variable_instance_set", {R(100001), Text("saved_d"), R(8)});
      CallBuiltin(self, "game_load", {FileName("declared.sav")});
    } else if (g_Frame == 3) {
      after = CallReal(self, "variable_instance_get", {R(100001), Text("saved_d")});
    }
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  EXPECT_EQ(after, 7);
}

// A global given by name at run time has an id past the declared globals, so the globals record leaves it
// out: it is saved by name after the record's blocks, and a load brings it back; a save without such globals
// ends as before.
TEST_F(GameSaveDeclaredTest, AGlobalAddedByNameSurvivesASave) {
  double number = 0, note = 0;
  std::string text;
  bool blocksBeforeKeys = false, cutRefused = false;
  std::vector<uint8_t> saved;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 2) {
      MemoryBuffer plain;
      Game_SaveTo(&plain);
      CallBuiltin(self, "variable_global_set", {Text("added_number"), R(9)});
      CallBuiltin(self, "variable_global_set", {Text("added_text"), Text("kept")});
      CallBuiltin(self, "variable_instance_set", {R(100001), Text("note"), R(4)});
      ASSERT_GE(Variable_FindGlobal("added_number"), kGlobals + VARIABLE_POSITIONAL_SLOTS);
      CallBuiltin(self, "game_save", {FileName("globals.sav")});
      LoadSave_ReadSaveFile("globals.sav", saved);
      blocksBeforeKeys = BlocksStandBeforeTheKeys(plain.data, saved);
      CallBuiltin(self, "variable_global_set", {Text("added_number"), R(1)});
      CallBuiltin(self, "variable_global_set", {Text("added_text"), R(1)});
      CallBuiltin(self, "game_load", {FileName("globals.sav")});
    } else if (g_Frame == 3) {
      number = CallReal(self, "variable_global_get", {Text("added_number")});
      RValue v = CallBuiltin(self, "variable_global_get", {Text("added_text")});
      text = v.Kind() == VALUE_STRING ? v.str->text : RValue_KindName(&v);
      RValue_Clear(&v);
      note = CallReal(self, "variable_instance_get", {R(100001), Text("note")});
      // Cut inside the block of added globals: refused, and the globals are as they were.
      MemoryBuffer damaged;
      damaged.data.assign(saved.begin(), saved.end() - long(kKeyBlockBytes) - 1);
      CallBuiltin(self, "variable_global_set", {Text("added_number"), R(2)});
      cutRefused = !Game_RestoreFrom(&damaged, true) &&
                   CallReal(self, "variable_global_get", {Text("added_number")}) == 2;
    }
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  EXPECT_TRUE(blocksBeforeKeys) << "the block of added globals stands before the virtual keys";
  EXPECT_EQ(number, 9);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(note, 4) << "the instance's added variable before the block comes back too";
  EXPECT_TRUE(cutRefused);
}

// Every cut of a save with blocks of variables and globals added by name is refused, and the running game is
// left as it was: every length in and around the blocks and into the virtual keys that follow them, then
// through the keys. Through the program, a file cut at each block's edge or 1 to 3 bytes past it is refused,
// as is a file of the form that had the blocks after the keys cut 1 to 3 bytes past its keys; a game's
// buffer may hold other bytes after a whole save.
TEST_F(GameSaveDeclaredTest, EveryCutOfASaveWithNamesAddedAtRunTimeIsRefused) {
  std::vector<uint8_t> full;
  size_t tried = 0, expected = 0, blocksAt = 0, globalsAt = 0, keysAt = 0;
  std::string fault;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;  // loaded one a step through the program
  std::vector<std::string> afterEach;
  std::string marksBefore, restored;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    auto marks = [&] {
      RValue note = CallBuiltin(self, "variable_instance_get", {R(100001), Text("note")});
      std::string m = "score " + std::to_string(int(g_RunnerState.score)) + " note " + RValue_KindName(&note) +
                      std::to_string(note.Kind() == VALUE_REAL ? note.real : 0) + " added " +
                      std::to_string(CallReal(self, "variable_global_get", {Text("added_number")})) + " x " +
                      std::to_string(self->x);
      RValue_Clear(&note);
      return m;
    };
    if (g_Frame == 2) {
      SetDeclared(self);
      CallBuiltin(self, "variable_instance_set", {R(100001), Text("note"), R(4)});
      CallBuiltin(self, "variable_global_set", {Text("added_number"), R(9)});
      g_RunnerState.score = 1234;
      MemoryBuffer save;
      Game_SaveTo(&save);
      full = save.data;
      const char kVariables[] = "ADDV", kGlobals[] = "ADDG";
      blocksAt = size_t(std::search(full.begin(), full.end(), kVariables, kVariables + 4) - full.begin());
      globalsAt = size_t(std::search(full.begin(), full.end(), kGlobals, kGlobals + 4) - full.begin());
      keysAt = full.size() - kKeyBlockBytes;
      ASSERT_LT(globalsAt, full.size());
      // The game moves on from the save, so that any part of it put in place shows.
      CallBuiltin(self, "variable_instance_set", {R(100001), Text("note"), R(5)});
      CallBuiltin(self, "variable_global_set", {Text("added_number"), R(1)});
      g_RunnerState.score = 4321;
      self->x += 5;
      auto state = [&] {
        std::vector<uint8_t> keys;
        IO_VirtualKey_Save(keys);
        return GameState() + "\n" + marks() + " keys " + std::to_string(std::hash<std::string>()(
                                                               std::string(keys.begin(), keys.end())));
      };
      const std::string before = state();
      std::vector<size_t> cuts = {0, 1, 100};
      for (size_t cut = std::min(blocksAt, keysAt) - 64; cut < std::max(globalsAt, keysAt) + 64; ++cut)
        cuts.push_back(cut);
      for (size_t cut = keysAt + 64 + 32; cut < full.size(); cut += 44) cuts.push_back(cut);
      cuts.push_back(full.size() - 1);
      expected = cuts.size();
      for (size_t cut : cuts) {
        MemoryBuffer damaged;
        damaged.data.assign(full.begin(), full.begin() + long(cut));
        ++tried;
        if (Game_RestoreFrom(&damaged, true)) fault = "a cut at " + std::to_string(cut) + " was restored";
        else if (state() != before) fault = "a cut at " + std::to_string(cut) + " changed the game";
        if (!fault.empty()) return;
      }
      for (size_t at : {blocksAt, globalsAt, keysAt})
        for (size_t past = 0; past < 4; ++past)
          files.emplace_back("cut at " + std::to_string(at + past),
                             std::vector<uint8_t>(full.begin(), full.begin() + long(at + past)));
      oldersave::Bytes afterKeys, variables;
      for (int32_t v : {100001, 1}) variables.I32(v);
      variables.Text("note");
      variables.Real(7);
      afterKeys.Block("ADDV", variables);
      std::vector<uint8_t> older =
          oldersave::Save({100, 101, 102, 103}, {{100001, 0, 12, false, true, {1, 2, 3}}}, afterKeys);
      const size_t olderKeysEnd = older.size() - afterKeys.bytes.size();
      for (size_t past = 1; past < 4; ++past)
        files.emplace_back("an older form cut " + std::to_string(past) + " past its keys",
                           std::vector<uint8_t>(older.begin(), older.begin() + long(olderKeysEnd + past)));
      marksBefore = marks();
    }
    // One file a step; the one before has been refused by now.
    const int next = g_Frame - 3;
    if (next >= 1 && next <= int(files.size())) afterEach.push_back(files[size_t(next - 1)].first + ": " + marks());
    if (next >= 0 && next < int(files.size())) {
      const auto& [name, bytes] = files[size_t(next)];
      ASSERT_TRUE(LoadSave_WriteSaveFile("cut.sav", bytes.data(), bytes.size())) << name;
      CallBuiltin(self, "game_load", {FileName("cut.sav")});
    } else if (next == int(files.size())) {
      // A whole save in a buffer with other bytes after it.
      double b = CallReal(self, "buffer_create", {R(16), R(1), R(1)});
      CallBuiltin(self, "game_save_buffer", {R(b)});
      for (int k = 0; k < 3; ++k) CallBuiltin(self, "buffer_write", {R(b), R(1), R(65)});
      CallBuiltin(self, "buffer_seek", {R(b), R(0), R(0)});
      g_RunnerState.score = 99;
      CallBuiltin(self, "game_load_buffer", {R(b)});
    } else if (next == int(files.size()) + 1) {
      restored = marks();
    }
  };
  ASSERT_EQ(Run({"-testframes", "30"}), 0);
  EXPECT_TRUE(blocksAt < globalsAt && globalsAt < keysAt) << "the blocks stand before the virtual keys";
  EXPECT_EQ(fault, "");
  EXPECT_EQ(tried, expected);
  ASSERT_EQ(files.size(), 15u);
  ASSERT_EQ(afterEach.size(), files.size());
  for (size_t k = 0; k < files.size(); ++k) EXPECT_EQ(afterEach[k], files[k].first + ": " + marksBefore);
  EXPECT_EQ(restored, marksBefore) << "the buffer's save was restored, the bytes after it left";
}

}  // namespace
