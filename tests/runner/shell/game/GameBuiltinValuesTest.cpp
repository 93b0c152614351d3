// Small values the running game hands back: image_blend keeps the whole word it was given, min and max name
// the argument of the wrong kind by its own position, and font_set_cache_size has one entry among the sprite names.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Variable_Access.h"
#include "runner/room/Variable_BuiltIn.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameBuiltinValuesTest : public GameRunTest {
 protected:
  // The hook is global and would outlast the test, so it is dropped here, before the fixture's own
  // teardown, and no later test reports into this one's list.
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    GameRunTest::TearDown();
  }
};

// Writes image_blend on the instance and reads it back.
double BlendRoundTrip(CInstance* self, double value) {
  int32_t var = Variable_BuiltIn_Find("image_blend");
  RValue v = RValue_Real(value);
  EXPECT_TRUE(Variable_SetValue_Direct(self, var, ARRAY_INDEX_WHOLE, &v));
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue_Direct(self, var, ARRAY_INDEX_WHOLE, &out));
  // A result of another kind gives -12345, which none of the expected values equals, so the
  // comparison fails instead of reading the wrong member.
  return out.Kind() == VALUE_REAL ? out.real : -12345;
}

TEST_F(GameBuiltinValuesTest, ImageBlendReadsBackTheWholeWordAsUnsigned) {
  struct Case {
    // The top byte survives and the sign does not: -1 is stored as 0xFFFFFFFF and reads back as
    // 4294967295, and 0xFF00FF00 reads as 4278255360, where a signed word would give -16711936.
    double written, read;
  } cases[] = {{0x0000FF, 255}, {0x12345678, 305419896}, {-1, 4294967295.0}, {0xFF00FF00u, 4278255360.0}};
  std::vector<double> read;
  g_React = [&](const std::string& e, CInstance* self) {
    // One instance in one event of one frame, so each case is read once and `read` lines up with
    // `cases` by index.
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    for (const Case& c : cases) read.push_back(BlendRoundTrip(self, c.written));
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  ASSERT_EQ(read.size(), std::size(cases));
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], cases[i].read) << cases[i].written;
}

TEST_F(GameBuiltinValuesTest, MinAndMaxNameTheWrongKindArgumentByItsPosition) {
  // The hook's lambda captures nothing, so the list has to be static; it is cleared because it
  // keeps its contents if the test is repeated in the same process.
  static std::vector<std::string> errors;
  errors.clear();
  g_CoreServices.runtimeErrorHook = [](const char* text) { errors.push_back(text); };
  auto pointer = [] {
    RValue p = RValue_Undefined();
    p.ptr = nullptr;
    p.kind = VALUE_PTR;
    return p;
  };
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    for (const char* name : {"min", "max"}) {
      // The bad argument comes third, then first, so a message with a fixed position, or one
      // counted from zero, would not match.
      RValue r = CallBuiltin(self, name, {R(1), R(2), pointer()});
      RValue_Clear(&r);
      r = CallBuiltin(self, name, {pointer(), R(2)});
      RValue_Clear(&r);
    }
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(errors, (std::vector<std::string>{"min argument 3 incorrect type (ptr) expecting a Number (QbTR)",
                                              "min argument 1 incorrect type (ptr) expecting a Number (QbTR)",
                                              "max argument 3 incorrect type (ptr) expecting a Number (QbTR)",
                                              "max argument 1 incorrect type (ptr) expecting a Number (QbTR)"}));
}

TEST_F(GameBuiltinValuesTest, FontSetCacheSizeIsRegisteredOnceAmongTheSpriteNames) {
  // If both lookups left these at -1, the check index == tpe + 1 would compare -1 with 0 and still
  // fail.
  int32_t copies = -1, index = -1, tpe = -1;
  double result = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    copies = 0;
    // Function_Find yields a single index and cannot reveal a duplicate, so the whole table is
    // scanned; strcmp gives 0 on a match, which the negation counts as 1.
    for (int32_t i = 0; i < Function_Count(); ++i) copies += !std::strcmp(Function_Record(i)->name, "font_set_cache_size");
    Function_Find("font_set_cache_size", &index);
    Function_Find("sprite_get_tpe", &tpe);
    result = CallBuiltinReal(self, "font_set_cache_size", {1, 2});
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(index, tpe + 1) << "right after the sprite names";
  EXPECT_EQ(result, 0);
}

}  // namespace
