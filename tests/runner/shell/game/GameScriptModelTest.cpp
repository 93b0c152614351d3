// A game whose header switches the script object model on, run headless through the whole program:
// its bytecode reaches the model's helper built-ins (exceptions, object literals, typeof).
#include "tests/runner/shell/game/BytecodeGameFixture.h"

#include <algorithm>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/QbObject.h"

namespace {

// A try whose catch (byte 64) shows the thrown text, then the typeof of an object literal.
const char* kCreate = R"(
  push.i -1
  conv.i.v
  push.i 64
  conv.i.v
  call.i @@try_hook@@ 2
  popz.v
  push.s "caught it"
  conv.s.v
  call.i @@throw@@ 1
  popz.v
  b literal
  call.i @@finish_catch@@ 0
  popz.v
  call.i show_debug_message 1
  popz.v
literal:
  push.d 5
  conv.d.v
  push.s "k"
  conv.s.v
  call.i @@NewObject@@ 2
  call.i @@typeof@@ 1
  call.i show_debug_message 1
  popz.v
)";

class GameScriptModelTest : public BytecodeGameFixture {};

TEST_F(GameScriptModelTest, BytecodeReachesTheModelsBuiltinsThroughTheProgram) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kCreate, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  std::string out = RunForOutput(game);
  EXPECT_NE(out.find("caught it"), std::string::npos) << out;
  EXPECT_NE(out.find("object"), std::string::npos) << out;
  EXPECT_EQ(out.find("Unable to find a handler"), std::string::npos) << out;
}

}  // namespace

namespace {

// Adds a second object without events (index 1), for the creating built-ins.
void AddPlainObject(zbb::Game& game) {
  zbb::Object obj;
  obj.name = "obj_plain";
  game.objects.push_back(obj);
}

// The creating and finding built-ins give the instance itself as an object value.
const char* kInstanceValues = R"(
  push.i 1
  conv.i.v
  push.d 0
  conv.d.v
  push.d 0
  conv.d.v
  push.d 0
  conv.d.v
  call.i instance_create_depth 4
  call.i typeof 1
  call.i show_debug_message 1
  popz.v
  push.i 1
  conv.i.v
  push.d 0
  conv.d.v
  push.d 0
  conv.d.v
  call.i instance_create 3
  call.i typeof 1
  call.i show_debug_message 1
  popz.v
  push.d 0
  conv.d.v
  push.i 1
  conv.i.v
  call.i instance_find 2
  call.i typeof 1
  call.i show_debug_message 1
  popz.v
  push.i 1
  conv.i.v
  call.i instance_number 1
  call.i show_debug_message 1
  popz.v
)";

class GameScriptObjectsTest : public BytecodeGameFixture {
 protected:
  static std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::stringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(GameScriptObjectsTest, CreatingAndFindingGiveTheInstanceAsAnObject) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kInstanceValues, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  AddPlainObject(game);
  std::vector<std::string> lines = Lines(RunForOutput(game));
  std::vector<std::string> typed;
  for (const std::string& l : lines)
    if (l == "object" || l == "number") typed.push_back(l);
  EXPECT_EQ(typed, (std::vector<std::string>{"object", "object", "object"})) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "2")) << "both creations made an instance";
}

// scr_say(a) shows "said " + string(a); the Create event calls it through a function object.
const char* kSay = R"(
  push.s "said "
  conv.s.v
  push.b.v @argument0
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";
const char* kExecuteMethod = R"(
  push.d 5
  conv.d.v
  push.i 100001
  conv.i.v
  call.i @@script_ref@@ 1
  call.i script_execute 2
  popz.v
)";

TEST_F(GameScriptObjectsTest, ScriptExecuteRunsAFunctionObject) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  // Script 0 is another one: a function object read as a number would name it.
  int32_t other = zbb::AssembleCode(game, "scr_other", "push.s \"wrong script\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v", err);
  ASSERT_GE(other, 0) << err;
  int32_t say = zbb::AssembleCode(game, "scr_say", kSay, err, 1);
  ASSERT_GE(say, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kExecuteMethod, err);
  ASSERT_GE(create, 0) << err;
  game.scripts.push_back({"scr_other", other});
  game.scripts.push_back({"scr_say", say});
  AddCreateRoom(game, "obj_model", create);
  std::string out = RunForOutput(game);
  EXPECT_NE(out.find("said 5"), std::string::npos) << out;
  EXPECT_EQ(out.find("wrong script"), std::string::npos) << out;
}

// The room's creation code writes a variable of self; Room Start reads it as a global.
const char* kRoomCode = R"(
  push.d 7
  conv.d.v
  pop.v.v self.roomset
)";
const char* kRoomStart = R"(
  push.s "roomset "
  conv.s.v
  push.s "roomset"
  conv.s.v
  call.i variable_global_get 1
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

TEST_F(GameScriptObjectsTest, ARoomsCreationCodeRunsOnTheGlobalObject) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t start = zbb::AssembleCode(game, "obj_model_Other_4", kRoomStart, err);
  ASSERT_GE(start, 0) << err;
  int32_t roomCode = zbb::AssembleCode(game, "rm_a_Create", kRoomCode, err);
  ASSERT_GE(roomCode, 0) << err;
  zbb::Object obj;
  obj.name = "obj_model";
  obj.events.push_back({7, 4, start});
  game.objects.push_back(obj);
  zbb::Room room;
  room.name = "rm_a";
  room.code = roomCode;
  zbb::RoomInstance in;
  in.object = 0;
  in.id = 100001;
  room.instances.push_back(in);
  game.rooms.push_back(room);
  game.header.lastInstanceId = 100001;
  std::string out = RunForOutput(game);
  EXPECT_NE(out.find("roomset 7"), std::string::npos) << out;
}

// variable_global_set, then variable_global_get and variable_global_exists of the same name.
const char* kGlobalByName = R"(
  push.d 3
  conv.d.v
  push.s "fromset"
  conv.s.v
  call.i variable_global_set 2
  popz.v
  push.s "fromset "
  conv.s.v
  push.s "fromset"
  conv.s.v
  call.i variable_global_get 1
  call.i string 1
  add.v.v
  push.s " "
  conv.s.v
  add.v.v
  push.s "fromset"
  conv.s.v
  call.i variable_global_exists 1
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

TEST_F(GameScriptObjectsTest, AGlobalSetByNameIsReadByName) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kGlobalByName, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  std::string out = RunForOutput(game);
  EXPECT_NE(out.find("fromset 3 1"), std::string::npos) << out;
}

// An object whose "dispose" is scr_gone, dropped at once: the collector frees it in the next step.
const char* kDropDisposable = R"(
  push.i 100000
  conv.i.v
  call.i @@script_ref@@ 1
  push.s "dispose"
  conv.s.v
  call.i @@NewObject@@ 2
  popz.v
)";

TEST_F(GameScriptObjectsTest, TheCollectorCallsDisposeOfAnObjectItFrees) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t gone = zbb::AssembleCode(game, "scr_gone", "push.s \"disposed\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v", err);
  ASSERT_GE(gone, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kDropDisposable, err);
  ASSERT_GE(create, 0) << err;
  game.scripts.push_back({"scr_gone", gone});
  AddCreateRoom(game, "obj_model", create);
  std::vector<std::string> lines = Lines(RunForOutput(game));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "disposed"), 1) << ::testing::PrintToString(lines);
}

// An object kept in a global and one left to the collector.
const char* kKeepObjects = R"(
  push.d 1
  conv.d.v
  push.s "a"
  conv.s.v
  call.i @@NewObject@@ 2
  pop.v.v global.kept
  push.d 2
  conv.d.v
  push.s "b"
  conv.s.v
  call.i @@NewObject@@ 2
  popz.v
)";

TEST_F(GameScriptObjectsTest, TwoGamesInOneProcessLeaveNoScriptObjectBetweenThem) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kKeepObjects, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  for (int run = 0; run < 2; ++run) {
    RunForOutput(game);
    EXPECT_EQ(g_ObjectTable.count, 0) << "run " << run;
    EXPECT_EQ(g_GlobalObject, nullptr) << "run " << run;
  }
}

}  // namespace
