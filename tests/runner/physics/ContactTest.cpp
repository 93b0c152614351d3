// Contacts and collision events: one event per instance per fixture pair and game step, their order, the contact
// points kept per sub-step, the manifold limit, sensors and fixtures removed during the events.
#include <cstdarg>
#include <set>

#include "PhysicsFixture.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/physics/Physics_Contacts.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

using namespace physicstest;

namespace {

using CaptureConsole = consoletest::ConsoleCapture;

// What the collision events saw: "self:subtype:other points".
std::vector<std::string>& Seen() {
  static std::vector<std::string> s;
  return s;
}

void ReadContact(const CEvent&, CInstance* self, CInstance* other) {
  if (g_CurrentEvent.type != 4) return;
  Seen().push_back(std::to_string(self->id) + ":" + std::to_string(g_CurrentEvent.subtype) + ":" +
                   std::to_string(other->id) + " " + std::to_string(PhysicsContact_GetPointCount(self)));
}

class ContactTest : public PhysicsFixture {
 protected:
  ObjectRecord* floorObject = nullptr;
  ObjectRecord* boxObject = nullptr;
  CInstance* floor = nullptr;
  CInstance* box = nullptr;
  CaptureConsole console;
  tagIConsole* savedConsole = nullptr;

  void SetUp() override {
    PhysicsFixture::SetUp();
    floorObject = AddObject();
    boxObject = AddObject();
    AddEvent(boxObject, 4, floorObject->index);
    AddEvent(floorObject, 4, boxObject->index);
    BuildObjectEventLists();
    Seen().clear();
    roomtest::OnEvent() = ReadContact;
    savedConsole = g_DebugConsole;
    g_DebugConsole = &console;
  }
  void TearDown() override {
    g_DebugConsole = savedConsole;
    PhysicsFixture::TearDown();
  }
  // A 20 x 20 box resting on a wide floor; sleeping off so that every sub-step reports the pair.
  void RestingBox(int32_t updateSpeed, bool sensor = false) {
    MakeWorld(0.1f, 60);
    floor = Place(floorObject->index, 0, 100);
    box = Place(boxObject->index, 0, sensor ? 0 : 80);
    Bind(BoxFixture(100, 10, 0), floor);
    int32_t f = BoxFixture(10, 10, 1);
    if (sensor) Call("physics_fixture_set_sensor", {R(f), R(1)});
    Bind(f, box);
    Body(box)->body->SetSleepingAllowed(false);
    Steps(sensor ? 1 : 60);
    World()->SetUpdateSpeed(updateSpeed);
    Seen().clear();
    console.lines.clear();
  }
  // The instance of the body of fixture A of the world's one contact (the library chooses A).
  CInstance* InstanceOfFixtureA() {
    b2Contact* contact = World()->World()->GetContactList();
    EXPECT_NE(contact, nullptr);
    if (!contact) return nullptr;
    EXPECT_EQ(contact->GetNext(), nullptr);
    CInstance* a = Physics_BodyInstance(contact->GetFixtureA()->GetBody());
    EXPECT_TRUE(a == box || a == floor);
    return a;
  }
  std::string Pair(CInstance* self, CInstance* other, int points) const {
    return std::to_string(self->id) + ":" + std::to_string(other->objectIndex) + ":" + std::to_string(other->id) +
           " " + std::to_string(points);
  }
};

TEST_F(ContactTest, EachInstanceGetsOneEventPerPairWithThePointsOfEverySubStep) {
  struct Case {
    int32_t updateSpeed;
    int points;
    size_t warnings;
  } cases[] = {{60, 2, 0}, {120, 4, 0}, {600, 16, 2}};  // 10 sub-steps: 8 manifolds kept, 2 dropped
  for (const Case& c : cases) {
    RestingBox(c.updateSpeed);
    Steps(1);
    ASSERT_EQ(Seen().size(), 2u) << c.updateSpeed;
    // The two events of one pair run back to back, each naming the other: fixture A's instance first.
    CInstance* first = InstanceOfFixtureA();
    CInstance* second = first == box ? floor : box;
    EXPECT_EQ(Seen()[0], Pair(first, second, c.points)) << c.updateSpeed;
    EXPECT_EQ(Seen()[1], Pair(second, first, c.points)) << c.updateSpeed;
    EXPECT_EQ(console.lines.size(), c.warnings) << c.updateSpeed;
    if (c.warnings) { EXPECT_EQ(console.lines[0], "WARNING: Too many manifolds in collision\n"); }
    CRoom_DeleteInstance(room, box);
    CRoom_DeleteInstance(room, floor);
    delete World();
    room->physicsWorld = nullptr;
  }
}

// The instance of fixture A gets its event first (naming B's object), then B's (naming A's), whichever
// instance the library makes A: binding the box first makes it A, so an order by object, id or binding
// fails one case.
TEST_F(ContactTest, FixtureAsInstanceGetsItsEventFirst) {
  std::set<std::string> firsts;
  for (bool boxBoundFirst : {false, true}) {
    SCOPED_TRACE(boxBoundFirst ? "box bound first" : "floor bound first");
    MakeWorld(0.1f, 60);
    floor = Place(floorObject->index, 0, 100);
    box = Place(boxObject->index, 0, 80);
    if (boxBoundFirst) Bind(BoxFixture(10, 10, 1), box);
    Bind(BoxFixture(100, 10, 0), floor);
    if (!boxBoundFirst) Bind(BoxFixture(10, 10, 1), box);
    Body(box)->body->SetSleepingAllowed(false);
    Steps(30);
    Seen().clear();
    Steps(1);
    CInstance* first = InstanceOfFixtureA();
    ASSERT_NE(first, nullptr);
    firsts.insert(first == box ? "box" : "floor");
    CInstance* second = first == box ? floor : box;
    ASSERT_EQ(Seen().size(), 2u);
    EXPECT_EQ(Seen()[0], Pair(first, second, 2));
    EXPECT_EQ(Seen()[1], Pair(second, first, 2));
    CRoom_DeleteInstance(room, box);
    CRoom_DeleteInstance(room, floor);
    delete World();
    room->physicsWorld = nullptr;
  }
  EXPECT_EQ(firsts.size(), 2u) << "both cases made the same instance fixture A";
}

TEST_F(ContactTest, PointsAreNumberedSubStepBySubStepAndReadOnlyInsideTheEvent) {
  RestingBox(120);
  static std::vector<double> points;
  points.clear();
  roomtest::OnEvent() = [](const CEvent&, CInstance* self, CInstance*) {
    for (int i = 0; i <= 4; ++i) {
      double x = -1, y = -1;
      if (PhysicsContact_GetPoint(self, i, &x, &y)) points.push_back(y);
      else points.push_back(-999);
    }
  };
  Steps(1);
  ASSERT_EQ(points.size(), 10u);
  // Points 0 and 1 from the first sub-step, 2 and 3 from the second, all on the floor's top (y 90 pixels);
  // a fifth point does not exist.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(points[size_t(i)], 90, 0.5) << i;
  EXPECT_EQ(points[4], -999);
  double x = 0, y = 0;
  EXPECT_EQ(PhysicsContact_GetPointCount(box), 0);
  EXPECT_FALSE(PhysicsContact_GetPoint(box, 0, &x, &y));
  EXPECT_FALSE(PhysicsContact_GetNormal(box, 0, &x, &y));
}

TEST_F(ContactTest, ASensorReportsOnlyTheStepInWhichTheOverlapBegins) {
  RestingBox(60, true);
  int stepsWithEvents = 0;
  for (int i = 0; i < 150; ++i) {
    size_t before = Seen().size();
    Steps(1);
    if (Seen().size() > before) ++stepsWithEvents;
  }
  EXPECT_EQ(stepsWithEvents, 1);
  EXPECT_GT(box->y, 150);  // fell through the floor
}

TEST_F(ContactTest, AFixtureRemovedDuringTheEventsGivesNoFurtherEvents) {
  MakeWorld(0.1f, 60);
  floor = Place(floorObject->index, 0, 100);
  box = Place(boxObject->index, 0, 80);
  Bind(BoxFixture(100, 10, 0), floor);
  Bind(BoxFixture(100, 10, 0), floor);  // a second, equal fixture: two pairs with the box
  Bind(BoxFixture(10, 10, 1), box);
  Body(box)->body->SetSleepingAllowed(false);
  Steps(30);
  Seen().clear();
  Steps(1);
  EXPECT_EQ(Seen().size(), 4u);  // two pairs, two events each
  roomtest::OnEvent() = [](const CEvent& e, CInstance* self, CInstance* other) {
    ReadContact(e, self, other);
    CInstance* f = self->objectIndex == 0 ? self : other;
    auto* o = static_cast<CPhysicsObject*>(f->physicsBody);
    o->RemoveFixture(0);
    o->RemoveFixture(1);
  };
  Seen().clear();
  Steps(1);
  EXPECT_EQ(Seen().size(), 2u);
}

TEST_F(ContactTest, AnInstanceDestroyedDuringTheEventsLeavesNoStaleFixtures) {
  RestingBox(60);
  roomtest::OnEvent() = [](const CEvent& e, CInstance* self, CInstance* other) {
    ReadContact(e, self, other);
    if (self->objectIndex == 1) CRoom_DeleteInstance(g_CurrentRoom, self);
  };
  Steps(1);
  Steps(1);
  EXPECT_EQ(World()->World()->GetBodyCount(), 1);
}

TEST_F(ContactTest, AWorldTornDownDuringItsEventsGoesWhenTheyEnd) {
  RestingBox(120);
  static CRoom* liveRoom;
  static int events;
  liveRoom = room;
  events = 0;
  roomtest::OnEvent() = [](const CEvent&, CInstance*, CInstance*) {
    ++events;
    if (!liveRoom->physicsWorld) return;
    g_CoreServices.physics.deleteWorld(liveRoom->physicsWorld);
    liveRoom->physicsWorld = nullptr;
  };
  Steps(1);
  // The world stayed until its events were over, then took its bodies with it.
  EXPECT_EQ(events, 2);
  EXPECT_EQ(room->physicsWorld, nullptr);
  EXPECT_EQ(box->physicsBody, nullptr);
  EXPECT_EQ(floor->physicsBody, nullptr);
}

}  // namespace
