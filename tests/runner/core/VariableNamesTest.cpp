// The loader's binding of names to slot ids, and the guard list of built-ins that need an instance.
#include <gtest/gtest.h>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"

namespace {

class VariableNamesTest : public ::testing::Test {
 protected:
  void TearDown() override { Variable_FreeNameTables(); }
};

// Ids 0 and 1 are taken before any name, whichever way the name comes in.
TEST_F(VariableNamesTest, NoNameGetsAPositionalId) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    Variable_InitNameTables(0, 0);
    int32_t id = way == 0   ? Variable_BindName("length", TARGET_SELF, 0)
                 : way == 1 ? Variable_FindOrAddId("length")
                            : Variable_FindOrAddSlot(nullptr, "length") + VARIABLE_SLOT_BASE;
    EXPECT_EQ(id, VARIABLE_SLOT_BASE + VARIABLE_POSITIONAL_SLOTS);
    EXPECT_EQ(Variable_BoundSlotCount(), VARIABLE_POSITIONAL_SLOTS + 1);
  }
  // Tables never set up reserve them too.
  Variable_FreeNameTables();
  EXPECT_EQ(Variable_FindOrAddSlot(nullptr, "bb"), VARIABLE_POSITIONAL_SLOTS);
}

// The data numbers globals and instance names apart; bound, one name has one slot and two names never share.
TEST_F(VariableNamesTest, AGlobalAndAnInstanceNameShareASlotOnlyWhenTheyAreOneName) {
  Variable_InitNameTables(2, 2);
  int32_t ga = Variable_BindName("ga", TARGET_GLOBAL, 0);
  int32_t sb = Variable_BindName("sb", TARGET_SELF, 0);
  int32_t asGlobal = Variable_BindName("both", TARGET_GLOBAL, 1);
  int32_t asInstance = Variable_BindName("both", TARGET_SELF, 1);
  EXPECT_NE(ga, sb);
  EXPECT_EQ(asGlobal, asInstance);
  EXPECT_EQ(Variable_FindGlobal("ga"), ga - VARIABLE_SLOT_BASE);
  EXPECT_EQ(Variable_FindInstanceSlot("ga"), ga - VARIABLE_SLOT_BASE);
  EXPECT_EQ(Variable_FindGlobal("sb"), -1);
  EXPECT_EQ(Variable_FindOrAddId("sb"), sb);
  // A global added by name takes a slot of its own in both modes.
  int32_t added = Variable_FindOrAddSlot(nullptr, "added");
  for (int32_t id : {ga, sb, asGlobal}) EXPECT_NE(added, id - VARIABLE_SLOT_BASE);
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_GLOBAL, ga), "ga");
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, sb), "sb");
}

TEST(FunctionRegistryGuard, NamesThatNoBuiltinHasAreKeptForStartUp) {
  ASSERT_EQ(Function_TakeUnknownRequired(), "");
  Function_RequireInstance({"zz_renamed_a", "zz_renamed_b"});
  EXPECT_EQ(Function_TakeUnknownRequired(), "zz_renamed_a, zz_renamed_b");
  EXPECT_EQ(Function_TakeUnknownRequired(), "");
}

}  // namespace
