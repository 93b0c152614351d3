// The bytecode execution loop, branches, script and built-in calls, returns and the stack guard.
#include "tests/runner/core/VM/VMFixture.h"

namespace vm_test {
namespace {

// Returns argument0 + argument1 * 10 (so the order of the arguments shows).
const char* kPair =
    "push.b.v @argument0\npush.b.v @argument1\npush.d 10\nconv.d.v\nmul.v.v\nadd.v.v\nret.v";

// Counts down its argument by recursion and gives the depth reached.
const char* kRecurse = R"(
  push.b.v @argument0
  push.d 0
  conv.d.v
  set.v.v le
  bf deeper
  push.d 0
  conv.d.v
  ret.v
deeper:
  push.b.v @argument0
  push.d 1
  conv.d.v
  sub.v.v
  call.i scr_recurse 1
  push.d 1
  conv.d.v
  add.v.v
  ret.v
)";

class VMCall : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    Script("scr_noret", "push.d 5\npopz.d");                      // 0
    Script("scr_argc", "push.b.v @argument_count\nret.v");        // 1
    Script("scr_recurse", kRecurse);                              // 2
    Script("scr_pair", kPair);                                    // 3
    Script("scr_exit", "push.d 8\nconv.d.v\nexit.i");             // 4
    Script("scr_int", "push.i 5\nret.i");                         // 5
    Script("scr_nothing", "ret.v");                               // 6
  }
};

TEST_F(VMCall, ABranchOfMinusOneLandsOnThePreviousWord) {
  Script("main", "push.i 42\nb over\nback: ret.i\nover: b back");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Number("main"), 42);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VMCall, ADeepRecursionMovesToALargerStackAndStillReturns) {
  ASSERT_TRUE(Load());
  // Each level takes well over 30 bytes: 1000 levels cannot fit in the first 32 KiB block.
  EXPECT_EQ(Number("scr_recurse", {RValue_Real(1000)}), 1000);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VMCall, CallsReplaceTheirArgumentsByOneResult) {
  struct Want { const char* name; const char* listing; double result; };
  const std::vector<Want> cases = {
      // A script that runs off its end gives 0; so does exit inside a call.
      {"no_ret", "call.i scr_noret 0\nret.v", 0},
      {"exit_in_call", "call.i scr_exit 0\nret.v", 0},
      // With three arguments the result stands where the first-pushed one stood (the marker shows).
      {"three_args", "push.d 100\npush.d 3\nconv.d.v\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i scr_argc 3\n"
                     "popz.v\nret.d", 100},
      {"callee_count", "push.d 3\nconv.d.v\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i scr_argc 3\nret.v", 3},
      {"argument_order", "push.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i scr_pair 2\nret.v", 21},
      // Call by index 499,999: the first value names the script, the rest are its arguments.
      {"call_by_index", "push.d 2\nconv.d.v\npush.d 1\nconv.d.v\npush.d 3\nconv.d.v\ncall.i #499999 3\nret.v", 21},
      // A misaligned stack (a 4-byte slot below) does not disturb the arguments.
      {"odd_stack", "push.i 7\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i scr_pair 2\nret.v", 21},
      // A script's result is one value whatever its slot: a typed one is widened, a missing one is undefined.
      {"typed_return", "push.d 100\ncall.i scr_int 0\npopz.v\nret.d", 100},
      {"typed_return_value", "call.i scr_int 0\nret.v", 5},
      {"missing_return", "call.i scr_nothing 0\nret.v", -1},
      // exit in the frame's own code ends it without a result.
      {"exit_top", "push.d 1\nconv.d.v\nexit.i", -1},
  };
  for (const Want& w : cases) Script(w.name, w.listing);
  // The caller's argument count comes back after the call.
  Script("caller_count", "push.d 1\nconv.d.v\ncall.i scr_argc 1\npopz.v\npush.b.v @argument_count\nret.v");
  ASSERT_TRUE(Load());
  for (const Want& w : cases) {
    SCOPED_TRACE(w.name);
    RValue r = Run(w.name);
    if (w.result < 0) {
      EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    } else {
      EXPECT_EQ(r.real, w.result);
    }
    RValue_Clear(&r);
  }
  EXPECT_EQ(Number("caller_count", {RValue_Real(0), RValue_Real(0)}), 2);
  EXPECT_TRUE(Errors().empty());
}

// The message pump runs every 4096 branches; a frame it ends (the game quits) stays ended even
// though the pump ran inside a branch.
TEST_F(VMCall, AFrameEndedByTheMessagePumpAtABranchStaysEnded) {
  Script("forever", "back:\nb back");
  ASSERT_TRUE(Load());
  static int32_t pumps = 0;
  pumps = 0;
  g_CoreServices.processMessages = [] {
    ++pumps;
    VM_EndFrame(g_CurrentVMFrame);
  };
  Run("forever");
  g_CoreServices.processMessages = nullptr;
  EXPECT_EQ(pumps, 1);
}

// Only an instance the word names takes the model's operands off the stack: one taken from the
// stack is an ordinary (here unknown) instance, so the push takes nothing more than the check counted.
TEST_F(VMCall, AModelInstanceTakenFromTheStackTakesNoOperands) {
  Script("main", "push.d 100\npush.i -9\npush.v stack.x\npopz.v\nret.d");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Number("main"), 100);
}

TEST_F(VMCall, ABuiltinCallLeavesOneValueAndReleasesEachArgumentOnce) {
  Script("main", "push.d 9\npush.s \"ab\"\nconv.s.v\npush.s \"cd\"\nconv.s.v\ncall.i vm_keep 2\npopz.v\nret.d");
  Script("result", "push.s \"ab\"\nconv.s.v\npush.s \"cd\"\nconv.s.v\ncall.i vm_keep 2\nret.v");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Number("main"), 9);
  ASSERT_EQ(Kept().size(), 2u);
  // vm_keep holds one reference each; the machine released its own exactly once.
  for (RefString* s : Kept()) EXPECT_EQ(s->refCount, 1);
  EXPECT_EQ(Number("result"), 2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VMCall, ABuiltinSeesUndefinedInTheSlotsTheCallDidNotPass) {
  // 4 and 5 lie just past the one argument on the stack; vm_digits is registered for three.
  Script("main",
         "push.d 4\nconv.d.v\npush.d 5\nconv.d.v\npush.d 1\nconv.d.v\ncall.i vm_digits 1\n"
         "pop.v.v local.r\npopz.v\npopz.v\npush.l.v r\nret.v");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Number("main"), 100);
  EXPECT_TRUE(Errors().empty());
}

// Pushes `count` reals without popping any, then gives 7.
std::string PushMany(int count) {
  return "push.d 0\nconv.d.v\npop.v.v local.n\nmore:\npush.d 1\npush.l.v n\npush.d 1\nadd.d.v\n"
         "pop.v.v local.n\npush.l.v n\npush.d " + std::to_string(count) + "\nset.d.v lt\nbt more\npush.d 7\nret.d";
}

TEST_F(VMCall, PushesGrowTheStackUpToItsLimit) {
  Script("grows", PushMany(5000));        // 40,000 bytes: more than the first block
  Script("grows_far", PushMany(300000));   // 2.4 MB: the stack moves many times
  Script("overflows", PushMany(VM_MAX_STACK / 8));  // past the bytes of one frame's stack
  ASSERT_TRUE(Load());
  EXPECT_EQ(Number("grows"), 7);
  EXPECT_EQ(Number("grows_far"), 7);
  EXPECT_TRUE(Errors().empty());
  RValue r = Run("overflows");
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Stack overflow detected - overflows"}));
}

// A frame's arguments are its stack's first values: more than the stack may hold end the frame with the
// report before any is copied.
TEST_F(VMCall, ArgumentsPastTheStackBoundEndTheFrameWithTheReport) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(Number("scr_argc", std::vector<RValue>(100000, RValue_Real(1))), 100000);
  EXPECT_TRUE(Errors().empty());
  RValue r = Run("scr_argc", std::vector<RValue>(VM_MAX_STACK / 16, RValue_Real(1)));
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Stack overflow detected - scr_argc"}));
}

TEST_F(VMCall, EndlessRecursionEndsWithTheStackReport) {
  Script("scr_loop", "call.i scr_loop 0\nret.v");
  ASSERT_TRUE(Load());
  RValue r = Run("scr_loop");
  RValue_Clear(&r);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Stack overflow detected - scr_loop");
}

TEST_F(VMCall, WithErrorsIgnoredAFailingInstructionEndsOnlyItsFrame) {
  Script("scr_fail", "push.i 1\npush.i 0\ndiv.i.i\npopz.i\npush.d 7\nconv.d.v\nret.v");
  Script("main", "call.i scr_fail 0\npopz.v\npush.d 5\nconv.d.v\nret.v");
  Script("scr_loop", "call.i scr_loop 0\nret.v");
  ASSERT_TRUE(Load());
  g_CoreServices.runtimeErrorHook = nullptr;
  g_ErrorsIgnored = true;
  // The whole frame ends, with every call level it had; nothing is reported.
  RValue r = Run("main");
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(g_ErrorFlag);
  RValue loop = Run("scr_loop");
  EXPECT_EQ(loop.Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(g_ErrorFlag);
  g_ErrorsIgnored = false;
  g_CoreServices.runtimeErrorHook = Capture;
  // The machine runs on normally afterwards.
  EXPECT_EQ(Number("scr_pair", {RValue_Real(1), RValue_Real(2)}), 21);
}

}  // namespace
}  // namespace vm_test
