// Binding of the link record's variable and function tables at load.
#include <gtest/gtest.h>

#include "runner/assets/Code_Link.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

std::vector<std::string> g_Errors;

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Variable_FreeNameTables();
    Variable_BuiltIn_Add("zb_link_builtin", nullptr, nullptr);
    Function_Add("zb_link_fn", nullptr, 0, 0);
    g_RuntimeErrorHook = [](const char* t) { g_Errors.push_back(t); };
    g_Errors.clear();
    bytes = fixture::Build(fixture::MiniGame());
    // score and hp are game variables, the built-in is -1; hp is listed twice through one pair.
    vars[0] = {"score", 0};
    vars[1] = {"hp", 1};
    vars[2] = {"zb_link_builtin", -1};
    vars[3] = {"lives", 2};
    varTable[0] = &vars[0];
    varTable[1] = &vars[1];
    varTable[2] = &vars[2];
    varTable[3] = &vars[1];
    varTable[4] = &vars[3];
    varTable[5] = nullptr;
    funcs[0] = {"scr_two", 0};
    funcs[1] = {"zb_link_fn", 0};
    funcTable[0] = &funcs[0];
    funcTable[1] = &funcs[1];
    funcTable[2] = nullptr;
    g_LoaderLink = LoaderLinkRecord{};
    g_LoaderLink.globalCount = 1;
    g_LoaderLink.instanceCount = 3;
    g_LoaderLink.variables = varTable;
    g_LoaderLink.functions = funcTable;
    g_LoaderLinkPresent = true;
  }
  void TearDown() override {
    g_LoaderLinkPresent = false;
    g_RuntimeErrorHook = nullptr;
    g_ErrorFlag = false;
    UnloadGameData();
  }
  std::vector<uint8_t> bytes;
  LinkVariablePair vars[4];
  LinkVariablePair* varTable[6];
  LinkFunctionPair funcs[3];
  LinkFunctionPair* funcTable[4];
};

TEST_F(LinkTest, IdsAndIndicesAreWrittenIntoThePairs) {
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  int32_t builtin = Variable_BuiltIn_Find("zb_link_builtin");
  ASSERT_GE(builtin, 0);
  EXPECT_EQ(vars[0].id, 100000);
  EXPECT_EQ(vars[1].id, 100001);
  EXPECT_EQ(vars[2].id, builtin);
  EXPECT_EQ(vars[3].id, 100002);  // numbered in order of first appearance
  EXPECT_EQ(funcs[0].index, 100001);  // a script wins over built-ins
  int32_t fn = -1;
  ASSERT_TRUE(Function_Find("zb_link_fn", &fn));
  EXPECT_EQ(funcs[1].index, fn);
  EXPECT_EQ(Variable_FindInstanceSlot("hp"), 1);
  EXPECT_TRUE(g_Errors.empty());
}

TEST_F(LinkTest, AMissingFunctionFailsTheLoad) {
  funcs[2] = {"no_such_function", 0};
  funcTable[2] = &funcs[2];
  funcTable[3] = nullptr;
  EXPECT_FALSE(fixture::Load(bytes));
  ASSERT_EQ(g_Errors.size(), 1u);
  EXPECT_EQ(g_Errors[0], "Error on load\nUnable to find function no_such_function");
  EXPECT_EQ(funcs[2].index, -1);
  EXPECT_EQ(GameData_LastError(), "test.win: Error on load Unable to find function no_such_function");
}

TEST(BytecodeTest, OldOpcodesAreRenumbered) {
  // Old opcode 0x13 (comparison) with flag bit 30 and a 4-byte operand, then old 0x01.
  uint32_t code[3] = {0x53020000u, 7u, 0x01000000u};
  Bytecode_RemapOldOpcodes(reinterpret_cast<uint8_t*>(code), sizeof code);
  EXPECT_EQ(code[0] >> 24, 0x55u);          // bits 29-31 kept, 21 written below them
  EXPECT_EQ((code[0] >> 8) & 0xFF, 0x53u - 16);  // comparison kind from the old top byte
  EXPECT_EQ(code[1], 7u);                   // operand untouched
  EXPECT_EQ(code[2] >> 24, 5u);
}

}  // namespace
