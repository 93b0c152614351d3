// The fixture of the running-game tests: a small game made by the builder, run through the whole shell
// in-process (headless, virtual clock), with a log of every event its objects handle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "runner/assets/Event_Dispatch.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/Runner.h"
#include "tests/runner/assets/LinkFixture.h"
#include "tools/builder/FormWriter.h"
#include "tests/runner/shell/game/RunProgram.h"

namespace gametest {

inline std::vector<std::string> g_Log;
inline int g_Frame = 0;  // counts Begin Step events of obj_logger
// What a test does when an event runs: (event name, instance).
inline std::function<void(const std::string&, CInstance*)> g_React;

inline const char* TypeName(int type, int sub) {
  switch (type) {
    case 0: return "Create";
    case 2: return "Alarm";
    case 3: return sub == 0 ? "Step" : sub == 1 ? "BeginStep" : "EndStep";
    case 5: return "Keyboard";
    case 7:
      switch (sub) {
        case 7: return "AnimationEnd";
        case 2: return "GameStart";
        case 3: return "GameEnd";
        case 4: return "RoomStart";
        case 5: return "RoomEnd";
        case 62: return "Async";
        default: return "Other";
      }
    case 6: return "Mouse";
    case 8: return "Draw";
    case 9: return "KeyPress";
    case 10: return "KeyRelease";
    case 12: return "CleanUp";
    case 14: return "PreCreate";
    default: return "?";
  }
}

inline void LogEvent(CInstance* self, CInstance*) {
  int type = g_CurrentEvent.type, sub = g_CurrentEvent.subtype;
  std::string name = TypeName(type, sub);
  if (type == 2 || type == 5 || type == 6 || type == 9 || type == 10) name += ":" + std::to_string(sub);
  if (type == 3 && sub == 1 && self->objectIndex == 0) ++g_Frame;
  std::string entry = std::string(self->objectIndex == 0 ? "L" : "P") + std::to_string(self->id) + " " + name;
  g_Log.push_back(entry);
  if (g_React) g_React(name, self);
}

inline void RoomCode(CInstance*, CInstance*) { g_Log.push_back("RoomCode " + std::to_string(g_CurrentRoomIndex)); }

// obj_logger (0) and obj_keeper (1, persistent) log every event they handle; rm_a holds one of each,
// rm_b holds a logger; rm_b has a creation code.
inline zbb::Game LogGame() {
  zbb::Game g;
  const std::vector<std::pair<int, int>> events = {{0, 0}, {14, 0}, {3, 1}, {2, 0}, {5, 65}, {5, 0}, {5, 1},
                                                   {9, 65}, {9, 0}, {9, 1}, {10, 65}, {10, 0}, {10, 1}, {3, 0}, {3, 2}, {8, 0}, {7, 2}, {7, 3},
                                                   {7, 4}, {7, 5}, {12, 0}, {6, 50}, {6, 12}, {6, 53}, {6, 13}, {6, 56},
                                                   {6, 60}, {6, 61}, {7, 62}};
  for (const char* name : {"obj_logger", "obj_keeper"}) {
    zbb::Object o;
    o.name = name;
    o.persistent = std::string(name) == "obj_keeper";
    for (auto [t, s] : events)
      o.events.push_back({t, s, g.CodeIndex("zbl_Object_" + std::string(name) + "_" + std::to_string(t) + "_" +
                                            std::to_string(s))});
    g.objects.push_back(o);
  }
  zbb::Room a;
  a.name = "rm_a";
  a.speed = 30;
  zbb::RoomInstance in;
  in.object = 0; in.id = 100001;
  a.instances.push_back(in);
  in.object = 1; in.id = 100002;
  a.instances.push_back(in);
  zbb::Room b;
  b.name = "rm_b";
  b.code = g.CodeIndex("zbl_RoomCC_rm_b_Create");
  in.object = 0; in.id = 100003;
  b.instances.push_back(in);
  g.rooms = {a, b};
  g.header.lastInstanceId = 100003;
  return g;
}

class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = LogGame();
    dir = std::filesystem::temp_directory_path() / ("zb_gamerun_" + std::to_string(::getpid()) + "_" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    gameFile = (dir / "game.win").string();
    Write();
    Game_InstallRunner();
    g_Log.clear();
    g_Frame = 0;
    g_React = nullptr;
  }
  // Writes the game to its file and links its code.
  void Write() {
    std::vector<uint8_t> bytes;
    std::string err;
    ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    FILE* f = std::fopen(gameFile.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    code = std::make_unique<fixture::LinkedCode>(game, LogEvent);
    for (size_t i = 0; i < game.codeNames.size(); ++i)
      if (game.codeNames[i].rfind("zbl_RoomCC", 0) == 0) (*code)[i].event = RoomCode;
    code->Install();
  }
  void TearDown() override {
    g_React = nullptr;
    fixture::LinkedCode::Remove();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Runs the whole program on the test game; returns the exit code.
  int Run(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"MorvelEditor", "-headless", "-testnowait", "-game", gameFile};
    args.insert(args.end(), extra.begin(), extra.end());
    g_Log.clear();
    g_Frame = 0;
    return RunWholeProgram(std::move(args));
  }
  // The log entries of one instance.
  std::vector<std::string> Of(const std::string& who) const {
    std::vector<std::string> out;
    for (const auto& e : g_Log)
      if (e.rfind(who + " ", 0) == 0) out.push_back(e.substr(who.size() + 1));
    return out;
  }
  zbb::Game game;
  std::filesystem::path dir;
  std::string gameFile;
  std::unique_ptr<fixture::LinkedCode> code;
};

using Lines = std::vector<std::string>;

// Makes the game version-2 game data and its first room a version-2 room with two layers: "Instances" (id 4,
// depth 100) holding the room's instances 100001 and 100002, and "Scrolling" (id 9, depth 200), a background
// moving 2 px a step.
inline void GiveFirstRoomTwoLayers(zbb::Game& game) {
  game.header.major = 2;
  zbb::RoomLayer instances;
  instances.name = "Instances";
  instances.id = 4, instances.type = 2, instances.depth = 100;
  instances.instanceIds = {100001, 100002};
  zbb::RoomLayer scrolling;
  scrolling.name = "Scrolling";
  scrolling.id = 9, scrolling.type = 3, scrolling.depth = 200, scrolling.hspeed = 2;
  game.rooms[0].recordVersion = 2;
  game.rooms[0].layers = {instances, scrolling};
}

// Calls a built-in of the running game by name; the arguments are released, the caller owns the result.
inline RValue CallBuiltin(CInstance* self, const char* name, std::vector<RValue> args) {
  int32_t index = -1;
  EXPECT_TRUE(Function_Find(name, &index)) << name;
  std::vector<RValue*> pointers;
  for (RValue& a : args) pointers.push_back(&a);
  RValue result = RValue_Undefined();
  CallBuiltinByIndex(self, self, &result, int32_t(args.size()), index, pointers.data());
  for (RValue& a : args) RValue_Clear(&a);
  return result;
}

// Calls a built-in; its real result, or -12345 when it gives no real.
inline double CallReal(CInstance* self, const char* name, std::vector<RValue> args) {
  RValue r = CallBuiltin(self, name, std::move(args));
  double d = r.Kind() == VALUE_REAL ? r.real : -12345;
  RValue_Clear(&r);
  return d;
}

// A string value of `text`.
inline RValue Text(const std::string& text) {
  RValue v = RValue_Undefined();
  RValue::InitString(&v, text.c_str());
  return v;
}

// A real value.
inline RValue R(double d) { return RValue_Real(d); }

// Calls a built-in with numeric arguments; its real result, or -12345 when it gives no real.
inline double CallBuiltinReal(CInstance* self, const char* name, std::vector<double> args) {
  std::vector<RValue> values;
  for (double d : args) values.push_back(RValue_Real(d));
  RValue r = CallBuiltin(self, name, std::move(values));
  double v = r.Kind() == VALUE_REAL ? r.real : -12345;
  RValue_Clear(&r);
  return v;
}

// An opaque white square sprite of one frame, its box the whole square.
inline zbb::Sprite SquareSprite(const char* name, int32_t size) {
  zbb::Sprite spr;
  spr.name = name;
  spr.w = spr.h = size;
  spr.bbox[2] = spr.bbox[3] = size - 1;
  spr.bboxGiven = true;
  zbb::Image frame;
  frame.w = frame.h = size;
  frame.px.assign(size_t(size) * size_t(size), 0xFFFFFFFF);
  spr.frames = {frame};
  return spr;
}

// Adds an opaque 8 x 8 sprite "spr_box" to the game and returns an object "obj_box" drawn with it
// (not added yet, so a test can give it events first).
inline zbb::Object BoxObject(zbb::Game& game) {
  game.sprites.push_back(SquareSprite("spr_box", 8));
  zbb::Object box;
  box.name = "obj_box";
  box.sprite = int32_t(game.sprites.size()) - 1;
  return box;
}

}  // namespace gametest
