// The war bro boss: its slots' shots in front of it and near the view, its motion by marker, its
// facing, its drop and death, and the rapid laser's sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/world/SectionArena.h"
#include "tests/game/world/enemies/warbros/WarBrosArena.h"

namespace {

using harness::Value;

constexpr double kBossPi = 3.14159265358979323846;

class WarBroBossTest : public arena::WarBrosArena {
 protected:
  void SetUp() override {
    WarBrosArena::SetUp();
    game.Record({"audio_play_sound"});
    manager = game.First(obj_levelmanager);
    ASSERT_NE(manager, nullptr);
  }

  // A boss at (x, y) whose slots wait.
  CInstance* Boss(double x, double y) {
    CInstance* b = game.Create(obj_warbro_pentagram, x, y);
    for (int alarm : {0, 1, 2}) game.Builtin("alarm_set", {alarm, -1}, b);
    return b;
  }

  // Slot k's ring point of the boss as it stands.
  std::pair<double, double> Ring(CInstance* b, int k) {
    double a = Num(b, "trig") + k * 2 * kBossPi / 3;
    return {Num(b, "x") + std::cos(a) * 48 + 2 * Num(b, "direct"), Num(b, "y") + std::sin(a) * 48 + 15};
  }

  // name[k] = v on the boss.
  void SetSlot(CInstance* b, const char* name, int k, double v) {
    Value slots = game.Var(b, name);
    game.Builtin("array_set", {slots, k, v});
    game.SetVar(b, name, slots);
  }

  void AttackStep(CInstance* b, int slot) {
    game.SetVar(b, "next", slot);
    UserEvent(b, 15);
  }


  CInstance* manager = nullptr;
};

// At its second step every pistol on the side it faces fires; those behind retry every 2 steps.
TEST_F(WarBroBossTest, ThePistolsInFrontFireAtTheSecondStep) {
  for (double facing : {1.0, -1.0}) {
    SCOPED_TRACE(facing);
    game.ClearCalls();
    game.SetVar(manager, "x", 160);
    CInstance* b = game.Create(obj_warbro_pentagram, 160 - 80 * facing, 60);
    game.SetVar(manager, "x", 160);
    game.Step();
    EXPECT_EQ(game.Count(obj_gunshot), 0);
    std::vector<std::pair<double, double>> ring = {Ring(b, 0), Ring(b, 1), Ring(b, 2)};
    game.SetVar(manager, "x", 160);
    game.Step();
    EXPECT_EQ(Num(b, "direct"), facing);
    std::vector<int> front = facing > 0 ? std::vector<int>{0} : std::vector<int>{1, 2};
    EXPECT_EQ(Plays(snd_pistol), int(front.size()));
    ASSERT_EQ(game.Count(obj_gunshot), front.size());
    // Positions are kept in single precision.
    for (int k : front) {
      int at = 0;
      for (CInstance* shot : game.Instances(obj_gunshot)) {
        if (std::fabs(Num(shot, "xstart") - ring[k].first) > 1e-3) continue;
        ++at;
        EXPECT_NEAR(Num(shot, "ystart"), ring[k].second + 3, 1e-3);
        EXPECT_EQ(Num(shot, "hspeed"), 12 * facing);
        EXPECT_EQ(Num(shot, "damage"), 10);
      }
      EXPECT_EQ(at, 1) << k;
    }
    for (int k = 0; k < 3; ++k) {
      bool fired = std::find(front.begin(), front.end(), k) != front.end();
      EXPECT_EQ(game.VarAt(b, "alarm", k).real(), fired ? 30 : 2) << k;
    }
    Remove(obj_warbro_pentagram);
    Remove(obj_gunshot);
    game.Step();
  }
}

// A gun straight above the boss fires whichever way it faces; behind it, or with the ring's square
// wholly outside the grown view, it waits 2 steps and its count starts over.
TEST_F(WarBroBossTest, WhereASlotMayFire) {
  struct Case {
    const char* name;
    double direct, angle;  // slot 0's angle
    bool farAway, fires;
  };
  const double aboveRight = std::acos(-1.0 / 24), aboveLeft = std::acos(1.0 / 24);
  const Case cases[] = {{"above, facing right", 1, -aboveRight, false, true},
                        {"above, facing left", -1, -aboveLeft, false, true},
                        {"in front", 1, 0, false, true},
                        {"behind", -1, 0, false, false},
                        {"in front but far outside the view", 1, 0, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    game.ClearCalls();
    CInstance* b = Boss(k.farAway ? ViewRight() + 120 : 160, 60);
    game.SetVar(b, "direct", k.direct);
    game.SetVar(b, "trig", k.angle);
    SetSlot(b, "on", 0, 5);
    AttackStep(b, 0);
    EXPECT_EQ(game.Count(obj_gunshot), k.fires ? 1 : 0);
    EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), k.fires ? 30 : 2);
    EXPECT_EQ(game.VarAt(b, "on", 0).real(), k.fires ? 5 : 0);
    Remove(obj_warbro_pentagram);
    Remove(obj_gunshot);
  }
}

// A rapid laser opens with the blast, sounds the laser every third shot, and opens again after a skip.
TEST_F(WarBroBossTest, TheRapidLaserCountsItsShotsUntilASkip) {
  CInstance* b = Boss(160, 60);
  game.SetVar(b, "direct", 1);
  SetSlot(b, "gun", 0, 423);
  std::vector<int> blasts, lasers;
  for (int shot = 1; shot <= 9; ++shot) {
    if (shot == 7) {  // a step in which slot 0 is behind it
      game.SetVar(b, "direct", -1);
      AttackStep(b, 0);
      game.SetVar(b, "direct", 1);
    }
    int blast = Plays(snd_laserblast), laser = Plays(snd_laser);
    AttackStep(b, 0);
    if (Plays(snd_laserblast) > blast) blasts.push_back(shot);
    if (Plays(snd_laser) > laser) lasers.push_back(shot);
  }
  EXPECT_EQ(blasts, (std::vector<int>{1, 7}));
  EXPECT_EQ(lasers, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), 1);
}

// A slot without a weapon row never fires and is not re-armed.
TEST_F(WarBroBossTest, ASlotWithoutARowStaysSilent) {
  for (double gun : {419.0, 421.0, 409.0, 430.0}) {
    SCOPED_TRACE(gun);
    CInstance* b = Boss(160, 60);
    game.SetVar(b, "direct", 1);
    SetSlot(b, "gun", 0, gun);
    game.ClearCalls();
    AttackStep(b, 0);
    EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), -1);
    EXPECT_EQ(game.Calls().size(), 0u);
    Remove(obj_warbro_pentagram);
  }
}

// At its room start the first rotation marker it overlaps, in the order clockwise,
// counter-clockwise and their upper forms, sets its circle; the direction then turns 0.89625 a
// step. Its Create leaves it free whatever lies under it.
TEST_F(WarBroBossTest, ARotationMarkerChoosesTheCircle) {
  struct Case {
    std::vector<int32_t> markers;
    double direction, type, turn;
  };
  const Case cases[] = {{{obj_cclockwise, obj_clockwise}, 0, 1, -0.89625},
                        {{obj_cclockwise}, 180, 2, 0.89625},
                        {{obj_clockwiseb, obj_cclockwiseb}, 180, 1, -0.89625},
                        {{obj_cclockwiseb}, 0, 2, 0.89625}};
  for (const Case& k : cases) {
    for (int32_t m : k.markers) game.Create(m, 152, 64);
    CInstance* b = Boss(160, 60);
    SCOPED_TRACE(k.type);
    EXPECT_EQ(Num(b, "type"), 0);
    EXPECT_EQ(Num(b, "speed"), 0);
    game.Perform(b, harness::ev::kOther, 4);
    EXPECT_EQ(Num(b, "speed"), 1);
    EXPECT_EQ(Num(b, "direction"), k.direction);
    EXPECT_EQ(Num(b, "type"), k.type);
    game.Perform(b, harness::ev::kStep, 0);
    EXPECT_FLOAT_EQ(Num(b, "direction"), std::fmod(k.direction + k.turn + 360, 360));
    for (int32_t o : {obj_clockwise, obj_cclockwise, obj_clockwiseb, obj_cclockwiseb, obj_warbro_pentagram}) Remove(o);
  }
}

// Without a rotation marker it stands until an arrow under its lower cell pushes it, 0.0324 a step;
// an arrow by its upper cell does nothing; moving in view it leaves an after-image a step.
TEST_F(WarBroBossTest, ArrowsUnderItsLowerCellPushIt) {
  CInstance* b = Boss(160, 60);
  EXPECT_EQ(Num(b, "type"), 0);
  game.Create(obj_up, 152, 60);
  game.Step(3);
  EXPECT_EQ(Num(b, "x"), 160);
  EXPECT_EQ(Num(b, "vspeed"), 0);
  EXPECT_EQ(game.Count(obj_warbro_effect), 0);
  game.Create(obj_right, 152, 76);
  game.Step();
  EXPECT_FLOAT_EQ(Num(b, "hspeed"), 0.0324);
  game.Step();
  EXPECT_FLOAT_EQ(Num(b, "hspeed"), 0.0648);
  EXPECT_EQ(game.Count(obj_warbro_effect), 2);
}

// It faces right only while the level manager's x is greater than its own.
TEST_F(WarBroBossTest, ItFacesTheLevelManagersSide) {
  const std::pair<double, double> cases[] = {{1, 1}, {0, -1}, {0.000001, -1}, {-1, -1}};
  for (const auto& [ahead, facing] : cases) {
    SCOPED_TRACE(ahead);
    CInstance* b = Boss(Num(manager, "x") - ahead, 60);
    game.SetVar(b, "direct", -facing);
    game.Perform(b, harness::ev::kStep, 0);
    EXPECT_EQ(Num(b, "direct"), facing);
    Remove(obj_warbro_pentagram);
  }
}

// Killed, in view or not, it leaves its three weapons at the unrounded ring points; in view also
// 800 points and its pieces.
TEST_F(WarBroBossTest, AKilledBossDropsItsThreeWeapons) {
  for (bool inView : {true, false}) {
    SCOPED_TRACE(inView);
    CInstance* b = Boss(inView ? 160 : ViewRight() + 200, 60);
    game.SetVar(b, "direct", -1);
    game.SetVar(b, "trig", 0.3);
    const double guns[] = {415, 419, 424};
    for (int k = 0; k < 3; ++k) SetSlot(b, "gun", k, guns[k]);
    std::vector<std::pair<double, double>> ring = {Ring(b, 0), Ring(b, 1), Ring(b, 2)};
    double score = game.Global("score").real();
    game.SetVar(b, "damage", 100);
    UserEvent(b, 0);
    game.Step();
    EXPECT_EQ(game.Count(obj_warbro_pentagram), 0);
    EXPECT_EQ(game.Count(obj_gunparent), 2u);
    const std::pair<int32_t, int> want[] = {{obj_pistol_xtreme, 0}, {obj_flamethrower, 2}};
    for (const auto& [object, slot] : want) {
      CInstance* w = game.First(object);
      ASSERT_NE(w, nullptr);
      EXPECT_NEAR(Num(w, "xstart"), ring[slot].first, 1e-3);
      EXPECT_NEAR(Num(w, "ystart"), ring[slot].second, 1e-3);
      EXPECT_EQ(Num(w, "direct"), -1);
    }
    EXPECT_EQ(game.Global("score").real(), score + (inView ? 800 : 0));
    EXPECT_EQ(PieceFrames(spr_warbro_parts), inView ? (std::vector<double>{2, 4, 5, 6}) : std::vector<double>{});
    for (int32_t o : {obj_gunparent, obj_bodypart, obj_gore}) Remove(o);
    game.Step();
  }
}

class WarBroBossSectionTest : public arena::SectionArena {};

// Placed by a level on each rotation marker, it circles from its place: clockwise or
// counter-clockwise round a centre 64 pixels below it, or, on the bottom forms, above it. Placed on
// none it stands. The markers are made after it, so only its room start can find them.
TEST_F(WarBroBossSectionTest, PlacedOnARotationMarkerItCirclesAndOnNoneItStands) {
  struct Case {
    const char* marker;  // nullptr: none
    int column;
    double type, direction;
    double side, below;  // where it is a quarter round later: right (1) or left, below (1) or above
  };
  const Case cases[] = {{"Clockwise", 40, 1, 0, 1, 1},
                        {"Counterclockwise", 60, 2, 180, -1, 1},
                        {"Clockwise Bottom", 80, 1, 180, -1, -1},
                        {"Counterclockwise Bottom", 100, 2, 0, 1, -1},
                        {nullptr, 120, 0, 0, 0, 0}};
  constexpr int kRow = 12;
  constexpr double kRadius = 64;
  NewLevel();
  Put("OBJECTS", "2,10", "Durian");
  for (int column = 0; column <= 8; ++column) Put("TILES", std::to_string(column) + ",12", "8,1");
  for (const Case& k : cases) {
    std::string cell = std::to_string(k.column) + "," + std::to_string(kRow);
    Put("OBJECTS", cell, "Pentagram Clone");
    if (k.marker) Put("MARKERS", cell, k.marker);
  }
  Enter();
  ASSERT_EQ(game.Count(obj_warbro_pentagram), std::size(cases));

  auto placed = [&](const Case& k) -> CInstance* {
    for (CInstance* b : game.Instances(obj_warbro_pentagram))
      if (Num(b, "xstart") == k.column * 16 + 8) return b;
    return nullptr;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.marker ? k.marker : "none");
    CInstance* b = placed(k);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Num(b, "ystart"), kRow * 16);
    EXPECT_EQ(Num(b, "type"), k.type);
    EXPECT_EQ(Num(b, "speed"), k.marker ? 1 : 0);
    if (!k.marker) continue;
    // Turned a little from its start direction each step since the room started.
    double turned = std::fmod(Num(b, "direction") - k.direction + 540, 360) - 180;
    EXPECT_LT(turned * (k.type == 1 ? -1 : 1), 90);
    EXPECT_GT(turned * (k.type == 1 ? -1 : 1), 0);
  }

  game.Step(100);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.marker ? k.marker : "none");
    CInstance* b = placed(k);
    ASSERT_NE(b, nullptr);
    double x0 = Num(b, "xstart"), y0 = Num(b, "ystart"), x = Num(b, "x"), y = Num(b, "y");
    EXPECT_EQ(Num(b, "type"), k.type);
    if (!k.marker) {
      EXPECT_EQ(x, x0);
      EXPECT_EQ(y, y0);
      continue;
    }
    EXPECT_NEAR(std::hypot(x - x0, y - (y0 + k.below * kRadius)), kRadius, 1.5);
    EXPECT_GT((x - x0) * k.side, 32);
    EXPECT_GT((y - y0) * k.below, 16);
  }
}

}  // namespace
