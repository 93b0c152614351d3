// Values: release, copy construction, copy assignment, strings and kind names.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Interface/Game_Value.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The returned value is a bytewise move, so the caller holds the record's single reference
// (refCount 1) and has to end it with RValue_Clear.
RValue MakeString(const char* text) {
  RValue v;
  RValue::InitString(&v, text);
  return v;
}

// Builds in place: the array's owner is the value's address.
void MakeArray(RValue* v, std::initializer_list<double> items) {
  *v = RValue_Undefined();
  // The running index is a packed one, so the items land in row 0, columns 0 upward. Each ArraySet
  // also extends the row by one.
  int32_t i = 0;
  for (double d : items) {
    RValue item = RValue_Real(d);
    RValue_ArraySet(v, &item, i++);
  }
}

// Makes a deletion visible: the destructor raises a counter that lives outside the object, so the
// counter has to outlive it.
struct Deleted : COwnedObject {
  explicit Deleted(int* counter) : counter(counter) {}
  ~Deleted() override { ++*counter; }
  int* counter;
};

class ValueTest : public ::testing::Test {
 protected:
  void SetUp() override { MemoryManager::Init(); }
};

TEST_F(ValueTest, CopyOfIntegersMovesTheirOwnWidth) {
  RValue dst;
  // The payload is filled with a known pattern first, so bytes the copy leaves alone can be told
  // from bytes it writes. The int64 copy has to replace all eight.
  dst.int64Value = int64_t(0x1111111122222222);
  RValue::CopyConstruct(&dst, RValue_Int64(int64_t(0x7FFFFFFF00000005)));
  EXPECT_EQ(dst.kind, uint32_t(VALUE_INT64));
  EXPECT_EQ(dst.int64Value, int64_t(0x7FFFFFFF00000005));

  dst.int64Value = int64_t(0x1111111122222222);
  RValue::CopyConstruct(&dst, RValue_Int32(-7));
  EXPECT_EQ(dst.int32Value, -7);
  uint32_t high;
  // Offset 4 is the upper half of the payload on a little-endian machine. The int32 copy writes -7
  // below it and leaves the 0x11111111 from the pattern.
  std::memcpy(&high, reinterpret_cast<char*>(&dst) + 4, 4);
  EXPECT_EQ(high, 0x11111111u);  // only the low word is copied
}

TEST_F(ValueTest, UpperKindBitsTravelWithTheValue) {
  RValue src = RValue_Real(2.5);
  // Bits above the kind number are set by hand. A copy has to carry the whole word, while Kind()
  // masks them off and still answers VALUE_REAL.
  src.kind |= 0x5A000000u;
  src.flags = 3;
  RValue dst = RValue_Undefined();
  dst.CopyFrom(src);
  EXPECT_EQ(dst.kind, src.kind);
  EXPECT_EQ(dst.flags, 3u);
  EXPECT_EQ(dst.real, 2.5);
  EXPECT_EQ(dst.Kind(), uint32_t(VALUE_REAL));
}

TEST_F(ValueTest, StringCopiesShareTheRecord) {
  RValue a = MakeString("hello");
  RValue b;
  RValue::CopyConstruct(&b, a);
  EXPECT_EQ(a.str, b.str);
  EXPECT_EQ(a.str->refCount, 2);
  // c starts as a plain number, so CopyFrom has nothing to release here and only adds a reference:
  // 1 for a, 2 with b, 3 with c.
  RValue c = RValue_Real(1);
  c.CopyFrom(a);
  EXPECT_EQ(a.str->refCount, 3);
  RValue_Clear(&b);
  RValue_Clear(&c);
  EXPECT_EQ(a.str->refCount, 1);
  EXPECT_STREQ(RValue_GetText(&a), "hello");
  RValue_Clear(&a);
}

// Assignment between every pair of plain and holding kinds: the old content is released once, the new
// one shared, and the target reads as the source.
TEST_F(ValueTest, AssignmentReleasesTheOldAndSharesTheNew) {
  struct Kind {
    const char* name;
    void (*make)(RValue*);
  };
  const Kind kinds[] = {
      {"real", [](RValue* v) { *v = RValue_Real(1.5); }},
      {"int32", [](RValue* v) { *v = RValue_Int32(-7); }},
      {"bool", [](RValue* v) { *v = RValue_Bool(true); }},
      {"undefined", [](RValue* v) { *v = RValue_Undefined(); }},
      {"string", [](RValue* v) { RValue::InitString(v, "text"); }},
      {"array", [](RValue* v) { MakeArray(v, {4, 5}); }},
  };
  // How many references the value's record has (1 for a kind without one).
  auto references = [](const RValue& v) {
    if (v.Kind() == VALUE_STRING) return int(v.str->refCount);
    if (v.Kind() == VALUE_ARRAY) return int(v.arr->refCount);
    return 1;
  };
  // The bytes the kind uses: an int32 only its low word, undefined none.
  auto payload = [](const RValue& v) {
    if (v.Kind() == VALUE_UNDEFINED) return int64_t(0);
    return v.Kind() == VALUE_INT32 ? int64_t(v.int32Value) : v.int64Value;
  };
  for (const Kind& to : kinds) {
    for (const Kind& from : kinds) {
      SCOPED_TRACE(std::string(from.name) + " over " + to.name);
      RValue dst, src, keep;
      to.make(&dst);
      from.make(&src);
      // Without this extra holder the old record would be freed by the assignment and its count
      // could not be read afterwards. With it, a string or array in dst stands at 2 before the
      // assignment and has to stand at 1 after it.
      RValue::CopyConstruct(&keep, dst);  // holds the old record past the assignment
      int before = references(keep);
      Value_Copy(&dst, &src);
      // Plain kinds have no record, so references() answers 1 for them before and after. For
      // string and array, one release takes before = 2 down to 1; a missing release would leave 2.
      EXPECT_EQ(references(keep), RValue_KindOwns(keep.kind) ? before - 1 : 1);
      EXPECT_EQ(dst.kind, src.kind);
      EXPECT_EQ(payload(dst), payload(src));
      EXPECT_EQ(references(src), RValue_KindOwns(src.kind) ? 2 : 1);
      RValue_Clear(&dst);
      // Clearing dst gives back just the share the assignment took, so src is the only holder
      // again.
      EXPECT_EQ(references(src), 1);
      RValue_Clear(&src);
      RValue_Clear(&keep);
    }
  }
}

// The record has a single reference, so releasing the target before sharing the source would free
// the very text being assigned.
TEST_F(ValueTest, SelfAssignmentChangesNothing) {
  RValue a = MakeString("x");
  RefString* record = a.str;
  a.CopyFrom(a);
  EXPECT_EQ(a.str, record);
  EXPECT_EQ(record->refCount, 1);
  RValue_Clear(&a);
}

TEST_F(ValueTest, AssigningItsOwnArrayKeepsItAlive) {
  RValue a;
  MakeArray(&a, {1, 2});
  RefArray* array = a.arr;
  // The alias has its own address but took no reference, so the count is still 1. Comparing the
  // addresses of source and target does not reveal that both hold the same array; releasing first
  // would drop the count to 0 and free it.
  RValue alias = a;  // a bytewise alias, as the bytecode stack holds one
  a.CopyFrom(alias);
  EXPECT_EQ(a.arr, array);
  EXPECT_EQ(array->refCount, 1);
  // Ownership is the address of the holding value. It has to name a again after the assignment,
  // not the alias, which is about to go out of scope.
  EXPECT_EQ(array->owner, &a);
  EXPECT_EQ(array->rows[0].items[1].real, 2.0);
  RValue_Clear(&a);
}

TEST_F(ValueTest, CopyOfOwnerlessArrayTakesOwnership) {
  RValue a;
  MakeArray(&a, {1});
  // Takes the owner away by hand while a still holds its reference, so the next copy meets an
  // array that nobody owns.
  a.arr->owner = nullptr;
  RValue b;
  RValue::CopyConstruct(&b, a);
  EXPECT_EQ(a.arr->owner, &b);
  RValue c = RValue_Undefined();
  c.CopyFrom(b);
  EXPECT_EQ(a.arr->owner, &b);  // already owned: unchanged
  EXPECT_EQ(a.arr->refCount, 3);
  RValue_Clear(&b);
  EXPECT_EQ(a.arr->owner, nullptr);  // releasing the owner clears it
  // Three holders less b leave a and c. Neither inherits the ownership; the owner stays null until
  // something claims it.
  EXPECT_EQ(a.arr->refCount, 2);
  EXPECT_EQ(c.arr, a.arr);
  RValue_Clear(&c);
  RValue_Clear(&a);
}

TEST_F(ValueTest, LastArrayReferenceReleasesElementStringsOnce) {
  RValue s = MakeString("shared");
  RValue a = RValue_Undefined();
  RValue_ArraySet(&a, &s, 0);
  // 32002 / 32000 is row 1 with remainder 2. Each store takes its own reference to the string, so
  // s, row 0 and row 1 make 3.
  RValue_ArraySet(&a, &s, 32000 + 2);  // row 1, column 2
  EXPECT_EQ(s.str->refCount, 3);
  RValue b;
  RValue::CopyConstruct(&b, a);
  RValue_Clear(&a);
  EXPECT_EQ(s.str->refCount, 3);  // b still holds the array
  // The last array reference goes here, and both elements give up the string: 3 falls to 1, the
  // one s holds.
  RValue_Clear(&b);
  EXPECT_EQ(s.str->refCount, 1);
  RValue_Clear(&s);
}

TEST_F(ValueTest, OwnedPointerIsDeletedOnRelease) {
  int deleted = 0;
  auto* object = new Deleted(&deleted);
  RValue p;
  p.ptr = object;
  p.flags = 0;
  p.kind = VALUE_PTR;
  // Without VALUE_FLAG_OWNED the pointer is only borrowed, so Free leaves the object alone. It
  // leaves the kind and address in place too, which is why the second Free below needs nothing but
  // the flag.
  RValue::Free(&p);
  EXPECT_EQ(deleted, 0);
  p.flags = VALUE_FLAG_OWNED;
  RValue::Free(&p);
  EXPECT_EQ(deleted, 1);
}

// Copying a pointer like an int32, low word only, would cut the address in half on a 64-bit build.
// The address of a local is enough to show it, and flags 0 keeps the value from owning that local.
TEST_F(ValueTest, PointerCopiesKeepTheWholeAddress) {
  int target = 0;
  RValue p;
  p.ptr = &target;
  p.flags = 0;
  p.kind = VALUE_PTR;
  RValue q = RValue_Undefined();
  q.CopyFrom(p);
  EXPECT_EQ(q.ptr, &target);
}

TEST_F(ValueTest, OwningTestHoldsForKindsOneToFour) {
  // The loop runs past both ends of the owning range, so kind 0 and kinds 5 to 15 are checked to
  // be non-owning as well.
  for (uint32_t kind = 0; kind < 16; ++kind)
    EXPECT_EQ(RValue_KindOwns(kind), kind >= 1 && kind <= 4) << kind;
  EXPECT_FALSE(RValue_KindOwns(VALUE_UNSET));
  EXPECT_TRUE(RValue_KindOwns(0x7F000001u));  // upper bits are ignored
}

TEST_F(ValueTest, KindNames) {
  struct Case {
    uint32_t kind;
    const char* name;
  };
  const Case cases[] = {{VALUE_REAL, "number"},     {VALUE_STRING, "string"}, {VALUE_ARRAY, "array"},
                        {VALUE_PTR, "ptr"},         {VALUE_VEC3, "vec3"},     {VALUE_UNDEFINED, "undefined"},
                        {VALUE_OBJECT, "object"},   {VALUE_INT32, "int32"},   {VALUE_VEC4, "vec4"},
                        {VALUE_VEC44, "vec44"},     {VALUE_INT64, "int64"},   {VALUE_ACCESSOR, "accessor"},
                        {VALUE_NULL, "null"},       {VALUE_BOOL, "bool"},     {VALUE_ITERATOR, "iterator"},
                        {15, "unknown"},            {99, "unknown"},          {VALUE_UNSET, "unknown"}};
  for (const Case& c : cases) {
    RValue v = RValue_Undefined();
    // Only the kind is replaced; no record or object stands behind it. The name must therefore
    // come out without one, and v is not cleared because it holds nothing to release.
    v.kind = c.kind;
    EXPECT_STREQ(RValue_KindName(&v), c.name) << c.kind;
  }
}

// Both values have kind VALUE_OBJECT, so the kind alone cannot separate them; the name depends on
// the object behind it.
TEST_F(ValueTest, FunctionReferencesAreMethods) {
  RValue f = RValue_Undefined();
  RValue_NewFunctionRef(&f);
  RValue o = RValue_Undefined();
  RValue_NewObject(&o);
  ASSERT_EQ(f.Kind(), uint32_t(VALUE_OBJECT));
  EXPECT_STREQ(RValue_KindName(&f), "method");
  EXPECT_STREQ(RValue_KindName(&o), "object");
}

TEST_F(ValueTest, SetStringReplacesAndCopies) {
  RValue v;
  MakeArray(&v, {1, 2, 3});
  char text[] = "abc";
  EXPECT_TRUE(RValue::SetString(&v, text));
  // Changing the caller's buffer after the call shows that the record has text of its own. The
  // array v held before is replaced, with flags back at 0.
  text[0] = 'z';
  EXPECT_EQ(v.Kind(), uint32_t(VALUE_STRING));
  EXPECT_EQ(v.flags, 0u);
  EXPECT_STREQ(RValue_GetText(&v), "abc");
  EXPECT_EQ(v.str->length, 3);
  EXPECT_EQ(v.str->refCount, 1);

  // Null text still gives a record, with text null and length 0. That differs from the string
  // value further down that has no record at all; RValue_GetText answers null for both, and for a
  // number.
  EXPECT_TRUE(RValue::SetString(&v, nullptr));
  EXPECT_EQ(v.str->text, nullptr);
  EXPECT_EQ(v.str->length, 0);
  EXPECT_EQ(RValue_GetText(&v), nullptr);
  RValue_Clear(&v);

  RValue n = RValue_Real(1);
  EXPECT_EQ(RValue_GetText(&n), nullptr);
  RValue nullString = RValue_Undefined();
  nullString.kind = VALUE_STRING;  // a null record is legal
  EXPECT_EQ(RValue_GetText(&nullString), nullptr);
  RValue copy = RValue_Undefined();
  copy.CopyFrom(nullString);
  EXPECT_EQ(copy.str, nullptr);
  RValue::Free(&copy);
}

TEST_F(ValueTest, SetStringFromTextItHoldsItself) {
  // Its own text, and the text of an element of the array it holds: both are freed by the
  // release, so the copy must come first.
  RValue v = MakeString("its own text");
  EXPECT_TRUE(RValue::SetString(&v, RValue_GetText(&v)));
  EXPECT_STREQ(RValue_GetText(&v), "its own text");
  EXPECT_EQ(v.str->refCount, 1);
  RValue_Clear(&v);

  RValue a = RValue_Undefined();
  RValue s = MakeString("inner");
  RValue_ArraySet(&a, &s, 0);
  // From here the element holds the only reference to the string, so releasing the array in a also
  // frees the text passed to SetString.
  RValue_Clear(&s);
  EXPECT_TRUE(RValue::SetString(&a, RValue_GetText(&a.arr->rows[0].items[0])));
  EXPECT_EQ(a.Kind(), uint32_t(VALUE_STRING));
  EXPECT_STREQ(RValue_GetText(&a), "inner");
  RValue_Clear(&a);
}

TEST_F(ValueTest, AssigningAnElementOfItsOwnArrayIsSafe) {
  RValue a = RValue_Undefined();
  RValue s = MakeString("inner");
  RValue_ArraySet(&a, &s, 0);
  RValue_Clear(&s);
  // a holds the only reference; the element's string must survive the release of a.
  a.CopyFrom(a.arr->rows[0].items[0]);
  EXPECT_EQ(a.Kind(), uint32_t(VALUE_STRING));
  EXPECT_STREQ(RValue_GetText(&a), "inner");
  // The string is shared before the array goes: its count rises from 1 to 2, then falls back to 1
  // when the element is released with the array.
  EXPECT_EQ(a.str->refCount, 1);
  RValue_Clear(&a);
}

}  // namespace
