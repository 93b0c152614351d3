// Arrays and strings grown one step at a time: exact lengths, right values, reused room.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_errors;
void CaptureError(const char* text) { g_errors.emplace_back(text); }

class ValueGrowth : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::Init();
    g_errors.clear();
    g_CoreServices.runtimeErrorHook = CaptureError;
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
  }
};

RValue MakeString(const char* text) {
  RValue v;
  RValue::InitString(&v, text);
  return v;
}

// The two roads generated code writes an element by: a pointer to store into, or a store of a value.
enum class Road { ElementForWrite, ArraySet };

void Write(RValue* array, int32_t index, const RValue& value, Road road) {
  if (road == Road::ArraySet) {
    RValue copy;
    RValue::CopyConstruct(&copy, value);
    RValue_ArraySet(array, &copy, index);
    RValue_Clear(&copy);
    return;
  }
  RValue* slot = RValue_ArrayElementForWrite(array, index);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->Kind(), VALUE_REAL);  // a new element is the number 0
  ASSERT_EQ(slot->real, 0.0);
  RValue::CopyConstruct(slot, value);
}

// Appends count numbers (or the shared text) at the end of row 0 and counts the item blocks it lived in.
int Append(RValue* array, int32_t from, int32_t count, Road road, const RValue* text = nullptr) {
  int blocks = 0;
  const RValue* seen = nullptr;
  for (int32_t i = from; i < from + count; ++i) {
    Write(array, i, text ? *text : RValue_Real(i), road);
    const RefArrayRow& row = array->arr->rows[0];
    if (row.length != i + 1) {
      ADD_FAILURE() << "length " << row.length << " after writing element " << i;
      return blocks;
    }
    if (row.items != seen) {
      ++blocks;
      seen = row.items;
    }
  }
  return blocks;
}

bool NumbersAre(const RValue* array, int32_t count, double shift = 0) {
  for (int32_t i = 0; i < count; ++i) {
    const RValue* e = RValue_ArrayElementPtr(array, i);
    if (!e || e->Kind() != VALUE_REAL || e->real != i + shift) return false;
  }
  return true;
}

TEST_F(ValueGrowth, AppendedElementsKeepExactLengthsAndReuseTheirRoom) {
  for (Road road : {Road::ElementForWrite, Road::ArraySet}) {
    SCOPED_TRACE(road == Road::ArraySet ? "ArraySet" : "ElementForWrite");
    RValue a = RValue_Undefined();
    // A full row: one block per step would be 32,000 blocks; growth by half again needs a few dozen.
    int blocks = Append(&a, 0, ARRAY_INDEX_STRIDE, road);
    EXPECT_LE(blocks, 40);
    EXPECT_EQ(a.arr->rowCount, 1);
    EXPECT_EQ(a.arr->rows[0].length, ARRAY_INDEX_STRIDE);
    EXPECT_TRUE(NumbersAre(&a, ARRAY_INDEX_STRIDE));
    EXPECT_EQ(RValue_ArrayElementPtr(&a, ARRAY_INDEX_STRIDE - 1)->real, ARRAY_INDEX_STRIDE - 1);
    EXPECT_EQ(RValue_ArrayElementPtr(&a, 1 * ARRAY_INDEX_STRIDE), nullptr);  // no row 1
    RValue_Clear(&a);
  }
}

TEST_F(ValueGrowth, GapsAndNewRowsReadAsZero) {
  RValue a = RValue_Undefined();
  Append(&a, 0, 100, Road::ArraySet);
  RValue seven = RValue_Real(7);
  RValue_ArraySet(&a, &seven, 105);  // within the room the row already has
  EXPECT_EQ(a.arr->rows[0].length, 106);
  for (int32_t i = 100; i < 105; ++i) EXPECT_EQ(RValue_ArrayElementPtr(&a, i)->real, 0.0) << i;
  EXPECT_EQ(RValue_ArrayElementPtr(&a, 105)->real, 7);

  // Rows one at a time: the row table grows with room too, and every new row is empty.
  RValue grid = RValue_Undefined();
  int tables = 0;
  const RefArrayRow* seen = nullptr;
  for (int32_t r = 0; r < 5000; ++r) {
    RValue value = RValue_Real(r);
    RValue_ArraySet(&grid, &value, r * ARRAY_INDEX_STRIDE + (r % 3));
    if (grid.arr->rows != seen) {
      ++tables;
      seen = grid.arr->rows;
    }
  }
  EXPECT_LE(tables, 40);
  ASSERT_EQ(grid.arr->rowCount, 5000);
  bool rowsRight = true;
  for (int32_t r = 0; r < 5000; ++r) {
    const RefArrayRow& row = grid.arr->rows[r];
    rowsRight = rowsRight && row.length == r % 3 + 1 && row.items[r % 3].real == r;
    for (int32_t c = 0; c < r % 3; ++c) rowsRight = rowsRight && row.items[c].Kind() == VALUE_REAL && row.items[c].real == 0;
  }
  EXPECT_TRUE(rowsRight);
  RValue_Clear(&a);
  RValue_Clear(&grid);
}

TEST_F(ValueGrowth, PackedIndicesPastOneRowFillTheNextRows) {
  // Index i of a one-dimensional write is row i / 32000: 100,000 appends fill four rows.
  RValue a = RValue_Undefined();
  for (int32_t i = 0; i < 100000; ++i) {
    RValue* slot = RValue_ArrayElementForWrite(&a, i);
    ASSERT_NE(slot, nullptr);
    *slot = RValue_Real(i);
  }
  ASSERT_EQ(a.arr->rowCount, 4);
  EXPECT_EQ(a.arr->rows[0].length, 32000);
  EXPECT_EQ(a.arr->rows[2].length, 32000);
  EXPECT_EQ(a.arr->rows[3].length, 4000);
  EXPECT_EQ(RValue_ArrayElementPtr(&a, 99999)->real, 99999);
  EXPECT_EQ(RValue_ArrayElementPtr(&a, 3 * ARRAY_INDEX_STRIDE + 4000), nullptr);
  RValue_Clear(&a);
}

TEST_F(ValueGrowth, CopyOnWriteHoldsAfterGrowth) {
  RValue a = RValue_Undefined();
  Append(&a, 0, 1000, Road::ElementForWrite);
  RValue b;
  RValue::CopyConstruct(&b, a);  // shared; a stays the owner
  ASSERT_EQ(a.arr, b.arr);

  // b is not the owner: its first append copies, and a keeps its length and values.
  Append(&b, 1000, 1, Road::ElementForWrite);
  ASSERT_NE(a.arr, b.arr);
  EXPECT_EQ(a.arr->refCount, 1);
  EXPECT_EQ(b.arr->refCount, 1);
  EXPECT_EQ(b.arr->owner, &b);
  EXPECT_EQ(a.arr->rows[0].length, 1000);

  // Both now grow on their own, into their own room.
  RefArray* aRecord = a.arr;
  EXPECT_LE(Append(&a, 1000, 2000, Road::ElementForWrite), 6);
  EXPECT_LE(Append(&b, 1001, 999, Road::ArraySet), 6);
  EXPECT_EQ(a.arr, aRecord);  // written in place by its owner
  EXPECT_EQ(a.arr->rows[0].length, 3000);
  EXPECT_EQ(b.arr->rows[0].length, 2000);
  EXPECT_TRUE(NumbersAre(&a, 3000));
  EXPECT_TRUE(NumbersAre(&b, 2000));

  // A copy taken after growth is shared again until one side writes.
  RValue c;
  RValue::CopyConstruct(&c, b);
  RValue minus = RValue_Real(-1);
  RValue_ArraySet(&c, &minus, 0);
  EXPECT_EQ(RValue_ArrayElementPtr(&b, 0)->real, 0);
  EXPECT_EQ(RValue_ArrayElementPtr(&c, 0)->real, -1);
  EXPECT_EQ(c.arr->rows[0].length, 2000);
  RValue_Clear(&a);
  RValue_Clear(&b);
  RValue_Clear(&c);
}

TEST_F(ValueGrowth, GrowthKeepsReferencesAndNestedOwners) {
  RValue text = MakeString("shared");
  RValue a = RValue_Undefined();
  Append(&a, 0, 500, Road::ArraySet, &text);
  EXPECT_EQ(text.str->refCount, 501);

  // An array stored in element 0 is owned by that element and follows it when the block moves.
  RValue inner = RValue_Undefined();
  RValue one = RValue_Real(1);
  RValue_ArraySet(&inner, &one, 0);
  RValue* slot = RValue_ArrayElementForWrite(&a, 0);
  RValue_Clear(slot);
  std::memcpy(static_cast<void*>(slot), &inner, sizeof inner);  // moved in: the element holds it
  inner.arr->owner = slot;
  inner = RValue_Undefined();
  Append(&a, 500, 5000, Road::ElementForWrite);
  RValue* first = &a.arr->rows[0].items[0];
  EXPECT_EQ(first->arr->owner, first);
  EXPECT_EQ(text.str->refCount, 500);

  RValue_Clear(&a);
  EXPECT_EQ(text.str->refCount, 1);
  RValue_Clear(&text);
}

// s += piece, the way generated code builds a text; counts the text blocks it lived in.
int AppendText(RValue* s, const RValue& piece, int times) {
  int blocks = 0;
  const char* seen = nullptr;
  for (int i = 0; i < times; ++i) {
    s->AddAssign(piece);
    if (RValue_GetText(s) != seen) {
      ++blocks;
      seen = RValue_GetText(s);
    }
  }
  return blocks;
}

TEST_F(ValueGrowth, TextBuiltByPlusEqualsKeepsItsLengthAndReusesRoom) {
  RValue s = MakeString("");
  RValue piece = MakeString("ab");
  int blocks = AppendText(&s, piece, 20000);
  EXPECT_LE(blocks, 40);  // one block per step would be 20,000
  ASSERT_EQ(s.Kind(), VALUE_STRING);
  EXPECT_EQ(s.str->refCount, 1);
  EXPECT_EQ(s.str->length, 40000);
  EXPECT_EQ(std::strlen(RValue_GetText(&s)), 40000u);
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += "ab";
  EXPECT_EQ(RValue_GetText(&s), expected);
  EXPECT_EQ(piece.str->refCount, 1);
  RValue_Clear(&s);
  RValue_Clear(&piece);
}

TEST_F(ValueGrowth, PlusEqualsNeverChangesAnotherHoldersText) {
  RValue s = MakeString("base");
  RValue bang = MakeString("!");
  AppendText(&s, bang, 100);
  RValue t;
  RValue::CopyConstruct(&t, s);  // shared record
  RefString* shared = t.str;
  s.AddAssign(bang);
  EXPECT_EQ(t.str, shared);
  EXPECT_EQ(t.str->refCount, 1);
  EXPECT_EQ(t.str->length, 104);
  EXPECT_EQ(std::string(RValue_GetText(&t)), "base" + std::string(100, '!'));
  EXPECT_EQ(std::string(RValue_GetText(&s)), "base" + std::string(101, '!'));
  EXPECT_NE(s.str, shared);
  // Now the only holder, s keeps growing in place.
  RefString* own = s.str;
  AppendText(&s, bang, 100);
  EXPECT_EQ(s.str, own);
  EXPECT_EQ(s.str->length, 205);
  RValue_Clear(&s);
  RValue_Clear(&t);
  RValue_Clear(&bang);
}

TEST_F(ValueGrowth, PlusEqualsOnEmptyNullAndItself) {
  struct Case {
    const char* left;  // null: a record with no text
    const char* right;
    const char* text;
  };
  const Case cases[] = {{"abc", "", "abc"},   {"", "abc", "abc"},    {nullptr, "abc", "abc"},
                        {"abc", nullptr, "abc"}, {nullptr, nullptr, ""}, {"x", "yz", "xyz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left ? c.left : "(null)") + " += " + (c.right ? c.right : "(null)"));
    RValue left = MakeString(c.left);
    RValue right = MakeString(c.right);
    left.AddAssign(right);
    ASSERT_EQ(left.Kind(), VALUE_STRING);
    ASSERT_NE(RValue_GetText(&left), nullptr);
    EXPECT_STREQ(RValue_GetText(&left), c.text);
    EXPECT_EQ(left.str->length, int32_t(std::strlen(c.text)));
    RValue_Clear(&left);
    RValue_Clear(&right);
  }

  // s += s doubles the text, also when the block must move to make room.
  RValue s = MakeString("ab");
  for (int i = 0; i < 12; ++i) s.AddAssign(s);
  EXPECT_EQ(s.str->length, 2 << 12);
  std::string expected;
  for (int i = 0; i < (1 << 12); ++i) expected += "ab";
  EXPECT_EQ(RValue_GetText(&s), expected);
  RValue_Clear(&s);
}

}  // namespace
