// Function.prototype.apply in a script-model game run headless through the whole program: a list of up to
// the bound reaches Math.max or one of the game's scripts; a longer one is a RangeError the game catches,
// and the game goes on.
#include "tests/runner/shell/game/BytecodeGameFixture.h"

namespace {

class GameJSApplyTest : public BytecodeGameFixture {
 protected:
  std::string RunCreate(const std::string& listing) {
    zbb::Game game;
    game.header.infoFlags |= 0x8000;
    std::string err;
    // Script 0 is a stand-in: a function value that named the wrong script would run it.
    int32_t other = zbb::AssembleCode(game, "scr_other", "push.d -1\nconv.d.v\nret.v", err);
    EXPECT_GE(other, 0) << err;
    int32_t sum = zbb::AssembleCode(game, "scr_sum", kSum, err, 3);
    EXPECT_GE(sum, 0) << err;
    game.scripts.push_back({"scr_other", other});
    game.scripts.push_back({"scr_sum", sum});
    int32_t create = zbb::AssembleCode(game, "obj_apply_Create_0", listing, err);
    EXPECT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_apply", create);
    return RunForOutput(game);
  }
  // scr_sum gives argument_count * 1000 + argument0 * 100 + argument1 * 10 + argument2.
  static constexpr const char* kSum = R"(
  push.b.v @argument_count
  push.d 1000
  conv.d.v
  mul.v.v
  push.b.v @argument0
  push.d 100
  conv.d.v
  mul.v.v
  add.v.v
  push.b.v @argument1
  push.d 10
  conv.d.v
  mul.v.v
  add.v.v
  push.b.v @argument2
  add.v.v
  ret.v
)";
};

// Math.max, or the game's script scr_sum as a function value.
const char* kMathMax = "call.i @@GlobalScope@@ 0\npush.v -9.Math\npush.v -9.max\n";
const char* kScriptSum = "push.i 100001\nconv.i.v\ncall.i @@script_ref@@ 1\n";

// global.o = {length: <length>, 0: 1, 1: 7, 2: 5}; global.g = the function.
std::string MakeArgumentsAndFunction(const std::string& length, const char* function) {
  return "push.d 5\nconv.d.v\npush.s \"2\"\nconv.s.v\npush.d 7\nconv.d.v\npush.s \"1\"\nconv.s.v\n"
         "push.d 1\nconv.d.v\npush.s \"0\"\nconv.s.v\npush.d " + length + "\nconv.d.v\npush.s \"length\"\nconv.s.v\n"
         "call.i @@NewObject@@ 8\npop.v.v global.o\n" + function + "pop.v.v global.g\n";
}

// Shows "result=<g.apply(o, o)>".
const char* kApply = R"(
  push.s "result="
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

// At most 1,048,440 values fit on a call's 16 MiB stack above its bottom record and margins.
TEST_F(GameJSApplyTest, AnArgumentListPastTheStackIsARangeErrorTheGameCatches) {
  const std::string refused = "caught Function.prototype.apply argument list is too long: ";
  const std::string bound = " values, at most 1048440 can be passed\nwent on\n";
  struct Case {
    const char* function;
    std::string length;
    std::string shown;
  } cases[] = {
      {kMathMax, "3", "result=7\nwent on\n"},
      {kMathMax, "3.9", "result=7\nwent on\n"},
      {kMathMax, "2000000", refused + "2000000" + bound},
      {kMathMax, "1048441", refused + "1048441" + bound},
      {kMathMax, "1e300", refused + "1e+300" + bound},
      {kScriptSum, "3", "result=3175\nwent on\n"},
      {kScriptSum, "1048440", "result=1048440175\nwent on\n"},
      {kScriptSum, "1048441", refused + "1048441" + bound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function == kMathMax ? "Math.max " : "scr_sum ") + c.length);
    std::string out = RunCreate(TryCatch(MakeArgumentsAndFunction(c.length, c.function), kApply, kAfter));
    EXPECT_NE(out.find(c.shown), std::string::npos) << out;
  }
}

}  // namespace
