// Locals objects of script calls.
#include <gtest/gtest.h>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/QbObject.h"

// Checks that a locals object made for three slots carries its class name and count, with the last
// slot unset.
TEST(FunctionLocals, LocalsObjectsStartUnset) {
  QbObjectBase* locals = AllocLocalsObject(3);
  EXPECT_STREQ(locals->className, "Locals");
  EXPECT_EQ(locals->slotCount, 3);
  EXPECT_EQ(locals->GetSlot(2)->Kind(), VALUE_UNSET);
  delete locals;
}
