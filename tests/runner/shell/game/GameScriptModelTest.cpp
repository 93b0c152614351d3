// A game whose header switches the script object model on, run headless through the whole program:
// its bytecode reaches the model's helper built-ins (exceptions, object literals, typeof).
#include "tests/runner/shell/game/BytecodeGameFixture.h"

#include <algorithm>
#include <map>

#include "runner/core/Code/Code_Error.h"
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

namespace {

// scr_get gives "get@" + this.tag; scr_set(v) shows "set <v>@" + this.tag.
const char* kGetTag = R"(
  push.s "get@"
  conv.s.v
  call.i @@This@@ 0
  push.v -9.tag
  add.v.v
  ret.v
)";
const char* kSetTag = R"(
  push.s "set "
  conv.s.v
  push.b.v @argument0
  call.i string 1
  add.v.v
  push.s "@"
  conv.s.v
  add.v.v
  call.i @@This@@ 0
  push.v -9.tag
  add.v.v
  call.i show_debug_message 1
  popz.v
)";
// The global object is tagged "G", the engine namespace (next on the global scope chain) "Z" and given
// "acc", an accessor pair of scr_get and scr_set; "acc" is then read, written and read again through
// the global scope chain.
const char* kScopeAccessor = R"(
  push.s "G"
  conv.s.v
  call.i @@GlobalScope@@ 0
  pop.v.v -9.tag
  push.s "Z"
  conv.s.v
  call.i @@GlobalScope@@ 0
  push.v -9.zb
  pop.v.v -9.tag
  push.i 100000
  conv.i.v
  call.i @@script_ref@@ 1
  push.i 100001
  conv.i.v
  call.i @@script_ref@@ 1
  call.i @@NewProperty@@ 2
  call.i @@GlobalScope@@ 0
  push.v -9.zb
  pop.v.v -9.acc
  push.s "read "
  conv.s.v
  push.v -11.acc
  add.v.v
  call.i show_debug_message 1
  popz.v
  push.d 9
  conv.d.v
  pop.v.v -11.acc
  push.s "after "
  conv.s.v
  push.v -11.acc
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

// Runtime errors are collected instead of ending the process, so that a run that goes wrong still reports.
class GameScriptModelErrorsTest : public GameScriptObjectsTest {
 protected:
  void SetUp() override {
    GameScriptObjectsTest::SetUp();
    Errors().clear();
    g_CoreServices.runtimeErrorHook = [](const char* text) { Errors().push_back(text); };
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    GameScriptObjectsTest::TearDown();
  }
  static std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
  }
};

class GameScopeChainTest : public GameScriptModelErrorsTest {};

TEST_F(GameScopeChainTest, AnAccessorPairRunsItsGetterAndSetterOnTheScopeThatHoldsIt) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t get = zbb::AssembleCode(game, "scr_get", kGetTag, err);
  ASSERT_GE(get, 0) << err;
  int32_t set = zbb::AssembleCode(game, "scr_set", kSetTag, err, 1);
  ASSERT_GE(set, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kScopeAccessor, err);
  ASSERT_GE(create, 0) << err;
  game.scripts.push_back({"scr_get", get});
  game.scripts.push_back({"scr_set", set});
  AddCreateRoom(game, "obj_model", create);
  std::vector<std::string> lines = Lines(RunForOutput(game));
  // The getter runs on the namespace that holds the pair, not on the head of the chain.
  EXPECT_TRUE(Has(lines, "read get@Z")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "set 9@Z")) << ::testing::PrintToString(lines);
  // The write went to the setter only: the pair is still there.
  EXPECT_TRUE(Has(lines, "after get@Z")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

// score set as a built-in and read through the global scope chain, then written through the chain and
// read as a built-in: the namespace holds it as an accessor pair of the built-in's getter and setter.
const char* kScopeBuiltin = R"(
  push.d 7
  conv.d.v
  pop.v.v self.@score
  push.s "chain "
  conv.s.v
  push.v -11.score
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
  push.d 42
  conv.d.v
  pop.v.v -11.score
  push.s "builtin "
  conv.s.v
  push.v self.@score
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

TEST_F(GameScopeChainTest, AnEngineGlobalIsReadAndWrittenThroughTheChain) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kScopeBuiltin, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  std::vector<std::string> lines = Lines(RunForOutput(game));
  EXPECT_TRUE(Has(lines, "chain 7")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "builtin 42")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

// scr_count reads its local "n" before setting it (typeof takes the unset value without a second error).
const char* kReadUnsetLocal = "push.l.v n\ncall.i @@typeof@@ 1\npopz.v\n";

class GameScriptModelNamesTest : public GameScriptModelErrorsTest {};

// A script's code entry whose local names are kept under another name: under its script's
// ("zbl_Script_" + the script's name) the error of an unset local still names the local; under a name
// of neither, it cannot.
TEST_F(GameScriptModelNamesTest, AnUnsetLocalOfAScriptIsNamedThroughItsScript) {
  const struct {
    const char* localsName;
    const char* error;
  } cases[] = {
      {"zbl_Script_scr_count", "local variable n("},
      {"zbl_Script_scr_other", "local variable <unknown variable>("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localsName);
    zbb::Game game;
    game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t count = zbb::AssembleCode(game, "scr_count_code", kReadUnsetLocal, err);
    ASSERT_GE(count, 0) << err;
    game.bytecode[size_t(count)].localsName = c.localsName;
    int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", "call.i scr_count 0\npopz.v\n", err);
    ASSERT_GE(create, 0) << err;
    game.scripts.push_back({"scr_count", count});
    AddCreateRoom(game, "obj_model", create);
    Errors().clear();
    RunForOutput(game);
    ASSERT_EQ(Errors().size(), 1u) << ::testing::PrintToString(Errors());
    EXPECT_EQ(Errors()[0].rfind(c.error, 0), 0u) << Errors()[0];
  }
}

}  // namespace

namespace {

// Create: global.kept = 0, then an object {k: 5, dispose: scr_keep} dropped at once.
const char* kDropSelfKeeper = R"(
  push.d 0
  conv.d.v
  pop.v.v global.kept
  push.d 5
  conv.d.v
  push.s "k"
  conv.s.v
  push.i 100000
  conv.i.v
  call.i @@script_ref@@ 1
  push.s "dispose"
  conv.s.v
  call.i @@NewObject@@ 4
  popz.v
)";
// scr_keep, the dispose: stores its object in global.kept.
const char* kKeepThis = R"(
  call.i @@This@@ 0
  pop.v.v global.kept
  push.s "disposed"
  conv.s.v
  call.i show_debug_message 1
  popz.v
)";
// Step: once global.kept is no longer a number, shows its typeof and its field k.
const char* kShowKept = R"(
  push.v global.kept
  call.i is_real 1
  conv.v.b
  bt skip
  push.s "kept "
  conv.s.v
  push.v global.kept
  call.i @@typeof@@ 1
  add.v.v
  push.s " "
  conv.s.v
  add.v.v
  push.v global.kept
  push.v -9.k
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
skip:
)";

class GameCollectorTest : public GameScriptModelErrorsTest {};

TEST_F(GameCollectorTest, AnObjectItsDisposeKeepsStaysWholeThroughManyCollections) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t keep = zbb::AssembleCode(game, "scr_keep", kKeepThis, err);
  ASSERT_GE(keep, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kDropSelfKeeper, err);
  ASSERT_GE(create, 0) << err;
  int32_t step = zbb::AssembleCode(game, "obj_model_Step_0", kShowKept, err);
  ASSERT_GE(step, 0) << err;
  game.scripts.push_back({"scr_keep", keep});
  AddCreateRoom(game, "obj_model", create);
  game.objects.back().events.push_back({3, 0, step});
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
  std::string log = (dir / "output.txt").string();
  ASSERT_EQ(Run({"-testframes", "12", "-output", log}), 0);
  std::ifstream file(log);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<std::string> lines = Lines(text.str());
  // One collection per step: the first calls dispose, every later one finds the object reachable.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "disposed"), 1) << ::testing::PrintToString(lines);
  EXPECT_GE(std::count(lines.begin(), lines.end(), "kept object 5"), 10) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

}  // namespace

namespace {

// Runs a game for `frames` frames and gives its output lines.
std::vector<std::string> RunFrames(const zbb::Game& game, int frames, const std::string& dir);

// The room's creation code runs on the global object: instance-only built-ins and an instance's built-in
// variables are refused there, instance_destroy() finds no instance to destroy.
const char* kRoomCodeOnGlobal = R"(
  push.d 2
  conv.d.v
  push.d 90
  conv.d.v
  call.i motion_set 2
  popz.v
  call.i instance_destroy 0
  popz.v
  push.d 5
  conv.d.v
  pop.v.v self.@x
  push.s "after room code"
  conv.s.v
  call.i show_debug_message 1
  popz.v
)";
// Create: a layer at depth 0 whose begin script is scr_layer (script 0).
const char* kMakeScriptedLayer = R"(
  push.i 0
  conv.i.v
  push.d 0
  conv.d.v
  call.i layer_create 1
  call.i layer_script_begin 2
  popz.v
)";
// scr_layer: instance-only built-ins, then a mark that it ran on.
const char* kLayerScript = R"(
  push.d 0
  conv.d.v
  push.d 1
  conv.d.v
  push.d 1
  conv.d.v
  call.i move_wrap 3
  popz.v
  push.d 0
  conv.d.v
  push.d 4
  conv.d.v
  call.i alarm_set 2
  popz.v
  push.s "layer ran"
  conv.s.v
  call.i show_debug_message 1
  popz.v
)";
const char* kStepMark = "push.s \"step\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";

class GameGlobalSelfTest : public GameScriptModelErrorsTest {};

TEST_F(GameGlobalSelfTest, InstanceOnlyBuiltinsOnTheGlobalObjectAreRefusedAndTheGameRunsOn) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t layer = zbb::AssembleCode(game, "scr_layer", kLayerScript, err);
  ASSERT_GE(layer, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kMakeScriptedLayer, err);
  ASSERT_GE(create, 0) << err;
  int32_t step = zbb::AssembleCode(game, "obj_model_Step_0", kStepMark, err);
  ASSERT_GE(step, 0) << err;
  int32_t roomCode = zbb::AssembleCode(game, "rm_a_Create", kRoomCodeOnGlobal, err);
  ASSERT_GE(roomCode, 0) << err;
  game.scripts.push_back({"scr_layer", layer});
  AddCreateRoom(game, "obj_model", create);
  game.objects.back().events.push_back({3, 0, step});
  game.rooms.back().code = roomCode;
  std::vector<std::string> lines = RunFrames(game, 4, dir.string());
  EXPECT_TRUE(Has(lines, "after room code")) << ::testing::PrintToString(lines);
  // instance_destroy() named nothing: the room's instance steps on.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "step"), 4) << ::testing::PrintToString(lines);
  EXPECT_GE(std::count(lines.begin(), lines.end(), "layer ran"), 1) << ::testing::PrintToString(lines);
  auto count = [&](const std::string& e) { return std::count(Errors().begin(), Errors().end(), e); };
  EXPECT_EQ(count("motion_set : self is not an instance"), 1) << ::testing::PrintToString(Errors());
  EXPECT_EQ(count("x : self is not an instance"), 1) << ::testing::PrintToString(Errors());
  EXPECT_GE(count("move_wrap : self is not an instance"), 1) << ::testing::PrintToString(Errors());
  EXPECT_EQ(count("move_wrap : self is not an instance"), count("alarm_set : self is not an instance"))
      << ::testing::PrintToString(Errors());
}

// global.gslot = 4, read by name; a global set by name, read as global.gset.
const char* kGlobalCells = R"(
  push.d 4
  conv.d.v
  pop.v.v global.gslot
  push.s "get "
  conv.s.v
  push.s "gslot"
  conv.s.v
  call.i variable_global_get 1
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
  push.d 6
  conv.d.v
  push.s "gset"
  conv.s.v
  call.i variable_global_set 2
  popz.v
  push.s "set "
  conv.s.v
  push.v global.gset
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

TEST_F(GameGlobalSelfTest, AGlobalByNameAndGlobalDotNameAreOneCellInBothModes) {
  for (bool model : {true, false}) {
    SCOPED_TRACE(model ? "script model" : "no script model");
    zbb::Game game;
    if (model) game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kGlobalCells, err);
    ASSERT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_model", create);
    Errors().clear();
    std::vector<std::string> lines = RunFrames(game, 2, dir.string());
    EXPECT_TRUE(Has(lines, "get 4")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "set 6")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  }
}

// Camera scripts: each logs its kind and writes self.onglobal; the Step shows onglobal read by name.
const char* CameraScriptCode(const char* kind) {
  static std::string codes[3];
  static const char* kinds[3] = {"begin", "end", "update"};
  for (int i = 0; i < 3; ++i)
    if (std::string(kind) == kinds[i]) {
      codes[i] = std::string("push.s \"cam ") + kind +
                 "\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\npush.d 1\nconv.d.v\npop.v.v self.onglobal\n";
      return codes[i].c_str();
    }
  return "";
}
// Create: view 0's camera gets scripts 0, 1 and 2 as its begin, end and update scripts.
const char* kSetCameraScripts = R"(
  push.i 0
  conv.i.v
  push.i 0
  conv.i.v
  call.i view_get_camera 1
  call.i camera_set_begin_script 2
  popz.v
  push.i 1
  conv.i.v
  push.i 0
  conv.i.v
  call.i view_get_camera 1
  call.i camera_set_end_script 2
  popz.v
  push.i 2
  conv.i.v
  push.i 0
  conv.i.v
  call.i view_get_camera 1
  call.i camera_set_update_script 2
  popz.v
)";
const char* kShowOnGlobal = R"(
  push.s "onglobal "
  conv.s.v
  push.s "onglobal"
  conv.s.v
  call.i variable_global_get 1
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

TEST_F(GameGlobalSelfTest, CameraScriptsRunOnTheGlobalObjectOncePerViewPerFrame) {
  const int kFrames = 3;
  std::map<bool, std::vector<long>> counts;
  for (bool model : {false, true}) {
    SCOPED_TRACE(model ? "script model" : "no script model");
    zbb::Game game;
    game.header.major = 2;
    if (model) game.header.infoFlags |= 0x8000;
    std::string err;
    for (const char* kind : {"begin", "end", "update"}) {
      std::string name = std::string("scr_cam_") + kind;
      int32_t s = zbb::AssembleCode(game, name.c_str(), CameraScriptCode(kind), err);
      ASSERT_GE(s, 0) << err;
      game.scripts.push_back({name, s});
    }
    int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kSetCameraScripts, err);
    ASSERT_GE(create, 0) << err;
    int32_t step = zbb::AssembleCode(game, "obj_model_Step_0", kShowOnGlobal, err);
    ASSERT_GE(step, 0) << err;
    AddCreateRoom(game, "obj_model", create);
    game.objects.back().events.push_back({3, 0, step});
    zbb::Room& room = game.rooms.back();
    room.flags |= 1;
    room.views[0].visible = true;
    room.views[0].w = room.views[0].pw = 320;
    room.views[0].h = room.views[0].ph = 240;
    Errors().clear();
    std::vector<std::string> lines = RunFrames(game, kFrames, dir.string());
    for (const char* kind : {"cam begin", "cam end", "cam update"})
      counts[model].push_back(long(std::count(lines.begin(), lines.end(), kind)));
    EXPECT_EQ(counts[model], (std::vector<long>{kFrames, kFrames, kFrames})) << ::testing::PrintToString(lines);
    if (model) {
      EXPECT_TRUE(Has(lines, "onglobal 1")) << ::testing::PrintToString(lines);
    }
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  }
}

std::vector<std::string> RunFrames(const zbb::Game& game, int frames, const std::string& dir) {
  std::vector<uint8_t> bytes;
  std::string err;
  EXPECT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  EXPECT_TRUE(zbb::WriteFileBytes(dir + "/game.win", bytes, err)) << err;
  std::string log = dir + "/output.txt";
  std::filesystem::remove(log);
  std::vector<std::string> args = {"MorvelEditor", "-headless",  "-testnowait", "-game", dir + "/game.win",
                                   "-testframes",  std::to_string(frames), "-output", log};
  EXPECT_EQ(RunWholeProgram(std::move(args)), 0);
  std::ifstream file(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace

namespace {

// Each legacy dialog built-in called through its function value (zb.name), its result shown after its name.
std::string LegacyThroughValues(const std::vector<const char*>& names) {
  std::string code;
  for (const char* name : names)
    code += std::string("push.s \"") + name + " \"\nconv.s.v\ncall.i @@GlobalScope@@ 0\ncall.i @@GlobalScope@@ 0\n"
            "push.v -9.zb\npush.v -9." + name + "\ncall.v #0 0\ncall.i string 1\nadd.v.v\n"
            "call.i show_debug_message 1\npopz.v\n";
  // The same through the global of the built-in's name.
  code += "push.s \"global.show_menu \"\nconv.s.v\ncall.i @@GlobalScope@@ 0\npush.v global.show_menu\ncall.v #0 0\n"
          "call.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
  return code;
}

// Without the script model too, a built-in read as a global value (global.show_menu) gives its result through it.
TEST_F(GameScriptModelTest, ABuiltinReadAsAGlobalGivesItsResultThroughTheValue) {
  zbb::Game game;
  std::string err;
  const char* code = "push.s \"global.show_menu \"\nconv.s.v\ncall.i @@GlobalScope@@ 0\npush.v global.show_menu\n"
                     "call.v #0 0\ncall.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", code, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  std::string out = RunForOutput(game);
  EXPECT_NE(out.find("\nglobal.show_menu 0\n"), std::string::npos) << out;
}

// Under the script model the legacy dialog built-ins give through a function value what they give when called
// by name: one routine serves all 19, and it tells them apart by the built-in being run.
TEST_F(GameScriptModelTest, LegacyDialogBuiltinsGiveTheirResultThroughAFunctionValue) {
  const std::vector<std::pair<const char*, const char*>> want = {
      {"get_directory", ""},       {"get_directory_alt", ""},       {"show_info", "undefined"},
      {"load_info", "0"},          {"show_message_ext", "1"},       {"show_menu", "0"},
      {"show_menu_pos", "0"},      {"get_color", "0"},              {"message_background", "undefined"},
      {"message_button", "undefined"}, {"message_alpha", "undefined"}, {"message_text_font", "undefined"},
      {"message_button_font", "undefined"}, {"message_input_font", "undefined"},
      {"message_mouse_color", "undefined"}, {"message_input_color", "undefined"},
      {"message_position", "undefined"}, {"message_size", "undefined"}, {"message_caption", "undefined"}};
  std::vector<const char*> names;
  for (auto [name, result] : want) names.push_back(name);
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", LegacyThroughValues(names), err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  std::string out = RunForOutput(game);
  EXPECT_NE(out.find("\nglobal.show_menu 0\n"), std::string::npos) << out;
  for (auto [name, result] : want) {
    std::string line = std::string("\n") + name + " " + result + "\n";
    EXPECT_NE(out.find(line), std::string::npos) << name << " gives " << result << "\n" << out;
  }
}

}  // namespace
