// The global scope chain of the script model: reads, writes and deletes through outer scopes.
#include "ExecFixture.h"

using namespace exec_test;

namespace {
class VariableScope : public World {};
}  // namespace

TEST_F(VariableScope, ReadsAndWritesFindTheFirstScopeHoldingTheSlot) {
  QbObjectBase outer(4, VALUE_UNSET);
  g_GlobalObject->outerScope = &outer;
  RValue v = RValue_Real(5);
  outer.GetSlot(2)->CopyFrom(v);
  outer.GetSlot(2)->flags = 0;  // not configurable

  RValue out;
  EXPECT_TRUE(Variable_GetInScope(VARIABLE_SLOT_BASE + 2, ARRAY_INDEX_WHOLE, &out));
  EXPECT_EQ(out.real, 5);
  EXPECT_FALSE(Variable_GetInScope(VARIABLE_SLOT_BASE + 3, ARRAY_INDEX_WHOLE, &out));
  EXPECT_EQ(out.Kind(), VALUE_UNSET);

  // A write goes to the scope that holds the slot; an unheld slot lands in the head scope.
  RValue w = RValue_Real(6);
  Variable_SetInScope(VARIABLE_SLOT_BASE + 2, ARRAY_INDEX_WHOLE, &w);
  EXPECT_EQ(outer.GetSlot(2)->real, 6);
  EXPECT_EQ(g_GlobalObject->GetSlot(2)->Kind(), VALUE_UNSET);
  Variable_SetInScope(VARIABLE_SLOT_BASE + 3, ARRAY_INDEX_WHOLE, &w);
  EXPECT_EQ(g_GlobalObject->GetSlot(3)->real, 6);
  EXPECT_EQ(g_GlobalObject->GetSlot(3)->flags, 7u);

  EXPECT_FALSE(Variable_DeleteInScope(VARIABLE_SLOT_BASE + 2, ARRAY_INDEX_WHOLE));
  EXPECT_TRUE(Variable_DeleteInScope(VARIABLE_SLOT_BASE + 3, ARRAY_INDEX_WHOLE));
  EXPECT_EQ(g_GlobalObject->GetSlot(3)->Kind(), VALUE_UNSET);
  EXPECT_TRUE(Variable_DeleteInScope(VARIABLE_SLOT_BASE + 1, ARRAY_INDEX_WHOLE));
  g_GlobalObject->outerScope = nullptr;
}

TEST_F(VariableScope, ScopesWithoutSlotsAreSkipped) {
  QbObjectBase empty(0, VALUE_UNSET);
  QbObjectBase outer(4, VALUE_UNSET);
  g_GlobalScope = &empty;
  empty.outerScope = &outer;
  RValue v = RValue_Real(8);
  outer.GetSlot(1)->CopyFrom(v);
  RValue out;
  EXPECT_TRUE(Variable_GetInScope(VARIABLE_SLOT_BASE + 1, ARRAY_INDEX_WHOLE, &out));
  EXPECT_EQ(out.real, 8);
  g_GlobalScope = g_GlobalObject;
}
