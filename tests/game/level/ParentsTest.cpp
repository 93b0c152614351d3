// The parent objects: falling and landing, enemies and their hits, power-ups, bumped and gray blocks,
// and carried items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"
#include "tests/game/level/PlayRoom.h"

namespace {

using harness::Value;
using game::kControl;

// The tests stage instances by hand and then either run one event directly, with Perform or
// event_user, or let Step play whole game steps. A direct event shows its own effect without
// movement or other objects mixing in. Loops that reuse the same spot destroy their instances at
// the end of a round, so that leftovers don't touch the next case.
class ParentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    playroom::EnterWithoutPlayer(game);
  }

  // The player with the variables the parents read; its box reaches from (x - 16, y) to (x + 15, y + 31).
  CInstance* Player(double x, double y) {
    CInstance* p = game.Create(obj_zazev, x, y);
    const char* zeros[] = {"state", "holding", "isduck", "isswim", "stompstyle", "disablecontrols",
                           "invincible", "damage", "hspeed", "vspeed", "gravity"};
    // These overwrite whatever creation left in the variables, so a test only has to set the few
    // that its case is about.
    for (const char* name : zeros) game.SetVar(p, name, 0);
    game.SetVar(p, "direct", 1);
    return p;
  }
  // A floor of solids `cells` cells wide from (x, y).
  CInstance* Floor(double x, double y, int cells, int32_t object = obj_solid) {
    CInstance* f = game.Create(object, x, y);
    // One instance is stretched instead of placing several. A cell is 16 pixels, so 6 cells from x
    // = 64 cover 64 to 159.
    game.SetVar(f, "image_xscale", cells);
    return f;
  }
  double Var(CInstance* i, const char* name) { return game.Var(i, name).real(); }
  // The id is read through the pointer, so this serves checks made right after an event. Tests
  // that run steps after a possible destruction save the id first and ask ById.
  bool Alive(CInstance* i) { return game.Builtin("instance_exists", {game.Var(i, "id")}).truth(); }
  // Counts only recorded calls, so a test must call Record for audio_play_sound before the action,
  // and ClearCalls when earlier rounds would add to the number.
  size_t Sounds(int32_t sound) { return harness::CountCalls(game, "audio_play_sound", sound); }

  harness::Game game;
};

// ----- physics parent (a mushroom-sized box: bbox from (x, y - 3) to (x + 15, y + 15))

TEST_F(ParentsTest, AFallingObjectNeverMovesMoreThanFourAndAQuarterAStepAndLeavesThroughTheBottom) {
  CInstance* item = game.Create(obj_physicsparent, 100, 0);
  double id = Var(item, "id"), fastest = 0, y = 0, top = 0;
  // The top has 219 pixels to fall, from -3 to beyond 216, which takes about 60 steps. The limit
  // of 200 only ends the loop if the object never leaves.
  for (int i = 0; i < 200 && game.ById(id); ++i) {
    // Read before the step, so after the loop it still holds the last position at which the object
    // existed. An object that starts a step with its top beyond 216 must not survive that step.
    top = Var(item, "bbox_top");
    game.Step();
    if (!game.ById(id)) break;
    fastest = std::max(fastest, Var(item, "y") - y);
    y = Var(item, "y");
    EXPECT_LE(top, 216) << "still there after its top passed the room's bottom";
  }
  // Equality, not an upper bound: the fall must actually reach its top speed as well as never
  // exceed it.
  EXPECT_DOUBLE_EQ(fastest, 4.25);
  EXPECT_EQ(game.ById(id), nullptr);
  EXPECT_GT(top, 216);
}

TEST_F(ParentsTest, AFallingObjectLandsOnEveryKindOfGround) {
  for (int32_t ground : {obj_solid, obj_solidtop, obj_slippery}) {
    SCOPED_TRACE(ground);
    CInstance* floor = Floor(64, 160, 6, ground);
    CInstance* item = game.Create(obj_physicsparent, 100, 20);
    game.Step(80);
    // Row 159 is the one directly above the ground's first row, 160: landing means touching
    // without overlap. The zero gravity below matters too, or the object would start sinking
    // again.
    EXPECT_EQ(Var(item, "bbox_bottom"), 159);
    EXPECT_EQ(Var(item, "vspeed"), 0);
    EXPECT_EQ(Var(item, "gravity"), 0);
    game.Builtin("instance_destroy", {}, item);
    game.Builtin("instance_destroy", {}, floor);
  }
}

TEST_F(ParentsTest, OnlySolidsStopARisingObject) {
  struct Case {
    int32_t ceiling;
    bool passes;
  };
  for (Case k : {Case{obj_solidtop, true}, Case{obj_solid, false}}) {
    SCOPED_TRACE(k.ceiling);
    CInstance* ceiling = Floor(64, 100, 6, k.ceiling);
    CInstance* item = game.Create(obj_physicsparent, 100, 130);
    // Fast enough to clear the ceiling within the 12 steps. Losing at most 0.25 a step, the object
    // rises at least 52.5 pixels, which takes its bottom from 145 to 92.5, above the ceiling's top
    // at 100.
    game.SetVar(item, "vspeed", -6);
    double highestBottom = 1e9, highestTop = 1e9;
    for (int i = 0; i < 12; ++i) {
      game.Step();
      highestBottom = std::min(highestBottom, Var(item, "bbox_bottom"));
      highestTop = std::min(highestTop, Var(item, "bbox_top"));
    }
    if (k.passes) {
      EXPECT_LT(highestBottom, 100);
    } else {
      // The solid covers rows 100 to 115, so 116 is the highest row the object's top may reach.
      EXPECT_GE(highestTop, 116);
    }
    game.Builtin("instance_destroy", {}, item);
    game.Builtin("instance_destroy", {}, ceiling);
  }
}

TEST_F(ParentsTest, OneWayGroundHoldsOnlyWhatIsAboveItsTopRows) {
  struct Case {
    double bottom, vspeed, wantGravity, wantVspeed;
  };
  // The platform's top box covers rows 100 to 104.
  const Case cases[] = {
      {99, 1, 0, 0},         // on it: stands
      {103, -2, 0, -2},      // rising, its line 4 above the bottom already clear: stands, keeps rising
      {106, -2, 0.25, -2},   // rising through: that line still in the box
      {110, -2, 0.25, -2},   // below the platform
  };
  CInstance* platform = Floor(64, 100, 6, obj_solidtop);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bottom);
    // The box ends 15 rows below y, so this puts the bottom edge on the wanted row.
    CInstance* item = game.Create(obj_physicsparent, 100, k.bottom - 15);
    game.SetVar(item, "vspeed", k.vspeed);
    // The event only settles gravity and vspeed here. No step follows, so the position stays as
    // placed and the values can be compared exactly.
    game.Builtin("event_user", {4}, item);
    EXPECT_EQ(Var(item, "gravity"), k.wantGravity);
    EXPECT_EQ(Var(item, "vspeed"), k.wantVspeed);
    game.Builtin("instance_destroy", {}, item);
  }
  game.Builtin("instance_destroy", {}, platform);
}

TEST_F(ParentsTest, WallsTurnAndPushOutOnlyWithSolids) {
  struct Case {
    double wallX;
    int32_t wall;
    double hspeed;
    double wantHspeed, wantX;
  };
  const Case cases[] = {
      {116, obj_solid, 1, -1, 100},     // a wall just right of the box
      {84, obj_solid, -1, 1, 100},      // just left of it
      {116, obj_solidtop, 1, 1, 100},   // one-way ground is no wall
      {116, obj_solid, -1, -1, 100},    // moving away from it
      {108, obj_solid, 0, 0, 92},       // standing inside it: stepped out to the left
      {92, obj_solid, 0, 0, 108},       // inside from the left: stepped out to the right
      {108, obj_slopeparent, 0, 0, 100},
  };
  // The wall is 16 pixels wide. Placed at 108 it covers 108 to 123, and the item must go from 100
  // to 92 so that its right edge, 107, just clears it. Both push-outs are 8 pixels and are
  // finished within one call of the event.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wallX + k.hspeed);
    // In the table obj_slopeparent only marks the slope row; the instance made for it is the steep
    // slope. It overlaps the item but must neither turn it nor push it out.
    CInstance* wall = game.Create(k.wall == obj_slopeparent ? obj_slope_sr : k.wall, k.wallX, 96);
    CInstance* item = game.Create(obj_physicsparent, 100, 100);
    game.SetVar(item, "hspeed", k.hspeed);
    game.Builtin("event_user", {3}, item);
    EXPECT_EQ(Var(item, "hspeed"), k.wantHspeed);
    EXPECT_EQ(Var(item, "x"), k.wantX);
    game.Builtin("instance_destroy", {}, item);
    game.Builtin("instance_destroy", {}, wall);
  }
}

TEST_F(ParentsTest, SlopesLiftObjectsWhoseFeetMeetThemButNotHighWallsAndHoldOrLeadDownThoseOnTop) {
  struct Case {
    int32_t slope;
    double x;           // the object's left edge; the slope's box is (100, 144) to (131, 159)
    double bottom;      // the object's bottom edge before
    double wantBottom;  // after its vertical motion
    double wantGravity;
  };
  const Case cases[] = {
      {obj_slope_r, 100, 155, 151, 0},    // the gentle slope's surface under the box is 8 rows up
      {obj_slope_sr, 100, 159, 159, 0.25},  // the steep one meets its lowest 8 rows: not climbed
      // Over the gentle slope's top, above its box:
      {obj_slope_r, 116, 143, 143, 0},     // resting on it
      {obj_slope_r, 116, 140, 143, 0},     // a few rows above: led down onto it
      {obj_slope_r, 116, 138, 138, 0.25},  // higher: falls
  };
  // For an object above the slope the size of the gap decides. From 140 down to 143 is 3 rows and
  // is closed in one call, with gravity off; from 138 it is 5 rows, so the object stays where it
  // is and gravity starts.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.slope) + " under (" + std::to_string(k.x) + ", " + std::to_string(k.bottom) + ")");
    CInstance* slope = game.Create(k.slope, 100, 144);
    CInstance* item = game.Create(obj_physicsparent, k.x, k.bottom - 15);
    game.Builtin("event_user", {4}, item);
    EXPECT_EQ(Var(item, "bbox_bottom"), k.wantBottom);
    EXPECT_EQ(Var(item, "gravity"), k.wantGravity);
    game.Builtin("instance_destroy", {}, item);
    game.Builtin("instance_destroy", {}, slope);
  }
}

TEST_F(ParentsTest, ARisingBlockPopsUpWhatTouchesIt) {
  for (double blockSpeed : {-2.0, 0.0, 2.0}) {
    CInstance* block = game.Create(obj_blockparent, 300, 100);
    game.SetVar(block, "vspeed", blockSpeed);
    CInstance* item = game.Create(obj_physicsparent, 300, 80);
    game.SetVar(item, "vspeed", 1.5);
    // Runs the item's collision event with the block as the other party, whether or not their
    // boxes meet. Only a negative block speed, meaning upwards, replaces the item's own speed; a
    // still or sinking block leaves 1.5 alone.
    game.Perform(item, harness::ev::kCollision, obj_blockparent, block);
    EXPECT_EQ(Var(item, "vspeed"), blockSpeed < 0 ? -4 : 1.5) << blockSpeed;
  }
}

// ----- enemy parent (16 × 16 at (100, 150) on a floor at 166)

class EnemyTest : public ParentsTest {
 protected:
  void SetUp() override {
    // The base must run first: it enters the room in which the floor and the enemy are then
    // created.
    ParentsTest::SetUp();
    Floor(64, 166, 8);
    enemy = game.Create(obj_enemyparent, 100, 150);
  }
  // A player standing on a ledge of its own, its bottom edge at `bottom`, clear of the enemy's box.
  CInstance* PlayerAbove(double bottom) { return Player(108, bottom - 31); }
  CInstance* enemy = nullptr;
};

TEST_F(EnemyTest, CreateSetsTheContractDefaults) {
  const std::pair<const char*, double> want[] = {{"hardness", 0}, {"stomp", 0}, {"direct", -1}, {"hp", 30},
                                                 {"maxhp", 30},   {"damage", 10}, {"inv", 0}};
  for (const auto& [name, value] : want) EXPECT_EQ(Var(enemy, name), value) << name;
}

TEST_F(EnemyTest, StompsNeededForAThirtyHitPointEnemy) {
  struct Case {
    double character, stompstyle;
    int stomps;
  };
  // A plain stomp costs 10, so 30 hit points take three. Characters 7 and 8 and the shoe
  // (stompstyle 1) do enough to kill at once.
  const Case cases[] = {{1, 0, 3}, {6, 0, 3}, {7, 0, 1}, {8, 0, 1}, {1, 1, 1}};
  // The fixture's enemy stands exactly where the targets are created and would interfere with them
  // during the steps.
  game.Builtin("instance_destroy", {}, enemy);
  game.Create(obj_solid, 100, 118);  // the player's own ledge, clear of the enemy
  for (const Case& k : cases) {
    SCOPED_TRACE(k.character * 10 + k.stompstyle);
    game.SetGlobal("powerup", k.character);
    game.SetGlobal("score", 0);
    CInstance* target = game.Create(obj_enemyparent, 100, 150);
    // Saved now because the target may be gone after the steps below, when its pointer must no
    // longer be used.
    double id = Var(target, "id");
    int stomps = 0;
    // The increment comes after the stomp, so the killing stomp is counted. The limit of 5 ends
    // the loop if the enemy never dies.
    for (; stomps < 5 && game.ById(id); ++stomps) {
      // A stomp changes the player, so the next stomp starts with a fresh one at the same height.
      for (CInstance* p : game.Instances(obj_zazev)) game.Builtin("instance_destroy", {}, p);
      CInstance* p = PlayerAbove(117);
      game.SetVar(p, "stompstyle", k.stompstyle);
      game.Perform(target, harness::ev::kCollision, obj_zazev, p);
      // The enemy ignores hits for four steps after one. With fewer steps here the next stomp
      // would be lost and the count would come out too high.
      game.Step(5);
    }
    EXPECT_EQ(stomps, k.stomps);
    EXPECT_EQ(game.Global("score").real(), 300) << "killed in view";
  }
}

TEST_F(EnemyTest, TheLineBetweenAStompAndAHurtMovesWithTheEnemysSpeed) {
  struct Case {
    double enemyVspeed, playerBottom;
    bool hurt;
  };
  // The line is the enemy's top (150) minus its vspeed plus 5.
  const Case cases[] = {{0, 154, false}, {0, 155, true}, {-2, 156, false}, {-2, 157, true},
                        {2, 152, false}, {2, 153, true}};
  // The row on the line itself already hurts. With the enemy rising at -2 the line is 150 + 2 + 5
  // = 157, so a player's bottom at 156 stomps and at 157 is hurt.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.enemyVspeed * 1000 + k.playerBottom);
    game.SetVar(enemy, "vspeed", k.enemyVspeed);
    game.SetVar(enemy, "y", 150);
    game.SetVar(enemy, "hp", 30);
    // A stomp in the previous round leaves inv running, and the next hit would be ignored without
    // this reset.
    game.SetVar(enemy, "inv", 0);
    CInstance* p = PlayerAbove(k.playerBottom);
    game.SetGlobal("health", 25);
    game.Perform(enemy, harness::ev::kCollision, obj_zazev, p);
    // The player takes the hit at once: its health is what the hit cost.
    EXPECT_EQ(25 - game.Global("health").real(), k.hurt ? 3 : 0);
    EXPECT_EQ(Var(enemy, "hp"), k.hurt ? 30 : 20);
    game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(EnemyTest, WhoCanStompWhat) {
  struct Case {
    const char* what;
    double stomp, stompstyle, isswim, invincible;
    bool slider;
    double character, wantHp;
    size_t flashes;
  };
  // The losses show how the strengths combine: 10 for a plain stomp, 40 for one by character 7 or
  // with the shoe, 160 for the shoe worn by character 8. The shoe also works on stomp kinds 2 and
  // 4, while -1 refuses even the shoe.
  const Case cases[] = {
      {"plain stomp", 0, 0, 0, 0, false, 1, 190, 1},
      {"stomp kind 3", 3, 0, 0, 0, false, 1, 190, 1},
      {"stomp kind 5 by character 7", 5, 0, 0, 0, false, 7, 160, 1},
      {"unstompable by a jump", 1, 0, 0, 0, false, 1, 200, 0},
      {"shoe on an unstompable", 4, 1, 0, 0, false, 1, 160, 1},
      {"shoe by character 8", 2, 1, 0, 0, false, 8, 40, 1},
      {"while swimming", 0, 0, 1, 0, false, 1, 200, 0},
      {"contact ignored", -1, 1, 0, 0, false, 1, 200, 0},
      {"player ignores contact", 0, 0, 0, -1, false, 1, 200, 0},
      {"player sliding", 0, 0, 0, 0, true, 1, 200, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    game.SetGlobal("powerup", k.character);
    CInstance* e = game.Create(obj_enemyparent, 100, 150);
    game.SetVar(e, "stomp", k.stomp);
    // More than the largest loss, 160, so no case kills and the remaining hit points can be read
    // afterwards.
    game.SetVar(e, "hp", 200);
    game.SetVar(e, "maxhp", 200);
    // The slider lies far from both parties: that one exists is enough for the player to count as
    // sliding.
    CInstance* slider = k.slider ? game.Create(obj_slider, 300, 20) : nullptr;
    CInstance* p = PlayerAbove(140);
    game.SetVar(p, "stompstyle", k.stompstyle);
    game.SetVar(p, "isswim", k.isswim);
    game.SetVar(p, "invincible", k.invincible);
    // Flashes from earlier cases may still be in the room, so only the difference counts.
    size_t before = game.Count(obj_spinthump);
    game.Perform(e, harness::ev::kCollision, obj_zazev, p);
    EXPECT_EQ(Var(e, "hp"), k.wantHp);
    EXPECT_EQ(game.Count(obj_spinthump) - before, k.flashes);
    // A refused stomp must not turn into a hurt: the player comes from above the line and stays
    // unharmed in these cases.
    EXPECT_EQ(Var(p, "damage"), 0);
    for (CInstance* i : {e, p, slider})
      if (i) game.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(EnemyTest, HitsTakeDamageThrowGoreAndKillWithScoreOnlyInView) {
  struct Case {
    double x, damage;
    size_t gore;
    bool dies;
    double score;
  };
  // A hit that is survived throws half its damage in gore, rounded up: 10 gives 5, 7 gives 4 and 1
  // gives 1. A kill throws 16 whatever the damage, and 5 more when it happens in view. Out of view
  // the enemy still dies, but without score or sound.
  const Case cases[] = {
      {100, 10, 5, false, 0},   {100, 7, 4, false, 0},   {100, 1, 1, false, 0},
      {100, 40, 16 + 5, true, 300}, {100, 9001, 16 + 5, true, 300},
      {600, 9001, 16, true, 0},  // outside the view: no death show
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x + k.damage);
    game.SetGlobal("score", 0);
    // The gore is compared as an absolute number, so pieces from earlier cases and from earlier
    // kills must go first.
    for (CInstance* g : game.Instances(obj_gore)) game.Builtin("instance_destroy", {}, g);
    CInstance* e = game.Create(obj_enemyparent, k.x, 150);
    game.SetVar(e, "damage", k.damage);
    game.ClearCalls();
    game.Record({"audio_play_sound"});
    // This event takes the hit's strength from the enemy's own damage variable, which is why the
    // case sets it beforehand.
    game.Builtin("event_user", {0}, e);
    EXPECT_EQ(game.Count(obj_gore), k.gore);
    EXPECT_EQ(Alive(e), !k.dies);
    EXPECT_EQ(game.Global("score").real(), k.score);
    EXPECT_EQ(Sounds(snd_die), k.score > 0 ? 1u : 0u);
    EXPECT_EQ(Sounds(snd_bleed), k.dies ? 0u : 1u);
    if (!k.dies) {
      EXPECT_EQ(Var(e, "hp"), 30 - k.damage);
      // A hit uses up its strength: damage falls back to the default 10, so one strong hit does
      // not make the next one strong.
      EXPECT_EQ(Var(e, "damage"), 10);
      game.Builtin("instance_destroy", {}, e);
    }
  }
}

TEST_F(EnemyTest, AHitWithinFourStepsOfTheLastIsIgnoredAndItsDamageWaits) {
  game.SetVar(enemy, "hp", 100);
  game.SetVar(enemy, "maxhp", 100);
  game.Builtin("event_user", {0}, enemy);
  EXPECT_EQ(Var(enemy, "hp"), 90);
  // Set while the first hit's pause is running. The ignored event must not spend it or reset it to
  // 10, because the last hit of this test needs the 40.
  game.SetVar(enemy, "damage", 40);
  game.Builtin("event_user", {0}, enemy);
  EXPECT_EQ(Var(enemy, "hp"), 90);
  game.Step(3);
  // The counter drops by one each step: 1 after three steps, so a hit here would still be ignored,
  // and 0 after the fourth.
  EXPECT_EQ(Var(enemy, "inv"), 1);
  game.Step(1);
  EXPECT_EQ(Var(enemy, "inv"), 0);
  game.Builtin("event_user", {5}, enemy);  // a block from below: the waiting 40
  EXPECT_EQ(Var(enemy, "hp"), 50);
}

TEST_F(EnemyTest, LavaAndRisingBlocksHitThroughTheirCollisions) {
  game.Create(obj_lava, 100, 150);
  double id = Var(enemy, "id");
  // A whole step, so that the engine itself finds the overlap and runs the lava collision. The
  // block cases below call their event directly.
  game.Step();
  EXPECT_EQ(game.ById(id), nullptr);
  EXPECT_EQ(game.Global("score").real(), 300);

  struct Case {
    double hardness, blockVspeed, wantHp;
  };
  // Hardness protects from blocks only from 99 up, as 98 is still hit for the default 10. A block
  // that does not rise does no harm.
  for (Case k : {Case{0, -2, 20}, Case{98, -2, 20}, Case{99, -2, 30}, Case{0, 0, 30}}) {
    CInstance* e = game.Create(obj_enemyparent, 200, 150);
    CInstance* block = game.Create(obj_blockparent, 200, 134);
    game.SetVar(e, "hardness", k.hardness);
    game.SetVar(block, "vspeed", k.blockVspeed);
    game.Perform(e, harness::ev::kCollision, obj_blockparent, block);
    EXPECT_EQ(Var(e, "hp"), k.wantHp) << k.hardness << " " << k.blockVspeed;
    game.Builtin("instance_destroy", {}, e);
    game.Builtin("instance_destroy", {}, block);
  }
}

TEST_F(EnemyTest, OverlappingEnemiesWalkApartAndEqualCentresSplitById) {
  struct Case {
    double otherX;
    bool firstGoesRight;
  };
  // The enemy further left goes left. With equal centres the smaller id, here the first enemy,
  // goes left; without such a tie-break both would choose the same way and stay together.
  for (Case k : {Case{108, false}, Case{92, true}, Case{100, false}}) {
    SCOPED_TRACE(k.otherX);
    CInstance* second = game.Create(obj_enemyparent, k.otherX, 150);  // the greater id
    // Both start to the right, so in each case exactly one has to turn and the other must keep its
    // direction. The first enemy is reused, so its speed is set again each round.
    game.SetVar(enemy, "hspeed", 0.5);
    game.SetVar(second, "hspeed", 0.5);
    game.Builtin("event_user", {2}, enemy);
    game.Builtin("event_user", {2}, second);
    EXPECT_EQ(Var(enemy, "hspeed"), k.firstGoesRight ? 0.5 : -0.5);
    EXPECT_EQ(Var(second, "hspeed"), k.firstGoesRight ? -0.5 : 0.5);
    game.Builtin("instance_destroy", {}, second);
  }
}

TEST_F(EnemyTest, LedgesTurnOnlyAStandingWalker) {
  struct Case {
    double floorX, hspeed, gravity, want;
  };
  // The enemy's box spans x 100 to 115; the ledge test looks down at x 109 (right) or 106 (left).
  const Case cases[] = {
      {96, 0.5, 0, 0.5},     // ground under x 109
      {80, 0.5, 0, -0.5},    // none there: turns
      {104, -0.5, 0, -0.5},  // ground under x 106
      {80, -0.5, 0, 0.5},    // none there: turns
      {80, 0.5, 0.25, 0.5},  // in the air: no turn
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.floorX + k.hspeed + k.gravity);
    // High above the fixture's floor and enemy, so only the ledge made next can be the ground
    // under it.
    CInstance* e = game.Create(obj_enemyparent, 100, 50);
    // The ledge is one cell wide: from 96 it covers 96 to 111 and holds x 109, from 80 it ends at
    // 95 and misses both test points. Its top, 66, is directly under the enemy's last row.
    CInstance* ledge = Floor(k.floorX, 66, 1);
    game.SetVar(e, "hspeed", k.hspeed);
    // Gravity is what tells the event that the enemy is in the air. Without that distinction an
    // enemy would turn while falling, having no ground below it.
    game.SetVar(e, "gravity", k.gravity);
    game.Builtin("event_user", {6}, e);
    EXPECT_EQ(Var(e, "hspeed"), k.want);
    game.Builtin("instance_destroy", {}, e);
    game.Builtin("instance_destroy", {}, ledge);
  }
}

TEST_F(EnemyTest, TheWalkStartsTowardsThePlayer) {
  struct Case {
    bool player;
    double playerX, hspeed, want;
  };
  // The player at 99.999999 counts as level with the enemy at 100, because GameMaker compares
  // reals with a tolerance of 0.00001, and level means right. Without a player the walk goes left.
  // An enemy already moving keeps its speed, even away from the player.
  const Case cases[] = {{true, 200, 0, 0.5}, {true, 20, 0, -0.5}, {true, 100, 0, 0.5},
                        {true, 99.999999, 0, 0.5}, {false, 0, 0, -0.5}, {true, 20, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.playerX + k.hspeed);
    CInstance* p = k.player ? Player(k.playerX, 20) : nullptr;
    game.SetVar(enemy, "hspeed", k.hspeed);
    game.Perform(enemy, harness::ev::kAlarm, 10);
    EXPECT_EQ(Var(enemy, "hspeed"), k.want);
    if (p) game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(EnemyTest, TheHealthBarShowsOnlyOnAHurtLivingEnemy) {
  struct Case {
    double hp;
    size_t lines;
    double greenEnd;
  };
  // The green line is 15 pixels long at full health and shrinks in proportion: 15 of 30 hit points
  // end it at 106.5, and 1 of 30 at 99.5. Full health and zero draw nothing.
  for (Case k : {Case{15, 2, 99 + 15 * 15 / 30.0}, Case{30, 0, 0}, Case{0, 0, 0}, Case{1, 2, 99 + 15 / 30.0}}) {
    game.SetVar(enemy, "hp", k.hp);
    game.ClearCalls();
    game.Record({"draw_line", "draw_set_colour"});
    // Draw event 73 is GameMaker's Draw End, which comes after the normal drawing.
    game.Perform(enemy, harness::ev::kDraw, 73);
    std::vector<harness::Call> lines;
    for (const harness::Call& c : game.Calls())
      if (c.name == "draw_line") lines.push_back(c);
    ASSERT_EQ(lines.size(), k.lines) << k.hp;
    if (k.lines == 0) continue;
    const double red[] = {99, 148, 115, 148};
    // The red line must come first, since the green one is drawn over it and leaves only the lost
    // part red.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[0].args[i].real(), red[i]);
    EXPECT_EQ(lines[1].args[2].real(), k.greenEnd);
    // The last recorded call must put the drawing colour back to white, or whatever is drawn next
    // would take on the bar's colour.
    EXPECT_EQ(game.Calls().back().args[0].real(), 0xFFFFFF);
  }
}

// ----- power-up parent

TEST_F(ParentsTest, APowerUpWithoutItsOwnCollectionGivesPointsAndIsGone) {
  Floor(64, 132, 8);
  CInstance* p = Player(108, 100);
  game.SetVar(p, "disablecontrols", 1);
  // The item's box lies inside the player's and both stand on the floor at 132, so the single step
  // below is enough for the engine to find the collision.
  CInstance* item = game.Create(obj_powerupparent, 100, 116);
  // Compared in single precision, as 0.15 has no exact binary value.
  EXPECT_FLOAT_EQ(Var(item, "image_speed"), 0.15);
  double id = Var(item, "id");
  game.Record({"audio_play_sound"});
  game.Step();
  EXPECT_EQ(game.ById(id), nullptr);
  ASSERT_EQ(game.Count(obj_score), 1u);
  // The points appear at the item's place, x = 100, not at the player's, 108.
  EXPECT_EQ(Var(game.First(obj_score), "x"), 100);
  EXPECT_EQ(Sounds(snd_powerup), 1u);
}

// ----- block parent (at (100, 64), its underside row 79)

TEST_F(ParentsTest, OnlyAJumpingRisingPlayerUnderTheBlockBumpsIt) {
  struct Case {
    const char* what;
    double playerY, state, vspeed, ready;
    bool bumps;
  };
  const Case cases[] = {
      {"rising head on the row below", 80, 2, -1, 0, true},
      {"still head in the bottom row", 79, 2, 0, 0, true},
      {"walking", 80, 1, -1, 0, false},
      {"falling", 80, 2, 1, 0, false},
      {"two rows below", 82, 2, -1, 0, false},
      {"bounce still running", 80, 2, -1, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CInstance* block = game.Create(obj_blockparent, 100, 64);
    // Despite its name, ready is 0 when the block can be bumped and 1 while a bounce is running.
    // The running bounce must refuse a second bump, or its timing would start over.
    game.SetVar(block, "ready", k.ready);
    CInstance* p = Player(108, k.playerY);
    game.SetVar(p, "state", k.state);
    game.SetVar(p, "vspeed", k.vspeed);
    game.Perform(block, harness::ev::kStep, 0);
    // Only the event has run, so the block has its upward speed but has not moved yet. A bump also
    // starts alarm 0 with 4 steps; -1 is an alarm that is not set.
    EXPECT_EQ(Var(block, "vspeed"), k.bumps ? -2 : 0);
    EXPECT_EQ(Var(block, "ready"), k.bumps || k.ready == 1 ? 1 : 0);
    EXPECT_EQ(game.VarAt(block, "alarm", 0).real(), k.bumps ? 4 : -1);
    game.Builtin("instance_destroy", {}, block);
    game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(ParentsTest, ABumpedBlockBouncesBackAndItsSolidStays) {
  CInstance* block = game.Create(obj_blockparent, 100, 64);
  // The block owns a separate solid that does the blocking. It stays at y = 64 during the bounce,
  // so only the visible block moves.
  CInstance* solid = game.ById(Var(block, "mysolid"));
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(Var(solid, "object_index"), obj_solid);
  CInstance* p = Player(108, 80);
  game.SetVar(p, "state", 2);
  game.SetVar(p, "vspeed", -1);
  game.Perform(block, harness::ev::kStep, 0);
  // Removed before the steps, so that it cannot bump the block again and lengthen the bounce.
  game.Builtin("instance_destroy", {}, p);
  double highest = 64;
  for (int i = 1; i <= 8; ++i) {
    game.Step();
    highest = std::min(highest, Var(block, "y"));
    // The bounce still runs after step 6 and must be over after step 8. Step 7 is left open.
    if (i <= 6) { EXPECT_EQ(Var(block, "ready"), 1) << i; }
    EXPECT_EQ(Var(solid, "y"), 64);
  }
  EXPECT_EQ(Var(block, "ready"), 0);
  EXPECT_LT(highest, 64);
  EXPECT_EQ(Var(block, "y"), 64);
  EXPECT_EQ(Var(block, "vspeed"), 0);
}

TEST_F(ParentsTest, ARisingBlockLiftsThePlayerAndABrokenBlockTakesItsSolid) {
  CInstance* block = game.Create(obj_blockparent, 100, 64);
  CInstance* p = Player(108, 30);
  for (double v : {0.0, -2.0}) {
    game.SetVar(block, "vspeed", v);
    game.SetVar(p, "vspeed", 1);
    game.Perform(block, harness::ev::kCollision, obj_zazev, p);
    EXPECT_EQ(Var(p, "vspeed"), v < 0 ? -2 : 1);
  }
  // Counted with the block's own solid included. Breaking the block must remove exactly that one,
  // or an unseen wall would remain.
  size_t solids = game.Count(obj_solid);
  game.Builtin("instance_destroy", {}, block);
  EXPECT_EQ(game.Count(obj_solid), solids - 1);
}

TEST_F(ParentsTest, AnOpenedGrayBlockBreaksIntoFourShards) {
  CInstance* block = game.Create(obj_grayblockparent, 100, 64);
  game.Record({"audio_play_sound"});
  game.Builtin("event_user", {0}, block);
  // The block is gone right after the event, without a step in between.
  EXPECT_FALSE(Alive(block));
  EXPECT_EQ(Sounds(snd_break), 1u);
  auto shards = game.Instances(obj_shard);
  ASSERT_EQ(shards.size(), 4u);
  std::vector<std::tuple<double, double, double>> got;
  for (CInstance* s : shards) {
    EXPECT_EQ(Var(s, "sprite_index"), spr_shard_g);
    got.emplace_back(Var(s, "direction"), Var(s, "x"), Var(s, "y"));
  }
  // Sorting by direction makes the check independent of the order in which the shards were
  // created.
  std::sort(got.begin(), got.end());
  // GameMaker directions run counterclockwise from the right, so 45 and 60 fly up and right from
  // the block's right half (x = 108), and 120 and 135 mirror them from the left half (x = 100).
  const std::tuple<double, double, double> want[] = {{45, 108, 64}, {60, 108, 64}, {120, 100, 64}, {135, 100, 64}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(got[i], want[i]) << i;
}

// ----- hold parent (16 × 16 items)

TEST_F(ParentsTest, TouchingAFreeItemPicksItUpOnlyWithControlAndNeverFromAbove) {
  struct Case {
    const char* what;
    double playerY, playerVspeed;
    bool control;
    double held;
  };
  // With y = 85 the player's bottom row is 116, the item's top row. That height refuses the pickup
  // only while the player is falling; the same place with an upward speed allows it.
  const Case cases[] = {
      {"from the side with Control", 100, 0, true, 1},
      {"from the side without Control", 100, 0, false, 0},
      {"landing on it with Control", 85, 1, true, 0},
      {"above it but rising, with Control", 85, -1, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.control) game.KeyDown(kControl);
    // The step makes the key change visible to the game. It comes before the player and the item
    // are created, so it cannot move them.
    game.Step();
    CInstance* p = Player(108, k.playerY);
    game.SetVar(p, "vspeed", k.playerVspeed);
    CInstance* item = game.Create(obj_holdparent, 100, 116);
    game.Perform(item, harness::ev::kCollision, obj_zazev, p);
    EXPECT_EQ(Var(item, "held"), k.held);
    // Both sides of the carrying must change together: held 1 on the item goes with holding 2 on
    // the player. The depth of -4 draws the item in front, since lower depths are drawn later.
    EXPECT_EQ(Var(p, "holding"), k.held == 1 ? 2 : 0);
    EXPECT_EQ(Var(item, "depth"), k.held == 1 ? -4 : 0);
    if (k.control) game.KeyUp(kControl);
    game.Builtin("instance_destroy", {}, item);
    game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(ParentsTest, ACarriedItemFollowsThePlayerOrIsThrown) {
  struct Case {
    const char* what;
    double direct, playerHspeed;
    bool control;
    double disablecontrols;
    bool againstWall;
    double wantX, wantHeld, wantHspeed, wantVspeed;
  };
  // The item sits at the player's x + 2 facing right and x - 18 facing left, with y + 15. A throw
  // gives 1.5 in the facing direction plus the player's own speed: -1.5 - 2 = -3.5 for the runner.
  // A wall where the item sits takes away the upward -1 but not the sideways speed.
  const Case cases[] = {
      {"held facing right", 1, 0, true, 0, false, 102, 1, 0, 0},
      {"held facing left", -1, 0, true, 0, false, 82, 1, 0, 0},
      {"thrown by a standing player", 1, 0, false, 0, false, 102, 0, 1.5, -1},
      {"thrown by a runner facing left", -1, -2, false, 0, false, 82, 0, -3.5, -1},
      {"thrown against a wall", 1, 0, false, 0, true, 102, 0, 1.5, 0},
      {"controls off: kept", 1, 0, false, 1, false, 102, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.control) game.KeyDown(kControl);
    game.Step();
    CInstance* wall = k.againstWall ? game.Create(obj_solid, 104, 112) : nullptr;
    CInstance* p = Player(100, 100);
    game.SetVar(p, "direct", k.direct);
    game.SetVar(p, "hspeed", k.playerHspeed);
    game.SetVar(p, "disablecontrols", k.disablecontrols);
    game.SetVar(p, "holding", 2);
    // Created away from the player, so that the expected position can only come from the event.
    CInstance* item = game.Create(obj_holdparent, 0, 0);
    game.SetVar(item, "held", 1);
    game.SetVar(item, "depth", -4);
    game.ClearCalls();
    game.Record({"audio_play_sound"});
    // Step event 2 is GameMaker's End Step, which runs after movement, so a carried item takes the
    // player's final position of the step and does not lag behind.
    game.Perform(item, harness::ev::kStep, 2);
    EXPECT_EQ(Var(item, "x"), k.wantX);
    EXPECT_EQ(Var(item, "y"), 115);
    EXPECT_EQ(Var(item, "held"), k.wantHeld);
    EXPECT_EQ(Var(item, "visible"), 1);
    EXPECT_EQ(Var(item, "hspeed"), k.wantHspeed);
    EXPECT_EQ(Var(item, "vspeed"), k.wantVspeed);
    bool thrown = k.wantHeld == 0;
    EXPECT_EQ(Var(p, "holding"), thrown ? 0 : 2);
    EXPECT_EQ(Var(item, "depth"), thrown ? 0 : -4);
    EXPECT_EQ(Sounds(snd_kick), thrown ? 1u : 0u);
    if (k.control) {
      EXPECT_EQ(Var(item, "direct"), k.direct);
      game.KeyUp(kControl);
    }
    for (CInstance* i : {item, p, wall})
      if (i) game.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(ParentsTest, WithoutThePlayerTheOtherFormsCarryTheItem) {
  struct Case {
    int32_t holder;
    double wantX, wantY, wantVisible;
    bool showsItem;
  };
  // Each holder at (200, 100); the note-block launch faces left.
  const Case cases[] = {
      {obj_warpzazev, 192, 116, 0, true},  {obj_doorzazev, 192, 116, 0, true},
      {obj_warpnoteblock, 182, 115, 1, false}, {obj_jumpspawn, 202, 115, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.holder);
    CInstance* h = game.Create(k.holder, 200, 100);
    game.SetVar(h, "x", 200);
    game.SetVar(h, "y", 100);
    game.SetVar(h, "direct", -1);
    // Starts at 0 so that the 2 found later was written by the item's event: the item tells its
    // holder that the hands are full.
    game.SetVar(h, "holding", 0);
    CInstance* item = game.Create(obj_holdparent, 0, 0);
    game.SetVar(item, "held", 1);
    game.Perform(item, harness::ev::kStep, 2);
    EXPECT_EQ(Var(item, "x"), k.wantX);
    EXPECT_EQ(Var(item, "y"), k.wantY);
    EXPECT_EQ(Var(item, "visible"), k.wantVisible);
    EXPECT_EQ(Var(item, "held"), 1);
    if (k.holder != obj_jumpspawn) { EXPECT_EQ(Var(h, "holding"), 2); }
    if (k.showsItem) { EXPECT_EQ(Var(h, "myitem"), spr_spring); }
    game.Builtin("instance_destroy", {}, item);
    game.Builtin("instance_destroy", {}, h);
  }
  // The loop has destroyed its holders and there is no player, so nothing can carry this item. It
  // must let go instead of staying held for ever.
  CInstance* item = game.Create(obj_holdparent, 50, 60);
  game.SetVar(item, "held", 1);
  game.Perform(item, harness::ev::kStep, 2);
  EXPECT_EQ(Var(item, "held"), 0) << "no holder: dropped in place";
  EXPECT_EQ(Var(item, "x"), 50);
}

TEST_F(ParentsTest, AThrownItemSlidesToAStopOnTheNineteenthStep) {
  Floor(0, 160, 24);
  CInstance* item = game.Create(obj_holdparent, 100, 144);
  game.SetVar(item, "hspeed", 1.5);
  int stopped = 0;
  // The loop ends at the first step with no speed, so the number is exact; an item that never
  // stops leaves it at 0. The slide is under 30 pixels, far less than the floor's 384.
  for (int i = 1; i <= 30 && stopped == 0; ++i) {
    game.Step();
    if (Var(item, "hspeed") == 0) stopped = i;
  }
  EXPECT_EQ(stopped, 19);
  EXPECT_EQ(Var(item, "bbox_bottom"), 159);
}

TEST_F(ParentsTest, OnlyACarriedItemGoesToTheNextSectionAndItsLossFreesTheHands) {
  for (double held : {0.0, 1.0}) {
    // In GameMaker -4 is "noone", here standing for nothing carried.
    game.SetGlobal("carrieditem", -4);
    game.SetGlobal("carriedsprite", -4);
    CInstance* p = Player(100, 100);
    game.SetVar(p, "holding", 2);
    CInstance* item = game.Create(obj_holdparent, 0, 0);
    game.SetVar(item, "held", held);
    // Differs from the sprite the item is created with, so the check shows that its current sprite
    // is passed on.
    game.SetVar(item, "sprite_index", spr_key);
    // Other event 5 is Room End. The item leaves its object index and sprite in globals, because
    // the instance itself does not last into the next room.
    game.Perform(item, harness::ev::kOther, 5);
    EXPECT_EQ(game.Global("carrieditem").real(), held == 1 ? obj_holdparent : -4);
    EXPECT_EQ(game.Global("carriedsprite").real(), held == 1 ? spr_key : -4);
    game.Builtin("instance_destroy", {}, item);
    // Only the loss of a held item may free the hands. A loose item that is destroyed must leave
    // the player's holding at 2, since that belongs to something else.
    EXPECT_EQ(Var(p, "holding"), held == 1 ? 0 : 2);
    game.Builtin("instance_destroy", {}, p);
  }
}

}  // namespace
