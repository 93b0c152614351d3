// Net koopas, roto-discs and firebars placed by a level document: the section build's markers reach
// them at room start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/harness/GameHarness.h"
#include "tests/game/world/SectionArena.h"

namespace {

using harness::Value;

class CastleSectionTest : public arena::SectionArena {};

TEST_F(CastleSectionTest, TheirMarkersTurnThemAtRoomStart) {
  ASSERT_TRUE(game.started());
  NewLevel();
  for (int column = 4; column <= 20; ++column)  // a net three rows high
    for (int row = 11; row <= 13; ++row) Put("TILES", std::to_string(column) + "," + std::to_string(row), "36,27");
  Put("OBJECTS", "5,12", "Net Koopa");  // its cell alone would send it up
  Put("MARKERS", "5,12", "Right");
  Put("OBJECTS", "4,6", "Rotodisc");  // clockwise from its column alone
  Put("MARKERS", "4,6", "Counterclockwise");
  Put("OBJECTS", "12,4", "Firebar");  // counter-clockwise from its place alone
  Put("MARKERS", "12,4", "Clockwise");
  Enter();

  CInstance* koopa = game.First(obj_netkoopa);
  ASSERT_NE(koopa, nullptr);
  EXPECT_EQ(Num(koopa, "ready"), 1);
  EXPECT_EQ(Num(koopa, "hspeed"), 0.75);
  EXPECT_EQ(Num(koopa, "vspeed"), 0);
  EXPECT_GT(Num(koopa, "x"), 80);
  EXPECT_EQ(Num(koopa, "y"), 192);
  EXPECT_EQ(Num(koopa, "turnaround"), 0);  // still on the net

  CInstance* disc = game.First(obj_rotodisc);
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(Num(disc, "ready"), -1);
  EXPECT_NEAR(std::hypot(Num(disc, "x") - 64, Num(disc, "y") - 96), 80, 2);  // round its placed corner
  EXPECT_EQ(game.Count(obj_rotodisc_path), 1u);

  CInstance* pivot = game.First(obj_firebar);
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(Num(pivot, "ready"), 1);
  ASSERT_EQ(game.Count(obj_firebarball), 5u);
  for (CInstance* ball : game.Instances(obj_firebarball)) EXPECT_EQ(Num(ball, "ready"), 1);
}

}  // namespace
