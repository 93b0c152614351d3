// What the bros and the fire chomp throw: the start of each flight, the hurt that flies on, where each
// leaves the screen, and the bomb's explosions.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class BroWeaponsTest : public PlayArena {
 protected:
  // Made at (x, y), held still there.
  CInstance* Still(int32_t object, double x, double y) {
    CInstance* w = game.Create(object, x, y);
    for (const char* v : {"speed", "gravity"}) game.SetVar(w, v, 0);
    return w;
  }
  double View(const char* name) { return game.GlobalAt(name, 0).real(); }
  std::set<std::pair<double, double>> Explosions() {
    std::set<std::pair<double, double>> at;
    for (CInstance* e : game.Instances(obj_explosion)) at.insert({Num(e, "x"), Num(e, "y")});
    return at;
  }
  void Clear() {
    for (int32_t o : {obj_wrench, obj_brohammer, obj_brobomb, obj_reznor_fire, obj_explosion, obj_solid, obj_zazev})
      Remove(o);
  }
};

TEST_F(BroWeaponsTest, EachStartsItsOwnFlight) {
  struct Row {
    int32_t object;
    double vspeed, gravity, imageSpeed;
  };
  const Row rows[] = {{obj_wrench, -1, 0.01, 0.5}, {obj_brohammer, -4.5, 0.2, 0.15}, {obj_brobomb, -4.5, 0.2, 0.15}};
  for (const Row& r : rows) {
    CInstance* w = game.Create(r.object, 100, 60);
    EXPECT_EQ(Num(w, "vspeed"), r.vspeed) << r.object;
    EXPECT_FLOAT_EQ(Num(w, "gravity"), r.gravity) << r.object;
    EXPECT_FLOAT_EQ(Num(w, "image_speed"), r.imageSpeed) << r.object;
    EXPECT_EQ(Num(w, "hspeed"), 0) << r.object;
  }
}

// Each row: where the player stands from the fire; the fire's direction and whether it is mirrored.
TEST_F(BroWeaponsTest, AFireFliesAtThePlayerMirroredWhenItGoesRight) {
  struct Row {
    double dx, dy, direction, xscale;
  };
  const Row rows[] = {{100, 0, 0, -1}, {-100, 0, 180, 1}, {50, -50, 45, -1}, {0, -100, 90, 1}, {0, 100, 270, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.direction);
    game.Create(obj_zazev, 160 + r.dx, 100 + r.dy);
    CInstance* f = game.Create(obj_reznor_fire, 160, 100);
    EXPECT_FLOAT_EQ(Num(f, "speed"), 2);
    EXPECT_NEAR(Num(f, "direction"), r.direction, 1e-4);
    EXPECT_EQ(Num(f, "image_xscale"), r.xscale);
    EXPECT_FLOAT_EQ(Num(f, "image_speed"), 0.15);
    Clear();
  }
}

TEST_F(BroWeaponsTest, WithoutAPlayerFiresFlyAnywhere) {
  std::set<double> directions;
  for (int i = 0; i < 8; ++i) {
    CInstance* f = game.Create(obj_reznor_fire, 160, 100);
    double d = Num(f, "direction");
    EXPECT_TRUE(d >= 0 && d < 360) << d;
    EXPECT_EQ(Num(f, "image_xscale"), Num(f, "hspeed") > 1e-5 ? -1 : 1) << d;
    directions.insert(d);
  }
  EXPECT_GT(directions.size(), 4u);
}

TEST_F(BroWeaponsTest, AHammerFlyingLeftIsMirroredForGood) {
  struct Row {
    double hspeed, xscale;
  };
  for (const Row& r : {Row{-1.5, -1}, Row{1.5, 1}}) {
    CInstance* h = game.Create(obj_brohammer, 100, 60);
    game.SetVar(h, "hspeed", r.hspeed);
    game.Step();
    EXPECT_EQ(Num(h, "image_xscale"), r.xscale) << r.hspeed;
    game.SetVar(h, "hspeed", 1.5);
    game.Step();
    EXPECT_EQ(Num(h, "image_xscale"), r.xscale) << r.hspeed;
    Clear();
  }
}

// The touch writes 4 and runs the player's hit: a fresh player loses 4, a protected one keeps its
// health and the 4 for the next touch of something that does not write its own.
TEST_F(BroWeaponsTest, TheWrenchHammerAndFireHurtThePlayerByFourAndFlyOn) {
  struct Row {
    double invincible, health, damage;
  };
  for (int32_t object : {obj_wrench, obj_brohammer, obj_reznor_fire}) {
    for (const Row& r : {Row{0, 16, 1}, Row{1, 20, 4}}) {
      SCOPED_TRACE(object * 10 + r.invincible);
      CInstance* p = Player(100, 60);
      game.SetVar(p, "health", 20);
      game.SetVar(p, "invincible", r.invincible);
      CInstance* w = game.Create(object, 100, 70);
      Value id = Id(w);
      game.Perform(w, harness::ev::kCollision, obj_zazev, p);
      EXPECT_EQ(Num(p, "health"), r.health);
      EXPECT_EQ(Num(p, "damage"), r.damage);
      EXPECT_TRUE(Exists(id));
      Clear();
    }
  }
}

// Each row: the offset from view 0's corner; whether each kind is gone after a step there.
TEST_F(BroWeaponsTest, HammersAndBombsLeaveOnlyBelowTheViewWrenchesAndFiresOnAnySide) {
  struct Row {
    const char* where;
    double dx, dy;  // from the view's left (right when above the width) and top
    bool fallers, flyers;
  };
  double w = View("view_wview"), h = View("view_hview");
  const Row rows[] = {{"inside", 100, 100, false, false},       {"above", 100, -60, false, true},
                      {"left", -60, 100, false, true},          {"right", w + 40, 100, false, true},
                      {"just below", 100, h + 1, true, false},  {"far below", 100, h + 40, true, true},
                      {"at the bottom", 100, h, false, false}};
  for (const Row& r : rows) {
    for (int32_t object : {obj_wrench, obj_brohammer, obj_brobomb, obj_reznor_fire}) {
      SCOPED_TRACE(std::string(r.where) + " " + std::to_string(object));
      CInstance* i = Still(object, View("view_xview") + r.dx, View("view_yview") + r.dy);
      Value id = Id(i);
      game.Step();
      bool faller = object == obj_brohammer || object == obj_brobomb;
      EXPECT_EQ(!Exists(id), faller ? r.fallers : r.flyers);
      Clear();
    }
  }
}

// Each row: a bomb flying or lying somewhere; the explosions after a step.
TEST_F(BroWeaponsTest, ABombBlowsUpOnLandingAtAWallAndOnThePlayer) {
  struct Row {
    const char* what;
    double y, hspeed;
    bool wall, floor;
    int explosions;
  };
  const Row rows[] = {{"aloft", 60, 2, false, false, 0},
                      {"landing", 144, 0, false, true, 1},
                      {"at a wall", 60, 2, true, false, 1},
                      {"at a wall, landing", 144, 2, true, true, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.floor) Floor(64, 160, 160);
    if (r.wall) game.Create(obj_solid, 116, r.y);
    CInstance* b = Still(obj_brobomb, 100, r.y);
    game.SetVar(b, "hspeed", r.hspeed);
    Value id = Id(b);
    game.Step();
    EXPECT_EQ(game.Count(obj_explosion), size_t(r.explosions));
    if (r.explosions > 0) {
      EXPECT_FALSE(Exists(id));
      EXPECT_EQ(Explosions(), (std::set<std::pair<double, double>>{{100, r.y}}));
    } else {
      EXPECT_TRUE(Exists(id));
      EXPECT_FLOAT_EQ(Num(b, "gravity"), 0.2);  // its own pull, not the fall's
    }
    Clear();
  }
  CInstance* p = Player(100, 40);
  CInstance* b = Still(obj_brobomb, 90, 50);
  Value id = Id(b);
  game.Perform(b, harness::ev::kCollision, obj_zazev, p);
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(Explosions(), (std::set<std::pair<double, double>>{{90, 50}}));
}

}  // namespace
