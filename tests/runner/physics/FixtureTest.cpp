// Fixture definitions: ids, shapes and points, bind errors, body types, and which pairs collide by category and group.
#include "PhysicsFixture.h"

using namespace physicstest;

namespace {

class FixtureTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    MakeWorld(0.1f);
  }
  // Sets the shape before adding points, because a definition that is not a polygon or chain
  // refuses them. The points go in one at a time, so a check can fail partway; the id is returned
  // even then, and callers look at the reports.
  int32_t Polygon(std::vector<std::pair<double, double>> points) {
    int32_t f = int32_t(Num("physics_fixture_create", {}));
    Call("physics_fixture_set_polygon_shape", {R(f)});
    for (auto [x, y] : points) Call("physics_fixture_add_point", {R(f), R(x), R(y)});
    return f;
  }
};

constexpr const char* kBadPoint =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";

// A group is cut to its low 16 bits: 65537 is 0x10001 and keeps 1, while 32768 turns into -32768.
// The sign matters, since a shared positive group forces a collision and a shared negative one
// prevents it.
TEST_F(FixtureTest, IdsCountFromOneAndGroupsKeepSixteenBits) {
  EXPECT_EQ(Num("physics_fixture_create", {}), 1);
  EXPECT_EQ(Num("physics_fixture_create", {}), 2);
  struct Case {
    double group;
    int16_t stored;
  } cases[] = {{65537, 1}, {-1, -1}, {32768, -32768}, {7, 7}};
  for (const Case& c : cases) {
    Call("physics_fixture_set_collision_group", {R(1), R(c.group)});
    EXPECT_EQ(PhysicsFixture_Find(1)->group, c.stored) << c.group;
  }
}

TEST_F(FixtureTest, PolygonPointsAreCheckedOneByOne) {
  struct Case {
    std::vector<std::pair<double, double>> points;
    size_t reports, fatal;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 0},  // clockwise on the screen
      {{{0, 0}, {0, 10}, {10, 10}}, 1, 1},           // anti-clockwise: fails at the third point
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, 1, 1},  // an inner point makes it concave
  };
  for (const Case& c : cases) {
    Reports().clear();
    // Both lists gather messages until cleared, and a failing point adds one to each.
    roomtest::Errors().clear();
    int32_t f = Polygon(c.points);
    EXPECT_EQ(Reports().size(), c.reports) << c.points.size();
    EXPECT_EQ(roomtest::Errors().size(), c.fatal) << c.points.size();
    if (c.fatal) {
      EXPECT_EQ(roomtest::Errors()[0],
                "ERROR: The polygon shape for fixture " + std::to_string(f) + " is concave or ordered anti-clockwise");
    }
    // A failing point stays in the list.
    EXPECT_EQ(PhysicsFixture_Find(f)->Points().size(), c.points.size());
  }
}

// Covers the two ways a point is refused outright: a ninth one on a polygon, and any on a circle.
// Unlike a concave point, a refused ninth is not stored, so the count stays at 8.
TEST_F(FixtureTest, PolygonsHoldEightPointsAndChainsGrow) {
  // A regular octagon, clockwise on the screen.
  std::vector<std::pair<double, double>> octagon;
  // Rising angles run clockwise here because y points down on the screen.
  for (int i = 0; i < 8; ++i) octagon.push_back({100 * std::cos(i * M_PI / 4), 100 * std::sin(i * M_PI / 4)});
  int32_t f = Polygon(octagon);
  EXPECT_TRUE(Reports().empty());
  Call("physics_fixture_add_point", {R(f), R(0), R(0)});
  EXPECT_EQ(Reports(), std::vector<std::string>{kBadPoint});
  EXPECT_EQ(PhysicsFixture_Find(f)->Points().size(), 8u);

  int32_t chain = int32_t(Num("physics_fixture_create", {}));
  Call("physics_fixture_set_chain_shape", {R(chain), R(0)});
  // Nine points in a straight line are fine for a chain, which has neither the limit of eight nor
  // the convexity check.
  for (int i = 0; i < 9; ++i) Call("physics_fixture_add_point", {R(chain), R(i * 10), R(0)});
  EXPECT_EQ(PhysicsFixture_Find(chain)->Points().size(), 9u);
  EXPECT_EQ(PhysicsFixture_Find(chain)->PointCapacity(), 12);
  // Any other shape refuses points.
  Reports().clear();
  // The list was cleared just before because it still held the polygon's identical message, which
  // would have hidden a missing one here.
  int32_t circle = int32_t(Num("physics_fixture_create", {}));
  Call("physics_fixture_set_circle_shape", {R(circle), R(5)});
  Call("physics_fixture_add_point", {R(circle), R(1), R(1)});
  EXPECT_EQ(Reports(), std::vector<std::string>{kBadPoint});
}

TEST_F(FixtureTest, ShapesThatCannotBeMadeStopTheGameInsteadOfReachingTheLibrary) {
  ObjectRecord* o = AddObject();
  o->name = "obj_shape";
  struct Case {
    std::vector<std::pair<double, double>> polygon;  // empty: no shape at all
    const char* report;
  } cases[] = {
      {{}, "STOP No fixture shape data present for obj_shape\n"},
      {{{0, 0}, {10, 0}}, "STOP Too few vertices in polygon shape fixture for obj_shape"},
      {{{0, 0}, {10, 0}, {20, 0}}, "STOP The polygon shape fixture for obj_shape encloses no area"},
      {{{5, 5}, {5, 5}, {5, 5}}, "STOP The polygon shape fixture for obj_shape encloses no area"},
  };
  for (const Case& c : cases) {
    CInstance* inst = Place(o->index, 10, 10);
    int32_t f = c.polygon.empty() ? int32_t(Num("physics_fixture_create", {})) : Polygon(c.polygon);
    Call("physics_fixture_set_density", {R(f), R(1)});
    // Clearing after the definition is built leaves just what Bind reports, whatever adding the
    // points said.
    Reports().clear();
    EXPECT_EQ(Bind(f, inst), -1);
    EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
    EXPECT_EQ(inst->physicsBody, nullptr);
  }
}

// Zero, negative, NaN and huge sizes, and an edge of no length, must still bind. Fixture id 0
// means success, where a refused bind gives -1.
TEST_F(FixtureTest, HostileShapeSizesStillMakeABody) {
  ObjectRecord* o = AddObject();
  struct Case {
    const char* shape;
    std::vector<RValue> args;
  } cases[] = {
      {"physics_fixture_set_circle_shape", {R(0)}},
      {"physics_fixture_set_circle_shape", {R(-5)}},
      {"physics_fixture_set_circle_shape", {R(std::nan(""))}},
      {"physics_fixture_set_box_shape", {R(0), R(0)}},
      {"physics_fixture_set_box_shape", {R(-3), R(1e30)}},
      {"physics_fixture_set_edge_shape", {R(0), R(0), R(0), R(0)}},
  };
  for (const Case& c : cases) {
    CInstance* inst = Place(o->index, 10, 10);
    int32_t f = int32_t(Num("physics_fixture_create", {}));
    std::vector<RValue> args = {R(f)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Call(c.shape, args);
    // A positive density asks for a dynamic body, so the odd sizes also feed the mass calculation.
    Call("physics_fixture_set_density", {R(f), R(1)});
    EXPECT_EQ(Bind(f, inst), 0) << c.shape;
  }
  // The six bodies are in the world together by now, so these steps run the library over every odd
  // shape.
  Steps(3);
  EXPECT_TRUE(Reports().empty());
}

// Density is looked at before the kinematic flag: above zero the body is dynamic even when the
// flag is set. At zero or below, the flag chooses between kinematic and static, and -1 behaves
// like 0.
TEST_F(FixtureTest, BindErrorsAndBodyTypes) {
  ObjectRecord* o = AddObject();
  CInstance* inst = Place(o->index, 0, 0);
  EXPECT_EQ(Num("physics_fixture_bind", {R(99), R(inst->id)}, inst), -1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"The physics fixture does not exist"});
  struct Case {
    double density;
    bool kinematic;
    b2BodyType type;
  } cases[] = {{1, false, b2_dynamicBody}, {1, true, b2_dynamicBody}, {0, true, b2_kinematicBody},
               {0, false, b2_staticBody}, {-1, false, b2_staticBody}};
  for (const Case& c : cases) {
    CInstance* i = Place(o->index, 0, 0);
    int32_t f = BoxFixture(2, 2, c.density);
    if (c.kinematic) Call("physics_fixture_set_kinematic", {R(f)});
    Bind(f, i);
    ASSERT_NE(Body(i), nullptr);
    EXPECT_EQ(Body(i)->body->GetType(), c.type) << c.density << " " << c.kinematic;
  }
  delete World();
  // Without this the room would still point at the freed world.
  room->physicsWorld = nullptr;
  Reports().clear();
  // Definition 1 was made by the first case above, so the missing world is what stands in the way
  // this time.
  EXPECT_EQ(Num("physics_fixture_bind", {R(1), R(inst->id)}, inst), -1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"Cannot bind a fixture if no physics world exists for the current room"});
}

// A box dropped onto a floor: whether it comes to rest on it or falls through.
class CollideTest : public FixtureTest {
 protected:
  ObjectRecord* floorObject = nullptr;
  ObjectRecord* boxObject = nullptr;
  void SetUp() override {
    FixtureTest::SetUp();
    floorObject = AddObject();
    boxObject = AddObject();
  }
  // Callers add their collision events first, since the event lists built here decide the
  // categories. The groups are written before Bind because a bound fixture does not follow later
  // changes to its definition. The result is the box's y after 120 steps, starting 100 pixels
  // above the floor's centre.
  float DropBox(int16_t floorGroup, int16_t boxGroup) {
    BuildObjectEventLists();
    CInstance* floor = Place(floorObject->index, 0, 100);
    CInstance* box = Place(boxObject->index, 0, 0);
    int32_t ff = BoxFixture(100, 10, 0), bf = BoxFixture(10, 10, 1);
    PhysicsFixture_Find(ff)->group = floorGroup;
    PhysicsFixture_Find(bf)->group = boxGroup;
    Bind(ff, floor);
    Bind(bf, box);
    Steps(120);
    return box->y;
  }
};

TEST_F(CollideTest, OnlyPairsWithACollisionEventCollideUnlessAGroupDecides) {
  struct Case {
    bool event;
    int16_t floorGroup, boxGroup;
    bool rests;
  } cases[] = {
      {true, 0, 0, true},    // the box names the floor in a collision event
      {false, 0, 0, false},  // no event: no categories, they pass through
      {false, 1, 1, true},   // a shared positive group collides anyway
      {true, -1, -1, false}, // a shared negative group never collides
      {true, 1, 2, true},    // different groups: the categories decide
  };
  bool first = true;
  for (const Case& c : cases) {
    // An event added for one case would stay on its objects and affect the next, so each later
    // case gets a new set-up. The test framework has already run SetUp for the first and will run
    // the last TearDown.
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    // One direction is enough: the floor has no event naming the box, and the pair still collides.
    if (c.event) AddEvent(boxObject, 4, floorObject->index);
    float y = DropBox(c.floorGroup, c.boxGroup);
    // Resting: the box's centre 20 pixels above the floor's, so y is about 80.
    if (c.rests) EXPECT_NEAR(y, 80, 1) << c.event << " " << c.floorGroup << "," << c.boxGroup;
    else EXPECT_GT(y, 200) << c.event << " " << c.floorGroup << "," << c.boxGroup;
  }
}

TEST_F(FixtureTest, ChildrenShareTheirParentsCategoryWhileTheyTakePartInAsManyPairs) {
  ObjectRecord* wall = AddObject();
  ObjectRecord* parent = AddObject();
  ObjectRecord* same = AddObject();
  ObjectRecord* extra = AddObject();
  ObjectRecord* other = AddObject();
  same->parentIndex = parent->index;
  extra->parentIndex = parent->index;
  AddEvent(parent, 4, wall->index);
  AddEvent(extra, 4, other->index);
  // Parents are linked before the event lists are built, so that the lists can take in what a
  // child inherits.
  Object_LinkParents();
  BuildObjectEventLists();
  int32_t parentSlot = World()->AssignCategory(parent->index);
  // This child adds no event of its own, so it takes part in the same pairs as its parent and gets
  // the same slot. The other child also names a further object, which makes one pair more, and it
  // needs its own slot.
  EXPECT_EQ(World()->AssignCategory(same->index), parentSlot);
  int32_t extraSlot = World()->AssignCategory(extra->index);
  EXPECT_NE(extraSlot, parentSlot);
  // Being named in someone else's collision event is enough to get a category.
  EXPECT_EQ(World()->AssignCategory(other->index) >= 0, true);
  EXPECT_EQ(World()->AssignCategory(AddObject()->index), -1);  // no collision events at all
  int32_t wallSlot = World()->AssignCategory(wall->index);
  // Masks are symmetric: the wall and the parent name each other.
  EXPECT_NE(World()->Category(wallSlot).maskBits & World()->Category(parentSlot).categoryBits, 0u);
  EXPECT_NE(World()->Category(parentSlot).maskBits & World()->Category(wallSlot).categoryBits, 0u);
}

// There are 32 slots, given out from 0 in the order objects first ask. The hub is never asked for,
// so it uses none up, and the 33rd spoke gets -1 and a report.
TEST_F(FixtureTest, AThirtyThirdOwnerGetsNoCategory) {
  ObjectRecord* hub = AddObject();
  std::vector<ObjectRecord*> spokes;
  for (int i = 0; i < 33; ++i) {
    spokes.push_back(AddObject());
    // The different name for the last spoke shows that the report names the object that was turned
    // away.
    spokes.back()->name = i == 32 ? "obj_last" : "obj_spoke";
    AddEvent(spokes.back(), 4, hub->index);
  }
  BuildObjectEventLists();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(World()->AssignCategory(spokes[size_t(i)]->index), i);
  EXPECT_EQ(World()->AssignCategory(spokes[32]->index), -1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"Unable to assign a collision category for object obj_last.\n"
                                                "Consider using parenting to reduce collision overheads where "
                                                "possible."});
}

}  // namespace
