// A game whose code is bytecode, run headless through the whole program: its events reach scripts and built-ins.

#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "runner/core/Code/Code_Error.h"

namespace {

// scr_answer(a, b) gives a * b; obj_speaker's Create event shows "answer " + string(scr_answer(6, 7)).
const char* kAnswer = "push.b.v @argument0\npush.b.v @argument1\nmul.v.v\nret.v";
const char* kCreate = R"(
  push.s "answer "
  conv.s.v
  push.d 7
  conv.d.v
  push.d 6
  conv.d.v
  call.i scr_answer 2
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

class GameBytecodeTest : public BytecodeGameFixture {};

TEST_F(GameBytecodeTest, EventCodeRunsAsBytecodeAndReachesScriptsAndBuiltins) {
  zbb::Game game;
  std::string err;
  int32_t answer = zbb::AssembleCode(game, "scr_answer", kAnswer, err, 2);
  ASSERT_GE(answer, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_speaker_Create_0", kCreate, err);
  ASSERT_GE(create, 0) << err;
  game.scripts.push_back({"scr_answer", answer});
  AddCreateRoom(game, "obj_speaker", create);
  std::string out = RunForOutput(game);
  EXPECT_NE(out.find("answer 42"), std::string::npos) << out;
}

}  // namespace

namespace {

// scr_bad makes a date before 1970, a fatal error (the year 1 becomes 1900); obj_caller's Create event runs it
// through script_execute.
const char* kBad =
    "push.d 1\nconv.d.v\npush.d 1\nconv.d.v\npush.d 1\nconv.d.v\npush.d 1\nconv.d.v\npush.d 1\nconv.d.v\n"
    "push.d 1\nconv.d.v\ncall.i date_create_datetime 6\nret.v";
const char* kCallBad = "push.d 0\nconv.d.v\ncall.i script_execute 1\npopz.v";

class GameBytecodeErrorTest : public BytecodeGameFixture {
 protected:
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    BytecodeGameFixture::TearDown();
  }
};

// With errors set to continue, script_execute reports the error text that the script's code left pending.
TEST_F(GameBytecodeErrorTest, ScriptExecuteReportsTheErrorTextTheScriptLeftPending) {
  zbb::Game game;
  std::string err;
  int32_t bad = zbb::AssembleCode(game, "scr_bad", kBad, err, 0);
  ASSERT_GE(bad, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_caller_Create_0", kCallBad, err);
  ASSERT_GE(create, 0) << err;
  game.scripts.push_back({"scr_bad", bad});
  AddCreateRoom(game, "obj_caller", create);
  static std::vector<std::string> raised;
  raised.clear();
  g_CoreServices.runtimeErrorHook = [](const char* text) { raised.push_back(text); };
  g_ErrorReport.lastError.clear();
  RunForOutput(game);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_NE(g_ErrorReport.lastError.find(raised[0]), std::string::npos)
      << "raised: " << raised[0] << "\nreported: " << g_ErrorReport.lastError;
}

}  // namespace
