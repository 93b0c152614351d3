// Variable names and ids through the whole program: one name has one slot id, the two ids used by position
// (a function's prototype, an array's elements) belong to no name, the global object holds every global,
// and the game's values among the built-in variables read on any self.
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/GameFixture.h"

#include <algorithm>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/QbObject.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// prefix + the number. Texts are appended to a string (a literal before a new string inlines to a copy
// that g++ 12 takes for an overlap at -O2).
std::string Numbered(const char* prefix, int i) {
  std::string text = prefix;
  text += std::to_string(i);
  return text;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Shows label + string(<push>), where push leaves one value.
std::string Show(const std::string& label, const std::string& push) {
  return "push.s \"" + label + "\"\nconv.s.v\n" + push + "call.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
}

// Runs a game for `frames` frames; its output lines (the exit code must be 0).
std::vector<std::string> RunLines(const zbb::Game& game, const std::filesystem::path& dir, int frames) {
  std::vector<uint8_t> bytes;
  std::string err;
  EXPECT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  EXPECT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
  std::string log = (dir / "output.txt").string();
  std::filesystem::remove(log);
  EXPECT_EQ(RunWholeProgram({"MorvelEditor", "-headless", "-testnowait", "-game", (dir / "game.win").string(),
                             "-testframes", std::to_string(frames), "-output", log}),
            0);
  std::ifstream file(log);
  std::stringstream text;
  text << file.rdbuf();
  return SplitLines(text.str());
}

class GameVariableNamesTest : public BytecodeGameFixture {
 protected:
  void SetUp() override {
    BytecodeGameFixture::SetUp();
    Errors().clear();
    g_CoreServices.runtimeErrorHook = [](const char* text) { Errors().push_back(text); };
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    BytecodeGameFixture::TearDown();
  }
  static std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
  }
};

// ---------------------------------------------------------------- ids 0 and 1

// a = [1, 2, 3] in a local.
const char* kNewArray = R"(
  push.d 3
  conv.d.v
  push.d 2
  conv.d.v
  push.d 1
  conv.d.v
  call.i @@NewArray@@ 3
  pop.v.v local.a
)";
const std::string kLength = Show("len ", "push.v local.a\npush.v -9.length\n");
const std::string kSetBB = "push.d 5\nconv.d.v\npush.v local.a\npop.v.v -9.bb\n" +
                           Show("bb ", "push.v local.a\npush.v -9.bb\n");

// The game's first two variable names would take the ids of a function's prototype and an array's
// element store: with "length" first or second, and with a property named by either id, the array
// keeps its elements and the property its value.
TEST_F(GameVariableNamesTest, TheFirstTwoNamesOfTheGameDoNotTakeThePositionalIds) {
  const struct {
    const char* order;
    std::string body;
  } cases[] = {
      {"length first, bb second", kLength + kSetBB + Show("after ", "push.v local.a\npush.v -9.length\n")},
      {"bb first, length second", kSetBB + kLength + Show("after ", "push.v local.a\npush.v -9.length\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    zbb::Game game;
    game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kNewArray + c.body, err);
    ASSERT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_model", create);
    Errors().clear();
    std::vector<std::string> lines = RunLines(game, dir, 2);
    EXPECT_TRUE(HasLine(lines, "len 3")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, "bb 5")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, "after 3")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  }
}

// ---------------------------------------------------------------- one cell per name on the global object

constexpr int kManyGlobals = 40;

// Room creation code: global.ga = 11; self.sb = 22; variable_global_set("gnew", 33); global.g<i> = i.
std::string RoomCodeWritingGlobals() {
  std::string code = "push.d 11\nconv.d.v\npop.v.v global.ga\n"
                     "push.d 22\nconv.d.v\npop.v.v self.sb\n"
                     "push.d 33\nconv.d.v\npush.s \"gnew\"\nconv.s.v\ncall.i variable_global_set 2\npopz.v\n";
  for (int i = 0; i < kManyGlobals; ++i) {
    code += Numbered("push.d ", i);
    code += Numbered("\nconv.d.v\npop.v.v global.g", i);
    code += '\n';
  }
  return code;
}

std::string ByName(const std::string& name) {
  return "push.s \"" + name + "\"\nconv.s.v\ncall.i variable_global_get 1\n";
}

// Room Start: every global read back, and the script library's objects on the global object.
std::string RoomStartReadingGlobals(bool model) {
  std::string code = Show("ga ", "push.v global.ga\n") + Show("gnew ", ByName("gnew"));
  if (model) code += Show("sb ", ByName("sb"));
  for (int i = 0; i < kManyGlobals; ++i) code += Show(Numbered("g", i) + " ", Numbered("push.v global.g", i) + "\n");
  if (model)
    for (const char* name : {"Math", "JSON", "Object", "Array", "zb", "global"})
      code += Show(std::string(name) + "=", std::string("call.i @@GlobalScope@@ 0\npush.v -9.") + name +
                                                "\ncall.i @@typeof@@ 1\n");
  return code;
}

// Globals of the code, properties of the global object (room creation code's self under the script model),
// globals set by name and the script library's objects: one name, one cell.
TEST_F(GameVariableNamesTest, EveryNameOnTheGlobalObjectHasItsOwnCellInBothModes) {
  for (bool model : {true, false}) {
    SCOPED_TRACE(model ? "script model" : "no script model");
    zbb::Game game;
    if (model) game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t roomCode = zbb::AssembleCode(game, "rm_a_Create", RoomCodeWritingGlobals(), err);
    ASSERT_GE(roomCode, 0) << err;
    int32_t start = zbb::AssembleCode(game, "obj_model_Other_4", RoomStartReadingGlobals(model), err);
    ASSERT_GE(start, 0) << err;
    AddCreateRoom(game, "obj_model", start);
    game.objects.back().events = {{7, 4, start}};
    game.rooms.back().code = roomCode;
    Errors().clear();
    std::vector<std::string> lines = RunLines(game, dir, 2);
    EXPECT_TRUE(HasLine(lines, "ga 11")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, "gnew 33")) << ::testing::PrintToString(lines);
    if (model) {
      EXPECT_TRUE(HasLine(lines, "sb 22")) << ::testing::PrintToString(lines);
    }
    for (int i = 0; i < kManyGlobals; ++i) {
      std::string line = Numbered("g", i);
      line += Numbered(" ", i);
      EXPECT_TRUE(HasLine(lines, line)) << i << ::testing::PrintToString(lines);
    }
    if (model) {
      for (const char* name : {"Math=object", "JSON=object", "Object=function", "Array=function", "zb=object", "global=object"})
        EXPECT_TRUE(HasLine(lines, name)) << name << ::testing::PrintToString(lines);
    }
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  }
}

// ---------------------------------------------------------------- data older than bytecode version 15

// Shows label + string(<push>) and keeps the shown text in self.shown (the older form has no popz).
std::string ShowKept(const std::string& label, const std::string& push) {
  std::string code = "push.s \"";
  code += label;
  code += "\"\nconv.s.v\n";
  code += push;
  return code + "call.i string 1\nadd.v.v\ncall.i show_debug_message 1\npop.v.v self.shown\n";
}

std::string ExistsByName(const std::string& name) {
  std::string code = "push.s \"";
  code += name;
  return code + "\"\nconv.s.v\ncall.i variable_global_exists 1\n";
}

// Create: global.g = 7 and self.h = 3 by the code's own ids, read back by name; then
// variable_global_set("g", 9) read back by the code's id.
std::string GlobalsByNameOfTheCode() {
  std::string code = "push.d 7\nconv.d.v\npop.v.v global.g\npush.d 3\nconv.d.v\npop.v.v self.h\n";
  code += ShowKept("get ", ByName("g"));
  code += ShowKept("exists ", ExistsByName("g"));
  code += ShowKept("instance only ", ExistsByName("h"));
  code += ShowKept("none ", ExistsByName("none"));
  code += "push.d 9\nconv.d.v\npush.s \"g\"\nconv.s.v\ncall.i variable_global_set 2\npop.v.v self.shown\n";
  return code + ShowKept("code ", "push.v global.g\n");
}

// Data older than version 15 names its variables without scopes, one id a name: a global that the
// game's own code sets is found by name as in newer data, without the script model.
TEST_F(GameVariableNamesTest, TheGlobalsOfOlderDataAreGlobalsByName) {
  for (uint8_t version : {14, 16}) {
    SCOPED_TRACE(::testing::Message() << "bytecode version " << int(version));
    zbb::Game game;
    game.header.version = version;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", GlobalsByNameOfTheCode(), err);
    ASSERT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_model", create);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    ASSERT_GT(bytes.size(), 17u);
    EXPECT_EQ(bytes[17], version) << "the header's version byte";
    Errors().clear();
    std::vector<std::string> lines = RunLines(game, dir, 2);
    for (const char* line : {"get 7", "exists 1", "instance only 0", "none 0", "code 9"})
      EXPECT_TRUE(HasLine(lines, line)) << line << ::testing::PrintToString(lines);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  }
}

// ---------------------------------------------------------------- the game's values among the built-ins

const char* const kGlobalValues[] = {"delta_time", "async_load", "event_data", "display_aa", "webgl_enabled"};

// Shows "<where>:<name>" after reading each of the game's values on self; then "<where>:scope" after
// reading those the engine's namespace holds through the global scope chain (its accessors).
std::string ReadGlobalValues(const std::string& where) {
  std::string code;
  for (const char* name : kGlobalValues)
    code += std::string("push.v self.@") + name + "\npopz.v\npush.s \"" + where + ":" + name +
            "\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";
  for (const char* name : {"delta_time", "async_load", "display_aa"})
    code += std::string("push.v -11.") + name + "\npopz.v\n";
  return code + "push.s \"" + where + ":scope\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";
}

// Create: a layer at depth 0 whose begin script is script 0, and an object whose "dispose" is script 1,
// dropped at once (the collector calls its dispose with the object as self).
const char* kLayerAndStruct = R"(
  push.i 0
  conv.i.v
  push.d 0
  conv.d.v
  call.i layer_create 1
  call.i layer_script_begin 2
  popz.v
  push.i 100001
  conv.i.v
  call.i @@script_ref@@ 1
  push.s "dispose"
  conv.s.v
  call.i @@NewObject@@ 2
  popz.v
)";

// delta_time, async_load, event_data, display_aa and webgl_enabled are the game's, not an instance's: the
// script model reads them on the global object (room creation code, a layer script) and in a struct's
// method without an error.
TEST_F(GameVariableNamesTest, TheGamesValuesAmongTheBuiltinsReadOnAnySelf) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t layer = zbb::AssembleCode(game, "scr_layer", ReadGlobalValues("layer"), err);
  ASSERT_GE(layer, 0) << err;
  int32_t method = zbb::AssembleCode(game, "scr_method", ReadGlobalValues("method"), err);
  ASSERT_GE(method, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kLayerAndStruct, err);
  ASSERT_GE(create, 0) << err;
  int32_t roomCode = zbb::AssembleCode(game, "rm_a_Create", ReadGlobalValues("room"), err);
  ASSERT_GE(roomCode, 0) << err;
  game.scripts.push_back({"scr_layer", layer});
  game.scripts.push_back({"scr_method", method});
  AddCreateRoom(game, "obj_model", create);
  game.rooms.back().code = roomCode;
  std::vector<std::string> lines = RunLines(game, dir, 4);
  for (const char* where : {"room", "layer", "method"}) {
    for (const char* name : kGlobalValues)
      EXPECT_TRUE(HasLine(lines, std::string(where) + ":" + name)) << where << " " << name << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, std::string(where) + ":scope")) << where << ::testing::PrintToString(lines);
  }
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

// variable_global_get and variable_global_set take them as the game's too.
TEST_F(GameVariableNamesTest, VariableGlobalGetReadsTheGamesValuesAmongTheBuiltins) {
  zbb::Game game;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0",
                                     Show("webgl ", ByName("webgl_enabled")) + Show("x ", ByName("x")), err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  std::vector<std::string> lines = RunLines(game, dir, 2);
  EXPECT_TRUE(HasLine(lines, "webgl 1")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(HasLine(lines, "x undefined")) << ::testing::PrintToString(lines);
}

// ---------------------------------------------------------------- a built-in guard that names nothing

// A name marked as needing an instance that no built-in has stops the program at start-up.
TEST_F(GameVariableNamesTest, AnUnregisteredNameInTheInstanceGuardStopsTheStart) {
  zbb::Game game;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", Show("ran ", "push.d 1\nconv.d.v\n"), err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_model", create);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
  Function_RequireInstance({"zz_renamed_builtin"});
  std::string log = (dir / "output.txt").string();
  ::testing::internal::CaptureStderr();
  int code = Run({"-testframes", "2", "-output", log});
  std::string printed = ::testing::internal::GetCapturedStderr();
  std::ifstream file(log);
  std::stringstream text;
  text << file.rdbuf();
  printed += text.str();
  EXPECT_NE(code, 0);
  EXPECT_NE(printed.find("not registered: zz_renamed_builtin"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("ran 1"), std::string::npos) << printed;
  EXPECT_EQ(Function_TakeUnknownRequired(), "");
}

}  // namespace

// ---------------------------------------------------------------- native game code

namespace gametest {
namespace {

// The link record's variables: "ga" (the global) and "sb", then "ga" listed again through its pair (a
// global that instances use too), then "cc".
LinkVariablePair s_Pairs[3];
LinkVariablePair* s_Table[5];

void LinkVariables() {
  s_Pairs[0] = {"ga", 0};
  s_Pairs[1] = {"sb", 1};
  s_Pairs[2] = {"cc", 3};
  s_Table[0] = &s_Pairs[0];
  s_Table[1] = &s_Pairs[1];
  s_Table[2] = &s_Pairs[0];
  s_Table[3] = &s_Pairs[2];
  s_Table[4] = nullptr;
  g_LoaderLink.variables = s_Table;
  g_LoaderLink.globalCount = 1;
  g_LoaderLink.instanceCount = 4;
}

void SetReal(CInstance* self, int32_t id, double d) {
  RValue v = RValue_Real(d);
  Variable_SetValue_Direct(self, id, ARRAY_INDEX_WHOLE, &v);
}

// Room creation code: global.ga = 11; self.sb = 22.
void RoomCodeWritingGlobals(CInstance* self, CInstance*) {
  RValue v = RValue_Real(11);
  Variable_SetGlobal(s_Pairs[0].id, ARRAY_INDEX_WHOLE, &v);
  SetReal(self, s_Pairs[1].id, 22);
}

// A built-in's result as a number (a bool as 0 or 1); -12345 for anything else.
double Number(CInstance* self, const char* name, std::vector<RValue> args) {
  RValue r = CallBuiltin(self, name, std::move(args));
  double d = r.Kind() == VALUE_REAL || r.Kind() == VALUE_BOOL ? r.real : r.Kind() == VALUE_UNDEFINED ? -1 : -12345;
  RValue_Clear(&r);
  return d;
}

double GlobalByName(CInstance* self, const char* name) { return Number(self, "variable_global_get", {Text(name)}); }

// Native code sees the same: the ids the link record's names get are not the positional ones, a name
// listed twice keeps one cell, and every name reads by name the cell its id names.
TEST_F(GameRunTest, NativeCodeHasOneCellPerNameAndNoPositionalIdInBothModes) {
  for (bool model : {true, false}) {
    SCOPED_TRACE(model ? "script model" : "no script model");
    game = LogGame();
    if (model) game.header.infoFlags |= 0x8000;
    game.rooms[0].code = game.CodeIndex("zbl_RoomCC_rm_a_Create");
    Write();
    for (size_t i = 0; i < game.codeNames.size(); ++i)
      if (game.codeNames[i] == "zbl_RoomCC_rm_a_Create") (*code)[i].event = RoomCodeWritingGlobals;
    LinkVariables();
    std::vector<double> seen;
    g_React = [&](const std::string& event, CInstance* self) {
      if (event != "Step" || self->objectIndex != 0 || !seen.empty()) return;
      // self.cc = 55 by its id; "ga" names another cell of the instance (none: undefined).
      SetReal(self, s_Pairs[2].id, 55);
      seen.push_back(GlobalByName(self, "ga"));
      seen.push_back(model ? GlobalByName(self, "sb") : 22);
      seen.push_back(Number(self, "variable_instance_get", {R(self->id), Text("ga")}));
      seen.push_back(Number(self, "variable_instance_get", {R(self->id), Text("cc")}));
    };
    EXPECT_EQ(Run({"-testframes", "2"}), 0);
    EXPECT_EQ(seen, (std::vector<double>{11, 22, -1, 55}));
    for (const LinkVariablePair& p : s_Pairs) {
      EXPECT_GE(p.id, VARIABLE_SLOT_BASE + VARIABLE_POSITIONAL_SLOTS) << p.name;
    }
  }
}

// variable_global_set in a game whose data declares no global keeps its value.
TEST_F(GameRunTest, AGlobalSetByNameLivesInAGameThatDeclaresNoGlobal) {
  for (bool model : {false, true}) {
    SCOPED_TRACE(model ? "script model" : "no script model");
    game = LogGame();
    if (model) game.header.infoFlags |= 0x8000;
    Write();
    std::vector<double> seen;
    g_React = [&](const std::string& event, CInstance* self) {
      if (event != "Create" || self->objectIndex != 0 || !seen.empty()) return;
      RValue none = CallBuiltin(self, "variable_global_set", {Text("late"), R(7)});
      RValue_Clear(&none);
      seen.push_back(Number(self, "variable_global_exists", {Text("late")}));
      seen.push_back(GlobalByName(self, "late"));
    };
    EXPECT_EQ(Run({"-testframes", "1"}), 0);
    EXPECT_EQ(seen, (std::vector<double>{1, 7}));
  }
}

}  // namespace
}  // namespace gametest
