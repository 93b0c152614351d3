// Pipe warps: the held arrow key at the pipe's mouth sends the player in; warp destinations.
#include <gtest/gtest.h>

#include "game/common/Keys.h"
#include "tests/game/world/WorldFixture.h"

namespace {

using game::kDown;
using game::kLeft;
using game::kRight;
using game::kUp;

// Places a pipe and a player, holds an arrow key through Hold, and checks whether the player was
// exchanged for a travelling one. The expected start and direction come from kPipes, which the
// refusal cases also point into, changing the key or the player's x. Both loops clear the recorded
// calls first and destroy what is left at the end, so sounds and instances are counted per row.
class WarpsTest : public world_test::WorldTest {
 protected:
  // Holds the key for three steps: only the first can act, the player is gone after it.
  void Hold(int vk) {
    game.KeyDown(vk);
    game.Step(3);
    game.KeyUp(vk);
    game.Step(1);
  }
};

struct PipeRow {
  const char* name;
  int32_t warp;
  double wx, wy;  // the warp
  int key;
  double px, py;  // a player standing at the mouth
  double tx, ty;  // where the travelling player starts
  double direction;
};

// Directions are in degrees, counter-clockwise from the right, so down is 270 and up is 90. The
// traveller starts exactly where the player stood: tx, ty repeat px, py.
const PipeRow kPipes[] = {
    {"top", obj_warptop, 96, 128, kDown, 112, 96, 112, 96, 270},
    {"bottom", obj_warpbottom, 96, 128, kUp, 112, 144, 112, 144, 90},
    {"left", obj_warpleft, 96, 96, kRight, 80, 96, 80, 96, 0},
    {"right", obj_warpright, 96, 96, kLeft, 128, 96, 128, 96, 180},
};

TEST_F(WarpsTest, HeldKeyAtTheMouthSendsThePlayerIn) {
  for (const PipeRow& row : kPipes) {
    SCOPED_TRACE(row.name);
    game.ClearCalls();
    CInstance* warp = game.Create(row.warp, row.wx, row.wy);
    Player(row.px, row.py);
    Hold(row.key);
    EXPECT_EQ(game.Count(obj_zazev), 0u);
    EXPECT_EQ(Played(snd_warp), 1);
    ASSERT_EQ(game.Count(obj_warpzazev), 1u);
    CInstance* traveller = game.First(obj_warpzazev);
    EXPECT_EQ(Num(traveller, "xstart"), row.tx);
    EXPECT_EQ(Num(traveller, "ystart"), row.ty);
    EXPECT_EQ(Num(traveller, "direction"), row.direction);
    game.Builtin("instance_destroy", {}, traveller);
    game.Builtin("instance_destroy", {}, warp);
    game.Step(1);
  }
}

TEST_F(WarpsTest, OtherKeysAndPlacesDoNothing) {
  struct Case {
    const PipeRow* pipe;
    int key;
    double dx;  // the player moved away from the mouth
  };
  // Rows with dx 0 stand at the mouth with a wrong key. The other two hold the right key 40 pixels
  // away: at the top pipe the player stands at x 112 + 40 = 152.
  const Case cases[] = {{&kPipes[0], kUp, 0},   {&kPipes[0], kLeft, 0}, {&kPipes[0], kDown, 40},
                        {&kPipes[1], kDown, 0}, {&kPipes[2], kLeft, 0}, {&kPipes[2], kRight, -40},
                        {&kPipes[3], kRight, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pipe->name << " key " << k.key << " dx " << k.dx);
    game.ClearCalls();
    CInstance* warp = game.Create(k.pipe->warp, k.pipe->wx, k.pipe->wy);
    CInstance* player = Player(k.pipe->px + k.dx, k.pipe->py);
    Hold(k.key);
    EXPECT_EQ(game.Count(obj_warpzazev), 0u);
    EXPECT_EQ(Played(snd_warp), 0);
    EXPECT_EQ(game.Count(obj_zazev), 1u);
    // The player was not sent in, so it must be removed by hand before the next row.
    game.Builtin("instance_destroy", {}, player);
    game.Builtin("instance_destroy", {}, warp);
    game.Step(1);
  }
}

TEST_F(WarpsTest, DestinationsStartEmpty) {
  CInstance* marker = game.Create(obj_postchange, 32, 48);
  EXPECT_EQ(Num(marker, "postx"), 0);
  EXPECT_EQ(Num(marker, "posty"), 0);
  CInstance* room = game.Create(obj_warproom, 32, 48);
  EXPECT_EQ(game.Var(room, "my_section").text(), "");
  EXPECT_EQ(game.Var(room, "my_dest").text(), "");
  // An unset section is an empty string, not a number.
  EXPECT_TRUE(game.Var(room, "my_section").isText());
}

}  // namespace
