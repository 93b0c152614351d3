// Listing assembled bytecode in the assembler's own notation and assembling the listing again.
#include <gtest/gtest.h>

#include <string>

#include "tools/builder/Assembler.h"

namespace {

// Every instruction form the assembler takes, with labels before, inside and after the code.
const char* const kProgram = R"(
top:
  push.d 1.5
  push.d -0
  push.f 0.1
  push.i -7
  push.l 8589934592
  push.b true
  push.s "a text with spaces"
  push.e -1
  push.v self.hp
  push.v other.hp[]
  push.v global.score
  push.v stack.name
  push.v 12.speed
  push.v -9.prop
  push.v self.@x
  push.l.v count
  push.g.v lives[]
  push.b.v @room
  push.i.e -3
  pop.v.i self.hp
  pop.v.v local.count
  pop.e.v 5 2
  add.i.d
  sub.v.v mode=1
  shr.i.i unsigned
  conv.i.v
  neg.i
  not.b
  set.d.d eq
  set.v.v gt
  dup.v 2
  dup.v swap 3 1
  pushenv after
  popenv top obj
  popenv exit
  call.i show_message 1
  call.i #499999 0
  bt top
  bf after
inner: b after
  ret.v
  exit.i
  popz.v
  break.e 65535
  push.i 3 imm=9
after:
)";

// Assembles the program, lists it, assembles the listing and compares the two bodies: code bytes,
// locals and the variable, function and string references. The listing makes up its own label
// names, so its text differs from the program and only the assembled results can be compared.
TEST(Assembler, AListingAssemblesToTheSameCodeAndReferences) {
  zbb::Game game;
  std::string err;
  int32_t first = zbb::AssembleCode(game, "first", kProgram, err);
  ASSERT_GE(first, 0) << err;
  std::string listing;
  ASSERT_TRUE(zbb::DisassembleCode(game.bytecode[size_t(first)], listing, err)) << err;
  int32_t second = zbb::AssembleCode(game, "second", listing, err);
  ASSERT_GE(second, 0) << err << "\n" << listing;
  // Taken only after both calls to AssembleCode: adding the second body may move the first, and an
  // earlier reference would dangle.
  const zbb::BytecodeBody& a = game.bytecode[size_t(first)];
  const zbb::BytecodeBody& b = game.bytecode[size_t(second)];
  EXPECT_EQ(a.code, b.code);
  // The label top of the program comes back as L0, and the obj word after it has to survive.
  EXPECT_NE(listing.find("popenv L0 obj"), std::string::npos) << listing;
  EXPECT_EQ(a.locals, b.locals);
  // Equal sizes are asserted before the loop, which uses one index for both lists.
  ASSERT_EQ(a.variables.size(), b.variables.size());
  for (size_t i = 0; i < a.variables.size(); ++i) {
    EXPECT_EQ(a.variables[i].at, b.variables[i].at) << i;
    EXPECT_EQ(a.variables[i].name, b.variables[i].name) << i;
    EXPECT_EQ(a.variables[i].scope, b.variables[i].scope) << i;
    EXPECT_EQ(a.variables[i].slot, b.variables[i].slot) << i;
  }
  ASSERT_EQ(a.functions.size(), b.functions.size());
  for (size_t i = 0; i < a.functions.size(); ++i) {
    EXPECT_EQ(a.functions[i].at, b.functions[i].at);
    EXPECT_EQ(a.functions[i].name, b.functions[i].name);
  }
  ASSERT_EQ(a.strings.size(), b.strings.size());
  EXPECT_EQ(a.strings[0].text, "a text with spaces");
  EXPECT_EQ(a.strings[0].at, b.strings[0].at);
  // Listing the listing's code gives the same text.
  std::string again;
  // The listing is a fixed point: listing the reassembled code reproduces it exactly, label names
  // included.
  ASSERT_TRUE(zbb::DisassembleCode(b, again, err)) << err;
  EXPECT_EQ(again, listing);
  // Adds the listing to the output once when an earlier check failed, since offsets alone say
  // little.
  if (::testing::Test::HasFailure()) ADD_FAILURE() << listing;
}

TEST(Assembler, WordsTheNotationCannotSayAreRefused) {
  zbb::BytecodeBody body;
  // Words are stored low byte first, so the opcode is the last of the four bytes, here 0x01.
  body.code = {0, 0, 0, 0x01};  // no such opcode
  std::string text, err;
  EXPECT_FALSE(zbb::DisassembleCode(body, text, err));
  EXPECT_NE(err.find("offset 0"), std::string::npos) << err;
  // The first word is 0xC0450000. Bit 30 is set and its type is 5, so a four-byte operand follows;
  // the body lists no variable for it, so there is no name to print.
  body.code = {0, 0, 0x45, 0xC0, 0, 0, 0, 0xA0};  // push.v with no variable reference
  EXPECT_FALSE(zbb::DisassembleCode(body, text, err));
}

}  // namespace
