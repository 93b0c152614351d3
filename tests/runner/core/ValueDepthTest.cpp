// Deeply nested arrays: their text is cut at a bounded depth; release and conversion use no recursion.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_errors;
void CaptureError(const char* text) { g_errors.emplace_back(text); }

class ValueDepth : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::Init();
    g_errors.clear();
    g_CoreServices.runtimeErrorHook = CaptureError;
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    g_CoreServices.objectToText = nullptr;
  }
};

// Makes *root an array whose element 0 is an array, `depth` arrays in all; gives the innermost
// element (the number 0).
RValue* Nest(RValue* root, int depth) {
  RValue* at = root;
  for (int i = 0; i < depth; ++i) at = RValue_ArrayElementForWrite(at, 0);
  return at;
}

std::string TextOf(const RValue& v) {
  StringBuilder b;
  b.AppendValue(&v);
  return b.Text();
}

// The text of a one-row array holding one value whose text is `inner`.
std::string Around(const std::string& inner) { return "{ { " + inner + " },  }"; }

TEST_F(ValueDepth, TextStopsEnteringArraysPastTheDepthLimit) {
  struct Case {
    int depth;
    int fullLevels;  // arrays printed with their contents
    bool cut;        // the next array prints as "{ ... }"
  };
  const Case cases[] = {{1, 1, false},
                        {VALUE_TEXT_MAX_DEPTH, VALUE_TEXT_MAX_DEPTH, false},
                        {VALUE_TEXT_MAX_DEPTH + 1, VALUE_TEXT_MAX_DEPTH, true},
                        {VALUE_TEXT_MAX_DEPTH + 50, VALUE_TEXT_MAX_DEPTH, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    RValue root = RValue_Undefined();
    Nest(&root, c.depth);
    std::string expected = c.cut ? std::string("{ ") + VALUE_TEXT_CUT + " }" : "0";
    for (int i = 0; i < c.fullLevels; ++i) expected = Around(expected);
    EXPECT_EQ(TextOf(root), expected);
    RValue_Clear(&root);
  }
}

TEST_F(ValueDepth, TextOfAnArrayTenThousandDeepIsBounded) {
  RValue root = RValue_Undefined();
  Nest(&root, 10000);
  std::string text = TextOf(root);
  EXPECT_EQ(text.rfind("{ { { { ", 0), 0u);
  EXPECT_NE(text.find(std::string("{ ") + VALUE_TEXT_CUT + " }"), std::string::npos);
  EXPECT_LT(text.size(), size_t(VALUE_TEXT_MAX_DEPTH) * 16);
  // The next text starts at depth 0 again.
  EXPECT_EQ(TextOf(RValue_Real(2)), "2");
  RValue_Clear(&root);
}

// An object whose text is made of its own text: only the depth limit ends it.
void SelfNamingObject(char** cursor, char** start, int32_t* capacity, QbObjectBase* obj) {
  TextBuffer_Append(cursor, start, capacity, "o");
  RValue self = RValue_Undefined();
  self.kind = VALUE_OBJECT;
  self.obj = obj;
  RValue_AppendText(cursor, start, capacity, &self);
}

TEST_F(ValueDepth, ObjectTextIsCutAtTheSameDepth) {
  g_CoreServices.objectToText = SelfNamingObject;
  int anything = 0;
  RValue v = RValue_Undefined();
  v.kind = VALUE_OBJECT;
  v.obj = reinterpret_cast<QbObjectBase*>(&anything);
  EXPECT_EQ(TextOf(v), std::string(VALUE_TEXT_MAX_DEPTH, 'o') + VALUE_TEXT_CUT);
}

TEST_F(ValueDepth, ReleaseOfAnArrayThreeHundredThousandDeep) {
  RValue text;
  RValue::InitString(&text, "bottom");
  RValue root = RValue_Undefined();
  RValue* bottom = Nest(&root, 300000);
  RValue::CopyConstruct(bottom, text);
  EXPECT_EQ(text.str->refCount, 2);

  // Another holder keeps the lower part alive: only the arrays above it go.
  RValue* middle = &root;
  for (int i = 0; i < 1000; ++i) middle = &middle->arr->rows[0].items[0];
  RValue keep;
  RValue::CopyConstruct(&keep, *middle);
  RefArray* kept = keep.arr;
  EXPECT_EQ(kept->refCount, 2);
  EXPECT_EQ(kept->owner, middle);

  RValue_Clear(&root);
  EXPECT_EQ(root.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(kept->refCount, 1);
  EXPECT_EQ(kept->owner, nullptr);  // its owner was an element of a freed array
  EXPECT_EQ(text.str->refCount, 2);

  // Conversion walks down element 0 all the way to the text at the bottom.
  EXPECT_EQ(RValue_ToReal(&keep), 0.0);  // "bottom" reads as 0
  EXPECT_TRUE(g_errors.empty());

  RValue_Clear(&keep);
  EXPECT_EQ(text.str->refCount, 1);  // released exactly once
  RValue_Clear(&text);
}

TEST_F(ValueDepth, DeepConversionReadsTheInnermostNumber) {
  RValue root = RValue_Undefined();
  *Nest(&root, 100000) = RValue_Real(41.75);
  EXPECT_EQ(RValue_ToReal(&root), 41.75);
  EXPECT_EQ(RValue_ToInt32(&root), 41);
  EXPECT_TRUE(RValue_ToBool(&root));
  EXPECT_TRUE(g_errors.empty());

  // Element 0 of the innermost array pointing back up is a loop, reported as before.
  RValue* innermostArray = &root;
  for (int i = 0; i < 99999; ++i) innermostArray = &innermostArray->arr->rows[0].items[0];
  RValue::CopyConstruct(&innermostArray->arr->rows[0].items[0], root);
  EXPECT_EQ(RValue_ToReal(&root), 0.0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "REAL argument incorrect type 2");
  // Break the loop so the release can free it.
  RValue_Clear(&innermostArray->arr->rows[0].items[0]);
  RValue_Clear(&root);
}

}  // namespace
