// Helpers of the execution module: text copies, cell stores, string copies and map iteration.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Instance.h"

TEST(CodeHelpers, TextCopies) {
  EXPECT_EQ(String_Duplicate(nullptr), nullptr);
  char* copy = String_Duplicate("ab");
  EXPECT_STREQ(copy, "ab");
  std::free(copy);
  const char raw[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(Buffer_StrNLen(raw, 4), 4);
  EXPECT_EQ(Buffer_StrNLen("ab\0cd", 5), 2);
}

// A grid cell is stored with RValue::CopyFrom.
TEST(CodeHelpers, CellStoreKeepsAStringTheCellAlreadyHolds) {
  RValue cell = RValue_Undefined();
  RValue::SetString(&cell, "kept");
  RValue same;
  RValue::CopyConstruct(&same, cell);
  RValue_Clear(&same);  // only the cell holds it now
  RValue other;
  RValue::CopyConstruct(&other, cell);
  cell.CopyFrom(other);
  EXPECT_STREQ(RValue_GetText(&cell), "kept");
  EXPECT_EQ(cell.str->refCount, 2);
  RValue_Clear(&other);
  EXPECT_EQ(cell.str->refCount, 1);

  RValue arr = RValue_Undefined(), one = RValue_Real(1);
  RValue_ArraySet(&arr, &one, 0);
  arr.arr->owner = nullptr;
  cell.CopyFrom(arr);
  EXPECT_EQ(cell.arr->owner, &cell);  // an ownerless array is owned by the cell
  RValue_Clear(&cell);
  RValue_Clear(&arr);
}

TEST(CodeHelpers, SetStringCopyMakesItsOwnRecord) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, "caption");
  RefString* s = v.str;
  ++s->refCount;
  RValue_SetStringCopy(&v, s);
  EXPECT_NE(v.str, s);
  EXPECT_STREQ(v.str->text, "caption");
  EXPECT_EQ(v.str->refCount, 1);
  EXPECT_EQ(s->refCount, 1);
  RefString_ReleasePtr(s);
  RValue_SetStringCopy(&v, v.str);  // from its own record
  EXPECT_STREQ(v.str->text, "caption");
  RValue_Clear(&v);
}

TEST(CodeHelpers, InstanceLookupOfNegativeIds) { EXPECT_EQ(CInstance_FindByIdFast(-1), nullptr); }
