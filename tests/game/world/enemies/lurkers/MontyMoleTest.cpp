// The monty mole's burrow: what shows it, the burst 80 steps later, and the mole leaping out of the
// ground or a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

class MontyMoleTest : public WalkersArena {
 protected:
  // A shard flies at 3 and falls from its first step: its sideways speed keeps the angle it was
  // thrown at, and its vertical speed, still far from turned by gravity, the side (up or down).
  double StartDirection(CInstance* shard) {
    double angle = std::round(std::acos(Num(shard, "hspeed") / 3) * 180 / M_PI);
    return Num(shard, "vspeed") < 0 ? angle : 360 - angle;
  }
};

TEST_F(MontyMoleTest, ShowsWhenThePlayerIsHigherAndStrictlyWithin80Pixels) {
  struct Row {
    const char* what;
    bool player;
    double aside, above;
    bool shows;
  };
  const Row rows[] = {{"79 right", true, 79, 40, true},  {"79 left", true, -79, 40, true},
                      {"80 right", true, 80, 40, false}, {"80 left", true, -80, 40, false},
                      {"level", true, 10, 0, false},     {"lower", true, 10, -40, false},
                      {"none", false, 0, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* m = game.Create(obj_montymole, 160, 160);
    EXPECT_NEAR(Num(m, "image_speed"), 0.15, 1e-6);
    if (r.player) PinnedPlayer(160 + r.aside, 160 - r.above);
    game.Step(3);
    EXPECT_EQ(game.Var(m, "visible").truth(), r.shows);
    EXPECT_EQ(game.VarAt(m, "alarm", 0).real(), r.shows ? 78 : -1);
    Remove(obj_montymole);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(MontyMoleTest, EightyStepsLaterTheDirtBurstsAndTheMoleLeapsOut) {
  struct Row {
    const char* what;
    bool ground;
    double moleY;  // below the burrow's y
  };
  for (const Row& r : {Row{"ground", true, 16}, Row{"wall", false, 0}}) {
    SCOPED_TRACE(r.what);
    game.Record({"audio_play_sound"});
    game.ClearCalls();
    if (r.ground) game.Create(obj_solidtop, 160, 176);  // (x + 8, y + 20) inside it
    CInstance* m = game.Create(obj_montymole, 160, 160);
    Value id = Id(m);
    EXPECT_EQ(Num(m, "sprite_index"), r.ground ? spr_montymole_dirt2 : spr_montymole_dirt);
    Remove(obj_solidtop);  // the ground test is made at creation only
    PinnedPlayer(200, 100);
    game.Step();
    ASSERT_TRUE(game.Var(m, "visible").truth());
    EXPECT_EQ(StepsUntil([&] { return game.Count(obj_montyjump) > 0; }, 200), 80);
    EXPECT_EQ(Plays(snd_break), 1);
    std::vector<std::tuple<double, double, double>> shards;  // oldest first
    std::vector<CInstance*> made = game.Instances(obj_shard);
    std::reverse(made.begin(), made.end());
    for (CInstance* s : made) {
      EXPECT_EQ(Num(s, "sprite_index"), spr_shard_m);
      shards.emplace_back(Num(s, "xstart"), Num(s, "ystart"), StartDirection(s));
    }
    using T = std::tuple<double, double, double>;
    EXPECT_EQ(shards, (std::vector<T>{T{168, 160, 45}, T{160, 160, 135}, T{160, 160, 225}, T{168, 160, 315}}));
    ASSERT_EQ(game.Count(obj_montyjump), 1u);
    CInstance* mole = game.First(obj_montyjump);
    EXPECT_EQ(Num(mole, "xstart"), 160);
    EXPECT_EQ(Num(mole, "ystart"), 160 + r.moleY);
    EXPECT_EQ(Exists(id), !r.ground);
    if (!r.ground) {
      EXPECT_EQ(Num(m, "sprite_index"), spr_montymole_jump);
      EXPECT_EQ(Num(m, "image_index"), 1);
      EXPECT_EQ(Num(m, "image_speed"), 0);
      EXPECT_LE(game.VarAt(m, "alarm", 0).real(), 0);  // not re-armed: one mole a burrow
    }
    Remove(obj_montymole);
    Remove(obj_montyjump);
    Remove(obj_shard);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

}  // namespace
