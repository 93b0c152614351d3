// Pushes, pops, duplication, comparisons, the index check and with-statements of the bytecode machine.
#include "tests/runner/core/VM/VMFixture.h"

namespace vm_test {
namespace {

// Runs short bytecode listings through the machine and compares the returned number and the
// complete list of reported errors with what is expected. Table tests give their rows to RunTable,
// which registers the listings as scripts, loads them together and runs them one by one. Other
// tests call Script, Load and Run themselves to look at a result's kind, its text or the instances
// visited. Error and visit lists go on growing until they are cleared, so a test that runs several
// scripts clears them in between.
struct Case {
  const char* name;
  const char* listing;
  double number;
  std::vector<std::string> errors;
};

class VMStack : public Program {
 protected:
  // ASSERT_TRUE leaves just this function when the load fails, so the lines after RunTable in a
  // calling test still run. Errors are cleared for each row and compared whole, so an extra
  // message fails a row as surely as a missing one.
  void RunTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) Script(c.name, c.listing);
    std::string err;
    ASSERT_TRUE(Load(&err)) << err;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Errors().clear();
      EXPECT_EQ(Number(c.name), c.number);
      EXPECT_EQ(Errors(), c.errors);
    }
  }
};

// In dup_swap the stack holds 3, 2, 1 with 1 on top; the swap moves 1 below the other two, and the
// call reads from the top: 2, 3, 1. In dup_two, "dup.v 1" copies two values, so 7, 1, 2 becomes 7,
// 1, 2, 1, 2; the call replaces three of them with its result, and two pops uncover 7. In pop_swap
// the top two change places, giving 2 - 1 = 1 instead of -1. The index rows show that a failed
// check reports but leaves the index on the stack.
TEST_F(VMStack, PushesPopsAndDuplicates) {
  RunTable({
      {"immediate", "push.i.e 65535\nret.i", -1, {}},
      {"push_e", "push.e 65535\nret.i", -1, {}},
      {"unset_local", "push.l.v x\npopz.v\npush.d 1\nret.d", 1,
       {"local variable x(100000, -2147483648) not set before reading it.", "DoPopNull : Could not find variable"}},
      {"local_roundtrip", "push.d 4\nconv.d.v\npop.v.v local.x\npush.l.v x\nret.v", 4, {}},
      {"dup_swap", "push.d 3\nconv.d.v\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\ndup.v swap 1 2\ncall.i vm_digits 3\n"
                   "ret.v", 231, {}},
      {"dup_two", "push.d 7\npush.d 1\nconv.d.v\npush.d 2\nconv.d.v\ndup.v 1\ncall.i vm_digits 3\npopz.v\npopz.v\n"
                  "ret.d", 7, {}},
      {"pop_swap", "push.d 7\npush.d 1\npush.d 2\npop.e.d 2 0\nsub.d.d\nret.d", 1, {}},
      {"placeholder", "push.v placeholder.hp\npopz.v\npush.d 3\nret.d", 3, {"DoPopNull : Could not find variable"}},
      {"to_all", "push.d 1\nconv.d.v\npop.v.v all.hp\npush.d 2\nret.d", 2,
       {"Pop :: Execution Error - Variable references invalid object (-3).hp"}},
      {"index_ok", "push.i 31999\nbreak.e 65535\nret.i", 31999, {}},
      {"index_big", "push.i 32000\nbreak.e 65535\nret.i", 32000, {"Array index must be < 32000"}},
      {"index_negative", "push.i -1\nbreak.e 65535\nret.i", -1, {"Array index must be positive"}},
  });
}

// An instruction that reports an error still leaves the slots the load check counted for it, so
// that the code after it reads what it expects (a marker 9 below shows the depth).
TEST_F(VMStack, InstructionsThatReportAnErrorLeaveTheSlotsTheCheckCounted) {
  // The first row reads the marker directly after the failed sub, with no pop between. The other
  // two first drop one slot: the double that conv owes, or the single result that stands for the
  // call's three arguments.
  RunTable({
      {"sub_of_a_raw_string", "push.d 9\npush.s \"a\"\npush.d 1\nsub.d.s\nret.d", 9,
       {"DoSub :: Execution Engine - Cannot operate on string type", "DoSub:: Execution Error"}},
      {"conv_of_an_unset_value", "push.d 9\npush.l.v nothing\nconv.v.d\npopz.d\nret.d", 9,
       {"local variable nothing(100000, -2147483648) not set before reading it.", "DoConv :1: Could not find variable"}},
      {"call_of_a_missing_script", "push.d 9\npush.d 1\nconv.d.v\npush.d 2\nconv.d.v\npush.d 77\nconv.d.v\n"
                                   "call.i #499999 3\npopz.v\nret.d", 9, {"call to non-existent script\n"}},
  });
}

// The listings differ only in the destination type of pop. Both results hold 5, so the kind has to
// be checked as well as the number.
TEST_F(VMStack, AnInt64KeepsItsKindOnlyThroughAValueDestination) {
  Script("as_number", "push.l 5\npop.i.l local.x\npush.l.v x\nret.v");
  Script("as_int64", "push.l 5\npop.v.l local.x\npush.l.v x\nret.v");
  ASSERT_TRUE(Load());
  RValue n = Run("as_number");
  EXPECT_EQ(n.kind, VALUE_REAL);
  EXPECT_EQ(n.real, 5);
  RValue l = Run("as_int64");
  EXPECT_EQ(l.kind, VALUE_INT64);
  EXPECT_EQ(l.int64Value, 5);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VMStack, DuplicatedStringsShareTheirRecord) {
  // Both concatenations consume one record twice: a reference too few or too many is a fault
  // that the address checker reports.
  Script("value", "push.s \"ab\"\nconv.s.v\ndup.v 0\nadd.v.v\nret.v");
  // Here dup copies the raw string before any conversion to a value, so add.s.s consumes the
  // shared record instead of add.v.v.
  Script("raw", "push.s \"ab\"\ndup.s 0\nadd.s.s\nconv.s.v\nret.v");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Text("value"), "abab");
  EXPECT_EQ(Text("raw"), "abab");
}

TEST_F(VMStack, AReadThroughNooneReportsTheMissingInstanceOnce) {
  Script("main", "push.v noone.hp\npopz.v\npush.d 0\nret.d");
  ASSERT_TRUE(Load());
  Run("main");
  // The failed read gives two messages and popz a third, because the slot it drops holds no usable
  // value.
  std::vector<std::string> want = {"Variable <unknown_object>.hp(100002, -2147483648) not set before reading it.",
                                   "Unable to find any instance for object index '-4' name '<undefined>'",
                                   "DoPopNull : Could not find variable"};
  EXPECT_EQ(Errors(), want);
}

TEST_F(VMStack, ComparisonsUseTheRunnersEpsilon) {
  // In doubles 0.1 + 0.2 is 0.30000000000000004, about 5.6e-17 away from 0.3, so eq holds only
  // with a tolerance.
  const char* sum = "push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3\nset.d.d eq\nret.b";
  // real_bool gives 1 because 0.5 does not count as true next to a bool. In long_int the left side
  // is 2^33, whose low 32 bits are 0, so a comparison cut to 32 bits would give 0.
  RunTable({
      {"sum", sum, 1, {}},
      {"undefined_eq", "push.d 1\nconv.d.v\ncall.i vm_undefined 0\nset.v.v eq\nret.b", 0, {}},
      {"undefined_ne", "push.d 1\nconv.d.v\ncall.i vm_undefined 0\nset.v.v ne\nret.b", 1, {}},
      {"text_lt", "push.s \"abc\"\npush.s \"abd\"\nset.s.s lt\nret.b", 1, {}},
      {"text_same_lt", "push.s \"abc\"\npush.s \"abc\"\nset.s.s lt\nret.b", 0, {}},
      {"text_same_le", "push.s \"abc\"\npush.s \"abc\"\nset.s.s le\nret.b", 1, {}},
      {"real_bool", "push.d 0.5\npush.b 0\nset.b.d eq\nret.b", 1, {}},
      {"long_int", "push.l 8589934592\npush.i 1\nset.i.l gt\nret.b", 1, {}},
      {"float_real", "push.f 2.5\npush.d 2.5\nset.d.f eq\nret.b", 1, {}},
  });
  g_MathEpsilon = 0;
  EXPECT_EQ(Number("sum"), 0);
  // The epsilon is a global that outlives this test; left at 0 it would make comparisons in later
  // tests exact.
  g_MathEpsilon = 1e-10;
}

// The pointer leads into one static string that the next call overwrites, so the text must be used
// before WithOver is called again.
const char* WithOver(int target) {
  static std::string text;
  text = "push.i " + std::to_string(target) +
         "\npushenv done\nbody:\ncall.i vm_visit 0\npopz.v\ndone:\npopenv body\ncall.i vm_visit 0\npopz.v\n"
         "push.d 0\nret.d";
  return text.c_str();
}

class VMWith : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    zbb::Object a;
    a.name = "obj_a";
    zbb::Object b;
    b.name = "obj_b";
    // The position in this list is the object index: Spawn(0) and WithOver(0) mean obj_a, Spawn(1)
    // means obj_b.
    game.objects = {a, b};
  }
};

TEST_F(VMWith, AllVisitsTwoInstancesInOrderAndMoreFromTheLast) {
  Script("with_all", WithOver(-3));
  Script("with_object", WithOver(0));
  Script("with_noone", WithOver(-4));
  Script("with_local", WithOver(-7));
  ASSERT_TRUE(Load());
  CInstance* runner = Spawn(1);
  CInstance* a = Spawn(0);
  CInstance* b = Spawn(0);
  // The last visit is after the statement: self is the running instance again.
  Run("with_object", {}, runner);
  // With two instances the older one comes first; the third one below turns the order round,
  // newest first.
  EXPECT_EQ(Visits(), (std::vector<int32_t>{a->id, b->id, runner->id}));
  CInstance* c = Spawn(0);
  Visits().clear();
  Run("with_object", {}, runner);
  EXPECT_EQ(Visits(), (std::vector<int32_t>{c->id, b->id, a->id, runner->id}));
  Visits().clear();
  Run("with_all", {}, runner);
  // The runner appears twice: once as the oldest instance that "all" reaches, and once from the
  // call after the statement.
  EXPECT_EQ(Visits(), (std::vector<int32_t>{c->id, b->id, a->id, runner->id, runner->id}));
  Visits().clear();
  Run("with_noone", {}, runner);
  EXPECT_EQ(Visits(), (std::vector<int32_t>{runner->id}));
  EXPECT_TRUE(Errors().empty());
  Visits().clear();
  Run("with_local", {}, runner);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Cannot use local in with statement"}));
  // Even the visit after the statement is missing, so this error ends the script, whereas noone
  // merely skips the body.
  EXPECT_TRUE(Visits().empty());
}

TEST_F(VMWith, AnInstanceIdVisitsThatInstanceWithOtherTheRunner) {
  // This listing makes no call after the statement, so the runner's id must not show up in the
  // visits.
  Script("with_id", "push.b.v @argument0\nconv.v.i\npushenv done\nbody:\n"
                    "call.i vm_visit 0\npopz.v\ndone:\npopenv body\npush.d 0\nret.d");
  ASSERT_TRUE(Load());
  CInstance* runner = Spawn(1);
  CInstance* a = Spawn(0);
  Run("with_id", {RValue_Real(a->id)}, runner);
  EXPECT_EQ(Visits(), (std::vector<int32_t>{a->id}));
  // A deactivated instance is passed over without an error, although its id is still a valid
  // number to ask for.
  a->deactivated = 1;
  Visits().clear();
  Run("with_id", {RValue_Real(a->id)}, runner);
  EXPECT_TRUE(Visits().empty());
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace vm_test
