// The physics family in the built-in registry: one block of 98 in order, and the counts that differ from the
// arguments read.
#include "PhysicsFixture.h"

using namespace physicstest;

namespace {

// Checks how the physics built-ins sit in the registry, looking them up by name and comparing
// index, argument count and flag. The expected offsets are counted from physics_world_create, so
// built-ins registered ahead of the family do not matter, while one added or moved inside it does.
class RegistrationTest : public PhysicsFixture {};

TEST_F(RegistrationTest, TheFamilyIsOneBlockFromWorldCreateToGravityScale) {
  int32_t first = -1, last = -1;
  ASSERT_TRUE(Function_Find("physics_world_create", &first));
  ASSERT_TRUE(Function_Find("physics_particle_set_gravity_scale", &last));
  // Both ends count, hence the + 1.
  EXPECT_EQ(last - first + 1, 98);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  for (int32_t i = first; i <= last; ++i) EXPECT_EQ(std::string(Function_Record(i)->name).rfind("physics_", 0), 0u) << i;
  struct Case {
    const char* name;
    // The count registered, which may exceed what is read: the circle registers 2 and reads its
    // radius alone.
    int32_t offset, arguments;
    uint8_t flag;
  } cases[] = {
      {"physics_draw_debug", 32, 0, 1},           {"physics_joint_friction_create", 49, 7, 0},
      {"physics_particle_get_data_particle", 65, 3, 1}, {"physics_particle_group_circle", 67, 2, 1},
      {"physics_particle_group_box", 68, 3, 1},   {"physics_particle_group_polygon", 69, 1, 1},
      {"physics_particle_group_add_point", 70, 3, 1}, {"physics_particle_get_max_count", 88, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t index = -1;
    ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
    EXPECT_EQ(index - first, c.offset) << c.name;
    EXPECT_EQ(Function_Record(index)->argumentCount, c.arguments) << c.name;
    EXPECT_EQ(Function_Record(index)->flag, c.flag) << c.name;
  }
}

TEST_F(RegistrationTest, ArgumentsBeyondThoseReadAreIgnored) {
  MakeWorld(0.1f);
  Call("physics_particle_group_circle", {R(20), R(999)});
  float withExtra = World()->GroupDefinition().shape->m_radius;
  Call("physics_particle_group_circle", {R(20)});
  EXPECT_FLOAT_EQ(World()->GroupDefinition().shape->m_radius, withExtra);
  // 20 pixels * 0.1 = 2 metres, whatever the second argument says.
  EXPECT_FLOAT_EQ(withExtra, 2.0f);
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
