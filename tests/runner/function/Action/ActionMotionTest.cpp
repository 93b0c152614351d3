// The action registration, the relative flag, and the motion and path actions.
#include <cmath>
#include <set>

#include "ActionFixture.h"
#include "runner/core/Code/Random.h"

using namespace actiontest;
using namespace worldtest;
using namespace roomtest;

namespace {

// Checks how the action family is registered, how long the relative flag lasts, and what the
// motion, path, wrap and random-move actions do to one instance, b, placed at (100, 100). Most
// tests set fields of b, run an action through Act and read the fields back; the tables that
// depend on starting values set them again for each case. The flag test raises events itself,
// because Act sets and clears the flag around its call and would hide what an event does with it.
class ActionMotionTest : public ActionFixture {
 protected:
  ObjectRecord* ball = nullptr;
  CInstance* b = nullptr;
  void SetUp() override {
    ActionFixture::SetUp();
    ball = AddObject(-1);
    b = Place(ball->index, 100, 100);
  }
};

TEST_F(ActionMotionTest, RegistersTheFamilyOnceInItsOrder) {
  std::vector<const FunctionRecord*> actions;
  // Keeps the records in index order, and by prefix, so the other built-ins in the table affect
  // neither the count nor the positions checked below.
  for (int32_t i = 0; i < Function_Count(); ++i)
    if (std::string(Function_Record(i)->name).rfind("action_", 0) == 0) actions.push_back(Function_Record(i));
  ASSERT_EQ(actions.size(), 136u);
  std::set<std::string> names;
  for (const FunctionRecord* r : actions) names.insert(r->name);
  // The set drops repeated names, so a size equal to the list's means each name is there once.
  EXPECT_EQ(names.size(), 136u) << "a name registered twice";
  EXPECT_STREQ(actions.front()->name, "action_path_old");
  EXPECT_STREQ(actions[9]->name, "action_set_relative");
  EXPECT_STREQ(actions.back()->name, "action_effect");
  // Reports an unknown name and returns the first action, so that the checks using the result
  // still have a record to read instead of a null pointer.
  auto record = [&](const char* name) {
    for (const FunctionRecord* r : actions)
      if (std::string(r->name) == name) return r;
    ADD_FAILURE() << name;
    return actions.front();
  };
  struct Count {
    const char* name;
    int32_t count;
  } counts[] = {{"action_path_old", 3}, {"action_highscore_show", 11}, {"action_execute_script", 6},
                {"action_create_object_random", 6}, {"action_move_start", 0}, {"action_partemit_burst", 3}};
  for (const Count& c : counts) EXPECT_EQ(record(c.name)->argumentCount, c.count) << c.name;
  // Shared implementations.
  for (const char* pair : {"sprite", "parttype"})
    EXPECT_EQ(record(("action_" + std::string(pair) + "_color").c_str())->function,
              record(("action_" + std::string(pair) + "_colour").c_str())->function);
  EXPECT_EQ(record("action_color")->function, record("action_colour")->function);
  // These five names have the same function as action_path_old.
  for (const char* nothing : {"action_draw_font", "action_draw_font_old", "action_fill_color", "action_line_colour",
                              "action_highscore"})
    EXPECT_EQ(record(nothing)->function, record("action_path_old")->function) << nothing;
}

// The flag as seen by a nested user event and after it returns.
bool g_FlagInNested = true, g_FlagAfterNested = false;
// Serves both events of the test. The outer one, 3:0, sets the flag through the built-in and
// raises 7:10, which enters this function again, notes the flag and leaves it set. The two notes
// start at the opposite of what is expected, so a hook that never runs fails the test.
void SetRelativeThenNest(const CEvent&, CInstance* self, CInstance*) {
  if (g_CurrentEvent.type == 7) {
    g_FlagInNested = g_ActionRelative;
    g_ActionRelative = true;  // left set when the nested event ends
    return;
  }
  RValue one = RValue_Real(1), r = RValue_Undefined();
  int32_t index = -1;
  Function_Find("action_set_relative", &index);
  // The temporary vector lives until the end of this full expression, so its data pointer is valid
  // throughout the call.
  CallBuiltinByIndex(self, self, &r, 1, index, std::vector<RValue*>{&one}.data());
  // A failed ASSERT returns from this function but not from the test; g_FlagAfterNested then stays
  // false and the test fails on that too.
  ASSERT_TRUE(g_ActionRelative);
  EventPerformOnInstance(self, self, 7, 10);
  g_FlagAfterNested = g_ActionRelative;
}

TEST_F(ActionMotionTest, TheRelativeFlagNeverLeavesItsEvent) {
  AddEvent(ball, 3, 0);
  AddEvent(ball, 7, 10);
  OnEvent() = SetRelativeThenNest;
  EventPerformOnInstance(b, b, 3, 0);
  EXPECT_FALSE(g_FlagInNested) << "a nested event starts non-relative";
  EXPECT_TRUE(g_FlagAfterNested) << "the outer event's flag is back after the nested one";
  EXPECT_FALSE(g_ActionRelative) << "the next event starts non-relative";
  Act("action_set_hspeed", {R(2)}, b);
  // The second call must replace the 2, giving 3; adding would give 5.
  Act("action_set_hspeed", {R(3)}, b);
  EXPECT_EQ(b->hspeed, 3);
}

// The text marks places in a three by three grid whose rows run from the bottom up: the first
// place is 225 degrees, the third 315, the eighth 90. It must have nine characters, so the case
// with eight is reported and changes nothing. Relative adds the speed: 3 + 4 = 7.
TEST_F(ActionMotionTest, MovePicksOneOfTheMarkedDirections) {
  struct Case {
    const char* dirs;
    bool relative;
    float direction, speed;
    const char* error;
  } cases[] = {
      {"000010000", false, 0, 0, nullptr},  // the middle place stops
      {"000000000", false, 90, 3, nullptr},  // nothing marked: nothing changes
      {"00001000", false, 90, 3, "Wrong argument to action_move()."},
      {"100000000", false, 225, 4, nullptr},
      {"100000000", true, 225, 7, nullptr},  // the speed is added
      {"000000010", false, 90, 4, nullptr},
      {"001000000", false, 315, 4, nullptr},
  };
  for (const Case& c : cases) {
    Traces().clear();
    // Direction 90 and speed 3 are the values that the cases without a change must still show.
    b->SetDirection(90);
    b->SetSpeed(3);
    Act("action_move", {S(c.dirs), R(4)}, b, c.relative);
    EXPECT_NEAR(b->direction, c.direction, 1e-4) << c.dirs;
    EXPECT_NEAR(b->speed, c.speed, 1e-4) << c.dirs;
    EXPECT_EQ(Traces(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{}) << c.dirs;
  }
}

// Exact equality checks both sides: no unmarked direction turns up, and both marked ones do. With
// even picks, missing one of them in 60 draws is practically impossible.
TEST_F(ActionMotionTest, MoveWithSeveralMarksPicksOnlyMarkedOnes) {
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    Act("action_move", {S("101000000"), R(1)}, b);
    // Rounded because the direction is a computed float and may lie a hair off the whole degree.
    seen.insert(int(std::lround(b->direction)));
  }
  EXPECT_EQ(seen, (std::set<int>{225, 315}));
}

// The y axis points down, so direction 90 gives a negative vspeed. Adding (0, -2) to (-2, 0) gives
// (-2, -2), whose length is the square root of 8.
TEST_F(ActionMotionTest, SetMotionSetsOrAddsTheVector) {
  Act("action_set_motion", {R(180), R(2)}, b);
  EXPECT_NEAR(b->hspeed, -2, 1e-4);
  EXPECT_NEAR(b->vspeed, 0, 1e-4);
  Act("action_set_motion", {R(90), R(2)}, b, true);
  EXPECT_NEAR(b->hspeed, -2, 1e-4);
  EXPECT_NEAR(b->vspeed, -2, 1e-4);
  EXPECT_NEAR(b->speed, std::sqrt(8.0), 1e-4);
}

TEST_F(ActionMotionTest, RelativeFormsAddToTheField) {
  struct Case {
    const char* action;
    std::vector<double> args;
    bool relative;
    float CInstance::*field;
    float start, want;
  } cases[] = {
      {"action_set_hspeed", {2}, true, &CInstance::hspeed, 1, 3},
      {"action_set_vspeed", {-2}, true, &CInstance::vspeed, 1, -1},
      {"action_set_vspeed", {-2}, false, &CInstance::vspeed, 1, -2},
      {"action_set_friction", {0.25}, true, &CInstance::friction, 0.5, 0.75},
      {"action_set_gravity", {10, 0.25}, true, &CInstance::gravityDirection, 270, 280},
      {"action_set_gravity", {10, 0.25}, true, &CInstance::gravity, 0.5, 0.75},
      {"action_set_gravity", {10, 0.25}, false, &CInstance::gravity, 0.5, 0.25},
      {"action_path_position", {1.5}, false, &CInstance::pathPosition, 0, 1},
      {"action_path_position", {0.6}, true, &CInstance::pathPosition, 0.7f, 1},
      {"action_path_position", {-0.5}, false, &CInstance::pathPosition, 0.5, 0},
      {"action_path_speed", {2}, true, &CInstance::pathSpeed, 1, 3},
      {"action_move_to", {5, 6}, true, &CInstance::x, 100, 105},
      {"action_move_to", {5, 6}, false, &CInstance::x, 100, 5},
  };
  for (const Case& c : cases) {
    b->SetPosition(100, 100);
    b->SetHSpeed(1);
    b->SetVSpeed(1);
    b->gravityDirection = 270;
    b->gravity = 0.5;
    b->friction = 0.5;
    b->pathSpeed = 1;
    b->pathPosition = 0.5;
    // Written last, so the case's own start replaces the common value set above.
    b->*c.field = c.start;
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(R(a));
    Act(c.action, args, b, c.relative);
    EXPECT_NEAR(b->*c.field, c.want, 1e-5) << c.action << (c.relative ? " relative" : "");
  }
}

// Mode 0 wraps horizontally, 1 vertically and 2 both ways; 7 does nothing. An instance wraps just
// when it moves outwards: at x -1 with hspeed -1 it goes to -1 + 640 = 639, with hspeed 1 it
// stays. At 640 moving right it comes back at 0, while 639 is still inside.
TEST_F(ActionMotionTest, WrapFollowsTheModeAndTheMotion) {
  struct Case {
    int mode;
    float x, hspeed, want;
  } cases[] = {
      {7, -1, -1, -1},  {0, -1, 1, -1},     {0, -1, -1, 639}, {1, -1, -1, -1},
      {2, -1, -1, 639}, {0, 640, 1, 0},     {0, 639, 1, 639},
  };
  for (const Case& c : cases) {
    b->SetPosition(c.x, 100);
    b->SetHSpeed(c.hspeed);
    // Without vertical motion, the vertical half of modes 1 and 2 has nothing to wrap.
    b->SetVSpeed(0);
    Act("action_wrap", {R(c.mode)}, b);
    EXPECT_EQ(b->x, c.want) << "mode " << c.mode << " x " << c.x << " hspeed " << c.hspeed;
  }
}

TEST_F(ActionMotionTest, MoveRandomKeepsToTheSnapAndTheRoom) {
  for (int i = 0; i < 40; ++i) {
    // Snaps x to 32 and, with 0, leaves y unsnapped, so y is checked against the room's bounds
    // alone.
    Act("action_move_random", {R(32), R(0)}, b);
    EXPECT_EQ(std::fmod(b->x, 32.0f), 0) << b->x;
    EXPECT_GE(b->x, 0);
    EXPECT_LT(b->x, 640);
    EXPECT_GE(b->y, 0);
    EXPECT_LT(b->y, 480);
  }
  // An empty range takes its low end.
  room->width = 0;
  room->height = 0;
  // Starts away from the corner, so that reaching (0, 0) shows a move.
  b->SetPosition(50, 50);
  Act("action_move_random", {R(0), R(0)}, b);
  EXPECT_EQ(b->x, 0);
  EXPECT_EQ(b->y, 0);
}

// The wall and the instance share the 16 by 16 room, where each place tried meets the solid wall.
// The action must then give up and keep the old place.
TEST_F(ActionMotionTest, MoveRandomStaysPutWhenNoPlaceIsFree) {
  ObjectRecord* wall = AddObject(0, 0, 16 | OBJECT_VISIBLE | OBJECT_SOLID);
  room->width = 16;
  room->height = 16;
  Place(wall->index, 0, 0);
  ObjectRecord* boxed = AddObject(0);
  CInstance* inst = Place(boxed->index, 0, 0);
  // Moved off (0, 0) so that a fall back to the corner of the room would be noticed.
  inst->SetPosition(3, 3);
  Act("action_move_random", {R(0), R(0)}, inst);
  EXPECT_EQ(inst->x, 3);
  EXPECT_EQ(inst->y, 3);
}

TEST_F(ActionMotionTest, StartReverseAndPointActions) {
  b->xStart = 10;
  b->yStart = 20;
  Act("action_move_start", {}, b);
  EXPECT_EQ(b->x, 10);
  EXPECT_EQ(b->y, 20);
  b->SetHSpeed(3);
  b->SetVSpeed(-2);
  Act("action_reverse_xdir", {}, b);
  Act("action_reverse_ydir", {}, b);
  EXPECT_NEAR(b->hspeed, -3, 1e-5);
  EXPECT_NEAR(b->vspeed, 2, 1e-5);
  // Relative: the point is 30 right and 40 down of the instance.
  Act("action_move_point", {R(30), R(40), R(10)}, b, true);
  EXPECT_NEAR(b->hspeed, 6, 1e-4);
  EXPECT_NEAR(b->vspeed, 8, 1e-4);
}

}  // namespace

namespace {

// Game code may pass fewer arguments than an action names: the missing ones read as undefined.
TEST_F(ActionMotionTest, MissingArgumentsReadAsUndefined) {
  // The undefined condition comes back as an undefined result, not as 0 or 1.
  RValue passed = Act("action_if", {}, b);
  EXPECT_EQ(passed.Kind(), VALUE_UNDEFINED);
  Traces().clear();
  Act("action_webpage", {}, b);
  EXPECT_EQ(Traces(), std::vector<std::string>{"Failed to open the webpage."});
  // Just the first flag is passed, so the lives text is made from a missing argument and becomes
  // the word "undefined".
  Act("action_set_caption", {R(1)}, b);
  EXPECT_STREQ(g_RunnerState.captionLives->text, "undefined");
}

}  // namespace
