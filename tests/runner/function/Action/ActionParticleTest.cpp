// Particle actions: the one system, the type and emitter slots, and their calls of the particle built-ins.
#include "ActionFixture.h"

using namespace actiontest;
using namespace worldtest;

namespace {

// Checks the particle actions from two sides: the calls they make to the particle built-ins, kept
// by the recorder, and the state behind Action_ParticleState, which is one system id and sixteen
// slots each for types and emitters. Actions name a slot, and the slot holds the id that a create
// built-in answered, or -1 while it is empty. All ids come from one counter that the fixture sets
// back to 0, so they also show the order of creation.
class ActionParticleTest : public ActionFixture {
 protected:
  CInstance* self = nullptr;
  void SetUp() override {
    ActionFixture::SetUp();
    self = Place(AddObject(-1)->index, 0, 0);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Recorded& c : Calls()) names.push_back(c.name);
    return names;
  }
};

// Slot 2 is in range but empty and slot 99 does not exist; both give the same report and no call.
TEST_F(ActionParticleTest, BurstBeforeTheEmitterIsCreatedIsReported) {
  Act("action_partemit_burst", {R(2), R(0), R(10)}, self);
  Act("action_partemit_stream", {R(99), R(0), R(10)}, self);
  EXPECT_EQ(Traces(), std::vector<std::string>(2, "The particle emitter must first be created."));
  EXPECT_TRUE(Of("part_emitter_burst").empty());
  EXPECT_TRUE(Of("part_emitter_stream").empty());

  Traces().clear();
  // Puts a type into slot 1, which the burst below needs for its type id.
  Act("action_parttype_life", {R(1), R(10), R(20)}, self);
  Act("action_partemit_create", {R(2), R(1), R(0), R(10), R(0), R(20)}, self);
  Act("action_partemit_burst", {R(2), R(1), R(10)}, self);
  EXPECT_TRUE(Traces().empty());
  const ActionParticleState& s = Action_ParticleState();
  auto bursts = Of("part_emitter_burst");
  ASSERT_EQ(bursts.size(), 1u);
  // The action's slot numbers must arrive translated into ids: emitter slot 2 and type slot 1
  // become the values held there.
  EXPECT_EQ(bursts[0].numbers, (std::vector<double>{double(s.system), double(s.emitters[2]), double(s.types[1]), 10}));
  auto region = Of("part_emitter_region");
  ASSERT_EQ(region.size(), 1u);
  // The shape, second argument of the action, moves behind the four bounds in the built-in's
  // order, followed by a fixed 0.
  EXPECT_EQ(region[0].numbers, (std::vector<double>{double(s.system), double(s.emitters[2]), 0, 10, 0, 20, 1, 0}));
}

// The system has to come before the type, so it gets id 0 and the type id 1.
TEST_F(ActionParticleTest, TypeOnFirstUseMakesTheSystemAndTheType) {
  Act("action_parttype_create", {R(3), R(1), R(-1), R(0.5), R(1), R(0.1)}, self);
  EXPECT_EQ(Names(), (std::vector<std::string>{"part_system_create", "part_type_create", "part_type_shape",
                                               "part_type_sprite", "part_type_size"}));
  const ActionParticleState& s = Action_ParticleState();
  EXPECT_EQ(s.system, 0);
  EXPECT_EQ(s.types[3], 1);
  EXPECT_EQ(Of("part_type_size")[0].numbers, (std::vector<double>{1, 0.5, 1, 0.1, 0}));
  // With the earlier calls gone, a second creation of the system or the type would show up in the
  // list below.
  Calls().clear();
  Act("action_parttype_gravity", {R(3), R(0.2), R(270)}, self);
  EXPECT_EQ(Names(), std::vector<std::string>{"part_type_gravity"}) << "the slot's type is kept";
}

TEST_F(ActionParticleTest, SpeedAndSecondaryArguments) {
  Act("action_parttype_speed", {R(0), R(1), R(2), R(0), R(90), R(0.1)}, self);
  const ActionParticleState& s = Action_ParticleState();
  // The last action argument, 0.1, slows the particles, so it is passed on as a speed change of
  // -0.1.
  EXPECT_EQ(Of("part_type_speed")[0].numbers, (std::vector<double>{double(s.types[0]), 1, 2, -0.1, 0}));
  EXPECT_EQ(Of("part_type_direction")[0].numbers, (std::vector<double>{double(s.types[0]), 0, 90, 0, 0}));
  Act("action_parttype_secondary", {R(0), R(5), R(2), R(0), R(3)}, self);
  // The step type comes from slot 5, still empty, with the number 2. The death type comes from
  // slot 0, the very type being set up, with the number 3.
  EXPECT_EQ(Of("part_type_step")[0].numbers, (std::vector<double>{double(s.types[0]), 2, -1}))
      << "a step slot without a type passes -1";
  EXPECT_EQ(Of("part_type_death")[0].numbers, (std::vector<double>{double(s.types[0]), 3, double(s.types[0])}));
  // The second argument chooses the colour call: 0 mixes the two colours, 1 passes them to
  // part_type_colour2. Both forms set the alpha, hence two calls of part_type_alpha2.
  Act("action_parttype_color", {R(0), R(0), R(1), R(2), R(1), R(0)}, self);
  Act("action_parttype_colour", {R(0), R(1), R(1), R(2), R(1), R(0)}, self);
  EXPECT_EQ(Of("part_type_colour_mix").size(), 1u);
  EXPECT_EQ(Of("part_type_colour2").size(), 1u);
  EXPECT_EQ(Of("part_type_alpha2").size(), 2u);
}

TEST_F(ActionParticleTest, SystemCreateEmptiesTheSlotsAndDestroyKeepsThem) {
  Act("action_parttype_life", {R(4), R(1), R(2)}, self);
  Act("action_partemit_create", {R(4), R(0), R(0), R(1), R(0), R(1)}, self);
  // Copied now, because destroying the system sets the stored id to -1.
  int32_t system = Action_ParticleState().system;
  Act("action_partsyst_destroy", {}, self);
  EXPECT_EQ(Action_ParticleState().system, -1);
  EXPECT_GE(Action_ParticleState().types[4], 0) << "destroy keeps the slots";
  EXPECT_EQ(Of("part_system_destroy")[0].numbers, std::vector<double>{double(system)});
  // Slot 4 still holds ids here, so finding all slots at -1 afterwards shows that creating the
  // system empties them.
  Act("action_partsyst_create", {R(-5)}, self);
  EXPECT_NE(Action_ParticleState().system, -1);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Action_ParticleState().types[i], -1);
    EXPECT_EQ(Action_ParticleState().emitters[i], -1);
  }
  EXPECT_EQ(Of("part_system_depth")[0].numbers, (std::vector<double>{double(Action_ParticleState().system), -5}));
}

// Tries the values just outside 0 to 15. Nothing is created or set for them.
TEST_F(ActionParticleTest, SlotsOutsideTheRangeDoNothing) {
  Act("action_parttype_life", {R(16), R(1), R(2)}, self);
  Act("action_parttype_life", {R(-1), R(1), R(2)}, self);
  Act("action_partemit_create", {R(16), R(0), R(0), R(1), R(0), R(1)}, self);
  EXPECT_TRUE(Of("part_type_create").empty());
  EXPECT_TRUE(Of("part_type_life").empty());
  EXPECT_TRUE(Of("part_emitter_create").empty());
}

}  // namespace
