// Endless recursion through the runner, in bytecode and in native game code, run through the whole program:
// each kind ends with the "Stack overflow detected" report and exit code 1, never with a signal; deep
// recursion that ends runs to its end.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "runner/core/Code/Builtin_Call.h"
#include "runner/core/Code/Code_Function.h"
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/ScriptModelListings.h"

namespace {

// Script 0 (scr_rec) calls itself through script_execute for ever.
const char* kEndless = "push.i 0\nconv.i.v\ncall.i script_execute 1\nret.v";
// Script 0 (scr_rec) calls itself directly for ever: in-frame call levels.
const char* kEndlessDirect = "call.i scr_rec 0\nret.v";
const char* kStartRec = "push.i 0\nconv.i.v\ncall.i script_execute 1\npopz.v";

// Script 0 (scr_down) gives its argument n: n levels of script_execute, each adding 1 to the level below.
const char* kDown = R"(
  push.b.v @argument0
  push.d 0
  set.d.v gt
  bf bottom
  push.b.v @argument0
  push.d 1
  sub.d.v
  push.i 0
  conv.i.v
  call.i script_execute 2
  push.d 1
  add.d.v
  ret.v
bottom:
  push.d 0
  conv.d.v
  ret.v
)";

std::string StartDown(int depth) {
  return "push.s \"depth \"\nconv.s.v\npush.d " + std::to_string(depth) +
         "\nconv.d.v\npush.i 0\nconv.i.v\ncall.i script_execute 2\ncall.i string 1\nadd.v.v\n"
         "call.i show_debug_message 1\npopz.v";
}

// Runs of games that must end with a report and exit code 1.
class StackOverflowFixture : public BytecodeGameFixture {
 protected:
  void Write(const zbb::Game& game) {
    std::vector<uint8_t> bytes;
    std::string err;
    ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
  }
  // Runs the written game, which must end with exit code 1 (not a signal); gives what it printed.
  std::string RunToTheEnd() {
    std::string log = (dir / "output.txt").string();
    std::remove(log.c_str());
    EXPECT_EXIT(Run({"-testframes", "2", "-output", log}), ::testing::ExitedWithCode(1), "");
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

class GameStackOverflowTest : public StackOverflowFixture {
 protected:
  // A game whose script 0 is `script` (named `scriptName`) and whose one instance runs `create`.
  zbb::Game ScriptGame(const char* scriptName, const std::string& script, const std::string& create) {
    zbb::Game game;
    std::string err;
    int32_t s = zbb::AssembleCode(game, scriptName, script, err, 1);
    EXPECT_GE(s, 0) << err;
    int32_t c = zbb::AssembleCode(game, "obj_rec_Create_0", create, err);
    EXPECT_GE(c, 0) << err;
    game.scripts.push_back({scriptName, s});
    AddCreateRoom(game, "obj_rec", c);
    return game;
  }
};

// Each kind of endless bytecode recursion ends the program with the report and exit code 1.
TEST_F(GameStackOverflowTest, EndlessBytecodeRecursionEndsWithTheReport) {
  struct Case {
    const char* what;
    const char* script;
  };
  for (const Case& c : {Case{"script_execute", kEndless}, Case{"direct call", kEndlessDirect}}) {
    Write(ScriptGame("scr_rec", c.script, kStartRec));
    std::string out = RunToTheEnd();
    EXPECT_NE(out.find("Stack overflow detected - scr_rec\n"), std::string::npos) << c.what << "\n" << out;
  }
}

// Script model: an array joined with itself (kJoinItself) recurses on the machine stack.
TEST_F(GameStackOverflowTest, AnArrayJoinedWithItselfEndsWithTheReport) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_rec_Create_0", kJoinItself, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_rec", create);
  Write(game);
  std::string out = RunToTheEnd();
  EXPECT_NE(out.find("Stack overflow detected - obj_rec_Create_0\n"), std::string::npos) << out;
}

// Recursion that ends runs to its end.
TEST_F(GameStackOverflowTest, DeepRecursionThatEndsRunsToItsEnd) {
  constexpr int kDepth = 1000;
  std::string out = RunForOutput(ScriptGame("scr_down", kDown, StartDown(kDepth)));
  EXPECT_NE(out.find("depth " + std::to_string(kDepth) + "\n"), std::string::npos) << out;
}

// Native game code: the code entries of one script and one object, bound through the link record as
// generated code is; the functions call back into the runner by built-in index, as generated code does.
enum class Loop { ScriptExecute, ScriptThenEvent };
Loop g_Loop = Loop::ScriptExecute;

void CallByName(CInstance* self, CInstance* other, const char* name, std::vector<RValue> args) {
  int32_t index = -1;
  ASSERT_TRUE(Function_Find(name, &index)) << name;
  std::vector<RValue*> pointers;
  for (RValue& a : args) pointers.push_back(&a);
  RValue result = RValue_Undefined();
  CallBuiltinByIndex(self, other, &result, int32_t(args.size()), index, pointers.data());
  RValue_Clear(&result);
}

// scr_rec: script_execute(scr_rec), or event_user(0) in the mixed loop.
void NativeScript(CInstance* self, CInstance* other, RValue*, int32_t, RValue**) {
  if (g_Loop == Loop::ScriptThenEvent) CallByName(self, other, "event_user", {RValue_Real(0)});
  else CallByName(self, other, "script_execute", {RValue_Real(0)});
}
// Create and user event 0 run scr_rec.
void NativeEvent(CInstance* self, CInstance* other) { CallByName(self, other, "script_execute", {RValue_Real(0)}); }

class GameNativeStackOverflowTest : public StackOverflowFixture {
 protected:
  void TearDown() override {
    fixture::LinkedCode::Remove();
    BytecodeGameFixture::TearDown();
  }
};

// Endless recursion of native code through the runner ends with a report and exit code 1: through
// script_execute with the stack report; through script_execute and event_user in turn with the event
// nesting limit's report, which comes first.
TEST_F(GameNativeStackOverflowTest, EndlessRecursionEndsWithAReport) {
  zbb::Game game;
  int32_t script = game.CodeIndex("zbl_Script_scr_rec");
  game.scripts.push_back({"scr_rec", script});
  zbb::Object obj;
  obj.name = "obj_rec";
  obj.events = {{0, 0, game.CodeIndex("zbl_Object_obj_rec_0_0")}, {7, 10, game.CodeIndex("zbl_Object_obj_rec_7_10")}};
  game.objects.push_back(obj);
  zbb::Room room;
  room.name = "rm_a";
  zbb::RoomInstance in;
  in.object = 0;
  in.id = 100001;
  room.instances.push_back(in);
  game.rooms.push_back(room);
  game.header.lastInstanceId = 100001;
  Write(game);
  fixture::LinkedCode code(game);
  code[size_t(script)].script = NativeScript;
  code[1].event = NativeEvent;
  code[2].event = NativeEvent;
  code.Install();

  struct Case {
    Loop loop;
    std::string report;
  };
  const std::string kEventLimit =
      "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting";
  for (const Case& c : {Case{Loop::ScriptExecute, "Stack overflow detected - zbl_Script_scr_rec"},
                        Case{Loop::ScriptThenEvent, kEventLimit}}) {
    g_Loop = c.loop;
    std::string out = RunToTheEnd();
    EXPECT_NE(out.find(c.report + "\n"), std::string::npos) << c.report << "\n" << out;
  }
}

}  // namespace
