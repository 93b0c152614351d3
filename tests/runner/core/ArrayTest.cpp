// Arrays: copy-on-write, owners, element reads and writes, index errors.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks how array values share one RefArray, which holder may write in place, how rows grow and
// what a bad index leaves behind. A RefArray carries a reference count and an owner, the address
// of the RValue that may write to it even while others share it. Most tests write through Store,
// read through At and look at both fields in between. Failures come out on two roads, texts caught
// in g_errors and the g_ArrayIndexError record, and SetUp resets both.
std::vector<std::string> g_errors;
void CaptureError(const char* text) { g_errors.emplace_back(text); }

class ArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::Init();
    g_errors.clear();
    g_CoreServices.runtimeErrorHook = CaptureError;
    // The record is global and keeps its last failure, so it is zeroed to make sure that a failed
    // flag belongs to the current test.
    g_ArrayIndexError = {0, 0, 0, 0, 0};
  }
  void TearDown() override { g_CoreServices.runtimeErrorHook = nullptr; }
};

// Row and column travel in one number. With the stride of 32000, row 1 and column 1 become 32001.
int32_t Packed(int32_t row, int32_t column) { return row * ARRAY_INDEX_STRIDE + column; }

// The stored value is a local that dies on return, so the array must never take its address as
// owner.
void Store(RValue* target, int32_t index, double d) {
  RValue v = RValue_Real(d);
  RValue_ArraySet(target, &v, index);
}

// Returns -999 for a missing element, a value that no test here stores. It reads the real payload
// without looking at the kind.
double At(const RValue* v, int32_t index) {
  RValue* e = RValue_ArrayElementPtr(v, index);
  return e ? e->real : -999;
}

TEST_F(ArrayTest, WriteThroughANonOwnerCopiesFirst) {
  RValue a = RValue_Undefined();
  Store(&a, 0, 1);
  Store(&a, 1, 2);
  RValue b = RValue_Undefined();
  // The copy only adds a hold: both values point at one record, and a stays its owner.
  b.CopyFrom(a);
  ASSERT_EQ(a.arr, b.arr);
  EXPECT_EQ(a.arr->owner, &a);
  EXPECT_EQ(a.arr->refCount, 2);

  // b is not the owner and the record is shared, so b gets a record of its own before the write.
  // Both counts then end at 1, and the untouched element 1 is carried over.
  Store(&b, 0, 10);
  EXPECT_NE(a.arr, b.arr);
  EXPECT_EQ(At(&a, 0), 1);
  EXPECT_EQ(At(&b, 0), 10);
  EXPECT_EQ(At(&b, 1), 2);
  EXPECT_EQ(a.arr->refCount, 1);
  EXPECT_EQ(b.arr->refCount, 1);
  EXPECT_EQ(b.arr->owner, &b);
  RValue_Clear(&a);
  RValue_Clear(&b);
}

TEST_F(ArrayTest, OwnerWritesInPlaceAndOtherHoldersSeeIt) {
  RValue a = RValue_Undefined();
  Store(&a, 0, 1);
  RValue b = RValue_Undefined();
  b.CopyFrom(a);
  // The owner writes in place despite the count of 2, so the change shows through b as well.
  // Ownership, not the count alone, decides whether a write copies.
  Store(&a, 0, 5);
  EXPECT_EQ(a.arr, b.arr);
  EXPECT_EQ(At(&b, 0), 5);

  RValue* slot = RValue_ArrayElementForWrite(&a, 0);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(a.arr, b.arr);  // owner: no copy
  RValue* other = RValue_ArrayElementForWrite(&b, 0);
  EXPECT_NE(a.arr, b.arr);  // not the owner, count 2: copied
  EXPECT_EQ(other->real, 5);
  RValue_Clear(&a);
  RValue_Clear(&b);
}

TEST_F(ArrayTest, GrowingFillsWithZeroAndRowsAreIndependent) {
  RValue a = RValue_Undefined();
  // Writing column 5 makes the row six long; the five skipped elements become real zeros rather
  // than undefined.
  Store(&a, 5, 7);
  ASSERT_EQ(a.arr->rowCount, 1);
  ASSERT_EQ(a.arr->rows[0].length, 6);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a.arr->rows[0].items[i].kind, uint32_t(VALUE_REAL));
    EXPECT_EQ(a.arr->rows[0].items[i].real, 0.0);
  }
  // Row 1000 needs 1001 rows, but the skipped ones stay at length 0 with no item block, so walking
  // the rows must allow for null items.
  Store(&a, Packed(1000, 0), 1);
  EXPECT_EQ(a.arr->rowCount, 1001);
  EXPECT_EQ(a.arr->rows[500].length, 0);
  EXPECT_EQ(a.arr->rows[500].items, nullptr);
  EXPECT_EQ(At(&a, Packed(1000, 0)), 1);
  RValue_Clear(&a);
}

TEST_F(ArrayTest, NegativeIndicesNeverWrite) {
  RValue a = RValue_Undefined();
  // The undefined value becomes an array before the index is refused, so even a failed write
  // changes the variable's kind.
  EXPECT_EQ(RValue_ArrayElementForWrite(&a, -5), nullptr);
  ASSERT_EQ(a.Kind(), uint32_t(VALUE_ARRAY));
  EXPECT_EQ(a.arr->rowCount, 1);  // grown to one empty row first
  EXPECT_EQ(a.arr->rows[0].length, 0);

  Store(&a, -32000, 3);  // row -1, column 0
  EXPECT_EQ(g_ArrayIndexError.failed, 1);
  EXPECT_EQ(g_ArrayIndexError.row, -1);
  EXPECT_EQ(g_ArrayIndexError.column, 0);
  EXPECT_EQ(g_ArrayIndexError.rowCount, 1);
  // -1 says that the row itself does not exist; a row that exists but is empty gives 0.
  EXPECT_EQ(g_ArrayIndexError.rowLength, -1);
  EXPECT_EQ(a.arr->rows[0].length, 0);
  EXPECT_EQ(RValue_ArrayElementForWrite(&a, -32000), nullptr);
  // A refused write is noted only in the error record and never reaches the runtime error hook.
  EXPECT_TRUE(g_errors.empty());
  RValue_Clear(&a);
}

TEST_F(ArrayTest, IndexReportsEachError) {
  RValue a = RValue_Undefined();
  Store(&a, Packed(1, 1), 4);  // rows 0 (empty) and 1 (length 2)
  EXPECT_EQ(RValue::Index(&a, Packed(2, 0)), nullptr);
  EXPECT_EQ(RValue::Index(&a, Packed(1, 2)), nullptr);
  // Splitting -1 by the stride cuts toward zero, so it means row 0, column -1, and the column
  // check is the one that refuses it.
  EXPECT_EQ(RValue::Index(&a, -1), nullptr);
  RValue* e = RValue::Index(&a, Packed(1, 1));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->real, 4);
  RValue n = RValue_Real(3);
  // Indexing a plain value reports an error but still returns that value, not null.
  EXPECT_EQ(RValue::Index(&n, 0), &n);
  EXPECT_EQ(g_errors, (std::vector<std::string>{
                          "first index out of bounds request 2 maximum size is 2",
                          "second index out of bounds request 1,2 maximum size is 2",
                          "second index out of bounds request 0,-1 maximum size is 2",
                          "trying to index variable that is not an array"}));
  RValue_Clear(&a);
}

TEST_F(ArrayTest, ArrayGetFailureFillsTheErrorRecord) {
  RValue a = RValue_Undefined();
  Store(&a, Packed(1, 0), 1);
  RValue target;
  RValue::InitString(&target, "old");
  // A flag is set beforehand to show that a failed read replaces the old string with real 0 and
  // leaves the target's flags alone.
  target.flags = 2;
  EXPECT_FALSE(RValue_ArrayGet(&target, &a, Packed(2, 0)));
  EXPECT_EQ(target.Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(target.real, 0.0);
  EXPECT_EQ(target.flags, 2u);
  EXPECT_EQ(g_ArrayIndexError.failed, 1);
  EXPECT_EQ(g_ArrayIndexError.row, 2);
  EXPECT_EQ(g_ArrayIndexError.column, 0);
  EXPECT_EQ(g_ArrayIndexError.rowCount, 2);
  EXPECT_EQ(g_ArrayIndexError.rowLength, -1);

  // Index 3 is row 0, column 3. Row 0 exists but is empty, so the recorded length is 0 and not -1.
  EXPECT_FALSE(RValue_ArrayGet(&target, &a, 3));
  EXPECT_EQ(g_ArrayIndexError.rowLength, 0);
  EXPECT_TRUE(RValue_ArrayGet(&target, &a, Packed(1, 0)));
  EXPECT_EQ(target.real, 1);
  EXPECT_TRUE(g_errors.empty());
  RValue_Clear(&a);
}

TEST_F(ArrayTest, ArrayGetOfANonArray) {
  RValue x;
  RValue::InitString(&x, "text");
  RValue target = RValue_Undefined();
  // The whole-value index is the quiet way to read a variable that may not be an array. Index 0
  // below gives the same value and also returns true, but reports an error.
  EXPECT_TRUE(RValue_ArrayGet(&target, &x, ARRAY_INDEX_WHOLE));
  EXPECT_TRUE(g_errors.empty());
  EXPECT_STREQ(RValue_GetText(&target), "text");
  EXPECT_TRUE(RValue_ArrayGet(&target, &x, 0));
  EXPECT_EQ(g_errors, std::vector<std::string>{"trying to index a variable which is not an array"});
  // The holders are x and target. The second read replaced the hold from the first, or the count
  // would be 3.
  EXPECT_EQ(x.str->refCount, 2);
  RValue_Clear(&target);
  RValue_Clear(&x);
}

TEST_F(ArrayTest, ReadingGivesAnOwnerlessArrayAnOwner) {
  RValue a = RValue_Undefined();
  Store(&a, 0, 1);
  a.arr->owner = nullptr;
  RValue target = RValue_Undefined();
  // An ordinary element read makes the variable it reads from the owner when the array has none.
  RValue_ArrayGet(&target, &a, 0);
  EXPECT_EQ(a.arr->owner, &a);
  a.arr->owner = nullptr;
  RValue_ArrayElementPtr(&a, 0);
  EXPECT_EQ(a.arr->owner, nullptr);  // the silent pointer never changes it
  RValue::Index(&a, 0);
  EXPECT_EQ(a.arr->owner, &a);
  RValue_Clear(&a);
}

TEST_F(ArrayTest, ElementPtrOfUnsetReports) {
  RValue u = RValue_Unset();
  EXPECT_EQ(RValue_ArrayElementPtr(&u, 0), nullptr);
  RValue n = RValue_Real(0);
  EXPECT_EQ(RValue_ArrayElementPtr(&n, 0), nullptr);
  // Both calls return null, but only the unset value is reported; the plain number fails silently.
  EXPECT_EQ(g_errors, std::vector<std::string>{"ARRAY argument is unset"});
}

TEST_F(ArrayTest, WritingAnElementOfAStringVariableDropsTheString) {
  RValue keep;
  RValue::InitString(&keep, "s");
  RValue v = RValue_Undefined();
  v.CopyFrom(keep);
  EXPECT_EQ(keep.str->refCount, 2);
  // The element write turns v into an array and gives up its hold on the string, so the count
  // falls from 2 to 1 and keep is untouched.
  Store(&v, 0, 9);
  EXPECT_EQ(keep.str->refCount, 1);
  ASSERT_EQ(v.Kind(), uint32_t(VALUE_ARRAY));
  EXPECT_EQ(v.arr->rows[0].length, 1);
  EXPECT_EQ(At(&v, 0), 9);
  RValue_Clear(&v);
  RValue_Clear(&keep);
}

TEST_F(ArrayTest, WholeValueStore) {
  RValue a = RValue_Undefined();
  Store(&a, 0, 1);
  RValue target = RValue_Real(4);
  // The whole-value index replaces the target itself, here with a shared hold on the array.
  // Storing a number the same way afterwards drops that hold.
  RValue_ArraySet(&target, &a, ARRAY_INDEX_WHOLE);
  EXPECT_EQ(target.arr, a.arr);
  EXPECT_EQ(a.arr->refCount, 2);
  RValue n = RValue_Real(8);
  RValue_ArraySet(&target, &n, ARRAY_INDEX_WHOLE);
  EXPECT_EQ(target.Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(a.arr->refCount, 1);
  RValue_Clear(&a);
}

TEST_F(ArrayTest, StoredValueNeverBecomesTheOwner) {
  RValue target = RValue_Undefined();
  {
    // The inner scope ends the stored value's life, so an owner that pointed to it would be left
    // dangling.
    RValue temporary = RValue_Real(1);
    RValue_ArraySet(&target, &temporary, 0);
  }
  EXPECT_EQ(target.arr->owner, &target);
  // An ownerless shared-once array: the target takes it over, not the stored value.
  target.arr->owner = nullptr;
  RValue temporary = RValue_Real(2);
  RValue_ArraySet(&target, &temporary, 1);
  EXPECT_EQ(target.arr->owner, &target);
  RValue_Clear(&target);
}

TEST_F(ArrayTest, NestedArraysAreSharedByCopiesAndFollowTheirElement) {
  RValue inner = RValue_Undefined();
  Store(&inner, 0, 3);
  inner.arr->owner = nullptr;  // stored ownerless: the element becomes the owner
  RValue outer = RValue_Undefined();
  RValue_ArraySet(&outer, &inner, 0);
  RValue_Clear(&inner);
  // The nested record stays where it is, but its owner is an element inside the outer item block,
  // so that address must be updated whenever the block moves.
  RefArray* nested = outer.arr->rows[0].items[0].arr;
  EXPECT_EQ(nested->owner, &outer.arr->rows[0].items[0]);
  EXPECT_EQ(nested->refCount, 1);

  Store(&outer, 100, 1);  // the item block moves; the nested owner follows
  EXPECT_EQ(nested->owner, &outer.arr->rows[0].items[0]);

  RValue copy = RValue_Undefined();
  copy.CopyFrom(outer);
  Store(&copy, 1, 5);  // copy-on-write of the outer array only
  EXPECT_NE(copy.arr, outer.arr);
  EXPECT_EQ(copy.arr->rows[0].items[0].arr, nested);
  // Copying the outer array copies its elements but only adds a hold on the nested array, which
  // now has one holder in each outer array.
  EXPECT_EQ(nested->refCount, 2);
  RValue_Clear(&copy);
  EXPECT_EQ(nested->refCount, 1);
  RValue_Clear(&outer);
}

TEST_F(ArrayTest, StoringAnElementOfTheSameArrayWhileItGrows) {
  RValue a = RValue_Undefined();
  RValue s;
  RValue::InitString(&s, "first");
  RValue_ArraySet(&a, &s, 0);
  RValue_Clear(&s);
  // The source element lives in the block that the store re-allocates.
  RValue_ArraySet(&a, &a.arr->rows[0].items[0], 50);
  EXPECT_STREQ(RValue_GetText(&a.arr->rows[0].items[50]), "first");
  // Elements 0 and 50 share one string record. Storing element 0 onto itself must leave that count
  // as it is.
  EXPECT_EQ(a.arr->rows[0].items[0].str->refCount, 2);
  RValue_ArraySet(&a, &a.arr->rows[0].items[0], 0);  // onto itself
  EXPECT_EQ(a.arr->rows[0].items[0].str->refCount, 2);
  RValue_Clear(&a);
}

TEST_F(ArrayTest, RefArrayCopyOfNullAndEmptyRows) {
  EXPECT_EQ(RefArray_Copy(nullptr, nullptr), nullptr);
  RValue a = RValue_Undefined();
  Store(&a, Packed(2, 0), 1);
  RValue holder = RValue_Undefined();
  // RefArray_Copy takes one hold away from the old record, so the holder needs a counted hold
  // first. The count goes from 2 to 1, and the new record starts at 1 with the holder passed in as
  // its owner.
  holder.CopyFrom(a);
  RefArray* old = holder.arr;
  holder.arr = RefArray_Copy(old, &holder);  // the holder gives up its share of the old one
  EXPECT_EQ(old->refCount, 1);
  EXPECT_EQ(holder.arr->owner, &holder);
  EXPECT_EQ(holder.arr->refCount, 1);
  EXPECT_EQ(holder.arr->rowCount, 3);
  EXPECT_EQ(holder.arr->rows[1].length, 0);
  EXPECT_EQ(holder.arr->rows[1].items, nullptr);
  EXPECT_EQ(holder.arr->rows[2].items[0].real, 1);
  RValue_Clear(&holder);
  RValue_Clear(&a);
}

TEST_F(ArrayTest, MovedOwnerFollowsItsValue) {
  RValue slots[2] = {RValue_Undefined(), RValue_Undefined()};
  Store(&slots[0], 0, 1);
  // The raw byte copy changes neither the count nor the owner, which still names slots[0].
  // RValue_NoteMoved takes the new address first, then the old one, and moves the owner across.
  std::memcpy(static_cast<void*>(&slots[1]), &slots[0], sizeof(RValue));  // a table moved its slot
  slots[0] = RValue_Undefined();
  RValue_NoteMoved(&slots[1], &slots[0]);
  EXPECT_EQ(slots[1].arr->owner, &slots[1]);
  RValue_Clear(&slots[1]);
}

TEST_F(ArrayTest, StringRecordReleaseFreesAtZero) {
  RefString* s = RefString::New("abc");
  EXPECT_EQ(s->length, 3);
  ++s->refCount;
  // Returns null so that a caller can overwrite its own pointer with the result. The record
  // survives here, because the extra hold brings the count from 2 down to 1.
  EXPECT_EQ(RefString_ReleasePtr(s), nullptr);
  EXPECT_EQ(s->refCount, 1);
  EXPECT_STREQ(s->text, "abc");
  s->Release();
  EXPECT_EQ(RefString_ReleasePtr(nullptr), nullptr);

  RefString* sized = RefString::NewSized(4);
  EXPECT_EQ(sized->length, 4);
  // Only the four characters are copied, so the string comparison relies on NewSized having placed
  // the terminator already.
  std::memcpy(sized->text, "wxyz", 4);
  EXPECT_STREQ(sized->text, "wxyz");
  sized->Release();
}

}  // namespace
