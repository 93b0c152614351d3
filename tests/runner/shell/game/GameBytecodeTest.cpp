// A game whose code is bytecode, run headless through the whole program: its events reach scripts and built-ins.
#include "tests/runner/shell/game/BytecodeGameFixture.h"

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
