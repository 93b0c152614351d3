// Debug drawing on the software device: flag mapping, colours, the world drawn by the library and an object's joints.
#include "DrawFixture.h"
#include "runner/physics/Physics_Debug.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_World.h"

namespace {

// Builds bodies straight in the library, in metres, without instances or built-ins. At 0.1 metres
// per pixel a body at 1.6 is drawn around pixel 16. The default body definition makes them static.
class DebugDrawTest : public DrawTest {
 protected:
  CPhysicsWorld world{0.1f, 60};
  b2Body* Box(float x, float y, float half) {
    b2BodyDef def;
    def.position.Set(x, y);
    b2Body* b = world.World()->CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(half, half);
    b2Fixture* f = b->CreateFixture(&shape, 0);
    f->GetUserData().pointer = reinterpret_cast<uintptr_t>(new PhysicsFilter);
    return b;
  }
};

// The bits are translated, not passed through: script bit 4 is the centre of mass, which is 0x10
// in the library. Masked to a byte, 0x1FF sets the five library flags (0x1F) and 0x100 leaves
// none.
TEST_F(DebugDrawTest, ScriptFlagsSelectTheLibrarysFlags) {
  struct Case {
    uint32_t script, library;
  } cases[] = {{1, b2Draw::e_shapeBit},      {2, b2Draw::e_jointBit}, {4, b2Draw::e_centerOfMassBit},
               {8, b2Draw::e_aabbBit},       {16, 0},                 {32, 0},
               {64, b2Draw::e_pairBit},      {0x1FF, 0x1F},           {0x100, 0}};
  for (const Case& c : cases) EXPECT_EQ(Physics_DebugFlags(c.script & 0xFF), c.library) << c.script;
}

TEST_F(DebugDrawTest, LibraryColoursBecomeDrawColours) {
  struct Case {
    float r, g, b;
    int32_t colour;
  } cases[] = {{0.5f, 0, 0, 128}, {1, 0, 0, 0}, {0, 0.25f, 0, 64 << 8}, {0, 0, 0.9f, 230 << 16}};
  for (const Case& c : cases) EXPECT_EQ(Physics_DebugColour(b2Color(c.r, c.g, c.b)), c.colour) << c.r << c.g << c.b;
}

TEST_F(DebugDrawTest, OnlyFlagsTheLibraryKnowsDrawAnything) {
  Box(1.6f, 1.6f, 0.5f);
  for (uint32_t flags : {16u, 32u, 48u, 0u}) {
    uint64_t before = Primitives();
    Physics_DrawWorld(&world, flags);
    EXPECT_EQ(Primitives(), before) << flags;
  }
  uint64_t before = Primitives();
  Physics_DrawWorld(&world, 1);
  EXPECT_GT(Primitives(), before);
  // The flags last for one draw; the renderer is back at 0 afterwards.
  EXPECT_EQ(world.DebugRender()->GetFlags(), 0u);
  // The box filled in the library's static colour (0.5, 0.9, 0.5 at half alpha is drawn as 128, 230, 128).
  EXPECT_NE(Px(16, 16), kBlack);
  // The box covers 1.1 to 2.1 metres, pixels 11 to 21, so (2, 2) stays background.
  EXPECT_EQ(Px(2, 2), kBlack);
}

TEST_F(DebugDrawTest, ARevoluteAnchorDrawsItsCrossInPixels) {
  b2Body* a = Box(1, 1, 0.1f);
  b2Body* b = Box(2, 1, 0.1f);
  b2RevoluteJointDef def;
  def.Initialize(a, b, b2Vec2(1, 1));
  world.World()->CreateJoint(&def);
  // The wrapper holds body a, and the joint is reached through it; b needs no wrapper.
  CPhysicsObject object(&world, a, -1, 0, 0);
  GR_Draw_SetColour(0x0000FF);
  Physics_DrawObject(&object, 10);  // 1 / scale
  // The cross from (8, 8) to (12, 12) and from (8, 12) to (12, 8).
  EXPECT_EQ(Px(10, 10), kRedARGB);
  EXPECT_EQ(Px(9, 9), kRedARGB);
  // This pixel is on the diagonal's line but past its end at 12, so it checks the arm's length.
  EXPECT_EQ(Px(14, 14), kBlack);
}

}  // namespace
