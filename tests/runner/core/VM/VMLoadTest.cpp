// The check every bytecode entry passes at load: bad code fails the load with a line naming the entry and offset.
#include <gmock/gmock.h>

#include "tests/runner/core/VM/VMFixture.h"

namespace vm_test {
namespace {

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
  return out;
}

struct Case {
  const char* what;
  std::vector<uint8_t> raw;  // used when listing is null
  const char* listing;
  const char* message;
};

class VMLoad : public Program {};

TEST_F(VMLoad, BadCodeFailsTheLoadNamingTheEntryAndOffset) {
  const std::vector<Case> cases = {
      {"unknown opcode", Words({0x01000000u}), nullptr, "bytecode of bad: an unknown opcode 0x01 at offset 0"},
      {"branch into an operand", Words({0xC0000000u, 0, 0, 0xB6000000u | (uint32_t(-2) & 0x7FFFFF)}), nullptr,
       "bytecode of bad: a branch to a place that is no instruction at offset 12"},
      {"branch past the end", Words({0xB6000002u}), nullptr,
       "bytecode of bad: a branch to a place that is no instruction at offset 0"},
      {"string push whose operand runs past the entry", Words({0xC0060000u}), nullptr,
       "an instruction operand runs past its code entry"},
      {"debugger string push whose operand runs past the entry", Words({0xC0070000u}), nullptr,
       "an instruction operand runs past its code entry"},
      {"string push without operand", Words({0x80060000u}), nullptr,
       "bytecode of bad: a push without the operand it reads at offset 0"},
      {"unknown comparison", {}, "push.d 1\npush.d 2\nset.d.d 16\nret.b",
       "bytecode of bad: an unknown comparison at offset 24"},
      {"call of an unknown kind", {}, "call.d #0 0\nret.v", "bytecode of bad: a call of an unknown kind at offset 0"},
      {"unknown function", {}, "call.i #99999 0\nret.v", "bytecode of bad: an unknown function at offset 0"},
      {"unknown script", {}, "call.i #100050 0\nret.v", "bytecode of bad: an unknown function at offset 0"},
      {"constant push without operand", Words({0x80000000u}), nullptr,
       "bytecode of bad: a push without the operand it reads at offset 0"},
      {"built-in variable push without operand", Words({0xC30F0000u}), nullptr,
       "bytecode of bad: a push without the operand it reads at offset 0"},
      {"call by script index without the index", {}, "call.i #499999 0\nret.v",
       "bytecode of bad: a call by script index without the index at offset 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.bytecode.clear();
    game.scripts.clear();
    game.bytecodeInstanceVariables.clear();
    if (c.listing) {
      Script("bad", c.listing);
    } else {
      zbb::BytecodeBody b;
      b.name = "bad";
      b.code = c.raw;
      game.bytecode.push_back(b);
      game.scripts.push_back({"bad", 0});
    }
    std::string err;
    EXPECT_FALSE(Load(&err));
    EXPECT_THAT(err, ::testing::HasSubstr(c.message));
    UnloadGameData();
  }
}

std::string Repeat(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

// Code that takes more off the value stack than it put there would read and write past the stack.
TEST_F(VMLoad, CodeThatTakesMoreThanTheStackHoldsFailsTheLoad) {
  const char* takes = "an instruction that takes more than the stack holds";
  const char* meet = "paths with different with-statements or try blocks open meeting";
  const std::vector<Case> cases = {
      {"ten pops then a push", {}, nullptr, takes},
      {"dup of an empty stack", {}, "dup.v 8\nret.v", takes},
      {"store of nothing", {}, "pop.v.v local.x\nexit.i", takes},
      {"index taken from an empty stack", {}, "push.d 1\nconv.d.v\npop.v.v self.x[]\nexit.i", takes},
      {"call with more arguments than values", {}, "push.d 1\nconv.d.v\ncall.i vm_digits 3\nret.v", takes},
      {"branch test of nothing", {}, "bt end\nend:", takes},
      {"swap below the bottom", {}, "push.d 1\nconv.d.v\ndup.v swap 1 2\nret.v", takes},
      {"pop into a with-record", {}, "push.i -1\npushenv done\nbody:\npopz.i\ndone:\npopenv body\nexit.i", takes},
      {"with end without its start", {}, "back:\npopenv back\nexit.i", "a with-statement end without its start"},
      {"loop that pops every turn", {}, "push.d 1\nback:\npopz.d\nb back", takes},
      {"a path out of a with-statement meeting one past its end", {},
       "push.i -1\npushenv done\nbody:\nb out\ndone:\npopenv body\nout:\nexit.i", meet},
      {"a value left at a with-statement's end", {}, "push.i -1\npushenv done\nbody:\npush.d 1\ndone:\npopenv body\nexit.i",
       "values left above a with-statement's record"},
      {"a pop after branches that leave different depths", {},
       "push.i 1\nbt skip\npush.d 1\nskip:\npopz.d\nexit.i", takes},
      {"return of nothing inside a with-statement", {}, "push.i -1\npushenv done\nbody:\nret.v\ndone:\npopenv body\nexit.i", takes},
      {"code no path reaches takes more than the thrown value", {}, "exit.i\npopz.v\npopz.v", takes},
  };
  const std::vector<int32_t> offsets = {0, 0, 0, 16, 16, 0, 16, 12, 0, 12, 20, 24, 24, 12, 8};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    ExpectRefused(c.listing ? c.listing : Repeat("popz.v\n", 10) + "push.d 1\nret.d",
                  std::string(c.message) + " at offset " + std::to_string(offsets[i]));
  }
}

// Code that reads a slot as a type it was not pushed as would misread a number as a pointer (the
// damaged code of the bytecode fuzz target crashed in dup, in string release and concatenation,
// in conversion and in the release of a value so).
TEST_F(VMLoad, CodeThatReadsASlotAsAnotherTypeFailsTheLoad) {
  const char* other = "an instruction that reads a slot as another type";
  struct TypeCase {
    const char* what;
    const char* listing;
    const char* message;
    int32_t offset;
  };
  const std::vector<TypeCase> cases = {
      {"four ints duplicated as a value", "push.i 1\npush.i 2\npush.i 3\npush.i 4\ndup.v 0\nret.v", other, 32},
      {"doubles concatenated as strings", "push.d 1\npush.d 2\nadd.s.s\npopz.s\nexit.i", other, 24},
      {"a double released as a string", "push.d 1\npopz.s\nexit.i", other, 12},
      {"a string converted as a double", "push.s \"ab\"\nconv.d.v\nret.v", other, 8},
      {"two doubles released as a value", "push.d 1\npush.d 2\npopz.v\nexit.i", other, 24},
      {"two doubles returned as a value", "push.d 1\npush.d 2\nret.v", other, 24},
      {"code that runs off its end over a double", "push.d 1\npush.d 2", other, 12},
      {"a swap that splits a double", "push.d 1\npush.i 2\npop.e.i 1 0\nexit.i", other, 20},
      {"paths that leave a double and a string", "push.i 1\nbt s\npush.d 1\nb j\ns:\npush.s \"x\"\nj:\npopz.d\nexit.i",
       "an instruction that reads a slot whose type differs between paths", 36},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(c.listing, std::string(c.message) + " at offset " + std::to_string(c.offset));
  }
}

// A string push (type 6, or 7 from the debugger's table) whose index names no table entry loads
// and pushes the null string slot: the value it converts to is a string without a text.
TEST_F(VMLoad, AStringPushWithNoTableEntryPushesTheNullString) {
  const uint32_t convToValue = 0x07560000u, retValue = 0x9C050000u;
  const std::vector<std::pair<const char*, std::vector<uint32_t>>> cases = {
      {"string index past the table", {0xC0060000u, 999, convToValue, retValue}},
      {"negative string index", {0xC0060000u, 0xFFFFFFFFu, convToValue, retValue}},
      {"debugger string with no debugger table", {0xC0070000u, 0, convToValue, retValue}},
      {"debugger string whose operand reads as an instruction with an operand",
       {0xC0070000u, 0x40000000u, convToValue, retValue}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    game.bytecode.clear();
    game.scripts.clear();
    Script("known", "push.s \"text\"\nconv.s.v\nret.v");
    zbb::BytecodeBody b;
    b.name = "absent";
    for (uint32_t w : c.second)
      for (int i = 0; i < 4; ++i) b.code.push_back(uint8_t(w >> (8 * i)));
    game.bytecode.push_back(b);
    game.scripts.push_back({"absent", int32_t(game.bytecode.size() - 1)});
    std::string err;
    ASSERT_TRUE(Load(&err)) << err;
    RValue r = Run("absent");
    EXPECT_EQ(r.Kind(), VALUE_STRING);
    EXPECT_EQ(r.str, nullptr);
    RValue_Clear(&r);
    EXPECT_EQ(Text("known"), "text");
    EXPECT_TRUE(Errors().empty());
    UnloadGameData();
  }
}

// A break compiled with an operand (sub-code 0, no debugger) resumes after itself: the pause goes
// back to the break's own word, not four bytes before the next instruction (inside its operand).
TEST_F(VMLoad, ABreakWithAnOperandResumesAfterItself) {
  zbb::BytecodeBody b;
  b.name = "brk";
  // break with a real operand, whose second word looks like a push of a real past the end.
  b.code = Words({0xFF000000u, 0u, 0xC0000000u});
  game.bytecode.push_back(b);
  game.scripts.push_back({"brk", 0});
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  RValue r = Run("brk");
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(Errors().empty());
}

// The depths the check works out for code that is sound: nothing is refused.
TEST_F(VMLoad, SoundCodeOfEveryShapePassesTheDepthCheck) {
  const std::vector<std::pair<const char*, const char*>> listings = {
      {"if_else", "push.i 1\nbf other\npush.d 1\nb end\nother:\npush.d 2\nend:\nret.d"},
      {"loop", "push.d 0\nback:\npush.d 1\nadd.d.d\ndup.d 0\npush.d 5\nset.d.d lt\nbt back\nret.d"},
      {"with", "push.i -1\npushenv done\nbody:\npush.d 1\npopz.d\ndone:\npopenv body\nexit.i"},
      {"typed_results", "push.i 1\npush.i 2\nadd.i.i\npush.d 1\nadd.d.i\nconv.d.v\nret.v"},
      {"caught_value", "exit.i\npopz.v\nexit.i"},
      {"branches_of_two_depths", "push.i 1\nbt skip\npush.d 1\nskip:\npush.d 2\nret.d"},
      {"loop_that_pushes", "back:\npush.d 1\npush.i 1\nbt back\nret.d"},
      {"typed_result_of_nothing", "push.b 1\npush.d 3\nxor.d.b\nret.d"},
  };
  for (const auto& l : listings) Script(l.first, l.second);
  std::string err;
  EXPECT_TRUE(Load(&err)) << err;
}

TEST_F(VMLoad, CheckedCodeLoadsAndEveryBranchTargetMayBeTheEnd) {
  Script("good", "push.i 1\nbt end\npush.d 2\npopz.d\nend:");
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  CCode* code = Script_Data(Script_Find("good"))->GetCode();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->bytecodeLength, 28);
  EXPECT_STREQ(code->name, "good");
}

}  // namespace
}  // namespace vm_test
