// The test actions: free places, counts, dice, alignment, mouse, comparisons and the value pass-through.
#include <cmath>
#include <limits>

#include "ActionFixture.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/function/Function_Services.h"

using namespace actiontest;
using namespace worldtest;
using namespace roomtest;

namespace {

// Runs the actions by name through Act and checks the value each one answers, with one placed
// instance as the caller. SetUp places a new object's instance at 0,0 for each test, and most
// tests walk a table of cases through Ask, which also checks that the answer is a real. The
// services table is global, so it is saved before a test and put back after it, which lets the
// mouse test install its own button callback. The last test calls Act directly because its answers
// are a text and an array.
class ActionTestTest : public ActionFixture {
 protected:
  ObjectRecord* thing = nullptr;
  CInstance* self = nullptr;
  FunctionServices saved;
  void SetUp() override {
    ActionFixture::SetUp();
    saved = g_FunctionServices;
    thing = AddObject(0);
    self = Place(thing->index, 0, 0);
  }
  void TearDown() override {
    g_FunctionServices = saved;
    ActionFixture::TearDown();
  }
  double Ask(const char* name, std::vector<RValue> args, bool relative = false) {
    RValue r = Act(name, std::move(args), self, relative);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.real;
  }
};

TEST_F(ActionTestTest, DiceOfTwoSidesAnswersOneFor1001Of2000Draws) {
  // Dice of one side or less, or NaN, win without touching the generator. After the same seed the
  // next draw must equal the first one; had the action drawn, it would be the second number of the
  // sequence.
  for (double sides : {1.0, 0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    Random_SetSeed(5);
    EXPECT_EQ(Ask("action_if_dice", {R(sides)}), 1) << sides;
    uint32_t next = Random_UInt(1000000);
    Random_SetSeed(5);
    EXPECT_EQ(next, Random_UInt(1000000)) << "no draw for " << sides;
  }
  for (double sides : {2.0, 2.5, 6.0}) {
    Random_SetSeed(77);
    std::vector<uint32_t> draws;
    // The same seed gives the test the draws that the action will see. The range is the sides
    // times 1000, so 2.5 sides draw from 2500, and a draw of 0 to 1000 wins.
    for (int i = 0; i < 200; ++i) draws.push_back(Random_UInt(int32_t(std::nearbyint(sides * 1000))));
    Random_SetSeed(77);
    for (uint32_t d : draws) ASSERT_EQ(Ask("action_if_dice", {R(sides)}), d <= 1000 ? 1 : 0) << sides << " " << d;
  }
}

TEST_F(ActionTestTest, AlignedWithinAThousandth) {
  // With a snap of 16, 32.0005 and 31.9995 are both 0.0005 away from 32 and pass, while 32.002 is
  // too far. A snap of 0 leaves its axis unchecked, so y 7 passes.
  struct Case {
    float x, y;
    double hs, vs, want;
  } cases[] = {
      {32.0005f, 7, 16, 0, 1}, {32.002f, 7, 16, 0, 0}, {5, 7, 0, 0, 1},
      {32, 8, 16, 16, 0},     {32, 48, 16, 16, 1},    {31.9995f, 0, 16, -4, 1},
  };
  for (const Case& c : cases) {
    self->SetPosition(c.x, c.y);
    EXPECT_EQ(Ask("action_if_aligned", {R(c.hs), R(c.vs)}), c.want) << c.x << "," << c.y;
  }
}

TEST_F(ActionTestTest, NumberComparesTheLiveCount) {
  // With the instance from SetUp this makes two. Code 1 asks whether the count is less than the
  // number, code 2 whether it is greater, and codes 0 and 7 whether it is equal.
  Place(thing->index, 100, 100);
  struct Case {
    double number;
    int code;
    double want;
  } cases[] = {{3, 1, 1}, {2, 1, 0}, {2, 0, 1}, {2, 7, 1}, {3, 7, 0}, {1, 2, 1}, {2, 2, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Ask("action_if_number", {R(thing->index), R(c.number), R(c.code)}), c.want)
        << c.number << " code " << c.code;
}

TEST_F(ActionTestTest, VariableUsesItsOwnCodesAndTheEpsilon) {
  double saved = g_MathEpsilon;
  g_MathEpsilon = 1e-10;
  // Codes 3 and 4 accept equal values. The second row differs by 1e-11, which is below the epsilon
  // of 1e-10, so it counts as equal.
  struct Case {
    double a, b;
    int code;
    double want;
  } cases[] = {{2, 2, 3, 1}, {2, 2.00000000001, 0, 1}, {1, 2, 1, 1}, {2, 1, 1, 0}, {2, 1, 2, 1},
               {1, 2, 4, 0}, {2, 2, 4, 1},             {1, 2, 9, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Ask("action_if_variable", {R(c.a), R(c.b), R(c.code)}), c.want) << c.a << " " << c.b << " " << c.code;
  EXPECT_EQ(Ask("action_if_variable", {S("abc"), S("abd"), R(1)}), 1);
  g_MathEpsilon = saved;
}

TEST_F(ActionTestTest, CollisionWithANonSolidInstanceCountsOnlyForAll) {
  Place(thing->index, 100, 0);
  struct Case {
    const char* action;
    double x, all;
    bool relative;
    double want;
  } cases[] = {
      {"action_if_collision", 100, 0, false, 0}, {"action_if_collision", 100, 1, false, 1},
      {"action_if_empty", 100, 0, false, 1},     {"action_if_empty", 100, 1, false, 0},
      {"action_if_collision", 300, 1, false, 0}, {"action_if_collision", 95, 1, true, 1},
  };
  // Only the relative row depends on this: 95 from x 5 reaches the instance at 100.
  self->SetPosition(5, 0);
  for (const Case& c : cases)
    EXPECT_EQ(Ask(c.action, {R(c.x), R(0), R(c.all)}, c.relative), c.want) << c.action << " " << c.x << " " << c.all;
  EXPECT_EQ(Ask("action_if_object", {R(thing->index), R(100), R(0)}), 1);
  EXPECT_EQ(Ask("action_if_object", {R(thing->index), R(300), R(0)}), 0);
}

TEST_F(ActionTestTest, ScoreLivesAndHealthComparisons) {
  g_RunnerState.score = 10;
  g_RunnerState.lives = 3;
  g_RunnerState.health = 50;
  struct Case {
    const char* action;
    double value;
    int code;
    double want;
  } cases[] = {{"action_if_score", 20, 1, 1}, {"action_if_score", 10, 0, 1}, {"action_if_score", 10, 2, 0},
               {"action_if_life", 2, 2, 1},   {"action_if_life", 3, 5, 1},   {"action_if_health", 50.5, 1, 1},
               {"action_if_health", 50, 2, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Ask(c.action, {R(c.value), R(c.code)}), c.want) << c.action << " " << c.value << " " << c.code;
}

bool g_Held[4], g_Released[4];
// Stands in for the mouse: table 0 answers held and table 2 released, for device 0 and buttons 1
// to 3 only.
bool Buttons(int32_t table, int32_t button, int32_t device) {
  if (device != 0 || button < 1 || button > 3) return false;
  return table == 0 ? g_Held[button] : table == 2 ? g_Released[button] : false;
}

TEST_F(ActionTestTest, MouseHeldOrReleasedInThisStep) {
  g_FunctionServices.buttonState = Buttons;
  struct Case {
    int held, released, button;
    double want;
  } cases[] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 0}, {3, 0, 3, 1}, {0, 0, 7, 1}};
  for (const Case& c : cases) {
    for (int b = 0; b < 4; ++b) g_Held[b] = g_Released[b] = false;
    // Index 0 means no button in a case, so its slot stays false. Button 0 then answers 1 with
    // nothing held and 0 while button 1 is held.
    g_Held[c.held] = c.held != 0;
    g_Released[c.released] = c.released != 0;
    EXPECT_EQ(Ask("action_if_mouse", {R(c.button)}), c.want) << c.held << " " << c.released << " " << c.button;
  }
}

TEST_F(ActionTestTest, IfPassesAnyValueThrough) {
  RValue text = Act("action_if", {S("kept")}, self);
  ASSERT_EQ(text.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_GetText(&text), "kept");
  RValue_Clear(&text);

  RValue array = RValue_Undefined();
  array.kind = VALUE_ARRAY;
  array.arr = RefArray_New(&array);
  int32_t before = array.arr->refCount;
  RValue same = Act("action_if", {array}, self);  // Act releases its copy of the argument
  ASSERT_EQ(same.Kind(), VALUE_ARRAY);
  EXPECT_EQ(same.arr, array.arr);
  // The result's new reference replaces the one Act released, so clearing the result is enough and
  // array is not cleared as well.
  EXPECT_EQ(same.arr->refCount, before) << "one reference for the result, the argument's released";
  RValue_Clear(&same);
}

}  // namespace
