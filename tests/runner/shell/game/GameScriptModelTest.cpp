// A game whose header switches the script object model on, run headless through the whole program:
// its bytecode reaches the model's helper built-ins (exceptions, object literals, typeof).
#include "tests/runner/shell/game/BytecodeGameFixture.h"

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
