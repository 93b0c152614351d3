// Drawing soft-body particles with a sprite frame on the software device: placement, filters, scale and colour.
#include "DrawFixture.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/physics/Physics_Install.h"
#include "runner/physics/Physics_World.h"

namespace {

uint32_t AllRed(int, int) { return kRedARGB; }

class ParticleDrawTest : public DrawTest {
 protected:
  CRoom room;
  TPageEntry item{};
  int32_t spr = -1;
  CRoom* savedRoom = nullptr;

  void SetUp() override {
    DrawTest::SetUp();
    int32_t index = -1;
    if (!Function_Find("physics_particle_draw", &index)) Function_Physics_Init();
    int32_t page = MakePage(4, 4, AllRed);
    // A 2 x 2 crop at (1, 1) of a 4 x 4 frame whose origin is (2, 2).
    item = TPageEntry{0, 0, 2, 2, 1, 1, 2, 2, 4, 4, int16_t(page)};
    spr = Sprite_New();
    CSprite* s = Sprite_Data(spr);
    s->frameCount = 1;
    s->entries = {&item};
    s->width = s->height = 4;
    s->xOrigin = s->yOrigin = 2;
    room.physicsWorld = new CPhysicsWorld(1.0f, 60);
    savedRoom = g_CurrentRoom;
    g_CurrentRoom = &room;
  }
  void TearDown() override {
    g_CurrentRoom = savedRoom;
    delete static_cast<CPhysicsWorld*>(room.physicsWorld);
    room.physicsWorld = nullptr;
    DrawTest::TearDown();
  }
  void Particle(double flags, double x, double y, double category) {
    Call("physics_particle_create", {R(flags), R(x), R(y), R(0), R(0), R(0xFFFFFF), R(1), R(category)});
  }
};

TEST_F(ParticleDrawTest, ParticlesMatchingTheMaskAndCategoryDrawTheFrameAtTheirPlace) {
  Particle(0, 10, 10, 7);   // flags 0: always drawn
  Particle(4, 20, 20, 7);   // flags outside the mask
  Particle(0, 20, 10, 5);   // another category
  Call("physics_particle_draw", {R(1), R(7), R(spr), R(-3)});  // frame -3 wraps to 0
  ExpectRect(kRedARGB, 9, 9, 10, 10);
  GR_D3D_Clear(kBlack, 1.0f, 0, 1);
  Call("physics_particle_draw", {R(4), R(0), R(spr), R(0)});  // category 0: every category
  EXPECT_EQ(Px(19, 9), kRedARGB);
  EXPECT_EQ(Px(19, 19), kRedARGB);
}

TEST_F(ParticleDrawTest, TheExtendedFormScalesAndColoursEveryParticleAlike) {
  Particle(0, 10, 10, 0);
  Call("physics_particle_draw_ext", {R(0), R(0), R(spr), R(0), R(2), R(2), R(0), R(0x000080), R(1)});
  // Scaled by 2 about the particle: (10 - 2, 10 - 2) to (12, 12), in half red.
  BatchFlush();
  EXPECT_EQ(Px(8, 8), 0xFF800000u);
  EXPECT_EQ(Px(11, 11), 0xFF800000u);
  EXPECT_EQ(Px(12, 12), kBlack);
}

}  // namespace
