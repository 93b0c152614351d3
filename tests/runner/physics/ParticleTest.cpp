// Soft-body particles: a group falling into a box stays inside it, group slots, shapes, flags, data in buffers,
// group values, missing worlds and hostile sizes.
#include <cstring>

#include "PhysicsFixture.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"

using namespace physicstest;

namespace {

// Drives particles through the built-ins in a world of 0.1 metres per pixel and compares what
// scripts read with the particle system itself. A group is made in stages: begin fills a
// definition held by the world, a shape call adds a circle, box or polygon to it, and end turns it
// into particles and returns a slot, or -1. The particle radius decides the spacing, so tests that
// depend on it set it before they make a group. Positions read straight from the system are in
// metres, those read through built-ins in pixels.
class ParticleTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    MakeWorld(0.1f, 60);
  }
  // Buffers are reached by id and do not belong to the room, so they are freed here rather than
  // left for the next test.
  void TearDown() override {
    Buffer_FreeAll();
    PhysicsFixture::TearDown();
  }
  // Begins a group at (x, y) with the angle and angular velocity given, category 7, colour red, alpha 1.
  void Begin(double x, double y, double angle = 0, double angularVelocity = 0, double groupFlags = 0) {
    // A colour keeps red in its lowest byte, which is why 0x0000FF is red.
    Call("physics_particle_group_begin",
         {R(0), R(groupFlags), R(x), R(y), R(angle), R(0), R(0), R(angularVelocity), R(0x0000FF), R(1), R(1), R(7)});
  }
  // Returns the group's slot. The circle reads only its radius; the 123 is an extra argument that
  // must have no effect.
  double CircleGroup(double x, double y, double radius) {
    Begin(x, y);
    Call("physics_particle_group_circle", {R(radius), R(123)});
    return Num("physics_particle_group_end", {});
  }
  // Takes the centre and half sizes in pixels. Density 0 gives a body that gravity does not move.
  CInstance* StaticBox(double x, double y, double hw, double hh) {
    CInstance* i = Place(AddObject()->index, float(x), float(y));
    Bind(BoxFixture(hw, hh, 0), i);
    return i;
  }
};

TEST_F(ParticleTest, ParticlesFallIntoABoxAndStayInside) {
  StaticBox(100, 160, 70, 10);  // floor: top at y 150
  StaticBox(30, 100, 10, 60);   // left wall: inner side at x 40
  StaticBox(170, 100, 10, 60);  // right wall: inner side at x 160
  // A radius of 3 gives a spacing of 0.75 * 2 * 3 = 4.5 pixels, so the circle of radius 25 holds
  // roughly a hundred particles, well above the 20 asked for below.
  Call("physics_particle_set_radius", {R(3)});
  double slot = CircleGroup(100, 60, 25);
  ASSERT_EQ(slot, 0);
  double count = Num("physics_particle_count", {});
  ASSERT_GT(count, 20);
  // 240 steps at 60 a second are four seconds, time enough to fall and settle.
  Steps(240);
  PhysicsParticleSystem& ps = World()->Particles();
  // No particle may be lost or added on the way.
  EXPECT_EQ(ps.Count(), int32_t(count));
  // Y grows downwards, so the lowest particle is the one with the largest y.
  float lowest = 0;
  for (int32_t i = 0; i < ps.Count(); ++i) {
    // Metres divided by the scale give pixels; the checks below allow one pixel of overlap with
    // each wall.
    float x = ps.At(i).position.x / 0.1f, y = ps.At(i).position.y / 0.1f;
    EXPECT_GT(x, 40 - 1) << i;
    EXPECT_LT(x, 160 + 1) << i;
    EXPECT_LT(y, 150 + 1) << i;
    lowest = std::max(lowest, y);
  }
  EXPECT_GT(lowest, 140);  // they reached the floor
  EXPECT_NEAR(Num("physics_particle_group_get_vel_y", {R(slot)}), 0, 20);  // and came to rest there
}

// A crowd made at one point (every particle in one grid cell) spreads out to the particle spacing; the
// neighbour search stays bounded there without leaving any particle stuck on another.
TEST_F(ParticleTest, ParticlesMadeAtOnePointSpreadToTheirSpacing) {
  // Gravity is off, so the particles can only be driven apart by one another.
  World()->SetGravity(0, 0);
  Call("physics_particle_set_radius", {R(2)});  // spacing 3 pixels
  const int kCount = 1500;
  for (int i = 0; i < kCount; ++i) Num("physics_particle_create", {R(0), R(50), R(50), R(0), R(0), R(0), R(1), R(0)});
  Steps(180);
  PhysicsParticleSystem& ps = World()->Particles();
  ASSERT_EQ(ps.Count(), kCount);
  int close = 0;  // pairs nearer than half the spacing
  for (int32_t i = 0; i < kCount; ++i) {
    ASSERT_TRUE(std::isfinite(ps.At(i).position.x) && std::isfinite(ps.At(i).position.y)) << i;
    // The spacing of 3 pixels is 0.3 metres, and half of that is 0.15.
    for (int32_t j = i + 1; j < kCount; ++j) close += (ps.At(i).position - ps.At(j).position).Length() < 0.15f;
  }
  // At the start all 1500 * 1499 / 2 = 1124250 pairs are this close; fewer than 150 may remain.
  EXPECT_LT(close, kCount / 10);
}

// A new group takes the lowest free slot, and the table gets longer only when no slot is free.
TEST_F(ParticleTest, GroupSlotsAreReusedAndTheTableGrows) {
  std::vector<int32_t> lengths;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CircleGroup(0, 0, 10), i);
    lengths.push_back(World()->GroupTableLength());
  }
  // Slot 0 makes the table 1 long and slot 1 makes it 3; slot 2 still fits, and slot 3 makes it 6.
  EXPECT_EQ(lengths, (std::vector<int32_t>{1, 3, 3, 6}));
  Call("physics_particle_group_delete", {R(1)});
  // Slots 4 and 5 are free as well, but the gap left at 1 is filled first.
  EXPECT_EQ(CircleGroup(0, 0, 10), 1);
  // Joining empties the slot joined from and keeps every particle.
  double total = Num("physics_particle_group_count", {R(0)}) + Num("physics_particle_group_count", {R(2)});
  // The first slot receives the particles of the second, which is then free for the next group.
  Call("physics_particle_group_join", {R(0), R(2)});
  EXPECT_EQ(Num("physics_particle_group_count", {R(0)}), total);
  EXPECT_EQ(Num("physics_particle_group_count", {R(2)}), 0);
  EXPECT_EQ(CircleGroup(0, 0, 10), 2);
  // Slots out of range and free slots read as 0.
  for (double bad : {-1.0, 5.0, 99.0}) EXPECT_EQ(Num("physics_particle_group_count", {R(bad)}), 0) << bad;
}

TEST_F(ParticleTest, GroupShapesAndPoints) {
  Begin(0, 0);
  // The third argument is registered but not read.
  Call("physics_particle_group_box", {R(0), R(10), R(0)});
  // The shape can be inspected before the group ends, because the shape call stores it in the
  // definition at once. A box is kept as a polygon of four corners.
  auto* box = static_cast<b2PolygonShape*>(World()->GroupDefinition().shape.get());
  ASSERT_EQ(box->m_count, 4);
  EXPECT_NEAR(box->m_vertices[2].x, 0.1, 1e-6);  // a half width of 0 counts as 1 pixel
  // A half height of 10 pixels * 0.1 = 1 metre.
  EXPECT_NEAR(box->m_vertices[2].y, 1.0, 1e-6);
  Call("physics_particle_group_polygon", {R(1)});
  // Nine points 45 degrees apart, the last one landing on the first again. Eight are kept, as many
  // as a library polygon may hold, and the surplus one causes no report.
  for (int i = 0; i < 9; ++i)
    Call("physics_particle_group_add_point", {R(100 * std::cos(i * M_PI / 4)), R(100 * std::sin(i * M_PI / 4)), R(0)});
  EXPECT_EQ(World()->GroupDefinition().points.size(), 8u);
  EXPECT_TRUE(Reports().empty());
  EXPECT_GE(Num("physics_particle_group_end", {}), 0);
  // A polygon without area makes no group.
  Call("physics_particle_group_polygon", {R(1)});
  Call("physics_particle_group_add_point", {R(0), R(0), R(0)});
  Call("physics_particle_group_add_point", {R(10), R(0), R(0)});
  EXPECT_EQ(Num("physics_particle_group_end", {}), -1);
  // The single report comes from end; two points on a line are accepted quietly while they are
  // being added.
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(ParticleTest, AGroupsAngleAndSpinReadBackInDegrees) {
  // Has to come before the group, whose particles are laid out by this radius.
  Call("physics_particle_set_radius", {R(2)});
  Begin(50, 50, 90, 90);
  Call("physics_particle_group_box", {R(20), R(10)});
  double slot = Num("physics_particle_group_end", {});
  // 90 degrees are stored as -pi / 2 radians. Reading turns that into degrees without changing the
  // sign back, hence -90, while the spin of 90 reads as 90.
  EXPECT_NEAR(World()->Group(int32_t(slot))->angle, -kPhysicsPi / 2, 1e-6);
  EXPECT_NEAR(Num("physics_particle_group_get_angle", {R(slot)}), -90, 1e-4);
  EXPECT_NEAR(Num("physics_particle_group_get_ang_vel", {R(slot)}), 90, 1e-2);
  EXPECT_NEAR(Num("physics_particle_group_get_x", {R(slot)}), 50, 1e-4);
  // The centre is worked out from the particles, which only roughly fill the box, so two pixels of
  // slack are allowed.
  EXPECT_NEAR(Num("physics_particle_group_get_centre_x", {R(slot)}), 50, 2);
  EXPECT_NEAR(Num("physics_particle_group_get_centre_y", {R(slot)}), 50, 2);
  double count = Num("physics_particle_group_count", {R(slot)});
  // The spacing in metres: a radius of 2 pixels is 0.2, a diameter 0.4, and three quarters of that
  // 0.3. Each particle weighs the square of it, 0.09, at density 1.
  float stride = 0.75f * 2 * 0.2f;
  EXPECT_NEAR(Num("physics_particle_group_get_mass", {R(slot)}), count * stride * stride, 1e-4);
}

TEST_F(ParticleTest, FlagsByIndexAndByCategory) {
  for (double category : {5.0, 5.0, 6.0})
    Num("physics_particle_create", {R(0), R(0), R(0), R(0), R(0), R(0xFF), R(1), R(category)});
  // The rows build on one another. The first sets both particles of category 5; category 0 then
  // matches every particle; category 9 matches none, so the flags of the second row must still
  // stand.
  struct Case {
    double category, flags;
    std::vector<uint32_t> want;
  } cases[] = {{5, 32, {32, 32, 0}}, {0, 4, {4, 4, 4}}, {9, 1, {4, 4, 4}}};
  for (const Case& c : cases) {
    Call("physics_particle_set_category_flags", {R(c.category), R(c.flags)});
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(World()->Particles().At(i).flags, c.want[size_t(i)]) << c.category;
  }
  Call("physics_particle_set_flags", {R(1), R(8)});
  Call("physics_particle_set_flags", {R(7), R(8)});  // no such particle
  // Flags are replaced, not combined: the particle held 4, and combining would give 12.
  EXPECT_EQ(World()->Particles().At(1).flags, 8u);
}

TEST_F(ParticleTest, DataGoesIntoTheBufferWithoutMovingIt) {
  Num("physics_particle_create", {R(0), R(10), R(20), R(30), R(40), R(0x102030), R(0.5), R(9)});
  Num("physics_particle_create", {R(4), R(-5), R(6), R(0), R(0), R(0), R(1), R(3)});
  int32_t buffer = Buffer_Create(64, 1, 1);
  // Each particle takes 12 bytes here: x and y as floats, then the category as a 32-bit integer.
  Call("physics_particle_get_data", {R(buffer), R(18)});  // position and category
  uint8_t* data = nullptr;
  size_t size = 0, used = 0;
  ASSERT_TRUE(Buffer_GetBlock(buffer, &data, &size, &used));
  float f[2];
  int32_t category = 0;
  std::memcpy(f, data, 8);
  std::memcpy(&category, data + 8, 4);
  EXPECT_FLOAT_EQ(f[0], 10);
  EXPECT_FLOAT_EQ(f[1], 20);
  EXPECT_EQ(category, 9);
  // The second particle starts right behind the first, at byte 12.
  std::memcpy(f, data + 12, 8);
  EXPECT_FLOAT_EQ(f[0], -5);
  // The data goes to the start of the block and leaves the buffer's own position at 0, so the next
  // call writes over it.
  EXPECT_EQ(Buffer_Get(buffer)->Position(), 0);
  // One particle: flags, velocity and colour (alpha 127, red 0x30, green 0x20, blue 0x10).
  Call("physics_particle_get_data_particle", {R(0), R(buffer), R(1 | 4 | 8)});
  // Four words: the flags, the two velocity floats, then the colour.
  uint32_t words[4];
  std::memcpy(words, data, 16);
  EXPECT_EQ(words[0], 0u);
  float v[2];
  std::memcpy(v, data + 4, 8);
  EXPECT_FLOAT_EQ(v[0], 30);
  // Alpha 0.5 * 255 = 127.5 is cut to 127, or 0x7F. Red and blue change places: the colour given
  // has blue on top, the stored word has red below the alpha.
  EXPECT_EQ(words[3], 0x7F302010u);
  Call("physics_particle_get_data", {R(99), R(2)});
  EXPECT_EQ(Reports(), std::vector<std::string>{"Illegal Buffer Index"});
}

// Each deletion starts from what the previous one left, so the counts have to be compared in this
// order.
TEST_F(ParticleTest, RegionsDeleteTheParticlesInside) {
  Call("physics_particle_set_radius", {R(2)});
  CircleGroup(0, 0, 30);
  int32_t before = World()->Particles().Count();
  // Takes the middle out of the circle of radius 30 and leaves a ring.
  Call("physics_particle_delete_region_circle", {R(0), R(0), R(10)});
  int32_t afterCircle = World()->Particles().Count();
  EXPECT_LT(afterCircle, before);
  Call("physics_particle_delete_region_box", {R(100), R(100), R(5), R(5)});  // nothing there
  EXPECT_EQ(World()->Particles().Count(), afterCircle);
  // The region is read from a list as x, y pairs, so these six numbers are three corners.
  int32_t list = DsList_Create();
  for (double d : {-40.0, -40.0, 40.0, -40.0, 40.0, 0.0})  // a triangle over the top half
    DsList_FromIndex(list)->Add(RValue_Real(d));
  Call("physics_particle_delete_region_poly", {R(list)});
  int32_t afterPoly = World()->Particles().Count();
  EXPECT_LT(afterPoly, afterCircle);
  int32_t line = DsList_Create();
  for (double d : {0.0, 0.0, 10.0, 10.0}) DsList_FromIndex(line)->Add(RValue_Real(d));  // two points: no region
  Call("physics_particle_delete_region_poly", {R(line)});
  EXPECT_EQ(World()->Particles().Count(), afterPoly);
  // Every particle belongs to group 0, so its count has to follow each deletion.
  EXPECT_EQ(World()->Group(0)->count, afterPoly);
}

TEST_F(ParticleTest, WithoutAWorldEachReportsItsOwnPrefix) {
  // World() reads the room's pointer, so the world must be deleted before the field is cleared.
  delete World();
  room->physicsWorld = nullptr;
  struct Case {
    const char* name;
    std::vector<RValue> args;
    // The prefix is compared exactly, and for most of these rows it names another built-in:
    // physics_particle_set_flags reports as physics_particle_group_delete().
    const char* prefix;
  } cases[] = {
      {"physics_particle_create", {R(0), R(0), R(0), R(0), R(0), R(0), R(1), R(0)}, "physics_particle_create()"},
      {"physics_particle_set_flags", {R(0), R(0)}, "physics_particle_group_delete()"},
      {"physics_particle_get_data", {R(0), R(0)}, "physics_particle_data()"},
      {"physics_particle_group_get_ang_vel", {R(0)}, "physics_particle_group_get_x()"},
      {"physics_particle_set_density", {R(1)}, "physics_particle_set_radius()"},
      {"physics_particle_draw", {R(0), R(0), R(0), R(0)}, "physics_particles_draw()"},
  };
  for (const Case& c : cases) {
    Reports().clear();
    Call(c.name, c.args);
    EXPECT_EQ(Reports(),
              std::vector<std::string>{std::string(c.prefix) + " The current room does not have a physics world representation"});
  }
}

TEST_F(ParticleTest, HostileSizesAndCountsAreRefusedOrCapped) {
  Call("physics_particle_set_radius", {R(0)});
  // Neither a zero nor a negative radius is taken over; the default stays in force.
  Call("physics_particle_set_radius", {R(-3)});
  EXPECT_NEAR(Num("physics_particle_get_radius", {}), 10, 1e-4);  // 1 metre, kept
  Begin(0, 0);
  Call("physics_particle_group_box", {R(1e9), R(1e9)});
  // The group is refused as a whole with one report, instead of being filled up to some limit.
  EXPECT_EQ(Num("physics_particle_group_end", {}), -1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"physics_particle_group_end(): the group would hold too many particles"});
  Call("physics_particle_set_max_count", {R(2)});
  EXPECT_EQ(Num("physics_particle_get_max_count", {}), 2);
  std::vector<double> made;
  for (int i = 0; i < 3; ++i)
    made.push_back(Num("physics_particle_create", {R(0), R(i), R(0), R(0), R(0), R(0), R(1), R(0)}));
  // Particles are numbered from 0; with the limit of 2 reached, the third creation returns -1.
  EXPECT_EQ(made, (std::vector<double>{0, 1, -1}));
  Num("physics_particle_create", {R(0), R(NAN), R(INFINITY), R(1e300), R(0), R(0), R(1), R(0)});
  Steps(5);
  for (int32_t i = 0; i < World()->Particles().Count(); ++i)
    EXPECT_TRUE(std::isfinite(World()->Particles().At(i).position.y));
  // Drawing with no such sprite draws nothing and says nothing.
  Reports().clear();
  Call("physics_particle_draw", {R(0), R(0), R(42), R(0)});
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
