// Joints: every kind made by its built-in with its values read back, ids, gears, limits, deletion and hostile input.
#include "PhysicsFixture.h"
#include "runner/core/Code/Console.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

using namespace physicstest;

namespace {

// Builds joints through the built-ins between two dynamic boxes placed 100 pixels apart, then
// checks them both as the script sees them and as the library holds them. SetUp runs in a fixed
// order: the world has to exist before the fixtures are bound, since binding gives a and b the
// bodies that a joint needs. Make puts the ids of a and b ahead of the arguments of each kind and
// returns the joint's id, which Get, SetValue and PhysicsJoint_Find then take. The world's scale
// is 0.1, so 100 pixels are 10 metres wherever a test looks at the library's own joint.
class JointTest : public PhysicsFixture {
 protected:
  ObjectRecord* object = nullptr;
  CInstance* a = nullptr;
  CInstance* b = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    object = AddObject();
    MakeWorld(0.1f, 60);
    a = Place(object->index, 0, 0);
    b = Place(object->index, 100, 0);
    Bind(BoxFixture(5, 5, 1), a);
    Bind(BoxFixture(5, 5, 1), b);
  }
  // Gives the new joint's id, or -1 when the creator refuses; a result that is not a real fails
  // the test inside Num.
  double Make(const char* creator, std::vector<double> rest) {
    std::vector<RValue> args = {R(a->id), R(b->id)};
    for (double d : rest) args.push_back(R(d));
    return Num(creator, args, a);
  }
  // Goes through Num, so it suits living joints only: a deleted id reads as undefined and would
  // fail here.
  double Get(double joint, int32_t value) { return Num("physics_joint_get_value", {R(joint), R(value)}); }
  void SetValue(double joint, int32_t value, double number) {
    Call("physics_joint_set_value", {R(joint), R(value), R(number)});
  }
};

// Pi rounded to a float and widened again, so that it matches angles that have passed through the
// library's floats.
constexpr double kPi = 3.1415927410125732;

// All eight joints stay alive together on the same two bodies, so a later creator must also leave
// the ids counting on correctly.
TEST_F(JointTest, EveryKindIsMadeAndReadsBackItsValues) {
  // One number to read back by its value id; a tolerance of 0 demands the exact value.
  struct Read {
    int32_t value;
    double want, tolerance;
  };
  // Lengths come back in pixels and revolute limits in degrees, in the order given (-45, 45). The
  // weld's angle instead comes back in radians with its sign turned: 90 reads as -pi / 2. A rope
  // is made as a distance joint whose 150 is read through value 22.
  struct Case {
    const char* creator;
    std::vector<double> args;
    b2JointType type;
    std::vector<Read> reads;
  } cases[] = {
      {"physics_joint_distance_create", {0, 0, 100, 0, 0}, e_distanceJoint,
       {{0, 0, 1e-4}, {2, 100, 1e-4}, {15, 100, 1e-3}, {17, 0, 0}, {18, 0, 0}}},
      {"physics_joint_rope_create", {0, 0, 100, 0, 150, 0}, e_distanceJoint, {{22, 150, 1e-3}, {15, 0, 0}}},
      {"physics_joint_revolute_create", {50, 0, -45, 45, 1, 10, 2, 1, 0}, e_revoluteJoint,
       {{0, 50, 1e-4}, {19, -45, 1e-3}, {20, 45, 1e-3}, {21, 1, 0}, {10, 10, 1e-6}, {7, 2, 1e-6}, {8, 0, 1e-6}}},
      {"physics_joint_prismatic_create", {50, 0, 1, 0, -10, 20, 1, 30, 3, 1, 0}, e_prismaticJoint,
       {{14, 30, 1e-5}, {7, 3, 1e-6}, {11, 0, 1e-4}}},
      {"physics_joint_pulley_create", {0, -50, 100, -50, 0, 0, 0, 0, 1, 0}, e_pulleyJoint,
       {{15, 50, 1e-3}, {16, 50, 1e-3}}},
      {"physics_joint_wheel_create", {100, 0, 0, 1, 1, 40, 5, 4, 0.7, 0}, e_wheelJoint,
       {{10, 40, 1e-5}, {7, 5, 1e-6}, {18, 4, 1e-6}, {17, 0.7, 1e-6}}},
      {"physics_joint_weld_create", {50, 0, 90, 2, 0.5, 0}, e_weldJoint,
       {{8, -kPi / 2, 1e-6}, {18, 2, 1e-6}, {17, 0.5, 1e-6}}},
      {"physics_joint_friction_create", {50, 0, 7, 9, 0}, e_frictionJoint, {{24, 7, 1e-6}, {23, 9, 1e-6}}},
  };
  double id = 0;
  for (const Case& c : cases) {
    double made = Make(c.creator, c.args);
    // Ids start at 1 because the fixture resets the joint table, and go up by one for each row; a
    // refused joint would show here as -1.
    EXPECT_EQ(made, ++id) << c.creator;
    PhysicsJoint* r = PhysicsJoint_Find(int32_t(made));
    ASSERT_NE(r, nullptr) << c.creator;
    EXPECT_EQ(r->joint->GetType(), c.type) << c.creator;
    for (const Read& rd : c.reads) EXPECT_NEAR(Get(made, rd.value), rd.want, rd.tolerance) << c.creator << " " << rd.value;
    // Value ids outside the known range read as 0 without a report, which the check after the loop
    // confirms.
    EXPECT_EQ(Get(made, 25), 0) << c.creator;
    EXPECT_EQ(Get(made, -1), 0) << c.creator;
  }
  EXPECT_TRUE(Reports().empty());
}

// The ids follow the order of creation: revolutes 1 and 2, gear 3, distance joint 4. Refused gears
// use up no id.
TEST_F(JointTest, GearsJoinRevoluteOrPrismaticJointsOnly) {
  double j1 = Make("physics_joint_revolute_create", {0, 0, 0, 0, 0, 0, 0, 0, 0});
  double j2 = Make("physics_joint_revolute_create", {100, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Make("physics_joint_gear_create", {j1, j2, 2}), 3);
  double d = Make("physics_joint_distance_create", {0, 0, 100, 0, 0});
  // The wrong kind of joint is refused silently, while an id that finds no joint is refused with a
  // report.
  EXPECT_EQ(Make("physics_joint_gear_create", {j1, d, 1}), -1);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(Make("physics_joint_gear_create", {j1, 99, 1}), -1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"A joint does not exist"});
  // Deleting a joint a gear holds takes the gear with it, so the gear never outlives it.
  Call("physics_joint_delete", {R(j1)});
  EXPECT_EQ(PhysicsJoint_Find(3), nullptr);
  // Four joints were made; deleting the first revolute also took the gear, which leaves the other
  // revolute and the distance joint.
  EXPECT_EQ(World()->World()->GetJointCount(), 2);
}

TEST_F(JointTest, LengthsAndLimitsWrittenBack) {
  double d = Make("physics_joint_distance_create", {0, 0, 100, 0, 0});
  SetValue(d, 15, 100);  // metres, as given
  // Written in metres but read in pixels: 100 / 0.1 = 1000.
  EXPECT_NEAR(Get(d, 15), 1000, 1e-2);
  auto* dj = static_cast<b2DistanceJoint*>(PhysicsJoint_Find(int32_t(d))->joint);
  // Both limits move with the length. Equal limits are what makes the library solve the joint as a
  // rigid rod.
  EXPECT_FLOAT_EQ(dj->GetMinLength(), 100);
  EXPECT_FLOAT_EQ(dj->GetMaxLength(), 100);
  SetValue(d, 18, 3);  // a spring: free to stretch around its length
  EXPECT_GT(dj->GetStiffness(), 0);
  // With equal limits the library would ignore the stiffness, so the upper limit has to open up
  // for the spring to act.
  EXPECT_GT(dj->GetMaxLength(), 100);
  double r = Make("physics_joint_revolute_create", {50, 0, -45, 45, 1, 0, 0, 0, 0});
  SetValue(r, 19, 60);  // above the upper limit: the limits stay ordered
  // Writing 60 over the lower limit gives the pair (60, 45), which is stored as (45, 60); the
  // value written is therefore read back through 20, not 19.
  EXPECT_NEAR(Get(r, 19), 45, 1e-3);
  EXPECT_NEAR(Get(r, 20), 60, 1e-3);
  SetValue(r, 21, 0);
  EXPECT_EQ(Get(r, 21), 0);
  double f = Make("physics_joint_friction_create", {50, 0, 7, 9, 0});
  SetValue(f, 24, -5);  // the library refuses negative forces
  // The stored force becomes 0; it neither keeps the earlier 7 nor takes the -5.
  EXPECT_EQ(Get(f, 24), 0);
  SetValue(f, 8, 1);  // read only
}

// Three reversals happen here, two at creation and one through a write, and together they may
// print one line only.
TEST_F(JointTest, ReversedLimitsAreSwappedAndReportedOnce) {
  consoletest::ConsoleCapture console;
  // The console is a local object, so the global pointer has to be put back before the test ends.
  tagIConsole* saved = g_DebugConsole;
  g_DebugConsole = &console;
  double r = Make("physics_joint_revolute_create", {50, 0, 30, -20, 1, 0, 0, 0, 0});
  double p = Make("physics_joint_prismatic_create", {0, 0, 1, 0, 50, -50, 1, 0, 0, 0, 0});
  // Creation has already turned (30, -20) into (-20, 30). An upper limit of -40 now falls below
  // -20, so the pair swaps again to (-40, -20).
  SetValue(r, 20, -40);
  g_DebugConsole = saved;
  EXPECT_NEAR(Get(r, 19), -40, 1e-3);
  EXPECT_NEAR(Get(r, 20), -20, 1e-3);
  auto* pj = static_cast<b2PrismaticJoint*>(PhysicsJoint_Find(int32_t(p))->joint);
  // Read from the library and so in metres: 50 pixels * 0.1 = 5.
  EXPECT_NEAR(pj->GetLowerLimit(), -5, 1e-4);
  EXPECT_NEAR(pj->GetUpperLimit(), 5, 1e-4);
  EXPECT_EQ(console.lines, std::vector<std::string>{"physics_joint_revolute_create: a joint's lower limit is above its "
                                                    "upper limit; the two are swapped\n"});
}

// The boxes start at the same angle, so the joint itself has to turn them until they differ by the
// reference angle.
TEST_F(JointTest, AWeldHoldsTheReferenceAngle) {
  Make("physics_joint_weld_create", {50, 0, 90, 0, 0, 0});
  // Without gravity the joint is the only thing that moves the bodies.
  Call("physics_world_gravity", {R(0), R(0)});
  Steps(60);
  // Both bodies are free to turn, so only the difference between their angles is fixed.
  EXPECT_NEAR(Body(b)->body->GetAngle() - Body(a)->body->GetAngle(), -kPi / 2, 0.05);
}

TEST_F(JointTest, DestroyingAnInstanceRemovesItsJointsIds) {
  double r = Make("physics_joint_revolute_create", {50, 0, 0, 0, 0, 0, 0, 0, 0});
  CRoom_DeleteInstance(room, b);
  // Drops whatever the deletion may have reported, so that the comparison below sees the read
  // alone.
  Reports().clear();
  // Uses Call rather than Get, because the result is undefined and Num accepts only reals.
  RValue v = Call("physics_joint_get_value", {R(r), R(0)});
  EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Reports(), std::vector<std::string>{"A joint does not exist"});
}

TEST_F(JointTest, CreatorsReportWhatTheyCannotFind) {
  // An instance with no fixture bound to it has no body, unlike an id that finds no instance at
  // all.
  ObjectRecord* empty = AddObject();
  CInstance* plain = Place(empty->index, 0, 0);
  int32_t noInstances = AddObject()->index;
  // Must outlive the table below, which keeps only a pointer to its characters.
  std::string noneText = "Unable to find instance: " + std::to_string(noInstances);
  struct Case {
    double first, second;
    const char* creator;
    std::vector<double> rest;
    // The whole text is compared. Its prefix is not always the creator's own name: the rope
    // reports as physics_rope_distance_create and the weld as physics_joint_pulley_create.
    const char* message;
  } cases[] = {
      {double(a->id), 123456, "physics_joint_distance_create", {0, 0, 1, 1, 0}, "Unable to find instance: 123456"},
      {double(a->id), double(noInstances), "physics_joint_distance_create", {0, 0, 1, 1, 0}, noneText.c_str()},
      {double(a->id), double(plain->id), "physics_joint_distance_create", {0, 0, 1, 1, 0},
       "physics_joint_distance_create: An instance does not have an associated physics representation"},
      {double(a->id), double(plain->id), "physics_joint_rope_create", {0, 0, 1, 1, 5, 0},
       "physics_rope_distance_create: An instance does not have an associated physics representation"},
      {double(a->id), double(plain->id), "physics_joint_weld_create", {0, 0, 0, 0, 0, 0},
       "physics_joint_pulley_create: An instance does not have an associated physics representation"},
      {double(a->id), double(a->id), "physics_joint_revolute_create", {0, 0, 0, 0, 0, 0, 0, 0, 0},
       "A joint cannot join a body to itself"},
      {double(a->id), double(b->id), "physics_joint_pulley_create", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
       "physics_joint_pulley_create: the ratio must be greater than 0"},
  };
  for (const Case& c : cases) {
    Reports().clear();
    std::vector<RValue> args = {R(c.first), R(c.second)};
    for (double d : c.rest) args.push_back(R(d));
    EXPECT_EQ(Num(c.creator, args, a), -1) << c.creator;
    EXPECT_EQ(Reports(), std::vector<std::string>{c.message}) << c.creator;
  }
  // A refused creator must not leave a joint behind in the library's world.
  EXPECT_EQ(World()->World()->GetJointCount(), 0);
  // Without a world, the world's message.
  CPhysicsWorld* w = World();
  // World() reads this field, so the pointer is kept in w first and handed back to the room at the
  // end.
  room->physicsWorld = nullptr;
  Reports().clear();
  EXPECT_EQ(Make("physics_joint_distance_create", {0, 0, 1, 1, 0}), -1);
  Call("physics_joint_delete", {R(1)});
  EXPECT_EQ(Reports(), (std::vector<std::string>{"The current room does not have a physics world representation",
                                                 "The current room does not have a physics world representation"}));
  room->physicsWorld = w;
}

TEST_F(JointTest, HostileNumbersMakeJointsThatStaySound) {
  double nan = std::nan("");
  Make("physics_joint_prismatic_create", {0, 0, 0, 0, 50, -50, 1, nan, nan, 1, 0});  // zero axis, reversed limits
  Make("physics_joint_wheel_create", {0, 0, nan, nan, 1, 1e300, 1, -3, nan, 0});
  Make("physics_joint_revolute_create", {nan, nan, 90, -90, 1, 0, 0, 0, 0});
  Make("physics_joint_rope_create", {0, 0, 0, 0, -10, 0});
  Steps(10);
  // Odd numbers are no ground for refusal here: each of the four creators still adds its joint.
  EXPECT_EQ(World()->World()->GetJointCount(), 4);
  // The four joints all act on b, so a NaN that reached the solver through one of them would show
  // up in its position.
  EXPECT_TRUE(std::isfinite(Body(b)->body->GetPosition().x));
}

}  // namespace
