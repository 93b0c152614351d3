// Text of values: numbers, arrays with the cycle guard, objects through the hook.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_errors;
// Keeps a copy of each message, so it can be compared after the reporting call has returned.
void CaptureError(const char* text) { g_errors.emplace_back(text); }

class ValueTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::Init();
    g_errors.clear();
    g_CoreServices.runtimeErrorHook = CaptureError;
  }
  // The hooks sit in the global g_CoreServices and would carry over into the next test, so both
  // are reset here, even for tests that set only one.
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    g_CoreServices.objectToText = nullptr;
  }
};

// Runs a value through a fresh builder and returns a std::string, so the text outlives the
// builder's own buffer.
std::string TextOf(const RValue& v) {
  StringBuilder b;
  b.AppendValue(&v);
  return b.Text();
}

TEST_F(ValueTextTest, Scalars) {
  // The payload left by RValue_Undefined serves as a null object pointer, which prints as "null"
  // without needing the object hook.
  RValue nullObject = RValue_Undefined();
  nullObject.kind = VALUE_OBJECT;
  RValue vec = RValue_Undefined();
  vec.kind = VALUE_VEC3;
  struct Case {
    RValue v;
    const char* text;
  };
  // Whole numbers print without decimals and others with two. 1e20 is whole but beyond the 64-bit
  // integer range, and gets decimals. -1.005 gives "-1.00" because the nearest double lies
  // slightly closer to zero.
  const Case cases[] = {
      {RValue_Real(3.0), "3"},          {RValue_Real(-0.0), "0"},          {RValue_Real(2.5), "2.50"},
      {RValue_Real(0.1), "0.10"},       {RValue_Real(1e15), "1000000000000000"},
      {RValue_Real(1e20), "100000000000000000000.00"},                    {RValue_Real(NAN), "NaN"},
      {RValue_Real(-1.005), "-1.00"},   {RValue_Int64(-5), "-5"},           {RValue_Int32(-2147483647 - 1), "-2147483648"},
      {RValue_Bool(true), "1"},         {RValue_Bool(false), "0"},          {RValue_Undefined(), "undefined"},
      {nullObject, "null"},             {vec, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.v), c.text) << c.text;
  RValue nanBool = RValue_Bool(false);
  // A bool keeps its truth in the real field. NaN there counts as true and prints "1", not "NaN".
  nanBool.real = NAN;
  EXPECT_EQ(TextOf(nanBool), "1");
  // Has to come before the unset value, which is the one case that reports an error as well as
  // giving empty text.
  EXPECT_TRUE(g_errors.empty());
  EXPECT_EQ(TextOf(RValue_Unset()), "");
  EXPECT_EQ(g_errors, std::vector<std::string>{"STRING argument is unset"});
}

TEST_F(ValueTextTest, Arrays) {
  RValue a = RValue_Undefined();
  EXPECT_EQ(TextOf(a), "undefined");
  // Called for its side effect: the write access turns the undefined value into an array, so that
  // a.arr exists for the next line.
  RValue_ArrayElementForWrite(&a, -1);
  a.arr->rowCount = 0;  // no rows at all
  EXPECT_EQ(TextOf(a), "{  }");
  for (int i = 0; i < 3; ++i) {
    RValue n = RValue_Real(i + 1);
    RValue_ArraySet(&a, &n, i);
  }
  // Each row is written as "{ items }, " and the array closes with " }", hence the two spaces
  // before the last brace. With no rows only "{ " and " }" remain.
  EXPECT_EQ(TextOf(a), "{ { 1,2,3 },  }");
  RValue s;
  RValue::InitString(&s, "x");
  RValue_ArraySet(&a, &s, 32000);
  EXPECT_EQ(TextOf(a), "{ { 1,2,3 }, { x },  }");
  RValue_Clear(&s);
  RValue_Clear(&a);
}

TEST_F(ValueTextTest, ArrayInsideItselfStops) {
  RValue a = RValue_Undefined();
  // Target and value are the same variable, which is undefined at first. The element ends up
  // holding the array just made, not undefined, and the inner visit prints like an array without
  // rows.
  RValue_ArraySet(&a, &a, 0);
  EXPECT_EQ(TextOf(a), "{ { {  } },  }");
  RValue zero = RValue_Real(0);
  // Overwriting element 0 drops the self-reference; the next line puts it back at column 1, so the
  // guard is also met after an ordinary element.
  RValue_ArraySet(&a, &zero, 0);
  RValue_ArraySet(&a, &a, 1);
  EXPECT_EQ(TextOf(a), "{ { 0,{  } },  }");
  // Break the cycle so the array can be released.
  RValue_ArraySet(&a, &zero, 1);
  RValue_Clear(&a);
}

TEST_F(ValueTextTest, ArrayHeldTwiceSideBySidePrintsBothTimes) {
  RValue inner = RValue_Undefined();
  RValue seven = RValue_Real(7);
  RValue_ArraySet(&inner, &seven, 0);
  RValue outer = RValue_Undefined();
  RValue_ArraySet(&outer, &inner, 0);
  RValue_ArraySet(&outer, &inner, 1);
  // The guard stops an array only while it is still being printed further out. inner is finished
  // before its second visit, so "{ { 7 },  }" appears twice.
  EXPECT_EQ(TextOf(outer), "{ { { { 7 },  },{ { 7 },  } },  }");
  RValue_Clear(&outer);
  RValue_Clear(&inner);
}

TEST_F(ValueTextTest, ObjectsGoThroughTheHook) {
  RValue object = RValue_Undefined();
  object.kind = VALUE_OBJECT;
  // A made-up address that must not be read. Without a hook the text is empty, and the hook below
  // ignores the pointer.
  object.obj = reinterpret_cast<QbObjectBase*>(uintptr_t(0x1000));
  EXPECT_EQ(TextOf(object), "");
  g_CoreServices.objectToText = [](char** cursor, char** start, int32_t* capacity, QbObjectBase*) {
    TextBuffer_Append(cursor, start, capacity, "[obj]");
  };
  EXPECT_EQ(TextOf(object), "[obj]");
}

TEST_F(ValueTextTest, TextBufferGrowth) {
  int32_t capacity = 4;
  auto* start = static_cast<char*>(MemoryManager::Alloc(4, "test", 1, true));
  char* cursor = start;
  TextBuffer_Append(&cursor, &start, &capacity, "ab");
  EXPECT_EQ(capacity, 4);
  TextBuffer_Append(&cursor, &start, &capacity, "cd");  // needs 5: doubled to 8
  EXPECT_EQ(capacity, 8);
  TextBuffer_Append(&cursor, &start, &capacity, "0123456789");  // needs 15: 16
  EXPECT_EQ(capacity, 16);
  // 14 characters, 34 more and the terminator need 49. Doubling 16 gives only 32, so the capacity
  // becomes the need plus one, 50.
  TextBuffer_Append(&cursor, &start, &capacity, "0123456789012345678901234567890123");  // needs 49 > 32
  EXPECT_EQ(capacity, 50);
  EXPECT_STREQ(start, "abcd01234567890123456789012345678901234567890123");
  EXPECT_EQ(cursor - start, 48);
  // start is passed by address because growing may move the block. It has to be the updated
  // pointer that is freed, not the one first allocated.
  MemoryManager::Free(start);
}

}  // namespace
