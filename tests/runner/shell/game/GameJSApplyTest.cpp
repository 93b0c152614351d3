// Function.prototype.apply in a script-model game run headless through the whole program: an argument
// list longer than a call's stack can take is a RangeError the game catches, and the game goes on.
#include "tests/runner/shell/game/BytecodeGameFixture.h"

#include "runner/core/Code/VM.h"

namespace {

class GameJSApplyTest : public BytecodeGameFixture {
 protected:
  std::string RunCreate(const std::string& listing) {
    zbb::Game game;
    game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_apply_Create_0", listing, err);
    EXPECT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_apply", create);
    return RunForOutput(game);
  }
};

// global.o = {length: <length>, 0: 1, 1: 7, 2: 5}; global.g = Math.max.
std::string MakeArgumentsAndMax(const std::string& length) {
  return "push.d 5\nconv.d.v\npush.s \"2\"\nconv.s.v\npush.d 7\nconv.d.v\npush.s \"1\"\nconv.s.v\n"
         "push.d 1\nconv.d.v\npush.s \"0\"\nconv.s.v\npush.d " + length + "\nconv.d.v\npush.s \"length\"\nconv.s.v\n"
         "call.i @@NewObject@@ 8\npop.v.v global.o\n"
         "call.i @@GlobalScope@@ 0\npush.v -9.Math\npush.v -9.max\npop.v.v global.g\n";
}

// Shows "max=<Math.max.apply(o, o)>".
const char* kApplyMax = R"(
  push.s "max="
  conv.s.v
  push.v global.o
  push.v global.o
  push.v global.g
  push.v global.g
  push.v -9.apply
  call.v #0 2
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

const char* kAfter = "push.s \"went on\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";

TEST_F(GameJSApplyTest, AnArgumentListPastTheStackIsARangeErrorTheGameCatches) {
  const std::string bound = std::to_string(VM_MAX_ARGUMENTS);
  const std::string refused = "caught Function.prototype.apply argument list is too long: ";
  struct Case {
    std::string length;
    std::string shown;
  } cases[] = {
      {"3", "max=7\nwent on\n"},
      {"3.9", "max=7\nwent on\n"},
      {"2000000", refused + "2000000 values, at most " + bound + " can be passed\nwent on\n"},
      {std::to_string(VM_MAX_ARGUMENTS + 1), refused + std::to_string(VM_MAX_ARGUMENTS + 1) + " values, at most " + bound +
                                                 " can be passed\nwent on\n"},
      {"1e300", refused + "1e+300 values, at most " + bound + " can be passed\nwent on\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string out = RunCreate(TryCatch(MakeArgumentsAndMax(c.length), kApplyMax, kAfter));
    EXPECT_NE(out.find(c.shown), std::string::npos) << out;
  }
}

}  // namespace
