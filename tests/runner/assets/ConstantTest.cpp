// The constant table: built-in values, definitions from the options, and name lookups.
#include <gtest/gtest.h>

#include "runner/assets/Code_Constant.h"
#include "runner/assets/Option_Main.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

std::vector<std::string> g_Messages;

class ConstantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zbb::Game g = fixture::MiniGame();
    g.options.constants.push_back({"  MAX_LIVES\t", "3"});
    g.options.constants.push_back({"spr_block", "1"});
    bytes = fixture::Build(g);
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
    Code_Constant_Free();
    Code_Constant_Init();
    g_Messages.clear();
    g_AssetServices.constantMessage = [](const char* t) { g_Messages.push_back(t); };
  }
  void TearDown() override {
    Code_Constant_Free();
    g_AssetServices.constantMessage = nullptr;
    UnloadGameData();
  }
  double Real(const char* name) {
    const RValue* v = Code_Constant_Find(name);
    return v ? v->real : -12345;
  }
  std::vector<uint8_t> bytes;
};

TEST_F(ConstantTest, BuiltInValues) {
  EXPECT_EQ(Real("c_orange"), 4235519);
  EXPECT_EQ(Real("mb_any"), -1);
  EXPECT_EQ(Real("mb_middle"), 3);
  EXPECT_EQ(Real("vk_f12"), 123);
  EXPECT_EQ(Real("vk_numpad9"), 105);
  EXPECT_EQ(Real("gp_axisrv"), 32788);
  EXPECT_EQ(Real("ev_joystick2_button8"), 43);
  EXPECT_EQ(Real("ev_user15"), 25);
  EXPECT_EQ(Real("cr_size_nesw"), -6);
  EXPECT_EQ(Real("buffer_text"), 13);
  EXPECT_EQ(Real("os_psp"), 2);  // legacy runtime only
  EXPECT_EQ(Real("dll_stdcall"), 1);
  EXPECT_EQ(Code_Constant_Find("ev_pre_create"), nullptr);  // version-2 runtime only
  EXPECT_EQ(Code_Constant_Find("bm_inv_dest_color"), nullptr);
  EXPECT_NE(Real("pi"), 3.141592653589793);
  EXPECT_EQ(Real("pi"), 3.1415927410125732);
  EXPECT_EQ(Real("VK_LEFT"), 37);  // Find ignores case
}

TEST_F(ConstantTest, AnArrayConstantStaysOwnedWhereItLives) {
  // An array left without an owner: the constant that takes it becomes the owner.
  RValue first = RValue_Undefined();
  RValue five = RValue_Real(5);
  RValue_ArraySet(&first, &five, 0);
  RValue holder;
  RValue::CopyConstruct(&holder, first);
  RValue_Clear(&first);
  ASSERT_EQ(holder.arr->owner, nullptr);
  Code_Constant_Add("arr_const", holder);
  RValue_Clear(&holder);

  // Many more constants: the table grows, and the array's owner is still where the constant is.
  for (int i = 0; i < 5000; ++i) Code_Constant_AddReal("filler", i);
  const RValue* c = Code_Constant_Find("arr_const");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->arr->owner, c);
  EXPECT_EQ(c->arr->refCount, 1);

  // A copy is shared, and a write through it copies first: the constant keeps its value.
  RValue copy = RValue_Undefined();
  ASSERT_TRUE(Code_Constant_Lookup("arr_const", &copy));
  RValue nine = RValue_Real(9);
  RValue_ArraySet(&copy, &nine, 0);
  EXPECT_EQ(RValue_ArrayElementPtr(c, 0)->real, 5);
  EXPECT_EQ(RValue_ArrayElementPtr(&copy, 0)->real, 9);
  RValue_Clear(&copy);
}

TEST_F(ConstantTest, OptionConstantsAndNames) {
  EXPECT_TRUE(Code_Constant_Prepare());
  EXPECT_EQ(Real("MAX_LIVES"), 0);  // trimmed, defined with the value 0
  EXPECT_EQ(Code_Constant_Find("@@SleepMargin"), nullptr);
  EXPECT_TRUE(Code_Constant_ValidName("q"));
  EXPECT_TRUE(Code_Constant_ValidName("_a1"));
  EXPECT_FALSE(Code_Constant_Define("1abc"));
  EXPECT_FALSE(Code_Constant_Define("a-b"));
  ASSERT_EQ(g_Messages.size(), 2u);
  EXPECT_EQ(g_Messages[0], "Constant name 1abc  is not valid.");
}

// Asset names come before constants in asset_get_index (ScriptAssetTest); the table itself knows constants only.
TEST_F(ConstantTest, LookupIsCaseSensitive) {
  ASSERT_TRUE(Code_Constant_Prepare());
  RValue v;
  ASSERT_TRUE(Code_Constant_Lookup("vk_left", &v));
  EXPECT_EQ(v.real, 37);
  EXPECT_FALSE(Code_Constant_Lookup("VK_LEFT", &v));
  EXPECT_EQ(v.real, -1);
}

}  // namespace
