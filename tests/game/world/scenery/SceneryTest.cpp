// Scenery and fixed hazards: the still zoda house, the hurting parts of munchers and jelectros, the
// zoda corpse's pieces.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/scenery/SceneryArena.h"

namespace {

using arena::SceneryArena;
using harness::Value;

// Only the zoda house goes through the level document; the hazards and the corpse are created
// straight in the room.
class SceneryTest : public SceneryArena {};

TEST_F(SceneryTest, TheThirdZodaHouseShowsItsFrameAndStaysStill) {
  // Put changes the document alone; the house appears when Rebuild restarts the room and the
  // section is built from it.
  Put("OBJECTS", "10,8", "Zoda House 3");
  Rebuild();
  ASSERT_EQ(game.Count(obj_zodahouse), 1u);
  CInstance* house = game.First(obj_zodahouse);
  game.Step(20);
  // Frames count from 0, so 2 is the third. Twenty steps would have moved it if the animation ran.
  EXPECT_EQ(Num(house, "image_index"), 2);
  EXPECT_EQ(Num(house, "image_speed"), 0);
}

TEST_F(SceneryTest, EachHazardAddsOneHurtingPartAtItsPlace) {
  struct Row {
    int32_t object, hurt;
    double dy;
  };
  // The muncher's part lies one cell above it, at y 144; the jelectro's shares its own cell.
  for (const Row& r : {Row{obj_muncher, obj_hurtsolid, -16}, Row{obj_jelectro, obj_hurtsolid2, 0}}) {
    // A part left from the previous block would be counted with the new one.
    Remove(obj_hurtsolid);
    CInstance* block = game.Create(r.object, 96, 160);
    ASSERT_EQ(game.Count(obj_hurtsolid), 1u) << r.object;
    CInstance* hurt = game.First(obj_hurtsolid);
    // Counting obj_hurtsolid takes in obj_hurtsolid2 as well, so the exact object is checked here.
    EXPECT_EQ(Num(hurt, "object_index"), r.hurt);
    EXPECT_EQ(Num(hurt, "x"), 96);
    EXPECT_EQ(Num(hurt, "y"), 160 + r.dy);
    EXPECT_FLOAT_EQ(Num(block, "image_speed"), 0.15);
    game.Builtin("instance_destroy", {}, block);
  }
}

// The player's box put against the cell at (96, 160) on one side: touching a hurting part there
// is what hurts it.
TEST_F(SceneryTest, AMuncherHurtsOnlyFromAboveAJelectroFromEverySide) {
  struct Side {
    const char* name;
    double left, top;  // of a 16 x 16 probe box
    bool muncher, jelectro;
  };
  // The probes only border the cell: the left one ends at x 95. The jelectro's part must therefore
  // reach past its cell to be touched, while the muncher's, a cell higher, meets only the probe at
  // y 144.
  const Side sides[] = {{"on top", 96, 144, true, true},
                        {"left", 80, 160, false, true},
                        {"right", 112, 160, false, true},
                        {"below", 96, 176, false, true}};
  for (int32_t object : {obj_muncher, obj_jelectro}) {
    Remove(obj_hurtsolid);
    CInstance* block = game.Create(object, 96, 160);
    for (const Side& s : sides) {
      // collision_rectangle gives an instance id, or the negative noone, hence the test for above
      // 0.
      bool hurt = game.Builtin("collision_rectangle", {s.left, s.top, s.left + 15, s.top + 15, obj_hurtsolid, false, false})
                      .real() > 0;
      EXPECT_EQ(hurt, object == obj_muncher ? s.muncher : s.jelectro) << object << " " << s.name;
    }
    game.Builtin("instance_destroy", {}, block);
  }
}

TEST_F(SceneryTest, APlayerStandingOnAMuncherIsHurt) {
  Floor(64, 160, 176);
  game.Create(obj_muncher, 96, 160);
  CInstance* player = Player(104, 100);
  game.SetVar(player, "health", 10);
  // Stops at the first change of health, so that a second hit cannot add to the damage; the limit
  // of 60 steps turns a miss into a failure instead of an endless loop.
  for (int i = 0; i < 60 && Num(player, "health") == 10; ++i) game.Step();
  EXPECT_EQ(Num(player, "health"), 7);  // the hurting part's damage of 3
}

TEST_F(SceneryTest, AZodaCorpseLeavesTwelvePiecesAndNotItself) {
  game.Create(obj_zodacorpse, 96, 100);
  // No step has run since the creation, so the corpse breaks up and removes itself while being
  // created.
  EXPECT_EQ(game.Count(obj_zodacorpse), 0u);
  EXPECT_EQ(game.Count(obj_bodypart), 12u);
  // Six pieces of each sprite make the twelve, some frames used twice.
  EXPECT_EQ(PieceFrames(spr_zoda_parts), (std::vector<double>{0, 1, 2, 2, 3, 3}));
  EXPECT_EQ(PieceFrames(spr_organs), (std::vector<double>{0, 1, 2, 3, 4, 4}));
}

}  // namespace
