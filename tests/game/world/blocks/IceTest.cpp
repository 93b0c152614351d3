// Ice blocks melted by a laser shot: what each kind leaves, and that its slippery strip goes too.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class IceTest : public PlayArena {
 protected:
  // The places of the melt's smoke puffs in the order they were made (a shot stopped by a released
  // muncher leaves a skid puff of its own).
  std::vector<std::pair<double, double>> Smokes() {
    std::vector<std::pair<double, double>> out;
    for (CInstance* s : game.Instances(obj_smoke))
      if (Num(s, "sprite_index") == spr_smoke) out.emplace_back(Num(s, "x"), Num(s, "y"));
    std::reverse(out.begin(), out.end());  // the instance list holds the newest first
    return out;
  }
  // The instance of the object made at the place (it may have moved since).
  CInstance* At(int32_t object, double x, double y) {
    for (CInstance* i : game.Instances(object))
      if (Num(i, "xstart") == x && Num(i, "ystart") == y) return i;
    return nullptr;
  }
};

TEST_F(IceTest, ALaserShotMeltsEachKindIntoWhatItHeld) {
  // First instances whose frames the released coin and muncher take.
  CInstance* coin = game.Create(obj_coin, 400, 40);
  CInstance* muncher = game.Create(obj_muncher, 432, 40);
  struct Row {
    int32_t ice;
    int32_t released;  // -1: nothing
    std::vector<std::pair<double, double>> smokes;
  };
  const Row rows[] = {
      {obj_ice, -1, {{96, 96}}},
      {obj_icecoin, obj_coin, {{96, 96}}},
      {obj_ice_big, -1, {{96, 96}, {112, 96}, {96, 112}, {112, 112}}},
      {obj_icemuncher, obj_muncher, {{96, 96}}},
      {obj_icemorvel, obj_mushroom, {{96, 96}}},
  };
  for (const Row& r : rows) {
    for (CInstance* i : {coin, muncher}) {
      game.SetVar(i, "image_speed", 0);
      game.SetVar(i, "image_index", 2);
    }
    CInstance* ice = game.Create(r.ice, 96, 96);
    Value id = Id(ice);
    ASSERT_EQ(game.Count(obj_slippery), 1u) << r.ice;
    size_t coins = game.Count(obj_coin), munchers = game.Count(obj_muncher);
    game.Create(obj_lasershot, 100, 100);
    game.Step();
    EXPECT_FALSE(Exists(id)) << r.ice;
    EXPECT_EQ(game.Count(obj_slippery), 0u) << r.ice;
    EXPECT_EQ(Smokes(), r.smokes) << r.ice;
    EXPECT_EQ(game.Count(obj_coin), coins + (r.released == obj_coin)) << r.ice;
    EXPECT_EQ(game.Count(obj_muncher), munchers + (r.released == obj_muncher)) << r.ice;
    EXPECT_EQ(game.Count(obj_mushroom), size_t(r.released == obj_mushroom)) << r.ice;
    if (r.released >= 0) {
      CInstance* made = At(r.released, 96, 96);
      ASSERT_NE(made, nullptr) << r.ice;
      if (r.released == obj_coin) {
        EXPECT_EQ(Num(made, "image_index"), 2);
      }
      if (r.released == obj_muncher) {
        EXPECT_EQ(Num(made, "sprite_index"), spr_muncher_b);
        EXPECT_EQ(Num(made, "image_index"), 2);
        EXPECT_NE(At(obj_hurtsolid, 96, 80), nullptr);  // its own hurting line too
      }
      if (r.released == obj_mushroom) {
        EXPECT_EQ(Num(made, "image_index"), 1);
      }
      game.Builtin("instance_destroy", {}, made);
    }
    for (int32_t leftover : {obj_smoke, obj_lasershot, obj_hurtsolid}) Remove(leftover);
  }
}

TEST_F(IceTest, TheBigBlocksStripSpansItsTwoCells) {
  game.Create(obj_ice_big, 96, 96);
  ASSERT_EQ(game.Count(obj_slippery), 1u);
  CInstance* strip = game.First(obj_slippery);
  EXPECT_EQ(Num(strip, "image_xscale"), 2);
  EXPECT_EQ(Num(strip, "bbox_right"), 96 + 31);
}

}  // namespace
