// Physics objects of instances: fixture ids, body changes through the phy_ variables and built-ins, overlap, errors.
#include "PhysicsFixture.h"
#include "runner/core/Code/Run_Room.h"

using namespace physicstest;

namespace {

// Gives the tests one object record and a world at 0.1 metres per pixel, so 10 pixels are one
// metre to the library. The tests place instances of that object, bind a box to them and call the
// built-ins by name, then compare the results with the library's own body and with the collected
// reports.
class BodyTest : public PhysicsFixture {
 protected:
  ObjectRecord* object = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    object = AddObject();
    object->name = "obj_body";
    MakeWorld(0.1f);
  }
};

// Ids 0 and 1 are handed out in bind order. Removing 0 returns 1, removing it again or asking for
// the unknown 5 returns 0, and the next bind gives 2, not the freed 0.
TEST_F(BodyTest, FixtureIdsArePerInstanceAndNeverReused) {
  CInstance* b = Place(object->index, 0, 0);
  EXPECT_EQ(Bind(BoxFixture(4, 4, 1), b), 0);
  EXPECT_EQ(Bind(BoxFixture(2, 2, 3), b), 1);
  struct Case {
    double id, result;
  } cases[] = {{0, 1}, {0, 0}, {5, 0}};
  for (const Case& c : cases) EXPECT_EQ(Num("physics_remove_fixture", {R(b->id), R(c.id)}, b), c.result) << c.id;
  EXPECT_EQ(Body(b)->fixtures.size(), 1u);
  EXPECT_EQ(Bind(BoxFixture(1, 1, 1), b), 2);
}

TEST_F(BodyTest, FixtureValuesReadAndWriteById) {
  CInstance* b = Place(object->index, 0, 0);
  int32_t f = BoxFixture(4, 4, 2);
  Call("physics_fixture_set_friction", {R(f), R(0.5)});
  Call("physics_fixture_set_restitution", {R(f), R(0.25)});
  Bind(f, b);
  // The 0 is the fixture's id on the instance, which is separate from the definition's id in f.
  EXPECT_FLOAT_EQ(Num("physics_get_friction", {R(0)}, b), 0.5f);
  EXPECT_FLOAT_EQ(Num("physics_get_restitution", {R(0)}, b), 0.25f);
  EXPECT_FLOAT_EQ(Num("physics_get_density", {R(0)}, b), 2);
  EXPECT_EQ(Num("physics_get_density", {R(9)}, b), 0);
  float mass = Body(b)->body->GetMass();
  // Box2D's own density setter leaves the body's mass alone, so the built-in must also have the
  // mass worked out again. The 8 x 8 pixel box goes from 0.8 * 0.8 * 2 = 1.28 to 2.56.
  EXPECT_EQ(Num("physics_set_density", {R(0), R(4)}, b), 0);
  EXPECT_FLOAT_EQ(Body(b)->body->GetMass(), 2 * mass);
  // Setting a definition later changes nothing already bound.
  Call("physics_fixture_set_friction", {R(f), R(0.9)});
  EXPECT_FLOAT_EQ(Num("physics_get_friction", {R(0)}, b), 0.5f);
}

TEST_F(BodyTest, BuiltInsWithoutABodyReportAndKeepTheirResult) {
  CInstance* plain = Place(object->index, 0, 0);
  const char* noObject = "The instance does not have an associated physics representation";
  struct Case {
    const char* name;
    std::vector<RValue> args;
    double result;  // NaN: no result written
  } cases[] = {
      {"physics_get_friction", {R(0)}, -1},          {"physics_set_friction", {R(0), R(1)}, 0},
      {"physics_apply_force", {R(0), R(0), R(1), R(1)}, NAN}, {"physics_apply_torque", {R(1)}, NAN},
      {"physics_mass_properties", {R(1), R(0), R(0), R(1)}, NAN}, {"physics_test_overlap", {R(0), R(0), R(0), R(-1)}, 0},
  };
  for (const Case& c : cases) {
    Reports().clear();
    RValue r = Call(c.name, c.args, plain);
    EXPECT_EQ(Reports(), std::vector<std::string>{noObject}) << c.name;
    // NaN compares unequal even to itself, so the marker needs its own branch.
    if (std::isnan(c.result)) EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
    else EXPECT_EQ(r.real, c.result) << c.name;
  }
}

TEST_F(BodyTest, OverlapWithoutARoomReportsTheMissingWorld) {
  CInstance* b = Place(object->index, 0, 0);
  Bind(BoxFixture(4, 4, 1), b);
  SetRunRoom(nullptr);
  EXPECT_EQ(Num("physics_test_overlap", {R(0), R(0), R(0), R(-1)}, b), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"The current room does not have a physics world representation"});
  SetRunRoom(room);
}

TEST_F(BodyTest, TorqueNeedsNoWorldButForcesDo) {
  CInstance* b = Place(object->index, 0, 0);
  Bind(BoxFixture(4, 4, 1), b);
  CPhysicsWorld* w = World();
  room->physicsWorld = nullptr;
  // Torque goes first, while the list of reports is still empty, so the check after it speaks for
  // torque alone.
  Call("physics_apply_torque", {R(5)}, b);
  EXPECT_TRUE(Reports().empty());
  Call("physics_apply_force", {R(0), R(0), R(5), R(0)}, b);
  EXPECT_EQ(Reports(), std::vector<std::string>{"The current room does not have a physics world representation"});
  room->physicsWorld = w;
}

TEST_F(BodyTest, StaticBodiesTurnKinematicWhenGivenALinearVelocityButNotAnAngularOne) {
  room->speed = 30;
  CInstance* s = Place(object->index, 0, 0);
  Bind(BoxFixture(4, 4, 0), s);
  // The spin has to be tried while the body is still static. After the linear write it is
  // kinematic, a type that can hold an angular velocity.
  SetVar(s, "phy_angular_velocity", 90);
  EXPECT_EQ(Body(s)->body->GetType(), b2_staticBody);
  EXPECT_EQ(Var(s, "phy_angular_velocity"), 0);
  SetVar(s, "phy_linear_velocity_x", 60);
  EXPECT_EQ(Var(s, "phy_kinematic"), 1);
  EXPECT_NEAR(Var(s, "phy_linear_velocity_x"), 60, 1e-4);
  EXPECT_NEAR(Var(s, "phy_speed_x"), 2, 1e-5);  // 60 pixels a second in a 30-step room
  Steps(30);                                     // one second
  EXPECT_NEAR(s->x, 60, 1e-3);
}

TEST_F(BodyTest, VariablesReadTheBodyInPixelsAndDegrees) {
  CInstance* b = Place(object->index, 50, 20);
  // BoxFixture takes half sizes: 5 gives a side of 10 pixels, which is 1 metre.
  Bind(BoxFixture(5, 5, 1), b);
  struct Case {
    const char* name;
    double write, read;
  } cases[] = {
      {"phy_position_x", 120, 120}, {"phy_position_y", -30, -30}, {"phy_rotation", 45, 45},
      {"phy_angular_velocity", 90, 90},
      {"phy_linear_damping", 0.5, 0.5}, {"phy_bullet", 1, 1}, {"phy_fixed_rotation", 1, 1}, {"phy_active", 0, 0},
  };
  // The writes pile up on one body. Position x is still 120 from the first case when the centre of
  // mass is read at the end.
  for (const Case& c : cases) {
    SetVar(b, c.name, c.write);
    EXPECT_NEAR(Var(b, c.name), c.read, 1e-4) << c.name;
  }
  EXPECT_NEAR(Var(b, "phy_mass"), 1.0, 1e-5);  // 1 x 1 metres at density 1
  EXPECT_EQ(Var(b, "phy_dynamic"), 1);
  EXPECT_NEAR(Var(b, "phy_com_x"), 120, 1e-3);
}

TEST_F(BodyTest, TheObjectsOwnShapeMakesTheBodyWhenAnInstanceIsCreated) {
  object->usesPhysics = true;
  object->physics.density = 2;
  static float square[] = {0, 0, 16, 0, 16, 16, 0, 16};
  // The count is in points, not floats: 4 for the eight numbers here. The side of 16 pixels is 1.6
  // metres, so density 2 gives a mass of 5.12.
  object->shape = PhysicsShape{1, 4, square};
  CInstance* b = Place(object->index, 10, 10);
  ASSERT_NE(Body(b), nullptr);
  EXPECT_EQ(Body(b)->body->GetType(), b2_dynamicBody);
  EXPECT_NEAR(Body(b)->body->GetMass(), 1.6 * 1.6 * 2, 1e-4);
  // More points than the library holds: refused with a message, no body.
  static float many[18] = {};
  object->shape = PhysicsShape{2, 9, many};
  CInstance* c = Place(object->index, 10, 10);
  EXPECT_EQ(c->physicsBody, nullptr);
  ASSERT_EQ(Reports().size(), 1u);
  object->shape = PhysicsShape{};
}

// Both boxes reach 10 pixels from their centre, so b's left edge is at 90. With a tried at 85 its
// right edge is 95 and they overlap; at 77 it is 87 and they do not. Turned by 45 degrees at 77,
// a's corner reaches 77 + 14.1 = 91.1 and touches again. Target -2 picks the other instance, and a
// target can also be an object index.
TEST_F(BodyTest, OverlapTestsPlaceTheCallersShapesAtTheGivenPoint) {
  CInstance* a = Place(object->index, 0, 0);
  CInstance* b = Place(object->index, 100, 0);
  Bind(BoxFixture(10, 10, 1), a);
  Bind(BoxFixture(10, 10, 1), b);
  struct Case {
    double x, y, angle, target, result;
  } cases[] = {
      {100, 0, 0, -2, 1}, {85, 0, 0, -2, 1}, {77, 0, 45, -2, 1}, {77, 0, 0, -2, 0}, {0, 0, 0, -2, 0},
      {5, 0, 0, -1, 1},   // -1: against its own body where it is
      {50, 50, 0, double(object->index), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Num("physics_test_overlap", {R(c.x), R(c.y), R(c.angle), R(c.target)}, a, b), c.result)
        << c.x << "," << c.y << " " << c.angle;
}

TEST_F(BodyTest, HostileNumbersNeverReachTheLibrary) {
  CInstance* b = Place(object->index, 0, 0);
  Bind(BoxFixture(4, 4, 1), b);
  // 1e300 is finite as a double but too large for the library's floats, so a finiteness check made
  // before narrowing would let it through.
  double hostile[] = {std::nan(""), INFINITY, -INFINITY, 1e300};
  for (double h : hostile) {
    Call("physics_apply_force", {R(h), R(h), R(h), R(h)}, b);
    Call("physics_apply_impulse", {R(0), R(0), R(h), R(0)}, b);
    Call("physics_apply_local_force", {R(h), R(0), R(0), R(h)}, b);
    Call("physics_mass_properties", {R(h), R(h), R(h), R(h)}, b);
    // Finite numbers can be unusable as well. Box2D needs the inertia left after subtracting mass
    // times the squared distance to the centre to be positive, and 0.001 is far too small for a
    // centre this far out.
    Call("physics_mass_properties", {R(1), R(100), R(100), R(0.001)}, b);
    SetVar(b, "phy_position_x", h);
    SetVar(b, "phy_rotation", h);
    Call("physics_world_gravity", {R(h), R(h)});
    // Stepping after each value lets the solver work with whatever was stored, so a bad number
    // would spread into the position checked at the end.
    Steps(2);
  }
  EXPECT_TRUE(std::isfinite(Body(b)->body->GetPosition().x));
}

TEST_F(BodyTest, DestroyingAnInstanceTakesItsBodyFromTheWorld) {
  CInstance* b = Place(object->index, 0, 0);
  Bind(BoxFixture(4, 4, 1), b);
  EXPECT_EQ(World()->World()->GetBodyCount(), 1);
  CRoom_DeleteInstance(room, b);
  EXPECT_EQ(World()->World()->GetBodyCount(), 0);
  // The room's world goes with the room, after its instances.
  Place(object->index, 0, 0);
  // This instance is left alive with its body, so the fixture's teardown has to deal with both.
  Bind(BoxFixture(4, 4, 1), room->activeHead);
}

}  // namespace
