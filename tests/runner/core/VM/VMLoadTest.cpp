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
      {"unknown string", Words({0xC0060000u, 999}), nullptr, "bytecode of bad: an unknown string index at offset 0"},
      {"unknown comparison", {}, "push.d 1\npush.d 2\nset.d.d 16\nret.b",
       "bytecode of bad: an unknown comparison at offset 24"},
      {"call of an unknown kind", {}, "call.d #0 0\nret.v", "bytecode of bad: a call of an unknown kind at offset 0"},
      {"unknown function", {}, "call.i #99999 0\nret.v", "bytecode of bad: an unknown function at offset 0"},
      {"unknown script", {}, "call.i #100050 0\nret.v", "bytecode of bad: an unknown function at offset 0"},
      {"debugger string", Words({0xC0070000u, 0}), nullptr, "bytecode of bad: a debugger string at offset 0"},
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
