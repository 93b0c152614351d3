// Motion planning built-ins: linear and potential steps around blocks, and routes recorded into paths.
#include <cmath>

#include "WorldFixture.h"
#include "runner/assets/Path_Main.h"

using namespace roomtest;
using namespace worldtest;

namespace {

// Runs the planning built-ins for one walker at the origin, with walls added per test and one
// empty path to record into. The step built-ins move the walker itself, while the path built-ins
// simulate the walk, store its points and put the walker back. Planning settings and the path
// table are global, so both are reset around the tests.
class PlanningTest : public WorldFixture {
 protected:
  ObjectRecord* wall = nullptr;
  ObjectRecord* walker = nullptr;
  CInstance* w = nullptr;
  int32_t path = -1;
  void SetUp() override {
    WorldFixture::SetUp();
    Planning_ResetSettings();
    wall = AddObject(0, 0, 16 | OBJECT_VISIBLE | OBJECT_SOLID);
    walker = AddObject();
    w = Place(walker->index, 0, 0);
    path = Path_New();
  }
  void TearDown() override {
    Path_FreeTable();
    Planning_ResetSettings();
    WorldFixture::TearDown();
  }
};

TEST_F(PlanningTest, PointDirection) {
  struct Case {
    float x2, y2, want;
  } cases[] = {{0, -5, 90}, {0, 5, 270}, {0, 0, 0}, {5, -5, 45}, {-5, 0, 180}, {5, 5, 315}};
  // Angles run counterclockwise from the right with y growing downward, so (0, -5) is 90. Two
  // equal points give 0.
  for (auto& c : cases) EXPECT_NEAR(Command_PointDirection(0, 0, c.x2, c.y2), c.want, 1e-4) << c.x2 << "," << c.y2;
}

TEST_F(PlanningTest, LinearStepMovesOrStops) {
  // The result says whether the goal was within one step, not whether the walker moved: 100 away
  // with step 10 gives 0.
  EXPECT_EQ(Num("mp_linear_step", {R(100), R(0), R(10), R(0)}, w), 0);
  EXPECT_EQ(w->x, 10);
  EXPECT_EQ(Num("mp_linear_step", {R(12), R(0), R(10), R(0)}, w), 1);  // closer than a step
  EXPECT_EQ(w->x, 12);
  Place(wall->index, 20, 0);
  EXPECT_EQ(Num("mp_linear_step", {R(18), R(0), R(10), R(0)}, w), 1);  // blocked: reached, not moved
  EXPECT_EQ(w->x, 12);
  // The last argument names the object to avoid. The goal is 12 away, within the step of 20, so
  // one call arrives, and the direction follows the move to the left.
  EXPECT_EQ(Num("mp_linear_step_object", {R(0), R(0), R(20), R(wall->index)}, w), 1);
  EXPECT_EQ(w->x, 0);
  EXPECT_NEAR(w->direction, 180, 1e-4);
}

TEST_F(PlanningTest, PotentialStepsReachAGoalAroundABlock) {
  for (int y = -32; y <= 32; y += 16) Place(wall->index, 40, float(y));  // a wall between start and goal
  int steps = 0;
  while (Num("mp_potential_step", {R(100), R(0), R(4), R(0)}, w) == 0 && steps < 500) ++steps;
  // The loop is bounded so that a walker that never gets round the wall fails here and does not
  // hang the test.
  EXPECT_LT(steps, 500);
  EXPECT_EQ(w->x, 100);
  EXPECT_EQ(w->y, 0);
}

TEST_F(PlanningTest, PotentialStepBlockedEverywhereTurnsOnTheSpot) {
  Place(wall->index, 0, 0);  // self inside a solid: every trial is blocked
  w->SetDirection(10);
  EXPECT_EQ(Num("mp_potential_step", {R(100), R(0), R(4), R(0)}, w), 0);
  // One blocked call turns the walker by the default 30 degrees, from 10 to 40, without moving it.
  EXPECT_NEAR(w->direction, 40, 1e-4);
  EXPECT_EQ(w->x, 0);
  Call("mp_potential_settings", {R(0), R(0), R(0), R(0)});
  EXPECT_EQ(Num("mp_potential_step", {R(100), R(0), R(4), R(0)}, w), 0);
  EXPECT_NEAR(w->direction, 40, 1e-4);  // no turning on the spot any more
}

TEST_F(PlanningTest, LinearPathIntoAWallKeepsThePointsUpToIt) {
  Place(wall->index, 40, 0);
  w->SetDirection(77);
  // At x 24 the walker's right edge just touches the wall at 40, and the next point, 32, would
  // overlap. The result is 0, yet the points so far stay in the path.
  EXPECT_EQ(Num("mp_linear_path", {R(path), R(100), R(0), R(8), R(0)}, w), 0);
  EXPECT_EQ(w->x, 0);
  EXPECT_EQ(w->y, 0);
  EXPECT_NEAR(w->direction, 77, 1e-4);
  CPath* p = Path_Data(path);
  ASSERT_EQ(p->GetNumber(), 4);  // start, 8, 16, 24
  EXPECT_EQ(p->GetPoint(3).x, 24);
  // The new route replaces the old points, since appending would give nine. Its last leg is
  // shorter than the step: 24 to 30.
  EXPECT_EQ(Num("mp_linear_path", {R(path), R(0), R(30), R(8), R(0)}, w), 1);
  EXPECT_EQ(p->GetNumber(), 5);  // start, 8, 16, 24, then the goal
  EXPECT_EQ(p->GetPoint(4).y, 30);
}

TEST_F(PlanningTest, PotentialPathAroundABlock) {
  for (int y = -32; y <= 32; y += 16) Place(wall->index, 40, float(y));
  EXPECT_EQ(Num("mp_potential_path", {R(path), R(100), R(0), R(4), R(4), R(0)}, w), 1);
  CPath* p = Path_Data(path);
  EXPECT_GT(p->GetNumber(), 10);
  EXPECT_EQ(p->GetPoint(p->GetNumber() - 1).x, 100);
  EXPECT_EQ(w->x, 0);
  int before = p->GetNumber();
  // A refused call must return before it clears the path, so the earlier route survives.
  EXPECT_EQ(Num("mp_potential_path", {R(path), R(100), R(0), R(4), R(0.5), R(0)}, w), 0);
  EXPECT_EQ(p->GetNumber(), before);  // factor below 1: untouched
}

TEST_F(PlanningTest, AMissingPathIsReported) {
  // Just one path was made, so 99 names none. The error goes to the trace and the result stays
  // undefined.
  RValue r = Call("mp_linear_path", {R(99), R(10), R(0), R(4), R(0)}, w);
  EXPECT_EQ(r.Kind(), uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(Traces(), std::vector<std::string>{"Trying to assign to a non-existing path."});
}

}  // namespace
