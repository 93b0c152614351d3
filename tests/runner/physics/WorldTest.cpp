// The world of a room: sub-steps, gravity against the closed form, pause, gravity wake-ups, copies and the world built-ins.
#include <cmath>

#include "PhysicsFixture.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Run_Room.h"

using namespace physicstest;

namespace {

// Exercises the world of a room by stepping it and comparing bodies, instances and reports with
// values worked out by hand. One game step is split into sub-steps by the ratio of the world's
// update speed to the room's speed, after which instances take their place from their bodies.
// Tests that swap the run room, the world or the profiler hooks put them back, since those are
// shared with the fixture and later tests.
class WorldTest : public PhysicsFixture {};

// Semi-implicit Euler, as the library integrates: v += g h, y += v h, per sub-step.
double FallAfter(int subSteps, double h, double g) {
  double v = 0, y = 0;
  for (int i = 0; i < subSteps; ++i) {
    // Velocity comes first, so the very first sub-step already moves the body. With h = 1/60 and g
    // = 10, two sub-steps give 1/360 + 2/360 = 1/120 metre.
    v += g * h;
    y += v * h;
  }
  return y;
}

// Sub-steps per step are update speed / room speed, so 60 / 30 = 2. The first two rows both run 30
// sub-steps of 1/60 s and must fall equally far, about 12.9 pixels.
TEST_F(WorldTest, ABodyFallsAsTheClosedFormOfTheSubStepsSays) {
  struct Case {
    int32_t updateSpeed, roomSpeed, steps, subStepsPerStep;
  } cases[] = {{60, 60, 30, 1}, {60, 30, 15, 2}, {120, 60, 20, 2}};
  for (const Case& c : cases) {
    room->speed = c.roomSpeed;
    CPhysicsWorld* w = MakeWorld(0.1f, c.updateSpeed);
    ObjectRecord* ball = AddObject();
    CInstance* b = Place(ball->index, 100, 50);
    ASSERT_EQ(Bind(BoxFixture(4, 4, 1), b), 0);
    Steps(c.steps);
    double h = 1.0 / c.updateSpeed;
    // 10 is the gravity a new world starts with.
    double metres = FallAfter(c.steps * c.subStepsPerStep, h, 10.0);
    // Pixels = metres / scale; the library's float sums stay within a few hundredths of a pixel.
    EXPECT_NEAR(b->y, 50 + metres / 0.1, 0.05) << c.updateSpeed << "/" << c.roomSpeed;
    EXPECT_FLOAT_EQ(b->x, 100);
    // The instance goes before the world because its body lives in that world; the room's pointer
    // is then cleared so that nothing reaches the deleted world.
    CRoom_DeleteInstance(room, b);
    delete w;
    room->physicsWorld = nullptr;
  }
}

TEST_F(WorldTest, AFractionalSubStepRunsLast) {
  // Update speed 60 in a 25-step room: 1/60, 1/60 and 0.4/60 s in one game step.
  room->speed = 25;
  MakeWorld(1.0f, 60);
  ObjectRecord* ball = AddObject();
  CInstance* b = Place(ball->index, 0, 0);
  Bind(BoxFixture(1, 1, 1), b);
  Steps(1);
  double v = 0, y = 0;
  // 60 / 25 = 2.4 sub-steps. They end at v = 0.4 and y = 0.011, where a single step of 0.04 s
  // would give y = 0.016. The fraction is computed in floats to match the world's own arithmetic.
  for (double h : {1.0 / 60, 1.0 / 60, double(0.4f * (1.0f / 60))}) {
    v += 10 * h;
    y += v * h;
  }
  EXPECT_NEAR(b->y, y, 1e-5);
  EXPECT_NEAR(Body(b)->body->GetLinearVelocity().y, v, 1e-5);
}

TEST_F(WorldTest, PausedWorldsLeaveBodiesAndInstancesAlone) {
  MakeWorld();
  ObjectRecord* ball = AddObject();
  CInstance* b = Place(ball->index, 10, 10);
  Bind(BoxFixture(4, 4, 1), b);
  Call("physics_pause_enable", {R(1)});
  b->SetPosition(77, 88);
  Steps(5);
  EXPECT_FLOAT_EQ(b->x, 77);
  EXPECT_FLOAT_EQ(b->y, 88);
  // The body keeps its 10 pixels * 0.1 = 1 metre: a paused step neither lets it fall nor copies a
  // position in either direction.
  EXPECT_FLOAT_EQ(Body(b)->body->GetPosition().y, 1.0f);
  Call("physics_pause_enable", {R(0)});
  Steps(1);
  EXPECT_GT(b->y, 10);
}

TEST_F(WorldTest, GravityWakesDynamicBodiesUnlessItIsZero) {
  MakeWorld();
  ObjectRecord* ball = AddObject();
  CInstance* b = Place(ball->index, 10, 10);
  Bind(BoxFixture(4, 4, 1), b);
  struct Case {
    double x, y;
    bool awake;
  } cases[] = {{0, 0, false}, {0, 0.001, true}, {-3, 0, true}};
  for (const Case& c : cases) {
    // Put to sleep again before each row, so that only the gravity call can wake it.
    Body(b)->body->SetAwake(false);
    Call("physics_world_gravity", {R(c.x), R(c.y)});
    EXPECT_EQ(Body(b)->body->IsAwake(), c.awake) << c.x << "," << c.y;
    // A zero gravity is still stored; it merely leaves sleeping bodies asleep.
    EXPECT_FLOAT_EQ(World()->World()->GetGravity().y, float(c.y));
  }
}

TEST_F(WorldTest, InstancesFollowTheirBodyWithTheOffsetRotated) {
  MakeWorld(0.1f);
  ObjectRecord* o = AddObject();
  CInstance* b = Place(o->index, 100, 100);
  // Set before binding, because the body takes its angle and the turned offset from the instance
  // at that point.
  b->SetImageAngle(90);
  int32_t f = BoxFixture(4, 4, 0);
  EXPECT_EQ(Num("physics_fixture_bind_ext", {R(f), R(b->id), R(10), R(0)}, b), 0);
  b2Vec2 p = Body(b)->body->GetPosition();
  EXPECT_NEAR(p.x, 100 * 0.1f, 1e-5);
  // The offset (10, 0), turned by 90 degrees, ends up along y: the body stands at (100, 110)
  // pixels, or (10, 11) metres.
  EXPECT_NEAR(p.y, 110 * 0.1f, 1e-5);
  EXPECT_NEAR(Body(b)->body->GetAngle(), -kPhysicsPi / 2, 1e-6);
  Steps(1);
  EXPECT_NEAR(b->x, 100, 1e-3);
  // The step takes the offset off again; without that the instance would jump to the body's 110.
  EXPECT_NEAR(b->y, 100, 1e-3);
  EXPECT_NEAR(b->imageAngle, 90, 1e-4);
}

TEST_F(WorldTest, PathsMoveNonDynamicBodiesEvenWhilePaused) {
  MakeWorld(0.5f);
  ObjectRecord* o = AddObject();
  CInstance* k = Place(o->index, 0, 0);
  int32_t f = BoxFixture(4, 4, 0);
  // Set on the definition before Bind makes the body from it.
  Call("physics_fixture_set_kinematic", {R(f)});
  Bind(f, k);
  Call("physics_pause_enable", {R(1)});
  // No path asset: the instance stays where a script put it, and the body follows it there.
  k->pathIndex = 0;
  k->SetPosition(40, 60);
  Steps(1, true);
  // 40 * 0.5 = 20, and 60 * 0.5 = 30 below.
  EXPECT_FLOAT_EQ(Body(k)->body->GetPosition().x, 20);
  EXPECT_FLOAT_EQ(Body(k)->body->GetPosition().y, 30);
}

TEST_F(WorldTest, WorldBuiltInsReportAMissingRoomOrWorld) {
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"physics_world_gravity", {R(0), R(1)}, "The current room does not have a physics world representation"},
      {"physics_world_update_speed", {R(30)}, "The current room does not have a physics world representation"},
      {"physics_world_update_iterations", {R(3)}, "The current room does not have a physics world representation"},
      {"physics_pause_enable", {R(1)},
       "physics_pause_enable() The current room does not have a physics world representation"},
      {"physics_world_draw_debug", {R(1)}, "The current room does not have a physics world representation"},
  };
  for (const Case& c : cases) {
    Reports().clear();
    Call(c.name, c.args);
    ASSERT_EQ(Reports().size(), 1u) << c.name;
    EXPECT_EQ(Reports()[0], c.message);
  }
  // Having no room at all is told apart from a room without a world and has a message of its own.
  SetRunRoom(nullptr);
  Reports().clear();
  Call("physics_world_create", {R(0.1)});
  Call("physics_world_gravity", {R(0), R(1)});
  EXPECT_EQ(Reports(), (std::vector<std::string>{"No room is available to create a physics world for",
                                                 "No room is available to create a physics world for"}));
  SetRunRoom(room);
}

TEST_F(WorldTest, CreatingTwiceKeepsTheWorldAndReplacesScaleAndSpeed) {
  room->speed = 30;
  Call("physics_world_create", {R(0.1)});
  CPhysicsWorld* w = World();
  ASSERT_NE(w, nullptr);
  // Taken from the room's speed at the time of the call; 10 iterations are the default.
  EXPECT_EQ(w->UpdateSpeed(), 30);
  EXPECT_EQ(w->Iterations(), 10);
  room->speed = 50;
  Call("physics_world_create", {R(0.25)});
  // The same object, so a second call does not throw away the bodies already in it.
  EXPECT_EQ(World(), w);
  EXPECT_FLOAT_EQ(w->Scale(), 0.25f);
  EXPECT_EQ(w->UpdateSpeed(), 50);
}

TEST_F(WorldTest, ARoomStoredWithPhysicsGetsAWorldWithTruncatedGravity) {
  CRoom stored;
  stored.physics = true;
  stored.pixelsToMetres = 0.05f;
  stored.speed = 40;
  // Truncation goes towards zero: -2.7 becomes -2, where rounding down would give -3.
  stored.gravityX = int32_t(std::trunc(-2.7));
  stored.gravityY = int32_t(std::trunc(9.8));
  CRoom* live = new CRoom();
  CRoom_Assign(live, &stored, false, false);
  auto* w = static_cast<CPhysicsWorld*>(live->physicsWorld);
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->Scale(), 0.05f);
  EXPECT_EQ(w->UpdateSpeed(), 40);
  EXPECT_FLOAT_EQ(w->World()->GetGravity().x, -2);
  EXPECT_FLOAT_EQ(w->World()->GetGravity().y, 9);
  // Entering a room from a stored form that holds a world copies its settings, not its bodies.
  w->SetIterations(4);
  b2BodyDef bodyDef;
  w->World()->CreateBody(&bodyDef);
  CRoom* copy = new CRoom();
  CRoom_Assign(copy, live, false, false);
  auto* c = static_cast<CPhysicsWorld*>(copy->physicsWorld);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Iterations(), 4);
  EXPECT_EQ(c->World()->GetBodyCount(), 0);
  EXPECT_FLOAT_EQ(c->World()->GetGravity().y, 9);
  CRoom_Destroy(copy);
  CRoom_Destroy(live);
  // Makes the fixture's room the run room again before the teardown.
  SetRunRoom(room);
}

TEST_F(WorldTest, HostileSpeedsAndIterationsNeverHang) {
  MakeWorld();
  ObjectRecord* o = AddObject();
  CInstance* b = Place(o->index, 0, 0);
  Bind(BoxFixture(4, 4, 1), b);
  // Taken literally, the last speed would mean about 36 million sub-steps in one game step, each
  // with two billion iterations. Returning in reasonable time is therefore half of the test.
  for (double speed : {0.0, -60.0, 2147483647.0}) {
    Call("physics_world_update_speed", {R(speed)});
    Call("physics_world_update_iterations", {R(2147483647.0)});
    Steps(1);
  }
  EXPECT_TRUE(std::isfinite(b->y));
}

// The hooks below are lambdas without captures, so they reach their list through a function.
std::vector<std::string>& Marks() {
  static std::vector<std::string> m;
  return m;
}

TEST_F(WorldTest, TheProfilerBracketsEveryStep) {
  MakeWorld();
  Marks().clear();
  g_ProfilerOn = true;
  ProfilerHooks saved = g_CoreServices.profiler;
  g_CoreServices.profiler.push = [](int32_t kind, int32_t id) { Marks().push_back(std::to_string(kind) + "," + std::to_string(id)); };
  g_CoreServices.profiler.pop = [] { Marks().push_back("end"); };
  // A room speed of 0 must still give one push and one matching pop.
  for (int32_t speed : {60, 0}) World()->Step(speed, false);
  g_ProfilerOn = false;
  g_CoreServices.profiler = saved;
  EXPECT_EQ(Marks(), (std::vector<std::string>{"6,6", "end", "6,6", "end"}));
}

}  // namespace
