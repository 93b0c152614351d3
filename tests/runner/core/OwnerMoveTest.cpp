// Array owners stay valid while the tables that hold variables grow and rehash.
#include "ExecFixture.h"

#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/RValue.h"

namespace {

using exec_test::World;

class OwnerMove : public World {
 protected:
  static void StoreElement(RValue* target, int32_t index, double d) {
    RValue v = RValue_Real(d);
    RValue_ArraySet(target, &v, index);
  }
  static double Element(const RValue* v, int32_t index) {
    const RValue* e = RValue_ArrayElementPtr(v, index);
    return e ? e->real : -999;
  }
};

// An array held in a variable of an object, copied to a second holder; then enough further
// variables are made that the object's variable table grows and rehashes several times (ids
// picked to collide in the small tables so that entries are displaced). A write through the
// second holder must copy; a write through the variable must stay in place.
TEST_F(OwnerMove, ArrayInAVariableKeepsItsOwnerWhileTheTableGrows) {
  CInstance* inst = Spawn(-1);
  QbObjectBase* locals = AllocLocalsObject(4);
  struct Case {
    const char* what;
    QbObjectBase* object;
  } cases[] = {{"instance", inst}, {"global holder", g_GlobalObject}, {"locals", locals}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t first = 3;
    RValue* cell = c.object->GetSlot(first);
    StoreElement(cell, 0, 1);
    ASSERT_EQ(cell->Kind(), VALUE_ARRAY);
    ASSERT_EQ(cell->arr->owner, cell);
    RValue other = RValue_Undefined();
    other.CopyFrom(*cell);
    for (int32_t k = 1; k <= 300; ++k) {
      RValue* grown = c.object->GetSlot(first + 8 * k);
      StoreElement(grown, 0, k);
    }
    // The variable is still the same value and still owns its array.
    RValue* again = c.object->GetSlot(first);
    ASSERT_EQ(again->Kind(), VALUE_ARRAY);
    EXPECT_EQ(again->arr, other.arr);
    EXPECT_EQ(again->arr->owner, again);

    StoreElement(&other, 0, 2);  // not the owner, count 2: copy first
    EXPECT_NE(other.arr, again->arr);
    EXPECT_EQ(Element(again, 0), 1);
    EXPECT_EQ(Element(&other, 0), 2);

    RValue shared = RValue_Undefined();
    shared.CopyFrom(*again);
    StoreElement(again, 0, 5);  // the owner writes in place; the other holder sees it
    EXPECT_EQ(Element(&shared, 0), 5);
    for (int32_t k = 1; k <= 300; k += 37) EXPECT_EQ(Element(c.object->GetSlot(first + 8 * k), 0), k);
    RValue_Clear(&shared);
    RValue_Clear(&other);
  }
  delete locals;
}

// Instance variables written through the by-id path while many more are added: the copy held
// by a script value never writes into the instance's array.
TEST_F(OwnerMove, CopiesReadOutOfInstanceVariablesCopyOnWrite) {
  CInstance* inst = Spawn(-1);
  RValue element = RValue_Real(7);
  Variable_SetValue_Direct(inst, VARIABLE_SLOT_BASE + 1, 0, &element);
  RValue read = RValue_Undefined();
  ASSERT_TRUE(Variable_GetValue_Direct(inst, VARIABLE_SLOT_BASE + 1, ARRAY_INDEX_WHOLE, &read));
  for (int32_t k = 0; k < 200; ++k) SetSlot(inst, 1000 + k, k);
  StoreElement(&read, 0, 8);
  RValue now = RValue_Undefined();
  ASSERT_TRUE(Variable_GetValue_Direct(inst, VARIABLE_SLOT_BASE + 1, 0, &now));
  EXPECT_EQ(now.real, 7);
  EXPECT_EQ(Element(&read, 0), 8);
  RValue_Clear(&read);
}

}  // namespace
